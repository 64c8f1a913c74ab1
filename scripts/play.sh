#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game. Extra arguments go to the game
# (for example: scripts/play.sh --headless --frames 600 --screenshot shot.png); relative paths in
# them are taken from the folder you ran this from.
set -euo pipefail
here="$(pwd)"
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/setup.sh
mkdir -p build
log="$root/build/play-build.log"
echo "play: building the game (a first build takes a few minutes; the full log: tail -f $log)"
# The build's own progress counter on one line, the rest in the log.
if ! scripts/build.sh dev 2>&1 | tee "$log" | { grep --line-buffered -oE '^\[[0-9]+/[0-9]+\]' || true; } |
  while read -r step; do printf '\rplay: building %s ' "$step"; done; then
  echo
  tail -n 30 "$log" >&2
  echo "play: the build failed; the whole log is in $log" >&2
  exit 1
fi
echo
cd "$here"
exec "$root/build/dev/app/atelier" "$@"
