#!/usr/bin/env bash
# The window's responsiveness while a method thread fills the result box through append if new: the
# longest gap between two ticks of a 1 ms timer on the window's thread (target: under 16 ms, one frame at
# 60 Hz) for 20,000 Chinese words, for the words of a 1 MB page of distinct same-prefix fragments, and for
# the batch window running 500 titles against a loopback search service; beside the idle window.
set -euo pipefail
build=${1:-build/dev}
bench="$build/bench/window_bench"
if [ ! -x "$bench" ]; then
  echo "window: skipped, $bench not built" >&2
  exit 0
fi
QT_QPA_PLATFORM=offscreen "$bench" 2>/dev/null | tail -n5
