#!/usr/bin/env bash
# The browser build's benchmark (bench/web/bench.mjs): compressed download, time to the first
# main-scene frame in headless Chromium and the browser's CPU over 10 s of an idle main scene,
# each beside its reference from the same run. --smoke: one load and 1 s of idling.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
mkdir -p build/web
if ! scripts/web/build.sh >build/web/build.log 2>&1; then
  tail -n 40 build/web/build.log
  echo "web: the browser build failed; the whole log is in build/web/build.log"
  exit 1
fi
page="$(tail -n 1 build/web/build.log)"
server="$root/build/dev/server/atelier-server"
if [ ! -x "$server" ]; then
  JOBS="${JOBS:-$(nproc)}" scripts/build.sh dev >/dev/null
fi
exec node bench/web/bench.mjs "$page" "$server" "$root/resources" "$@"
