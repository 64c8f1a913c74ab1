#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: first the developer build,
# then the AddressSanitizer + UndefinedBehaviorSanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs="$(nproc)"
for preset in dev asan; do
  echo "== $preset build"
  scripts/build.sh "$preset"
  echo "== $preset tests"
  ctest --preset "$preset" --parallel "$jobs" --timeout 600
  echo "== $preset tests, each binary in one process, shuffled"
  for bin in $(find "build/$preset/tests" -type f -executable -name '*_tests' | sort); do
    out=$("$bin" --gtest_shuffle 2>&1) || { echo "$out" | grep -E 'seed of|FAILED|Failure' ; echo "failed: $bin"; exit 1; }
  done
done
