# Sourced by the browser build's test and benchmark, from the checkout's root: builds the page (its log
# in build/web/build.log, the tail shown when it fails) and the desktop build the page is served and
# compared with. Sets `page` (the page folder) and `server` (atelier-server).
mkdir -p build/web
if ! scripts/web/build.sh >build/web/build.log 2>&1; then
  tail -n 40 build/web/build.log
  echo "web: the browser build failed; the whole log is in build/web/build.log"
  exit 1
fi
page="$(tail -n 1 build/web/build.log)"
server="$PWD/build/dev/server/atelier-server"
if [ ! -x "$server" ] || [ ! -x build/dev/app/atelier ]; then
  JOBS="${JOBS:-$(nproc)}" scripts/build.sh dev >/dev/null
fi
