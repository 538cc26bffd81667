#!/usr/bin/env bash
# clang-tidy with the repository's .clang-tidy over the C++ files of src/ and tools/ (or of the
# folders and files given). Fails when clang-tidy finds anything.
#   scripts/tidy.sh [-p BUILD-FOLDER] [PATH...]             (default: src and tools)
#   scripts/tidy.sh [-p BUILD-FOLDER] --changed [BASE]      only the files changed since BASE
# --changed takes the .cpp files of src/ and tools/ changed between BASE and the work tree, and the
# .cpp beside each changed .h. BASE defaults to HEAD^1: on main that is everything the last merge
# (or commit) brought; on a branch pass its merge base, e.g. `--changed $(git merge-base main HEAD)`.
# Without -p the compile commands come from build-tidy/, configured (not built) file by file: the
# unity builds of build/ list no compile command for a single file.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-tidy
if [ "${1:-}" = "-p" ]; then
  build=$2
  shift 2
elif [ ! -f "$build/compile_commands.json" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_UNITY_BUILD=OFF \
    -DORVANTA_PCH=OFF >/dev/null
fi
if [ ! -f "$build/compile_commands.json" ]; then
  echo "no $build/compile_commands.json: configure first" >&2
  exit 2
fi

files=()
if [ "${1:-}" = "--changed" ]; then
  base=${2:-HEAD^1}
  if ! git rev-parse -q --verify "$base^{commit}" >/dev/null; then
    echo "tidy: $base is not in this clone; checking all of src and tools" >&2
    mapfile -t files < <(git ls-files -- src tools | grep '\.cpp$' || true)
  else
    mapfile -t changed < <(git diff --name-only --diff-filter=d "$base" -- src tools)
    for f in "${changed[@]}"; do
      case "$f" in
        *.cpp) files+=("$f") ;;
        *.h) [ -f "${f%.h}.cpp" ] && files+=("${f%.h}.cpp") ;;
      esac
    done
    [ ${#files[@]} -gt 0 ] && mapfile -t files < <(printf '%s\n' "${files[@]}" | sort -u)
  fi
else
  paths=("$@")
  [ ${#paths[@]} -eq 0 ] && paths=(src tools)
  mapfile -t files < <(git ls-files -- "${paths[@]}" | grep '\.cpp$' || true)
fi
[ ${#files[@]} -eq 0 ] && exit 0
echo "clang-tidy: ${#files[@]} files"
printf '%s\n' "${files[@]}" |
  xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet --warnings-as-errors='*'
