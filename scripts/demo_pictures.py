"""Small pictures and sounds made from nothing but numbers, for the demo restaurant's devices.

Every byte is computed here: a baseline JPEG whose 8x8 blocks are each one colour (so that only
the DC coefficients carry data), a 24-bit BMP, a PNG and a WAV tone. Running it twice gives the
same bytes.
"""
import math
import struct
import zlib

# ---------------------------------------------------------------------------------------------
# JPEG (baseline, YCbCr without subsampling, flat 8x8 blocks)

# The luminance and chrominance quantisation tables of the JPEG standard (quality 50), in
# zig-zag order; only their first entry matters for flat blocks.
QUANT_LUMA = [
    16, 11, 12, 14, 12, 10, 16, 14, 13, 14, 18, 17, 16, 19, 24, 40, 26, 24, 22, 22, 24, 49, 35,
    37, 29, 40, 58, 51, 61, 60, 57, 51, 56, 55, 64, 72, 92, 78, 64, 68, 87, 69, 55, 56, 80, 109,
    81, 87, 95, 98, 103, 104, 103, 62, 77, 113, 121, 112, 100, 120, 92, 101, 103, 99]
QUANT_CHROMA = [17, 18, 18, 24, 21, 24, 47, 26, 26, 47] + [99] * 54

# The standard DC tables (code lengths 1-16, then the symbols: categories 0-11).
DC_LUMA = ([0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0], list(range(12)))
DC_CHROMA = ([0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0], list(range(12)))
# Flat blocks have no AC coefficient: a table holding only the end-of-block symbol.
AC_EOB_ONLY = ([1] + [0] * 15, [0x00])


def huffman_codes(table):
    """symbol -> (code, length) as the standard assigns codes from the length counts."""
    counts, symbols = table
    codes, code, at = {}, 0, 0
    for length in range(1, 17):
        for _ in range(counts[length - 1]):
            codes[symbols[at]] = (code, length)
            code += 1
            at += 1
        code <<= 1
    return codes


class BitWriter:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.bits = 0

    def put(self, value, length):
        for i in range(length - 1, -1, -1):
            self.acc = (self.acc << 1) | ((value >> i) & 1)
            self.bits += 1
            if self.bits == 8:
                self.out.append(self.acc)
                if self.acc == 0xFF:
                    self.out.append(0x00)  # byte stuffing
                self.acc = 0
                self.bits = 0

    def finish(self):
        while self.bits:
            self.put(1, 1)  # pad with one bits
        return bytes(self.out)


def segment(marker, payload):
    return struct.pack(">BBH", 0xFF, marker, len(payload) + 2) + payload


def ycbcr(rgb):
    r, g, b = rgb
    y = 0.299 * r + 0.587 * g + 0.114 * b
    cb = 128 - 0.168736 * r - 0.331264 * g + 0.5 * b
    cr = 128 + 0.5 * r - 0.418688 * g - 0.081312 * b
    return y, cb, cr


