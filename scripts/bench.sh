#!/usr/bin/env bash
# Builds the release preset and runs every benchmark; each prints its ratio to its reference.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release
find build/release/bench -type f -executable -name '*_bench' | sort | while read -r b; do
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2 "$@"
done
