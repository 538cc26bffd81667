#!/usr/bin/env bash
# Configures and builds everything into build/ (programs and tools in build/bin/), warnings as
# errors.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
[ -f build/build.ninja ] ||
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTA_WERROR=ON >/dev/null
cmake --build build "$@"
