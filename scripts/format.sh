#!/usr/bin/env bash
# clang-format over every git-tracked *.cpp and *.h with the repository's .clang-format.
#   scripts/format.sh           rewrites the files in place
#   scripts/format.sh --check   changes nothing; lists the files that differ and fails if any do
set -euo pipefail
cd "$(dirname "$0")/.."

check=false
case "${1:-}" in
  --check) check=true ;;
  "") ;;
  *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac

files=()
while IFS= read -r -d '' f; do
  [ -f "$f" ] && files+=("$f")  # a file deleted in the work tree is not yet gone from the index
done < <(git ls-files -z -- '*.cpp' '*.h')
[ ${#files[@]} -eq 0 ] && exit 0

if ! $check; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 clang-format -i
  exit 0
fi

# One clang-format run over all files; each difference is reported as "<file>:<line>:<col>: error".
report=$(printf '%s\0' "${files[@]}" | xargs -0 clang-format --dry-run --Werror 2>&1 >/dev/null) || true
different=$(printf '%s\n' "$report" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
if [ -n "$different" ]; then
  echo "Not formatted (run scripts/format.sh):" >&2
  printf '%s\n' "$different" | sed 's/^/  /' >&2
  exit 1
fi
if [ -n "$report" ]; then
  printf '%s\n' "$report" >&2
  exit 1
fi
