#!/usr/bin/env bash
# The highlight method on pages where every fragment is new and all share their first bytes
# (<em>w0000001</em> <em>w0000002</em> ...), 1, 4 and 16 MB, against curl | grep | awk doing the same work
# on the same loopback page in the same run. Each figure is the median of several runs taken in turn with
# the pipeline's, the range beside it. Last line:
#   dedupe: ratio <lexomir/pipeline at 16 MB>, growth <16 MB time / (16 x 1 MB time)>
# Targets: ratio at most 2, growth at most 1.5.
set -euo pipefail
build=${1:-build/dev}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cli="$build/cli/lexomir-cli"
[ -x "$cli" ] || { echo "dedupe: $cli is missing; build the lexomir-cli target first" >&2; exit 1; }
for tool in curl python3 grep awk; do
  command -v "$tool" >/dev/null || { echo "dedupe: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

now() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
low() { sort -n | head -1; }
high() { sort -n | tail -1; }
ms() { awk -v a="$1" 'BEGIN { printf "%.0f", a / 1e6 }'; }
# Peak resident memory of one run of a command, in kilobytes (the children's high-water mark).
peak_rss_kb() {
  python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=True)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$@"
}

declare -A ours_ns plain_ns
for mb in 1 4 16; do
  file="$work/port-$mb"
  python3 "$root/bench/segment_service.py" "$file" dedupe $((mb * 1000000)) &
  pids+=($!)
  for _ in $(seq 400); do [ -s "$file" ] && break; sleep 0.05; done
  [ -s "$file" ] || { echo "dedupe: the $mb MB service did not start" >&2; exit 1; }
  port=$(cat "$file")
  url="http://127.0.0.1:$port/search?lm=0&rn=1000&pn=0&fr=search&ie=gbk&word=q"
  ours() { "$cli" -q -m highlight --encoding gbk --host "127.0.0.1:$port" q; }
  plain() { curl -s "$url" | LC_ALL=C grep -aoiP '(?<=<em>).*?(?=</em>)' | LC_ALL=C awk '!seen[$0]++'; }

  words=$(ours | LC_ALL=C awk -F '\xA3\xBB' '{ print NF - 1 }')
  distinct=$(plain | wc -l)
  [ "$words" = "$distinct" ] || echo "dedupe: $mb MB: lexomir-cli kept $words words, the pipeline $distinct" >&2

  runs=5
  : >"$work/ours" && : >"$work/plain"
  for _ in $(seq "$runs"); do
    start=$(now); ours >/dev/null; echo $(($(now) - start)) >>"$work/ours"
    start=$(now); plain >/dev/null; echo $(($(now) - start)) >>"$work/plain"
  done
  ours_ns[$mb]=$(median <"$work/ours")
  plain_ns[$mb]=$(median <"$work/plain")
  rss=$(peak_rss_kb "$cli" -q -m highlight --encoding gbk --host "127.0.0.1:$port" q)
  awk -v mb="$mb" -v w="$words" -v o="${ours_ns[$mb]}" -v ol="$(low <"$work/ours")" -v oh="$(high <"$work/ours")" \
    -v p="${plain_ns[$mb]}" -v pl="$(low <"$work/plain")" -v ph="$(high <"$work/plain")" -v rss="$rss" 'BEGIN {
    printf "dedupe: %2d MB, %d words: lexomir-cli %.0f ms (%.0f-%.0f), curl|grep|awk %.0f ms (%.0f-%.0f), ratio %.2f, peak RSS %.1f MB (%.1f x the page)\n",
      mb, w, o / 1e6, ol / 1e6, oh / 1e6, p / 1e6, pl / 1e6, ph / 1e6, o / p, rss / 1024, rss * 1024 / (mb * 1e6)
  }'
done

awk -v o16="${ours_ns[16]}" -v p16="${plain_ns[16]}" -v o1="${ours_ns[1]}" 'BEGIN {
  printf "dedupe: ratio %.2f at 16 MB, growth %.2f\n", o16 / p16, o16 / (16 * o1)
}'
