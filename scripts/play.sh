#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game. Extra arguments go to the game
# (for example: scripts/play.sh --headless --frames 600 --screenshot shot.png); relative paths in
# them are taken from the folder you ran this from.
#   scripts/play.sh --web   builds the game for the browser as well and serves it with its servers
#                           on http://127.0.0.1:${ATELIER_WEB_PORT:-8080}/ (one origin, so the
#                           browser's saves and the server's accounts stay from run to run)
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
if [[ "${1:-}" == "--web" ]]; then
  shift
  echo "play: building the game for the browser (a first build of its libraries takes several minutes)"
  page="$(scripts/web/build.sh 2>>"$log" | tail -n 1)" || { tail -n 30 "$log" >&2; exit 1; }
  data="${XDG_DATA_HOME:-$HOME/.local/share}/atelier"
  mkdir -p "$data"
  echo "play: open the address below in a browser (Ctrl-C stops the server)"
  exec "$root/build/dev/server/atelier-server" --web "$page" --resources "$root/resources" \
    --port "${ATELIER_WEB_PORT:-8080}" --db "$data/web-server.db" "$@"
fi
cd "$here"
exec "$root/build/dev/app/atelier" "$@"
