#!/usr/bin/env bash
# The built program as a user meets it: under a virtual X server, a question typed with xdotool, the
# highlight method chosen, the one-click button pressed, the result copied and read back with xclip, a
# screenshot taken, and the window closed with Esc. The program reads no variable of its own; it is steered
# only through what the platform reads: its data and runtime folders follow XDG_DATA_HOME and
# XDG_RUNTIME_DIR, and the search page goes through the system's proxy (http_proxy), which is a loopback
# server that answers for the search service with a small GBK page.
#
#   scripts/e2e.sh PROGRAM SCREEN_GRAB WORK_DIR [CLIPBOARD_MANAGER]
#
# With a clipboard manager program given, one runs on the display, and the copied result must still be on
# the clipboard after the program has ended.
set -euo pipefail
# xdotool reads the text it types in the locale's encoding, which must be UTF-8 whatever the caller has.
export LC_ALL=C.UTF-8

program=${1:?program}
screen_grab=${2:?screen_grab}
work=${3:?work dir}
clipboard_manager=${4:-}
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
  echo "e2e: $*" >&2
  [ -f "$work/program.log" ] && sed 's/^/e2e: program: /' "$work/program.log" >&2
  exit 1
}

# The X server picks a free display and tells us which. Without -noreset it would reset its keymap each
# time its last client leaves, undoing the keycodes set below before the program connects.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"

if [ -n "$clipboard_manager" ]; then
  "$clipboard_manager" "$work/manager-ready" &
  pids+=($!)
  for _ in $(seq 100); do [ -e "$work/manager-ready" ] && break; sleep 0.1; done
  [ -e "$work/manager-ready" ] || fail "the clipboard manager did not start"
fi

# The search service, met as the system's proxy: the request names the service's host in absolute form
# ("GET http://zhidao.baidu.com/search?... HTTP/1.0"), and the answer is a GBK page with highlighted
# fragments, one of them twice. A second search is held unanswered, so that the window closes on a run.
cat >"$work/search_service.py" <<'PY'
import http.server, sys, time
searches = 0
page = ("<html><head><meta charset=gbk></head><body><p><em>北京</em>的<em>大学</em></p>"
        "<p><em>北京</em>大学<em>图书馆</em></p></body></html>").encode("gbk")
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(sys.argv[2], "a") as log:
            log.write(self.path + "\n")
        ok = self.path.startswith("http://zhidao.baidu.com/search?")
        global searches
        searches += 1
        if searches > 1:
            time.sleep(60)
        self.send_response(200 if ok else 404)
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

