#!/usr/bin/env bash
# Builds the libraries of the browser build from Debian's own source packages with Debian's
# emscripten, into a prefix outside the clone:
#   ${ATELIER_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/atelier}/web-<recipe hash>
# The hash covers this script and the compiler's version, so the prefix is reused until either
# changes; a finished prefix carries a stamp, a broken one is built again. Prints the prefix's
# path as its last line. Runs as an ordinary user: apt reads the deb-src entries from a list of
# its own in the cache, the system's sources stay as they are.
# JOBS caps the parallel jobs (default: every core).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
jobs="${JOBS:-$(nproc)}"

# The source packages and the versions bookworm (with its updates) carries; apt-get source takes
# exactly these, so the recipe names what it builds.
sources=(
  libsdl2=2.26.5+dfsg-1
  libsdl2-image=2.6.3+dfsg-1
  libsdl2-ttf=2.20.1+dfsg-2
  libsdl2-mixer=2.6.2+dfsg-2
  freetype=2.12.1+dfsg-5+deb12u4
  zlib=1:1.2.13.dfsg-1+deb12u1
  fmtlib=9.1.0+ds1-2
  libzip=1.7.3-1
  nlohmann-json3=3.11.2-2
  cli11=2.1.2+ds-1
)

cache="${ATELIER_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/atelier}"
recipe="$( (cat "$0"; emcc --version 2>/dev/null | head -1) | sha256sum | cut -c1-16)"
prefix="$cache/web-$recipe"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

work="$cache/web-$recipe.work"
rm -rf "$prefix" "$work"
mkdir -p "$work/src" "$work/apt/lists/partial" "$work/apt/archives/partial" "$prefix"
log="$work/build.log"
echo "web deps: building the libraries into $prefix (log: $log)" >&2

# apt with a private list of deb-src entries and a private state folder.
cat >"$work/apt/sources.list" <<'EOF'
deb-src http://deb.debian.org/debian bookworm main
deb-src http://deb.debian.org/debian bookworm-updates main
deb-src http://deb.debian.org/debian-security bookworm-security main
EOF
apt_opts=(
  -o "Dir::Etc::SourceList=$work/apt/sources.list" -o "Dir::Etc::SourceParts=/nonexistent"
  -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache::Archives=$work/apt/archives"
  -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache=" -o "Debug::NoLocking=1"
  -o "APT::Sandbox::User=$(id -un)"
)
run() { "$@" >>"$log" 2>&1 || { tail -n 40 "$log" >&2; echo "web deps: failed: $*" >&2; exit 1; }; }
# The downloaded source packages are kept beside the prefixes, keyed by their versions, so a
# changed build step does not fetch them again.
downloads="$cache/web-sources-$(printf '%s\n' "${sources[@]}" | sha256sum | cut -c1-16)"
if [ ! -f "$downloads/.complete" ]; then
  echo "web deps: fetching ${#sources[@]} source packages with apt-get source" >&2
  rm -rf "$downloads"
  mkdir -p "$downloads"
  run apt-get "${apt_opts[@]}" update
  (cd "$downloads" && run apt-get "${apt_opts[@]}" source --download-only "${sources[@]}")
  touch "$downloads/.complete"
fi
for dsc in "$downloads"/*.dsc; do
  (cd "$work/src" && run dpkg-source --no-check -x "$dsc")
done
src() { find "$work/src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -1; }

# Static libraries only, no threads, every optional codec off except what the game loads (PNG
# through stb, WAV, and Ogg Vorbis through SDL2_mixer's bundled stb_vorbis for the page's audio).
cmake_opts=(
  -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF
  -DCMAKE_C_FLAGS="-O3" -DCMAKE_CXX_FLAGS="-O3"
)
build_cmake() {  # NAME SOURCE_DIR [OPTIONS...]
  local name="$1" dir="$2"
  shift 2
  echo "web deps: $name" >&2
  run emcmake cmake -S "$dir" -B "$work/build/$name" "${cmake_opts[@]}" "$@"
  run cmake --build "$work/build/$name" --parallel "$jobs"
  run cmake --install "$work/build/$name"
}

# zlib's CMake file wants win32/zlib1.rc, which Debian's tarball leaves out; its configure works.
echo "web deps: zlib" >&2
zdir="$(src zlib)"
(cd "$zdir" && run emconfigure ./configure --static --prefix="$prefix" && run emmake make -j"$jobs" install)

build_cmake sdl2 "$(src libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
build_cmake freetype "$(src freetype)" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON
build_cmake sdl2_ttf "$(src libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF \
  -DSDL2TTF_INSTALL=ON
# SDL2_image decodes PNG with its bundled stb code; its config still asks for libjpeg unless every
# other format is off.
build_cmake sdl2_image "$(src libsdl2-image)" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF \
  -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF \
  -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
build_cmake sdl2_mixer "$(src libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON
build_cmake fmt "$(src fmtlib)" -DFMT_TEST=OFF -DFMT_DOC=OFF
# libzip's off_t probe reads 9 under emscripten; the sizes are wasm32's.
build_cmake libzip "$(src libzip)" -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_GNUTLS=OFF \
  -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_WINDOWS_CRYPTO=OFF \
  -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF -DSIZEOF_OFF_T=8 -DSIZEOF_SIZE_T=4
build_cmake nlohmann_json "$(src nlohmann-json3)" -DJSON_BuildTests=OFF -DJSON_Install=ON
build_cmake cli11 "$(src cli11)" -DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF -DCLI11_BUILD_DOCS=OFF \
  -DCLI11_PRECOMPILED=OFF

printf '%s\n' "${sources[@]}" >"$prefix/.complete"
rm -rf "$work"
echo "web deps: done" >&2
echo "$prefix"
