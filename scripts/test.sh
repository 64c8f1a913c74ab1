#!/usr/bin/env bash
# Installs what is missing, then runs every check: the source format, the layers of every #include,
# the developer build (GCC) with its tests and each test binary shuffled in one process, the clang
# build (AddressSanitizer + UndefinedBehaviorSanitizer, also the libFuzzer targets) with its tests, the
# release build with every benchmark once in its smoke mode, and every fuzz target for FUZZ_SECONDS
# (20) after replaying its corpus. Two compilers and the sanitizers in two builds keep a 2-core machine
# well inside its time; the GCC sanitizer build stays available as the asan preset (GCC_ASAN=1 adds it
# here). A failing step does not stop the others; the last line counts them all in ctest's words and
# the exit status is 1 when anything failed. JOBS caps the parallel jobs (default: every core).
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh || exit 1
export JOBS="${JOBS:-$(nproc)}"
passed=0
failed=0
failures=()

# count NAME PASSED FAILED
count() {
  passed=$((passed + $2))
  failed=$((failed + $3))
  if (($3 > 0)); then failures+=("$1"); fi
}

check_format() {
  echo "== format"
  local files
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    files=$(git ls-files '*.cpp' '*.h')
  else
    files=$(find app common engine game server tools tests bench fuzz -name '*.cpp' -o -name '*.h')
  fi
  if echo "$files" | xargs clang-format --dry-run -Werror; then
    count format 1 0
  else
    echo "format: run clang-format -i on the files above"
    count format 0 1
  fi
}

# Every #include against the layers and the order inside each (scripts/check_layers.py).
check_layers() {
  echo "== layers"
  if python3 scripts/check_layers.py; then
    count layers 1 0
  else
    count layers 0 1
  fi
}

# build_and_test PRESET: a build that fails counts as one failed test; its tests are not run.
build_and_test() {
  local preset="$1" log
  echo "== $preset build"
  if ! scripts/build.sh "$preset"; then
    count "$preset build" 0 1
    return
  fi
  echo "== $preset tests"
  log=$(mktemp)
  ctest --preset "$preset" --parallel "$JOBS" --timeout 600 | tee "$log"
  local summary
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1)
  rm -f "$log"
  if [[ -z "$summary" ]]; then
    count "$preset tests" 0 1
    return
  fi
  local lost total
  lost=$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$summary")
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
  count "$preset tests" $((total - lost)) "$lost"
}

# Every test binary once in one process, its tests shuffled: a test that leans on another's
# leftovers fails here. One binary counts as one test.
run_shuffled() {
  local preset="$1" results
  echo "== $preset tests, each binary in one process, shuffled"
  results=$(mktemp -d)
  find "build/$preset/tests" -type f -executable -name '*_tests' | sort |
    xargs -P "$JOBS" -I{} sh -c 'out=$("$1" --gtest_shuffle 2>&1) && echo passed > "$2/$(basename "$1")" ||
      { echo "$out" | grep -E "seed of|FAILED|Failure"; echo "failed: $1"; echo failed > "$2/$(basename "$1")"; }' _ {} "$results"
  count "$preset shuffled" "$(grep -lx passed "$results"/* 2>/dev/null | wc -l)" \
    "$(grep -lx failed "$results"/* 2>/dev/null | wc -l)"
  rm -rf "$results"
}

# The release build (benchmarks on) and every benchmark once in its smoke mode: each must run and
# print its ratio line; no timing decides it. One benchmark program counts as one test.
bench_smoke() {
  echo "== release build, benchmarks once each"
  local log
  log=$(mktemp)
  scripts/bench.sh --smoke | tee "$log"
  count bench "$(grep -c ': passed' "$log")" "$(grep -c ': FAILED' "$log")"
  if ! grep -qE ': (passed|FAILED)' "$log"; then count "release build" 0 1; fi
  rm -f "$log"
}

fuzz_all() {
  echo "== fuzz"
  local log
  log=$(mktemp)
  scripts/fuzz.sh "${FUZZ_SECONDS:-20}" | tee "$log"
  count fuzz "$(grep -c ': passed' "$log")" "$(grep -c ': FAILED' "$log")"
  if ! grep -qE ': (passed|FAILED)' "$log"; then count "fuzz build" 0 1; fi
  rm -f "$log"
}

# The browser build (scripts/web/test.sh: the page built with emscripten, its library prefix
# cached outside the clone, played in headless Chromium): each step of its TAP output counts as a
# test; a build that fails counts as one failed test.
build_and_test_web() {
  echo "== web build and tests"
  local log
  log=$(mktemp)
  scripts/web/test.sh 2>&1 | tee "$log"
  count web "$(grep -c '^ok ' "$log")" "$(grep -c '^not ok ' "$log")"
  if ! grep -qE '^(not )?ok ' "$log"; then count "web build" 0 1; fi
  rm -f "$log"
}

# step FUNCTION [ARGS]: runs one step and keeps its wall time for the summary, which tells where
# CI's time goes.
times=()
step() {
  local t0=$SECONDS
  "$@"
  times+=("$*: $((SECONDS - t0)) s")
}

start=$SECONDS
step check_format
step check_layers
step build_and_test dev
step run_shuffled dev
if [[ "${GCC_ASAN:-0}" == 1 ]]; then step build_and_test asan; fi
step build_and_test clang
step bench_smoke
step build_and_test_web
step fuzz_all

echo "== steps: $(printf '%s; ' "${times[@]}")"
echo "== done in $((SECONDS - start)) s${failures[*]:+; failed: ${failures[*]}}"
total=$((passed + failed))
echo "$((total > 0 ? passed * 100 / total : 0))% tests passed, $failed tests failed out of $total"
((failed == 0))