# The question's characters get keycodes of their own before the program starts. Left to itself, xdotool
# rebinds one spare keycode for each character it types, and a client that reads the keymap late takes
# a character for its neighbour ("京大大学" for "北京大学").
question="北京大学"  # typed as 北京, a line break, 大学
command -v xmodmap >/dev/null || fail "xmodmap is missing (scripts/install-deps.sh installs it)"
free_keycodes=($(xmodmap -pke | awk '$1 == "keycode" && NF == 3 && $2 > 8 { print $2 }'))
mapped=""
for ((i = 0; i < ${#question}; i++)); do
  character=${question:i:1}
  [[ $mapped == *"$character"* ]] && continue
  [ ${#free_keycodes[@]} -gt 0 ] || fail "no free keycode for $character"
  keysym=$(printf 'U%04X' "'$character")
  xmodmap -e "keycode ${free_keycodes[0]} = $keysym"
  grep -q "($keysym)" <<<"$(xmodmap -pk)" || fail "the keymap did not take $keysym for $character"
  free_keycodes=("${free_keycodes[@]:1}")
  mapped+=$character
done

# The program copied into a folder of its own, so that it finds no engine beside itself.
cp "$program" "$work/program/lexomir"
unset https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
for name in $(compgen -e); do if [[ $name == LEXOMIR_* ]]; then unset "$name"; fi; done
export http_proxy="http://127.0.0.1:$port"
XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime" \
  QT_QPA_PLATFORM=xcb "$work/program/lexomir" >"$work/program.log" 2>&1 &
app=$!
pids+=($app)

# By PID and visibility: Qt's hidden clipboard window carries the same name.
window=""
for _ in $(seq 300); do  # a program that dies at start must fail the check, not hang it
  kill -0 "$app" 2>/dev/null || fail "the program ended before showing its window"
  window=$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "no window"
[ "$(xdotool getwindowname "$window")" = "Lexomir" ] || fail "window caption is not Lexomir"
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" = 368 ] && [ "$HEIGHT" = 544 ] || fail "window is ${WIDTH}x${HEIGHT}, not 368x544"
[ -f "$work/data/Lexomir/jedata.dll" ] || fail "the engine was not installed in the data folder"
[ -f "$work/runtime/{df6546sd4fwer}.she" ] || fail "skin 23 was not written to the runtime folder"

# X hands the window its events in order, so a click needs no pause after it; what the test reads back
# (the clipboard, asked of the window itself) comes after everything sent before.
click() {  # x y in the window's client area
  xdotool mousemove --window "$window" "$1" "$2" click 1
}

# Until the window takes input: a word typed into the question box, which has the focus at start, comes
# back through the clipboard.
click 100 110
ready=""
for _ in $(seq 300); do
  xdotool type "ready"
  xdotool key ctrl+a ctrl+c
  [ "$(xclip -o -selection clipboard 2>/dev/null || true)" = "ready" ] && ready=1 && break
  xdotool key ctrl+a BackSpace
  sleep 0.1
done
[ -n "$ready" ] || fail "the window took no input"
xdotool key BackSpace  # the word goes, selected as it is

# The question typed into the question box, with a line break that must reach the service as the CR LF of
# a Windows edit box.
click 100 110
xdotool type --delay 50 "${question:0:2}"
xdotool key Return
xdotool type --delay 50 "${question:2}"
click 201 190  # 单选框百度搜索: the highlight method
click 180 464  # 按钮一键分词

expected="北京；大学；图书馆；"
copied=""
for _ in $(seq 150); do
  click 304 464  # 按钮复制结果
  copied=$(xclip -o -selection clipboard 2>/dev/null || true)
  [ "$copied" = "$expected" ] && break
  sleep 0.2
done
[ "$copied" = "$expected" ] || fail "clipboard holds '$copied', expected '$expected'"
grep -qx 'http://zhidao.baidu.com/search?lm=0&rn=1000&pn=0&fr=search&ie=gbk&word=%B1%B1%BE%A9%0D%0A%B4%F3%D1%A7' \
  "$work/requests" ||
  fail "the search service saw: $(cat "$work/requests")"

# The question box holds what was typed; the screenshot shows the window after the run.
click 100 110
xclip -o -selection clipboard >/dev/null 2>&1 || true  # answered by the window once it has the click
"$screen_grab" "$work/screenshot.png" "$window" || fail "no screenshot"

# A second run, left waiting for its search page: Esc closes the window from the question box while it
# runs, and the program ends with 0.
click 180 464  # 按钮一键分词
for _ in $(seq 300); do [ "$(wc -l <"$work/requests")" -ge 2 ] && break; sleep 0.1; done
[ "$(wc -l <"$work/requests")" -ge 2 ] || fail "the second run asked for no search page"
click 100 110
xdotool key Escape
status=0
for _ in $(seq 300); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
wait "$app" || status=$?
[ "$status" = 0 ] || fail "exit code $status after Esc"

# The program handed the clipboard to the manager as it ended, a run under way or not.
if [ -n "$clipboard_manager" ]; then
  after=$(xclip -o -selection clipboard 2>/dev/null || true)
  [ "$after" = "$expected" ] || fail "after the program ended the clipboard holds '$after', expected '$expected'"
fi
echo "e2e: ok, screenshot in $work/screenshot.png"
