#!/usr/bin/env bash
# The highlight method on pages where every fragment is new and all share their first bytes
# (<em>w0000001</em> <em>w0000002</em> ...), 1, 4 and 16 MB, against curl | grep | awk doing the same work
# on the same loopback page in the same run. Each figure is the median of several runs taken in turn with
# the pipeline's, the range beside it. Last line:
#   dedupe: ratio <lexomir/pipeline> at 16 MB, growth <16 MB time / (16 x 1 MB time)>, peak RSS <x> <y> <z>
#   times the page at 1, 4 and 16 MB (above a run without a page), load <l>
# Targets: ratio under 1.2, growth under 1.5, peak RSS under 4 times the page at each size.
set -euo pipefail
build=${1:-build/dev}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# shellcheck source=lib/timing.bash
source "$root/bench/lib/timing.bash"
require_cli_and_tools dedupe "$build" curl python3 grep awk

make_work_folder

# What the program holds whatever the page: a run whose fetch fails at once (nothing listens on port 1).
base_rss=$(peak_rss_kb "$cli" -q -m highlight --encoding gbk --host 127.0.0.1:1 q)
declare -A ours_ns plain_ns rss_times
for mb in 1 4 16; do
  start_service "dedupe-$mb" dedupe $((mb * 1000000))
  url="http://127.0.0.1:$port/search?lm=0&rn=1000&pn=0&fr=search&ie=gbk&word=q"
  ours() { "$cli" -q -m highlight --encoding gbk --host "127.0.0.1:$port" q; }
  plain() { curl -s "$url" | LC_ALL=C grep -aoiP '(?<=<em>).*?(?=</em>)' | LC_ALL=C awk '!seen[$0]++'; }

  words=$(ours | LC_ALL=C awk -F '\xA3\xBB' '{ print NF - 1 }')
  distinct=$(plain | wc -l)
  [ "$words" = "$distinct" ] || echo "dedupe: $mb MB: lexomir-cli kept $words words, the pipeline $distinct" >&2
  bytes=$(curl -s "$url" | wc -c)

  time_in_turn 5 ours plain "$work/ours-$mb" "$work/plain-$mb"
  ours_ns[$mb]=$(median_of "$work/ours-$mb")
  plain_ns[$mb]=$(median_of "$work/plain-$mb")
  rss=$(peak_rss_kb "$cli" -q -m highlight --encoding gbk --host "127.0.0.1:$port" q)
  echo "dedupe: $mb MB, $words words: lexomir-cli $(summary_of "$work/ours-$mb")," \
    "curl|grep|awk $(summary_of "$work/plain-$mb"), ratio $(ratio "${ours_ns[$mb]}" "${plain_ns[$mb]}")"
  echo "dedupe: $mb MB, lexomir-cli peak RSS $(rss_summary "$rss" "$base_rss" "$bytes")"
  rss_times[$mb]=$(awk -v kb="$rss" -v base="$base_rss" -v page="$bytes" 'BEGIN { printf "%.1f", (kb - base) * 1024 / page }')
  ours_cpu=$(cpu_seconds "$cli" -q -m highlight --encoding gbk --host "127.0.0.1:$port" q)
  plain_cpu=$(cpu_seconds bash -c "curl -s '$url' | LC_ALL=C grep -aoiP '(?<=<em>).*?(?=</em>)' | LC_ALL=C awk '!seen[\$0]++'")
  echo "dedupe: $mb MB, processor time: lexomir-cli $ours_cpu s, curl|grep|awk $plain_cpu s (its three processes together)"
done

awk -v o16="${ours_ns[16]}" -v p16="${plain_ns[16]}" -v o1="${ours_ns[1]}" -v r1="${rss_times[1]}" \
  -v r4="${rss_times[4]}" -v r16="${rss_times[16]}" -v load="$(load_now)" 'BEGIN {
  printf "dedupe: ratio %.2f at 16 MB, growth %.2f, peak RSS %s %s %s times the page at 1, 4 and 16 MB, load %s\n",
    o16 / p16, o16 / (16 * o1), r1, r4, r16, load
}'
