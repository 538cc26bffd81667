#!/usr/bin/env bash
# Builds the Debian package build/package/orvanta_<version>_<arch>.deb from the build folder
# (configured as scripts/build.sh does; only what is missing is built): the programs and
# stand-ins with their manual pages, then CPack's DEB generator. The package test
# (ctest -L package, part of scripts/test.sh) checks it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --target orvanta_man_pages
cd build
mkdir -p package
rm -f package/orvanta_*.deb
cpack -G DEB >package/cpack.log 2>&1 || { cat package/cpack.log; exit 1; }
ls package/orvanta_*.deb
