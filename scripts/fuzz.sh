#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz": clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs them, each starting from its checked-in corpus in fuzz/corpus/<name>.
#   scripts/fuzz.sh                   every target for 60 seconds
#   scripts/fuzz.sh TARGET SECONDS    one target (table_parser, encrypted_file, base64, color)
# BUILD_DIR picks the build folder (default build/fuzz). New inputs go to BUILD_DIR/corpus/<name>,
# crashes to BUILD_DIR/artifacts/<name>/; the checked-in corpus is only read.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build/fuzz}"
targets=(table_parser encrypted_file base64 color)
seconds=60
if [[ $# -ge 1 ]]; then
  targets=("$1")
  seconds="${2:-60}"
fi
for t in "${targets[@]}"; do
  if [[ ! -d "fuzz/corpus/$t" ]]; then
    echo "unknown fuzz target: $t (known: table_parser encrypted_file base64 color)" >&2
    exit 2
  fi
done

cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" --target "${targets[@]/#/fuzz_}" -j "$(nproc)"

status=0
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/artifacts/$t"
  echo "== fuzz_$t for ${seconds}s"
  if ! "$build/fuzz/fuzz_$t" "$build/corpus/$t" "fuzz/corpus/$t" \
      -max_total_time="$seconds" -max_len=4096 -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$t/" 2>&1 | grep -E "^(#[0-9]+ +DONE|stat::number_of_executed_units|==[0-9]+==ERROR|SUMMARY|artifact_prefix|Test unit written)"; then
    :
  fi
  if compgen -G "$build/artifacts/$t/*" >/dev/null; then
    echo "fuzz_$t found inputs that fail: $build/artifacts/$t/" >&2
    status=1
  fi
done
exit $status
