#!/usr/bin/env bash
# Takes the README's screenshot: runs the end-to-end check on the built program under Xvfb and keeps the
# picture it took of the window after its run, as resources/screenshot.png; the same for the batch window
# (resources/batch-window.png).
#   scripts/screenshot.sh [BUILD_DIR]     (default build/dev, as make test leaves it)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/dev}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$root/scripts/e2e.sh" "$build/app/lexomir" "$build/tests/app/screen_grab" "$work/e2e"
cp "$work/e2e/screenshot.png" "$root/resources/screenshot.png"
bash "$root/scripts/e2e-batch.sh" "$build/app/lexomir" "$build/tests/app/screen_grab" "$work/e2e-batch"
cp "$work/e2e-batch/batch-window.png" "$root/resources/batch-window.png"
echo "screenshot: resources/screenshot.png, resources/batch-window.png"
