#!/usr/bin/env bash
# Configures and builds one preset with every core: scripts/build.sh [dev|release|asan|fuzz]
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-dev}"
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake --preset "$preset" "${launcher[@]}" >/dev/null
cmake --build --preset "$preset" --parallel "$(nproc)"
