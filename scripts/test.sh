#!/usr/bin/env bash
# Builds and runs every check, each flavour building only what it runs:
#   address         every unit test, the tools' and the game's own checks and
#                   a one-minute slice of the demo battle's determinism cases,
#                   under AddressSanitizer and UndefinedBehaviorSanitizer;
#   release-assert  the long demo battles (three game minutes of every
#                   determinism case, the armies' contact) optimised with
#                   assertions on, and the benchmarks built;
#   thread          the thread stress tests and a short eight-worker battle
#                   under ThreadSanitizer;
#   fuzz            the fuzz targets for their fixed numbers of inputs.
# Prints how long each stage took and ends with one line that adds up the
# test programs of all flavours. A failed test program fails the run; nothing
# runs twice.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
scripts/check-layers.sh # includes run from higher floors to lower ones only

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

# The sanitizer flavours keep line tables only: enough for every report's
# stack, at a fraction of the full debug information's build time.
debug_lines=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1)

passed=0
failed=0
stages=()
started=$SECONDS

# Runs the command as the named stage and keeps its time.
stage() {
  local name=$1 from=$SECONDS
  shift
  "$@"
  local took=$((SECONDS - from))
  stages+=("$(printf '%-24s %3d:%02d' "$name" $((took / 60)) $((took % 60)))")
  echo "== $name took $((took / 60)) min $((took % 60)) s"
}

# Runs the flavour's tests (ctest arguments after the folder) and counts them.
run_tests() {
  local dir=$1 log total bad
  shift
  total=$(ctest --test-dir "$dir" -N "$@" | sed -n 's/^Total Tests: //p')
  [[ "${total:-0}" -gt 0 ]] || return 0
  log=$(mktemp)
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 900 "$@" | tee "$log" || true
  bad=$(sed -n 's/.* tests passed, \([0-9]*\) tests failed out of.*/\1/p' "$log")
  rm -f "$log"
  [[ -n "$bad" ]] || bad=$total
  passed=$((passed + total - bad))
  failed=$((failed + bad))
}

# flavour build-dir [cmake arguments] -- [targets]: configures and builds the
# targets (everything when none), then runs the tests of the given label.
build_flavour() {
  local name=$1 dir=build/$1 configure=() targets=()
  shift
  while [[ $# -gt 0 && $1 != -- ]]; do
    configure+=("$1")
    shift
  done
  if [[ $# -gt 0 ]]; then
    shift
    targets=(--target "$@")
  fi
  # Unity builds: each compiler run takes a batch of sources, which costs a
  # fraction of the CPU time of one run per source.
  cmake -S . -B "$dir" -G Ninja -DCMAKE_UNITY_BUILD=ON "${configure[@]}"
  cmake --build "$dir" -j "$jobs" "${targets[@]}"
}

stage "address build" build_flavour address "${debug_lines[@]}" -DVUX_SANITIZE=address -DVUX_BENCH=OFF
stage "address tests" run_tests build/address
stage "release-assert build" build_flavour release-assert -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS_RELEASE=-O2 -DCMAKE_CXX_FLAGS_RELEASE=-O2 -- test_game_battle vux_bench
stage "release-assert tests" run_tests build/release-assert -L long
# The thread and fuzz flavours' trees hold their checks and the libraries
# those link, nothing else (see CMakeLists.txt).
stage "thread build" build_flavour thread "${debug_lines[@]}" -DVUX_SANITIZE=thread
stage "thread tests" run_tests build/thread
stage "fuzz build" build_flavour fuzz "${debug_lines[@]}" -DVUX_SANITIZE=fuzz \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVUX_BENCH=OFF
stage "fuzz tests" run_tests build/fuzz

echo
printf '%s\n' "${stages[@]}"
total=$((SECONDS - started))
printf '%-24s %3d:%02d\n' "all" $((total / 60)) $((total % 60))
echo "tests: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
