#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy) over every source file of the clang build, or over the
# files whose path matches the given patterns: scripts/tidy.sh [REGEX...]
# Slow (about an hour of CPU for the whole tree), so CI does not run it; run it before landing a change
# that touches many files. JOBS caps the parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
# A folder of its own, without precompiled headers: clang-tidy then needs nothing built, and a source
# that leans on a header it does not include fails here.
build="${BUILD_DIR:-build/tidy}"
cmake --preset clang -B "$build" -DATELIER_PCH=OFF >/dev/null
# Headers are checked through the sources that include them; -quiet keeps the output to findings.
exec run-clang-tidy -p "$build" -j "${JOBS:-$(nproc)}" -quiet "${@:-$PWD/(app|common|engine|game|server|tools|tests|fuzz|bench)/}"
