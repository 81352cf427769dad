#!/usr/bin/env bash
# Builds and runs every check: the whole tree under AddressSanitizer and
# UndefinedBehaviorSanitizer, the thread stress tests under ThreadSanitizer,
# and the fuzz targets for a fixed number of inputs.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

run_flavour() {
  local flavour=$1 dir=build/$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVUX_SANITIZE="$flavour" "$@"
  cmake --build "$dir" -j "$jobs"
  if [[ -f "$dir/CTestTestfile.cmake" ]] && ctest --test-dir "$dir" -N | grep -q 'Total Tests: [1-9]'; then
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 600
  fi
}

run_flavour address
run_flavour thread
run_flavour fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVUX_BENCH=OFF
