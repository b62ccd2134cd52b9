#!/usr/bin/env bash
# Reading and saving a cookie file of 10,000, 40,000 and 160,000 cookies (well formed, under the 16 MB cap),
# as every start and end of either program does: the time must grow in step with the file. Each figure is the
# median of several runs, each in a process of its own; awk reading the same file in the same run is the
# baseline beside it. Last line:
#   cookies: 10k <ms>, 40k <ms>, 160k <ms>; growth <40k time / (4 x 10k time)> at 40k, <160k time / (16 x 10k
#   time)> at 160k; ratio <160k time / awk's> at 160k
# Target: growth at most 1.5 at each size.
set -euo pipefail
build=${1:-build/dev}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# shellcheck source=lib/timing.bash
source "$root/bench/lib/timing.bash"
program="$build/bench/cookies_bench"
[ -x "$program" ] || { echo "cookies: $program is missing; build the cookies_bench target first" >&2; exit 1; }
command -v awk >/dev/null || { echo "cookies: awk is missing" >&2; exit 1; }

make_work_folder
chmod 700 "$work"
declare -A ours_ns awk_ns
for count in 10000 40000 160000; do
  "$program" "$count" "$work" write
  cp "$work/cookies.txt" "$work/full.txt"
  : >"$work/ours-$count"
  : >"$work/awk-$count"
  for _ in 1 2 3 4 5; do
    "$program" "$count" "$work" >"$work/out"
    awk '/^load_seconds/ { l = $2 } /^save_seconds/ { s = $2 } END { printf "%.0f\n", (l + s) * 1e9 }' \
      "$work/out" >>"$work/ours-$count"
    start=$(now)
    LC_ALL=C awk -F '\t' 'NF == 7 { n[$1]++ } END { print length(n) }' "$work/full.txt" >/dev/null
    echo $(($(now) - start)) >>"$work/awk-$count"
  done
  ours_ns[$count]=$(median_of "$work/ours-$count")
  awk_ns[$count]=$(median_of "$work/awk-$count")
  bytes=$(awk '/^bytes/ { print $2 }' "$work/out")
  echo "cookies: $count cookies ($bytes bytes): load and save $(summary_of "$work/ours-$count")," \
    "awk $(summary_of "$work/awk-$count")"
done

awk -v a="${ours_ns[10000]}" -v b="${ours_ns[40000]}" -v c="${ours_ns[160000]}" -v k="${awk_ns[160000]}" 'BEGIN {
  printf "cookies: 10k %.0f ms, 40k %.0f ms, 160k %.0f ms; growth %.2f at 40k, %.2f at 160k; ratio %.2f to awk at 160k\n",
    a / 1e6, b / 1e6, c / 1e6, b / (4 * a), c / (16 * a), c / k
}'
