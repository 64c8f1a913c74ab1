#!/usr/bin/env bash
# Builds the libFuzzer targets (clang preset: AddressSanitizer + UndefinedBehaviorSanitizer) and runs
# them, each first replaying its checked-in corpus fuzz/corpus/<name>, then fuzzing for a while.
#   scripts/fuzz.sh                    every target for 60 seconds
#   scripts/fuzz.sh SECONDS            every target for SECONDS
#   scripts/fuzz.sh TARGET [SECONDS]   one target (a name from fuzz/<name>_fuzz.cpp)
# Targets run side by side, JOBS at a time (default: every core). BUILD_DIR picks the build folder
# (default build/clang). New inputs go to BUILD_DIR/fuzz-corpus/<name>, failing inputs to
# BUILD_DIR/fuzz-artifacts/<name>/, each run's log to BUILD_DIR/fuzz-logs/<name>.log; the checked-in
# corpus is only read. Exits 1 when a target fails to build or finds an input that fails.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build/clang}"
jobs="${JOBS:-$(nproc)}"
mapfile -t known < <(ls fuzz/*_fuzz.cpp | sed -E 's#fuzz/(.*)_fuzz\.cpp#\1#')
targets=("${known[@]}")
seconds=60
if [[ $# -ge 1 && "$1" =~ ^[0-9]+$ ]]; then
  seconds="$1"
elif [[ $# -ge 1 ]]; then
  if [[ ! " ${known[*]} " =~ " $1 " ]]; then
    echo "unknown fuzz target: $1 (known: ${known[*]})" >&2
    exit 2
  fi
  targets=("$1")
  seconds="${2:-60}"
fi

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  # Paths below the checkout and the build folder are left out of the cache key, so a fresh clone
  # elsewhere (CI) reuses what an earlier one compiled (whose debug info names its own folder).
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
fi
cmake --preset clang -B "$build" "${launcher[@]}" >/dev/null
cmake --build "$build" --target "${targets[@]/#/fuzz_}" --parallel "$jobs"

run_one() {
  local t="$1" log="$build/fuzz-logs/$1.log"
  local seeds=("$build/fuzz-corpus/$t")
  [[ -d "fuzz/corpus/$t" ]] && seeds+=("fuzz/corpus/$t")
  rm -rf "$build/fuzz-artifacts/$t"
  mkdir -p "$build/fuzz-corpus/$t" "$build/fuzz-artifacts/$t"
  # 1 MiB inputs reach the deep nesting that hostile documents use.
  if "$build/fuzz/fuzz_$t" "${seeds[@]}" -max_total_time="$seconds" -max_len=1048576 -timeout=10 \
      -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/$t/" >"$log" 2>&1; then
    echo "fuzz_$t: passed, $(grep -oE 'stat::number_of_executed_units: [0-9]+' "$log" | grep -oE '[0-9]+$' || echo '?') runs in ${seconds}s"
  else
    echo "fuzz_$t: FAILED (log $log, inputs in $build/fuzz-artifacts/$t/)"
    grep -E '==[0-9]+==ERROR|SUMMARY|Test unit written|deadly signal' "$log" | head -5 | sed 's/^/  /'
    return 1
  fi
}

mkdir -p "$build/fuzz-logs"
for t in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
  (if run_one "$t"; then s=0; else s=1; fi; echo $s >"$build/fuzz-logs/$t.status") &
done
wait
status=0
for t in "${targets[@]}"; do
  [[ "$(cat "$build/fuzz-logs/$t.status" 2>/dev/null)" == 0 ]] || status=1
done
exit $status
