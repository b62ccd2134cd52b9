#!/usr/bin/env bash
# The batch's summary at 1,000 and 10,000 answered titles: one more answer taken into it and its chart made
# again (target: under a frame, 16 ms; beside counting every row again, which it replaces), the window's
# refresh of its views, and the export's two summary sheets (target: under a second; beside the same rows
# exported without them).
set -euo pipefail
build=${1:-build/dev}
bench="$build/bench/summary_bench"
if [ ! -x "$bench" ]; then
  echo "summary: skipped, $bench not built" >&2
  exit 0
fi
QT_QPA_PLATFORM=offscreen "$bench" 2>/dev/null | tail -n3
