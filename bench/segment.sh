#!/usr/bin/env bash
# lexomir-cli against plain tools doing the same work on the same loopback service, in the same run:
#   highlight: a 1 MB search page with 10,000 fragments, against curl | grep | awk; the 1 MB and a 10 MB
#              page of the same make also give lexomir-cli's peak memory against the page's size;
#   keywords:  200 question pages through tinyproxy, against one curl process fetching them through it.
# Each figure is the median of several runs taken in turn with the baseline's, the range beside it; the keyword
# run also gives the spread of its runs, each against the curl run beside it. Last line:
#   segment: highlight ratio <r1>, keywords ratio <r2> (median <m>, worst <w> of <n> runs side by side), load <l>
# Targets: r1 at most 1.0, r2's median at most 1.0 and its worst at most 1.1, peak memory under four times
# the page. The load is the machine's over the last minute at the end: above the number of processors the
# times are the machine's more than the program's.
set -euo pipefail
build=${1:-build/dev}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# shellcheck source=lib/timing.bash
source "$root/bench/lib/timing.bash"
require_cli_and_tools segment "$build" curl tinyproxy python3 grep awk

make_work_folder

# --- highlight
start_service highlight highlight 1000000
highlight_port=$port
search_url="http://127.0.0.1:$highlight_port/search?lm=0&rn=1000&pn=0&fr=search&ie=gbk&word=%71"
ours_highlight() { "$cli" -q -m highlight --encoding gbk --host "127.0.0.1:$highlight_port" q; }
plain_highlight() { curl -s "$search_url" | LC_ALL=C grep -aoiP '<em>\K.*?(?=</em>)' | awk '!seen[$0]++'; }
words=$(ours_highlight | LC_ALL=C awk -F '\xA3\xBB' '{ print NF - 1 }')
echo "highlight: lexomir-cli found $words words, the pipeline $(plain_highlight | wc -l) distinct fragments"
time_in_turn 15 ours_highlight plain_highlight "$work/ours" "$work/plain"
r1=$(ratio "$(median_of "$work/ours")" "$(median_of "$work/plain")")
echo "highlight: lexomir-cli $(summary_of "$work/ours"), curl|grep|awk $(summary_of "$work/plain")"
# What the program holds whatever the page: a run whose fetch fails at once (nothing listens on port 1).
base_rss=$(peak_rss_kb "$cli" -q -m highlight --encoding gbk --host 127.0.0.1:1 q)
for mb in 1 10; do
  if [ "$mb" -ne 1 ]; then
    start_service "highlight-$mb" highlight $((mb * 1000000))
  fi
  rss=$(peak_rss_kb "$cli" -q -m highlight --encoding gbk --host "127.0.0.1:$port" q)
  bytes=$(curl -s "http://127.0.0.1:$port/search?word=q" | wc -c)
  echo "highlight: $mb MB page, lexomir-cli peak RSS $(rss_summary "$rss" "$base_rss" "$bytes")"
done

# --- keywords through tinyproxy
start_service keywords keywords
keywords_port=$port
proxy_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$work/tinyproxy.conf" <<CONF
Port $proxy_port
Listen 127.0.0.1
Allow 127.0.0.1
LogLevel Critical
MaxClients 50
CONF
tinyproxy -d -c "$work/tinyproxy.conf" >"$work/tinyproxy.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do
  (exec 3<>"/dev/tcp/127.0.0.1/$proxy_port") 2>/dev/null && break
  sleep 0.05
done
ours_keywords() { "$cli" -q -m keywords --host "127.0.0.1:$keywords_port" -x "127.0.0.1:$proxy_port" q; }
# One curl process for all 200 pages, the way a user fetches many pages: it keeps its connection to the proxy.
question_urls=()
for i in $(seq 0 199); do question_urls+=("http://127.0.0.1:$keywords_port/question/$i.html"); done
plain_keywords() { curl -s -x "127.0.0.1:$proxy_port" "${question_urls[@]}"; }
# The program's requests carry the header lines the service expects (its browser's user agent, accept list,
# language, no-cache and a referrer), which the proxy and the server each read: the same curl sending the
# same lines shows how much of the difference is theirs. Informative only; the ratio is against plain curl.
same_request=(-A "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 2.0.50727; .NET CLR 3.0.04506.648; .NET CLR 3.5.21022)"
  -H "Connection: Keep-Alive" -H "Cache-Control: no-cache" -H "Pragma: no-cache"
  -H "Accept: image/gif, image/bmp, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*"
  -e "http://127.0.0.1:$keywords_port/question/100.html" -H "Accept-Language: zh-cn")
same_request_keywords() { curl -s -x "127.0.0.1:$proxy_port" "${same_request[@]}" "${question_urls[@]}"; }
echo "keywords: lexomir-cli result $(ours_keywords | wc -c) bytes, curl fetched $(plain_keywords | wc -c) bytes"
keyword_runs=9
time_in_turn "$keyword_runs" ours_keywords plain_keywords "$work/ours" "$work/plain"
r2=$(ratio "$(median_of "$work/ours")" "$(median_of "$work/plain")")
turn_ratios "$work/ours" "$work/plain" >"$work/keyword-ratios"
spread=$(ratio_spread "$work/keyword-ratios")
echo "keywords: lexomir-cli $(summary_of "$work/ours"), one curl for 200 pages $(summary_of "$work/plain")"
echo "keywords: each run against the curl run beside it: $(sort -n "$work/keyword-ratios" | tr '\n' ' ')"
time_in_turn 5 ours_keywords same_request_keywords "$work/ours-same" "$work/same"
echo "keywords: lexomir-cli $(summary_of "$work/ours-same"), one curl sending the same header lines" \
  "$(summary_of "$work/same"), ratio $(ratio "$(median_of "$work/ours-same")" "$(median_of "$work/same")")"
rss=$(peak_rss_kb "$cli" -q -m keywords --host "127.0.0.1:$keywords_port" -x "127.0.0.1:$proxy_port" q)
echo "keywords: lexomir-cli peak RSS $(awk -v kb="$rss" 'BEGIN { printf "%.1f MB", kb / 1024 }')"

echo "segment: highlight ratio $r1, keywords ratio $r2 ($spread of $keyword_runs runs side by side), load $(load_now)"
