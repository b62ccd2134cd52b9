#!/usr/bin/env bash
# lexomir-cli on a batch of 500 questions, highlight method, against a loopback service that answers each
# in 20 ms, in the same run as what a user would write instead: a shell loop of curl | grep | awk per
# question, and the same loop four at a time through xargs -P 4.
#   batch: ratio <r1> sequential, ratio <r4> four at once, peak RSS <MB>
set -euo pipefail
build=${1:-build/dev}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# shellcheck source=lib/timing.bash
source "$root/bench/lib/timing.bash"
require_cli_and_tools batch "$build" curl python3 grep awk xargs /usr/bin/time
questions=${BATCH_QUESTIONS:-500}

make_work_folder
start_service batch batch
host="127.0.0.1:$port"

# The questions, and for the shell loop the search URLs they make (the loop is spared the encoding).
python3 - "$work" "$host" "$questions" <<'PY'
import sys
work, host, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
with open(f"{work}/questions.txt", "w", encoding="utf-8") as questions, open(f"{work}/urls.txt", "w") as urls:
    for i in range(count):
        question = f"\u600e\u6837\u5b66\u4e60\u7b2c{i}\u79cd\u65b9\u6cd5"
        questions.write(question + "\n")
        encoded = "".join(f"%{b:02X}" for b in question.encode("gbk"))
        urls.write(f"http://{host}/search?lm=0&rn=1000&pn=0&fr=search&ie=gbk&word={encoded}\n")
PY

export LC_ALL=C
one_question='curl -s "$1" | grep -aoiP "<em>\K.*?(?=</em>)" | awk '"'"'!seen[$0]++ { printf "%s\xA3\xBB", $0 } END { print "" }'"'"
shell_loop() { while read -r url; do sh -c "$one_question" sh "$url"; done <"$work/urls.txt"; }
shell_four() { xargs -P 4 -n 1 sh -c "$one_question" sh <"$work/urls.txt"; }
ours() { "$cli" -q -m highlight --delay 0 -j "$1" --host "$host" -i "$work/questions.txt"; }

time_of() { local start; start=$(now); "$@" >"$work/out" 2>/dev/null; echo $(( $(now) - start )); }
# Median of three runs of each, taken in turn so that both meet the same moments of a shared machine.
median_pair() {
  local a=() b=()
  for _ in 1 2 3; do a+=("$(time_of "$1" "${@:3}")"); b+=("$(time_of "$2")"); done
  echo "$(printf '%s\n' "${a[@]}" | sort -n | sed -n 2p) $(printf '%s\n' "${b[@]}" | sort -n | sed -n 2p)"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
seconds() { awk -v a="$1" 'BEGIN { printf "%.2f s", a / 1e9 }'; }

ours 1 >"$work/ours.txt"
shell_loop >"$work/loop.txt"
cmp -s "$work/ours.txt" "$work/loop.txt" || echo "batch: note: the outputs differ (lexomir-cli keeps the substring rule)"

read -r ours1 loop1 < <(median_pair ours shell_loop 1)
echo "sequential: lexomir-cli -j 1 $(seconds "$ours1"), shell loop $(seconds "$loop1")"
read -r ours4 loop4 < <(median_pair ours shell_four 4)
echo "four at once: lexomir-cli -j 4 $(seconds "$ours4"), xargs -P 4 $(seconds "$loop4")"
rss_kb=$( { /usr/bin/time -f '%M' "$cli" -q -m highlight --delay 0 -j 4 --host "$host" -i "$work/questions.txt" >/dev/null; } 2>&1 | tail -n 1)
echo "batch: ratio $(ratio "$ours1" "$loop1") sequential, ratio $(ratio "$ours4" "$loop4") four at once, peak RSS $(awk -v k="$rss_kb" 'BEGIN { printf "%.1f", k / 1024 }') MB"
