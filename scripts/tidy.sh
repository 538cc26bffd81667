#!/usr/bin/env bash
# clang-tidy with the repository's .clang-tidy over the C++ files of src/ and tools/ (or of the
# folders and files given), using the compile commands of a configured build folder. Fails when
# clang-tidy finds anything.
#   scripts/tidy.sh [-p BUILD-FOLDER] [PATH...]      (default: build/, src and tools)
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
if [ "${1:-}" = "-p" ]; then
  build=$2
  shift 2
fi
if [ ! -f "$build/compile_commands.json" ]; then
  echo "no $build/compile_commands.json: configure and build first (scripts/build.sh)" >&2
  exit 2
fi
paths=("$@")
[ ${#paths[@]} -eq 0 ] && paths=(src tools)
mapfile -t files < <(git ls-files -- "${paths[@]}" | grep '\.cpp$' || true)
[ ${#files[@]} -eq 0 ] && exit 0
printf '%s\n' "${files[@]}" |
  xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet --warnings-as-errors='*'
