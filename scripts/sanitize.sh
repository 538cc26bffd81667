#!/usr/bin/env bash
# Builds the programs and tests with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize/ and runs every test there. Any sanitizer report ends its test with
# a failure. Leaks inside system libraries are suppressed by scripts/lsan.supp, ours never.
#   scripts/sanitize.sh [ctest arguments, e.g. -R Gateway]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=build-sanitize
# -O1 with line tables only: half the compile time of -O2 -g, and the reports' stacks still carry
# file and line. Left out: the benchmarks and fuzz targets (no test runs them here; the fuzzers
# have their own instrumented build). The Qt windows and their tests stay: a window's widgets are
# owned by their parents, and a double delete or a dangling child is what AddressSanitizer finds.
# Clang compiles the instrumented code in half the time GCC 12 takes (the largest test file: 9 s
# against 19 s); the normal build stays GCC's, with its warnings as errors.
compiler=(-DORVANTA_WERROR=ON)
if command -v clang++ >/dev/null; then
  compiler=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DORVANTA_WERROR=OFF)
fi
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  "${compiler[@]}" -DORVANTA_SANITIZE=ON -DORVANTA_BENCH=OFF -DORVANTA_FUZZ=OFF >/dev/null
cmake --build "$build"

# The child processes the end-to-end tests start inherit these too.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"