def jpeg(width_blocks, height_blocks, colour_of_block):
    """A JPEG of width_blocks x height_blocks flat 8x8 blocks; colour_of_block(bx, by) -> RGB."""
    width, height = 8 * width_blocks, 8 * height_blocks
    out = b"\xFF\xD8"
    out += segment(0xE0, b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00")
    out += segment(0xDB, bytes([0]) + bytes(QUANT_LUMA) + bytes([1]) + bytes(QUANT_CHROMA))
    out += segment(0xC0, struct.pack(">BHHB", 8, height, width, 3) +
                   bytes([1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1]))
    for klass_id, table in ((0x00, DC_LUMA), (0x10, AC_EOB_ONLY), (0x01, DC_CHROMA),
                            (0x11, AC_EOB_ONLY)):
        out += segment(0xC4, bytes([klass_id]) + bytes(table[0]) + bytes(table[1]))
    out += segment(0xDA, bytes([3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0]))

    dc_tables = [huffman_codes(DC_LUMA), huffman_codes(DC_CHROMA), huffman_codes(DC_CHROMA)]
    eob = huffman_codes(AC_EOB_ONLY)[0]
    quant = [QUANT_LUMA[0], QUANT_CHROMA[0], QUANT_CHROMA[0]]
    previous = [0, 0, 0]
    bits = BitWriter()
    for by in range(height_blocks):
        for bx in range(width_blocks):
            for component, level in enumerate(ycbcr(colour_of_block(bx, by))):
                # A flat block's DC coefficient is 8 times its level-shifted value.
                dc = round(8 * (level - 128) / quant[component])
                diff = dc - previous[component]
                previous[component] = dc
                category = abs(diff).bit_length()
                code, length = dc_tables[component][category]
                bits.put(code, length)
                if category:
                    bits.put(diff if diff > 0 else diff + (1 << category) - 1, category)
                bits.put(*eob)
    return out + bits.finish() + b"\xFF\xD9"


def dish_picture(colour, size_blocks=(10, 8)):
    """A plate: a light rim around a round dish of `colour` on a dark table."""
    width, height = size_blocks
    cx, cy = (width - 1) / 2, (height - 1) / 2

    def colour_of_block(bx, by):
        d = math.hypot((bx - cx) / (width / 2), (by - cy) / (height / 2))
        if d < 0.55:
            return colour
        if d < 0.85:
            return (236, 232, 224)
        return (70, 50, 40)

    return jpeg(width, height, colour_of_block)


# ---------------------------------------------------------------------------------------------
# BMP (24-bit, bottom-up rows padded to 4 bytes)

def bmp(width, height, colour_at):
    row_size = (3 * width + 3) // 4 * 4
    pixels = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = colour_at(x, y)
            row += bytes([b, g, r])
        pixels += row + b"\x00" * (row_size - len(row))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + bytes(pixels)


def dish_thumbnail(colour, width=32, height=24):
    def colour_at(x, y):
        d = math.hypot((x - width / 2) / (width / 2), (y - height / 2) / (height / 2))
        return colour if d < 0.55 else (236, 232, 224) if d < 0.85 else (70, 50, 40)

    return bmp(width, height, colour_at)


# ---------------------------------------------------------------------------------------------
# PNG (8-bit RGB, no filter)

def png(width, height, colour_at):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw += bytes(colour_at(x, y))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0,
                                                                0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def dish_photo(colour, width=640, height=480):
    """A photo of a plate as a camera would hand it over (a PNG): a dish of `colour` on a light
    rim on a dark table. waiterhub-admin makes the dish's picture and thumbnail from it."""
    def colour_at(x, y):
        d = math.hypot((x - width / 2) / (width / 2), (y - height / 2) / (height / 2))
        return colour if d < 0.55 else (236, 232, 224) if d < 0.85 else (70, 50, 40)

    return png(width, height, colour_at)


def skin(top, bottom, width=64, height=96):
    """A vertical gradient from `top` to `bottom`: a device's background."""
    def colour_at(_x, y):
        t = y / (height - 1)
        return tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))

    return png(width, height, colour_at)


# ---------------------------------------------------------------------------------------------
# WAV (8 kHz, 8-bit mono)

def chime(seconds=0.6, rate=8000, notes=(659.25, 880.0)):
    """Two notes, each fading out: the welcome sound of a table tablet."""
    samples = bytearray()
    per_note = int(rate * seconds / len(notes))
    for frequency in notes:
        for i in range(per_note):
            fade = 1 - i / per_note
            value = math.sin(2 * math.pi * frequency * i / rate) * fade * 100
            samples.append(128 + round(value))
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate, 1, 8)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt
    body += b"data" + struct.pack("<I", len(samples)) + bytes(samples)
    return b"RIFF" + struct.pack("<I", len(body)) + body
