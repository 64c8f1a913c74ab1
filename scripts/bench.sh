#!/usr/bin/env bash
# Builds the release preset and runs every benchmark; each prints its ratio to its reference. The
# browser build's benchmark (scripts/web/bench.sh: download, first frame and idle CPU in headless
# Chromium) runs last, as web_bench.
#   scripts/bench.sh [ARGS...]           every benchmark, ARGS passed on (--benchmark_filter=...)
#   scripts/bench.sh --smoke             every benchmark once, briefly: one repetition, a small
#                                        minimum time; passes when each exits 0 and prints a ratio
#                                        line ("ratio A / B = 1.23", or "<unit> ratio A / B = ...").
#                                        No timing decides it (scripts/test.sh runs this).
set -euo pipefail
cd "$(dirname "$0")/.."
smoke=0
if [[ "${1:-}" == "--smoke" ]]; then
  smoke=1
  shift
fi
scripts/setup.sh
scripts/build.sh release
mapfile -t benches < <(find build/release/bench -type f -executable -name '*_bench' | sort)
if ((${#benches[@]} == 0)); then
  echo "bench: no benchmark was built" >&2
  exit 1
fi
if ((smoke == 0)); then
  for b in "${benches[@]}"; do
    echo "== $(basename "$b")"
    "$b" --benchmark_min_time=0.2 "$@"
  done
  echo "== web_bench"
  scripts/web/bench.sh
  exit 0
fi

logs="build/release/bench-smoke"
mkdir -p "$logs"
status=0
for b in "${benches[@]}" web_bench; do
  name=$(basename "$b")
  log="$logs/$name.log"
  rc=0
  if [[ "$b" == web_bench ]]; then
    scripts/web/bench.sh --smoke >"$log" 2>&1 || rc=$?
  else
    ATELIER_BENCH_SMOKE=1 "$b" --benchmark_min_time=0.01 --benchmark_repetitions=1 \
      "$@" >"$log" 2>&1 || rc=$?
  fi
  ratios=$(grep -cE '(^|[[:space:]])ratio [^=]+ = [0-9]' "$log" || true)
  if ((rc == 0 && ratios > 0)); then
    echo "$name: passed, $ratios ratios"
  else
    ((rc == 0)) && why="printed no ratio" || why="exit status $rc"
    echo "$name: FAILED, $why (log $log)"
    tail -n 5 "$log" | sed 's/^/  /'
    status=1
  fi
done
exit $status
