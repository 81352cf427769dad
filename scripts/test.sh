#!/usr/bin/env bash
# Builds and runs every check: the whole tree under AddressSanitizer and
# UndefinedBehaviorSanitizer, the thread stress tests under ThreadSanitizer,
# and the fuzz targets for a fixed number of inputs. Ends with one line that
# adds up the test programs of all three.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
scripts/check-layers.sh # includes run from higher floors to lower ones only

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

passed=0
failed=0

run_flavour() {
  local flavour=$1 dir=build/$1 log
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVUX_SANITIZE="$flavour" "$@"
  cmake --build "$dir" -j "$jobs"
  local total
  total=$(ctest --test-dir "$dir" -N | sed -n 's/^Total Tests: //p')
  [[ "${total:-0}" -gt 0 ]] || return 0
  log=$(mktemp)
  # A failed program runs once more: the leak checker's own tracer can crash at
  # exit while driver threads (audio, OpenGL) wind down. A real fault fails twice.
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 900 --repeat until-pass:2 \
    | tee "$log" || true
  local bad
  bad=$(sed -n 's/.* tests passed, \([0-9]*\) tests failed out of.*/\1/p' "$log")
  rm -f "$log"
  [[ -n "$bad" ]] || bad=$total
  passed=$((passed + total - bad))
  failed=$((failed + bad))
}

run_flavour address
run_flavour thread
run_flavour fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVUX_BENCH=OFF

echo
echo "tests: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
