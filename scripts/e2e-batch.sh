#!/usr/bin/env bash
# The batch window as a user meets it, under a virtual X server: opened from the main window's link, a file
# of 20 titles (GBK, as a Chinese Windows saves it) imported through the file dialog, the highlight method
# chosen, the batch run against a loopback search service met as the system's proxy, a screenshot taken,
# and the answers exported to a workbook that openpyxl reads back. Keys go by the buttons' mnemonics.
#
#   scripts/e2e-batch.sh PROGRAM SCREEN_GRAB WORK_DIR
set -euo pipefail
export LC_ALL=C.UTF-8

program=${1:?program}
screen_grab=${2:?screen_grab}
work=${3:?work dir}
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
  echo "e2e-batch: $*" >&2
  [ -f "$work/program.log" ] && sed 's/^/e2e-batch: program: /' "$work/program.log" >&2
  exit 1
}
[ -x /usr/bin/python3 ] && /usr/bin/python3 -c 'import openpyxl' 2>/dev/null ||
  fail "Debian's python3-openpyxl is missing (scripts/install-deps.sh installs it)"

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"

# Every search highlights the whole title, its first two characters twice, and 北大, which the title does
# not hold: the three tiers of a cut.
cat >"$work/search_service.py" <<'PY'
import http.server, sys, urllib.parse
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(sys.argv[2], "a") as log:
            log.write(self.path + "\n")
        query = urllib.parse.urlsplit(self.path).query
        word = urllib.parse.unquote_to_bytes(query.split("word=", 1)[1]) if "word=" in query else b""
        page = (b"<html><body><p><em>" + word + b"</em></p><p><em>" + word[:4] + b"</em> <em>" + word[:4] +
                b"</em> <em>" + "北大".encode("gbk") + b"</em></p></body></html>")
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
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
[ -s "$work/port" ] || fail "the search service did not start"
port=$(cat "$work/port")

titles=(北京大学图书馆开放时间 清华大学录取分数线 上海迪士尼门票价格 广州塔夜景门票 深圳湾公园怎么去
  杭州西湖十景 成都大熊猫基地开放时间 西安兵马俑门票 南京夫子庙小吃 武汉热干面做法
  重庆火锅底料推荐 长沙臭豆腐哪家好 苏州园林门票 厦门鼓浪屿攻略 青岛啤酒节时间
  哈尔滨冰雪大世界 昆明到大理高铁 桂林山水甲天下 拉萨布达拉宫预约 三亚亚龙湾酒店)
printf '%s\r\n' "${titles[@]}" | iconv -f UTF-8 -t GBK >"$work/titles.txt"

cp "$program" "$work/program/lexomir"
unset https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
export http_proxy="http://127.0.0.1:$port"
XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime" \
  QT_QPA_PLATFORM=xcb "$work/program/lexomir" >"$work/program.log" 2>&1 &
app=$!
pids+=($app)

# By PID and exact caption: xdotool's --name takes the program's other windows for a Chinese caption.
window_named() {  # caption
  local each
  for each in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null || true); do
    [ "$(xdotool getwindowname "$each" 2>/dev/null)" = "$1" ] && echo "$each" && return 0
  done
  return 1
}
find_window() {  # caption
  local found=""
  for _ in $(seq 300); do
    kill -0 "$app" 2>/dev/null || fail "the program ended"
    found=$(window_named "$1" || true)
    [ -n "$found" ] && break
    sleep 0.1
  done
  [ -n "$found" ] || fail "no window '$1'"
  echo "$found"
}
# The keys go where the keyboard is: wait until a window has it before typing into it.
wait_for_keyboard() {  # window
  for _ in $(seq 300); do
    [ "$(xdotool getwindowfocus 2>/dev/null || true)" = "$1" ] && return 0
    sleep 0.1
  done
  fail "window $1 did not take the keyboard"
}
main=$(find_window Lexomir)

# The link 批量分词 between the two links at the foot of the main window: clicked again until the batch
# window shows, as a window shown a moment ago can miss its first click.
batch=""
for _ in $(seq 15); do
  xdotool mousemove --window "$main" 180 496 click 1
  for _ in $(seq 20); do
    kill -0 "$app" 2>/dev/null || fail "the program ended"
    batch=$(window_named "批量分词 - Lexomir" || true)
    [ -n "$batch" ] && break 2
    sleep 0.1
  done
done
[ -n "$batch" ] || fail "no window '批量分词 - Lexomir'"
xdotool mousemove --window "$batch" 500 300 click 1  # the table: the window takes the keys
wait_for_keyboard "$batch"

xdotool key alt+i
dialog=$(find_window "导入标题")
wait_for_keyboard "$dialog"
xdotool type --delay 10 "$work/titles.txt"
xdotool key Return
for _ in $(seq 300); do window_named "导入标题" >/dev/null || break; sleep 0.1; done
xdotool mousemove --window "$batch" 500 300 click 1  # the keys back to the batch window
wait_for_keyboard "$batch"

xdotool key alt+m Down  # 百度搜索分词
xdotool key alt+s
kept="$work/data/Lexomir/batch-answers.jsonl"
for _ in $(seq 600); do
  [ -f "$kept" ] && [ "$(wc -l <"$kept")" -ge 20 ] && break
  sleep 0.1
done
[ -f "$kept" ] && [ "$(wc -l <"$kept")" -ge 20 ] || fail "the batch did not finish: $(wc -l <"$kept" 2>/dev/null) answers kept"
grep -q '"status":"ok"' "$kept" || fail "no answer was ok: $(head -n2 "$kept")"

xdotool mousemove --window "$batch" 100 98 click 1  # the first row, selected in the screenshot
sleep 0.3  # only what the picture shows depends on it: nothing is checked on it
"$screen_grab" "$work/batch-window.png" "$batch" || fail "no screenshot"

xdotool key alt+e
dialog=$(find_window "导出 Excel")
wait_for_keyboard "$dialog"
xdotool key ctrl+a
xdotool type --delay 10 "$work/answers.xlsx"
xdotool key Return
for _ in $(seq 300); do [ -s "$work/answers.xlsx" ] && break; sleep 0.1; done
[ -s "$work/answers.xlsx" ] || fail "no workbook was exported"

/usr/bin/python3 - "$work/answers.xlsx" <<'PY' || fail "the workbook does not read back as expected"
import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
assert book.sheetnames == ["标题", "词", "词频"], book.sheetnames
titles = list(book["标题"].iter_rows(values_only=True))
assert titles[0] == ("标题", "分词结果", "切分", "状态", "方式"), titles[0]
assert len(titles) == 21, len(titles)
first = titles[1]
assert first[0] == "北京大学图书馆开放时间" and first[1] == "北京大学图书馆开放时间；北大；", first
assert first[2] == "北京大学图书馆开放时间〔整〕×1  北京〔分〕×2  北大〔扩〕×1", first[2]
assert all(row[3] == "完成" for row in titles[1:]), [row[3] for row in titles[1:]]
words = list(book["词"].iter_rows(values_only=True))
assert ("北京大学图书馆开放时间", "北京", "切分", 2, "部分") in words, words[:5]
frequencies = list(book["词频"].iter_rows(values_only=True))
assert frequencies[0][:3] == ("词", "标题数", "次数"), frequencies[0]
assert len(book["词频"]._charts) == 1 and book["词频"]._charts[0].tagname == "barChart", book["词频"]._charts
PY
echo "e2e-batch: ok, screenshot in $work/batch-window.png"
