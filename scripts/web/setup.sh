#!/usr/bin/env bash
# Installs what the browser build and its tests need beside the desktop's packages: Debian's
# emscripten, the headless browser the tests drive, the font subsetter, dpkg-dev for apt-get source,
# brotli and rsvg-convert for the page's compressed files and icons, oggenc and zopflipng for its
# smaller sounds and pictures, and playwright-core from npm (pinned by tests/web/package-lock.json; it downloads no browser).
# Skips what is already there.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
"$root/scripts/setup.sh"

packages=(emscripten chromium python3-fonttools dpkg-dev nodejs npm openssl brotli librsvg2-bin vorbis-tools zopfli)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# npm may come with nodejs from another archive than Debian's; either serves.
if [[ " ${missing[*]} " == *" npm "* ]] && command -v npm >/dev/null 2>&1; then
  missing=("${missing[@]/npm/}")
fi
if [[ " ${missing[*]} " == *" nodejs "* ]] && command -v node >/dev/null 2>&1; then
  missing=("${missing[@]/nodejs/}")
fi
read -r -a missing <<<"${missing[*]}"
if ((${#missing[@]} > 0)); then
  echo "web setup: installing ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

if [ ! -d "$root/tests/web/node_modules/playwright-core" ]; then
  echo "web setup: installing playwright-core"
  (cd "$root/tests/web" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --silent)
fi
