#!/usr/bin/env bash
# Builds the unit tests (the ones that open no window) in a second tree,
# build-asan/, with AddressSanitizer and UndefinedBehaviorSanitizer, and runs
# them there: any report (a bad read or write, a leak, undefined behaviour)
# ends the test with a failure. Run after scripts/setup.sh has installed what
# the build needs.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
LAUNCHER=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=true
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$ROOT" -B "$ROOT/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQ7_SANITIZE=address \
      -DQ7_WERROR="${Q7_WERROR:-OFF}" "${LAUNCHER[@]}" >/dev/null
cmake --build "$ROOT/build-asan" --target unit_tests
cd "$ROOT/build-asan"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0"
ctest --output-on-failure -j2 -L unit "$@"
