#!/usr/bin/env bash
# Runs every built fuzz target for the given number of seconds and says how many inputs a second each ran.
# A crash, leak or hang fails the run; the finding is left in fuzz/findings/ to become a regression test.
#   fuzz/run-all.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
build=${1:-build/fuzz}
seconds=${2:-30}
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$root/fuzz/findings"

# Inputs are kept small so that every target runs well over a thousand a second: a few kilobytes already
# hold every header, record and page structure the targets look at (batch_extract_fuzz builds its own long
# pages out of a small input to reach the seams between blocks).
max_len_of() {
  case "$1" in
    exchange_record_fuzz | url_split_fuzz) echo 1024 ;;
    page_words_fuzz) echo 2048 ;;
    *) echo 4096 ;;
  esac
}

# The internet layer may keep cookies in the data folder: never the user's.
export XDG_DATA_HOME="$build/fuzz-data"
mkdir -p "$XDG_DATA_HOME"

status=0
found=0
for target in "$build"/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  found=1
  name=$(basename "$target")
  corpus="$root/fuzz/corpus-$name"
  mkdir -p "$corpus"
  seeds=()
  [ -d "$root/fuzz/seeds/$name" ] && seeds=("$root/fuzz/seeds/$name")
  max_len=$(max_len_of "$name")
  echo "fuzz: $name for ${seconds}s, inputs up to $max_len bytes"
  if ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
      -print_final_stats=1 -artifact_prefix="$root/fuzz/findings/$name-" "$corpus" "${seeds[@]}" \
      >"$build/$name.log" 2>&1; then
    echo "fuzz: $name FAILED"; tail -n 40 "$build/$name.log"; status=1
  else
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$name.log" | tail -n 1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$build/$name.log" | tail -n 1)
    echo "fuzz: $name ran ${runs:-?} inputs, ${rate:-?} a second"
    if [ -n "$rate" ] && [ "$rate" -lt 1000 ]; then
      echo "fuzz: $name is slow: under 1000 inputs a second"
    fi
  fi
done
[ "$found" -eq 1 ] || { echo "fuzz: no targets built"; exit 1; }
exit $status
