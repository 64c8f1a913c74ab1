#!/usr/bin/env bash
# The browser build's benchmark (bench/web/bench.mjs): compressed download, time to the first
# main-scene frame in headless Chromium and the browser's CPU over 10 s of an idle main scene,
# each beside its reference from the same run. --smoke: one load and 1 s of idling.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
source scripts/web/prepare.sh
exec node bench/web/bench.mjs "$page" "$server" "$root/resources" "$@"
