#!/usr/bin/env python3
"""Writes seed inputs for the catalogue fuzz targets from the demo restaurant's text files.

The taste and set targets split their input with libFuzzer's FuzzedDataProvider: the LAST byte
says which files exist (bit 0: the first file, bit 1: the second, bit 2: the waiterhub variant),
then each file but the last is read up to a backslash followed by another byte ("\\\\" stands for
one backslash), and the last file takes the rest. A raw demo file therefore reaches no parser, so
each seed here packs the demo files in that form, once for every shape byte, and once more with
only a few lines of each file (small seeds that mutate fast; the set seed keeps the dishes its
set lines name). The dish target reads its
input as the dish file (odd length: waiterhub), so its seeds are the dish file in both lengths.

    python3 fuzz/catalogue/make_seeds.py [--demo examples/demo/txt] OUT

writes OUT/dishes, OUT/tastes and OUT/sets (existing seeds of the same names are replaced).
"""
import argparse
import pathlib

HERE = pathlib.Path(__file__).resolve().parent
DEMO = HERE.parent.parent / "examples" / "demo" / "txt"

DISHES = "菜品表.TXT"
TASTE_GROUPS = "客户要求类别表.TXT"
TASTES = "客户要求表.TXT"
SET_HEADERS = "菜品套餐表.TXT"
SET_CONTENTS = "菜品套餐内容表.TXT"

SHORT_LINES = 6


def escaped(data):
    """A file as FuzzedDataProvider.ConsumeRandomLengthString reads it back, with its end mark."""
    return data.replace(b"\\", b"\\\\") + b"\\|"


def packed(files, shape):
    """All files but the last escaped and ended, the last one raw, then the shape byte."""
    return b"".join(escaped(f) for f in files[:-1]) + files[-1] + bytes([shape])


def first_lines(data, count=SHORT_LINES):
    return b"".join(data.splitlines(keepends=True)[:count])


def set_dishes(dishes, headers, contents):
    """The dish lines that the first set content lines name (dish code: bytes 1-5 of a dish line,
    bytes 3-7 of a content line)."""
    codes = {line[2:7] for line in first_lines(contents).splitlines()}
    return b"".join(line for line in dishes.splitlines(keepends=True) if line[0:5] in codes)


def write(folder, name, data):
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out", type=pathlib.Path)
    parser.add_argument("--demo", type=pathlib.Path, default=DEMO)
    args = parser.parse_args()

    def read(name):
        return (args.demo / name).read_bytes()

    dishes = read(DISHES)
    write(args.out / "dishes", "demo_even", dishes if len(dishes) % 2 == 0 else dishes + b" ")
    write(args.out / "dishes", "demo_odd", dishes if len(dishes) % 2 == 1 else dishes + b" ")

    targets = {
        "tastes": [read(TASTE_GROUPS), read(TASTES)],
        "sets": [dishes, read(SET_HEADERS), read(SET_CONTENTS)],
    }
    shorts = {
        "tastes": [first_lines(f) for f in targets["tastes"]],
        "sets": [set_dishes(*targets["sets"]), targets["sets"][1], first_lines(targets["sets"][2])],
    }
    for target, files in targets.items():
        short = shorts[target]
        for shape in range(8):
            write(args.out / target, f"demo_shape{shape}", packed(files, shape))
            write(args.out / target, f"demo_short_shape{shape}", packed(short, shape))


if __name__ == "__main__":
    main()
