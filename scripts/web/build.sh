#!/usr/bin/env bash
# Builds the game for the browser into build/web/page (index.html, atelier.js, atelier.wasm,
# atelier.data): installs what is missing, builds the library prefix (cached outside the clone),
# draws the item pictures with the desktop build's art tool, cuts the CJK font down to the
# characters the game shows, encodes the sounds as Ogg Vorbis and recompresses the pictures
# (scripts/web/squeeze.sh), and links. Prints the page folder as its last line.
# JOBS caps the parallel jobs (default: every core).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
jobs="${JOBS:-$(nproc)}"

scripts/web/setup.sh
prefix="$(scripts/web/build-deps.sh | tail -n 1)"

# The item pictures are drawn by the desktop build (tools/art), never checked in.
if [ ! -d build/dev/resources ]; then
  echo "web build: drawing the pictures with the desktop build" >&2
  JOBS="$jobs" scripts/build.sh dev >/dev/null
fi

# The data file's contents: the packaged resources with the drawn pictures over them, and the font.
out="build/web"
stage="$out/stage"
next="$out/stage.next"
rm -rf "$next"
mkdir -p "$next/resources" "$next/fonts"
cp -R resources/. "$next/resources/"
cp -R build/dev/resources/. "$next/resources/"
/usr/bin/python3 scripts/web/font_chars.py resources app common game engine >"$out/font-chars.txt"
/usr/bin/python3 -m fontTools.subset /usr/share/fonts/truetype/wqy/wqy-microhei.ttc --font-number=0 \
  --text-file="$out/font-chars.txt" --output-file="$next/fonts/game.ttf" --no-hinting 2>/dev/null
# Sounds as Ogg Vorbis and pictures recompressed: what a phone downloads, the desktop keeps its WAVs.
JOBS="$jobs" scripts/web/squeeze.sh "$next/resources" "${ATELIER_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/atelier}/web-squeezed"
# The stamp changes only with the contents, so an unchanged stage does not relink.
sum="$(cd "$next" && find . -type f -print0 | sort -z | xargs -0 sha256sum | sha256sum | cut -c1-16)"
if [ "$(cat "$stage/.staged" 2>/dev/null)" != "$sum" ]; then
  rm -rf "$stage"
  mv "$next" "$stage"
  echo "$sum" >"$stage/.staged"
else
  rm -rf "$next"
fi

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
fi
# Optimised for size: the download is what a player on a phone waits for.
build_type=MinSizeRel
if [ ! -f "$out/build.ninja" ] || [ "$(grep -s '^ATELIER_WEB_PREFIX:' "$out/CMakeCache.txt" | cut -d= -f2)" != "$prefix" ] ||
  [ "$(grep -s '^CMAKE_BUILD_TYPE:' "$out/CMakeCache.txt" | cut -d= -f2)" != "$build_type" ]; then
  emcmake cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DATELIER_BUILD_TESTS=OFF -DATELIER_PCH=OFF \
    -DATELIER_WEB_PREFIX="$prefix" -DATELIER_WEB_STAGE="$root/$stage" "${launcher[@]}" >"$out/configure.log" 2>&1 ||
    { tail -n 30 "$out/configure.log" >&2; exit 1; }
fi
cmake --build "$out" --parallel "$jobs"
# Compressed twins of the large binary files, which the server sends to browsers that take them
# (it compresses text types itself).
for file in "$out/page/atelier.wasm" "$out/page/atelier.data"; do
  if [ ! -f "$file.br" ] || [ "$file" -nt "$file.br" ]; then brotli -f -q 11 -o "$file.br" "$file"; fi
  if [ ! -f "$file.gz" ] || [ "$file" -nt "$file.gz" ]; then gzip -9 -k -f "$file"; fi
done
# The home-screen icons, and the build's stamp in the service worker, so a phone that keeps the
# page's files replaces them when they change.
mkdir -p "$out/page/icons"
for size in 192 512; do
  icon="$out/page/icons/icon-$size.png"
  if [ ! -f "$icon" ] || [ web/page/icon.svg -nt "$icon" ]; then rsvg-convert -w "$size" -h "$size" web/page/icon.svg -o "$icon"; fi
done
stamp="$(cat "$out/page/atelier.js" "$out/page/atelier.wasm" "$out/page/atelier.data" "$out/page/index.html" \
  "$out/page/atelier-page.js" | sha256sum | cut -c1-16)"
sed -i "s/^const kBuild = .*/const kBuild = \"$stamp\";/" "$out/page/sw.js"
echo "$root/$out/page"
