#!/usr/bin/env bash
# Makes the page's data smaller before it is packed, in place in a staged folder:
#   - each WAV becomes Ogg Vorbis (same rate and channels, quality 4), unless the Ogg file is not
#     smaller (a clip of a few milliseconds: Vorbis's headers alone are larger); the game finds
#     either by the same resource path;
#   - each PNG is recompressed losslessly by zopflipng (the same pixels, also under full
#     transparency).
# Results are kept in a cache folder keyed by the input's bytes and the tool's settings, so an
# unchanged picture or sound is not encoded again (the encoders take about a minute of CPU for all).
#   squeeze.sh STAGE CACHE
# JOBS caps the parallel jobs (default: every core).
set -euo pipefail
stage="$1"
cache="$2"
jobs="${JOBS:-$(nproc)}"
mkdir -p "$cache"

# A fixed stream serial: the same WAV gives the same bytes, so an unchanged stage does not relink.
export ogg_settings="oggenc -q 4 --serial 1 --discard-comments"
export png_settings="zopflipng -y --iterations=1"
export cache

squeeze_one() {
  local file="$1" kind="${1##*.}" settings key kept
  case "$kind" in
    wav) settings="$ogg_settings" ;;
    png) settings="$png_settings" ;;
  esac
  key="$( (printf '%s\n' "$settings"; cat "$file") | sha256sum | cut -c1-32)"
  kept="$cache/$key.$kind"
  if [ ! -f "$kept" ]; then
    local tmp
    # Not made beforehand: zopflipng leaves an existing smaller output alone.
    tmp="$(mktemp -u "$cache/.work-XXXXXX").$kind"
    if ! case "$kind" in
      wav) $ogg_settings --quiet -o "$tmp" "$file" ;;
      png) $png_settings "$file" "$tmp" >/dev/null ;;
    esac; then
      rm -f "$tmp"
      echo "squeeze: cannot encode $file" >&2
      return 1
    fi
    mv "$tmp" "$kept"
  fi
  case "$kind" in
    wav)
      if [ "$(stat -c %s "$kept")" -lt "$(stat -c %s "$file")" ]; then
        cp "$kept" "${file%.wav}.ogg"
        rm "$file"
      fi
      ;;
    png)
      # zopflipng keeps the input when it cannot do better; either way the smaller file stays.
      if [ "$(stat -c %s "$kept")" -lt "$(stat -c %s "$file")" ]; then cp "$kept" "$file"; fi
      ;;
  esac
}
export -f squeeze_one

find "$stage" -type f \( -name '*.wav' -o -name '*.png' \) -print0 | sort -z |
  xargs -0 -r -n 1 -P "$jobs" bash -c 'set -euo pipefail; squeeze_one "$1"' _
