#!/usr/bin/env bash
# Batch extraction of "<em>" fragments from a 5 MB GBK page with 50,000 of them, against grep -P doing the
# same scan on the same file in the same run. Last line:
#   extract: <MB/s> MB/s, ratio <lexomir/grep>, peak RSS <MB>
# Targets: ratio at most 0.5, peak RSS under four times the page (20 MB).
set -euo pipefail
build=${1:-build/dev}
bench="$build/bench/extract_bench"
[ -x "$bench" ] || { echo "extract: $bench is not built" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
page="$work/page.html"

python3 - "$page" <<'PY'
import sys
words = ["中国", "姓氏", "最长", "含义", "爨邯汕寺", "武穆云籍", "有何", "分词"]
lines = ['<html><head><meta http-equiv="content-type" content="text/html;charset=gbk"></head><body>']
for i in range(50000):
    w = words[i % len(words)]
    v = words[(i * 7 + 3) % len(words)]
    lines.append('<div class="r"><a href="/q/%08d.html"><em>%s</em>%s的%s?</a> %s</div>' % (i, w, v, w, v * 2))
lines.append('</body></html>')
data = "\n".join(lines).encode("gbk")
pad = 5 * 1000 * 1000 - len(data)
if pad > 0:
    data += (b"\n<!-- " + b"x" * 90 + b" -->") * (pad // 100)
open(sys.argv[1], "wb").write(data)
PY

# Rounds alternate between the two, so a busy machine slows both alike; the median of each counts, the
# range beside it.
source "$(dirname "$0")/lib/timing.bash"
rounds=9
: >"$work/ours"
: >"$work/grep"
grep_items=0
for _ in $(seq "$rounds"); do
  out=$("$bench" "$page" 3)
  awk '/^seconds/ { printf "%.0f\n", $2 * 1e9 }' <<<"$out" >>"$work/ours"
  # grep in byte mode: in a UTF-8 locale it would call the GBK page binary and print no match.
  start=$(now)
  grep_items=$(LC_ALL=C grep -oiP '<em>.*?</em>' "$page" | wc -l)
  echo $(($(now) - start)) >>"$work/grep"
done
items=$(awk '/^items/ {print $2}' <<<"$out")
rss_kb=$(awk '/^peak_rss_kb/ {print $2}' <<<"$out")
bytes=$(awk '/^bytes/ {print $2}' <<<"$out")
echo "lexomir: $items items, $(summary_of "$work/ours")"
echo "grep:    $grep_items items, $(summary_of "$work/grep")"
[ "$items" = "$grep_items" ] || echo "extract: item counts differ (lexomir $items, grep $grep_items)"

ours=$(median_of "$work/ours")
plain=$(median_of "$work/grep")
awk -v s="$ours" -v g="$plain" -v kb="$rss_kb" -v b="$bytes" 'BEGIN {
  printf "extract: %.1f MB/s, ratio %.2f, peak RSS %.1f MB\n", b / 1e6 / (s / 1e9), s / g, kb / 1024
}'
