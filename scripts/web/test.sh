#!/usr/bin/env bash
# The browser build's end-to-end test: builds the page (scripts/web/build.sh, the library prefix
# cached), serves it with the desktop build's atelier-server and plays it in Debian's headless
# Chromium through playwright-core (tests/web/game_test.mjs). Screenshots go to build/web/shots.
# Prints node's TAP lines; the exit status is 0 only when every step passed.
# JOBS caps the parallel jobs (default: every core).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
source scripts/web/prepare.sh
rm -rf build/web/shots
cd tests/web
exec node --test-reporter=tap game_test.mjs "$page" "$server" "$root/resources" "$root/build/web/shots" \
  "$root/build/dev/app/atelier"
