#!/usr/bin/env bash
# A batch cut off by a kill goes on as it was started, under a virtual X server: 30 titles named on the
# command line (lexomir --batch FILE), 百度搜索分词 and a pause of 0.3 s chosen in the boxes, the program
# killed midway, started again, Yes to the offer: every title ends with the highlight method's words, none
# is asked twice, and the kept settings say what was chosen. Waits are for events (a window, a line in the
# kept batch), each bounded.
#
#   scripts/e2e-batch-resume.sh PROGRAM WORK_DIR
set -euo pipefail
export LC_ALL=C.UTF-8

program=${1:?program}
work=${2:?work dir}
rm -rf "$work"
mkdir -p "$work/data" "$work/runtime" "$work/program"
chmod 700 "$work/runtime"

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT
fail() {
  echo "e2e-batch-resume: $*" >&2
  for log in "$work"/program*.log; do
    [ -f "$log" ] && sed "s/^/e2e-batch-resume: $(basename "$log"): /" "$log" >&2
  done
  exit 1
}
# Polls for what a step waits for, at most 30 s.
wait_for() {  # what, command...
  local what=$1
  shift
  for _ in $(seq 300); do
    "$@" >/dev/null && return 0
    sleep 0.1
  done
  fail "waited in vain for $what"
}

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
wait_for "Xvfb" test -s "$work/display"
export DISPLAY=":$(head -n1 "$work/display")"

# The search page highlights the whole title and 北大, which the title does not hold.
cat >"$work/search_service.py" <<'PY'
import http.server, sys, urllib.parse
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(sys.argv[2], "a") as log:
            log.write(self.path + "\n")
        query = urllib.parse.urlsplit(self.path).query
        word = urllib.parse.unquote_to_bytes(query.split("word=", 1)[1]) if "word=" in query else b""
        page = b"<html><body><p><em>" + word + b"</em> <em>" + "北大".encode("gbk") + b"</em></p></body></html>"
        self.send_response(200 if self.path.startswith("http://zhidao.baidu.com/search?") else 404)
        self.send_header("Content-Type", "text/html; charset=gbk")
        self.send_header("Content-Length", str(len(page)))
        self.end_headers()
        self.wfile.write(page)
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
with open(sys.argv[1], "w") as f:
    f.write(str(server.server_address[1]))
server.serve_forever()
PY
python3 "$work/search_service.py" "$work/port" "$work/requests" &
pids+=($!)
wait_for "the search service" test -s "$work/port"
port=$(cat "$work/port")

for i in $(seq 30); do printf '北京大学图书馆%d\r\n' "$i"; done | iconv -f UTF-8 -t GBK >"$work/titles.txt"

cp "$program" "$work/program/lexomir"
unset https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
export http_proxy="http://127.0.0.1:$port"
export XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb

app=""
# By PID and exact caption: xdotool's --name takes the program's other windows for a Chinese caption.
windows_named() {  # caption
  local each
  for each in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null || true); do
    [ "$(xdotool getwindowname "$each" 2>/dev/null)" = "$1" ] && echo "$each"
  done
  return 0
}
find_window() {  # caption
  local found=""
  for _ in $(seq 300); do
    kill -0 "$app" 2>/dev/null || fail "the program ended"
    found=$(windows_named "$1" | head -n1)
    [ -n "$found" ] && break
    sleep 0.1
  done
  [ -n "$found" ] || fail "no window '$1'"
  echo "$found"
}
width_of() { xdotool getwindowgeometry --shell "$1" | sed -n 's/^WIDTH=//p'; }

kept="$work/data/Lexomir/batch-answers.jsonl"
settings="$work/data/Lexomir/batch-settings.json"
lines_kept() { [ -f "$kept" ] && wc -l <"$kept" || echo 0; }

"$work/program/lexomir" --batch "$work/titles.txt" >"$work/program-1.log" 2>&1 &
app=$!
pids+=($app)
batch=$(find_window "批量分词 - Lexomir")
xdotool windowfocus --sync "$batch"
# 分词方式 (Alt+M): the second, 百度搜索分词; then past the proxies to the pause, 0.3 s.
xdotool key alt+m Down Tab Tab ctrl+a
xdotool type --delay 20 "0.3"
xdotool key Tab alt+s
at_least_kept() { [ "$(lines_kept)" -ge "$1" ]; }
wait_for "five answers kept" at_least_kept 5
kill -KILL "$app"
wait "$app" 2>/dev/null || true
before=$(lines_kept)
[ "$before" -lt 30 ] || fail "the batch ended before it was killed"
grep -q '"method":"highlight"' "$settings" || fail "the kept settings do not name the method: $(cat "$settings")"
grep -q '"delay":0.3' "$settings" || fail "the kept settings do not hold the pause: $(cat "$settings")"

# Started again, the window offers the batch in a question box of its own caption over it.
"$work/program/lexomir" --batch >"$work/program-2.log" 2>&1 &
app=$!
pids+=($app)
batch=$(find_window "批量分词 - Lexomir")
question_box() {
  local each
  for each in $(windows_named "批量分词 - Lexomir"); do
    [ "$(width_of "$each")" -lt 900 ] && echo "$each" && return 0
  done
  return 1
}
wait_for "the offer to go on" question_box
box=$(question_box)
xdotool windowfocus --sync "$box"
xdotool key Return  # Yes, the default button

all_answered() {
  /usr/bin/python3 - "$kept" <<'PY'
import json, sys
rows = {}
for line in open(sys.argv[1], encoding="utf-8"):
    if line.endswith("\n"):
        record = json.loads(line)
        rows[record["index"]] = record
sys.exit(0 if len(rows) == 30 else 1)
PY
}
wait_for "every title answered" all_answered

/usr/bin/python3 - "$kept" "$work/requests" <<'PY' || fail "the batch did not go on as it was started"
import json, sys, collections
rows = {}
for line in open(sys.argv[1], encoding="utf-8"):
    record = json.loads(line)
    rows[record["index"]] = record
for index in range(1, 31):
    record = rows[index]
    title = "北京大学图书馆%d" % index
    assert record["question"] == title, record
    assert record["method"] == "highlight", record
    assert record["status"] == "ok", record
    assert record["words"] == [title, "北大"], record
asked = collections.Counter(line for line in open(sys.argv[2]))
# The one under way at the kill may have been asked, and is asked again; no other.
assert sum(asked.values()) <= 31 and max(asked.values()) <= 2, asked.most_common(3)
assert all(path.startswith("http://zhidao.baidu.com/search?") for path in asked), list(asked)[:3]
PY
echo "e2e-batch-resume: ok, killed after $before answers, every title answered by the highlight method"
