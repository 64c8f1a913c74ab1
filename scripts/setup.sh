#!/usr/bin/env bash
# Installs everything the build, the game and the tests need, from Debian's packages.
# Skips what is already there, so a second run takes seconds.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache git clang libclang-rt-14-dev lld
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  libcurl4-openssl-dev ca-certificates nlohmann-json3-dev libzip-dev
  libfmt-dev libcli11-dev libcpp-httplib-dev libsqlite3-dev libssl-dev libboost-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-wqy-microhei fonts-noto-color-emoji xvfb xauth python3 zlib1g-dev librsvg2-dev
  postgresql libpq-dev haproxy openssl wrk locales util-linux
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
