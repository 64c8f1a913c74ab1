#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game. Extra arguments go to the game
# (for example: scripts/play.sh --headless --frames 600).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh dev >/dev/null
exec build/dev/app/atelier "$@"
