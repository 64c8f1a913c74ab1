#!/usr/bin/env bash
# Configures and builds one preset: scripts/build.sh [dev|release|asan|clang|tsan]
# JOBS caps the parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-dev}"
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  # Paths below the checkout and the build folder are left out of the cache key, so a fresh clone
  # elsewhere (CI) reuses what an earlier one compiled (whose debug info names its own folder).
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
fi
cmake --preset "$preset" "${launcher[@]}" >/dev/null
cmake --build --preset "$preset" --parallel "${JOBS:-$(nproc)}"
