#!/usr/bin/env python3
"""The Windows window under Wine and an X display, driven as a user drives it: the question is pasted into
the question box, the method chosen, the one-click button pressed, and the result copied and read back
through the X clipboard, which Wine shares. The service is a loopback server that WinINet reaches through
http_proxy, serving the real search and question pages of tests/data/real; each method's result must be
what the Linux lexomir-cli gives for the same question against the same server. With SHOT.png, a
screenshot of the window after the last run.

usage: window_end_to_end.py LEXOMIR_EXE LINUX_CLI DATA_DIR [SHOT.png]
needs DISPLAY (xvfb-run), xdotool, xclip; WINEPREFIX as the caller sets it.
"""
import glob
import http.server
import os
import socket
import subprocess
import sys
import threading
import time
import urllib.parse

EXE, LINUX_CLI, DATA = sys.argv[1:4]
SHOT = sys.argv[4] if len(sys.argv) > 4 else None
QUESTION = '姓氏'


def real(name):
    with open(os.path.join(DATA, 'real', name), 'rb') as f:
        return f.read()


class Service(http.server.BaseHTTPRequestHandler):
    """The search page for the question, and the question pages it links to, whichever host is asked."""
    protocol_version = 'HTTP/1.1'
    seen = []

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        Service.seen.append(self.path)
        if url.path.startswith('/question/'):
            name = os.path.join(DATA, 'real', 'question-' + url.path[len('/question/'):].split('.')[0] + '.html')
            if not os.path.exists(name):
                name = sorted(glob.glob(os.path.join(DATA, 'real', 'question-*.html')))[0]
            with open(name, 'rb') as f:
                body = f.read()
        else:
            body = real('search-surname-0.html')
        self.send_response(200)
        self.send_header('Content-Type', 'text/html')
        self.send_header('Content-Length', str(len(body)))
        self.send_header('Connection', 'close')
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def expected(port, method):
    # The Linux tool asks the same server as its service; the question pages go through it as a proxy.
    args = [LINUX_CLI, '--host', f'127.0.0.1:{port}', '-m', method, QUESTION]
    if method == 'keywords':
        args[1:1] = ['-x', f'127.0.0.1:{port}']
    out = subprocess.run(args, capture_output=True, timeout=120, env=dict(os.environ, http_proxy='')).stdout
    return out.decode('utf-8').rstrip('\n')


def xdo(*args):
    return subprocess.run(['xdotool', *args], capture_output=True, text=True, timeout=30).stdout.strip()


def geometry(window):
    fields = dict(line.split('=', 1) for line in xdo('getwindowgeometry', '--shell', window).split('\n') if '=' in line)
    return int(fields['X']), int(fields['Y']), int(fields['WIDTH']), int(fields['HEIGHT'])


def set_clipboard(text):
    subprocess.run(['xclip', '-selection', 'clipboard', '-i'], input=text.encode(), timeout=10, check=True)


def clipboard():
    result = subprocess.run(['xclip', '-selection', 'clipboard', '-o'], capture_output=True, timeout=10)
    return result.stdout.decode('utf-8', 'replace')


def main():
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Service)
    port = server.server_address[1]
    threading.Thread(target=server.serve_forever, daemon=True).start()
    env = dict(os.environ, http_proxy=f'http://127.0.0.1:{port}', no_proxy='', LANG='zh_CN.UTF-8',
               WINEDEBUG='-all')
    program = subprocess.Popen(['wine', EXE], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    failures = []
    try:
        window = ''
        deadline = time.time() + 90
        while not window and time.time() < deadline:
            window = xdo('search', '--name', '^Lexomir$').split('\n')[0]
            time.sleep(0.3)
        if not window:
            sys.exit('no window')
        x, y, w, h = geometry(window)
        started = time.time()

        def click(cx, cy):
            xdo('mousemove', str(x + cx), str(y + cy), 'click', '1')
            time.sleep(0.3)

        for method, radio in (('highlight', (200, 190)), ('keywords', (20, 190))):
            click(*radio)
            if method == 'keywords':
                click(100, 278)  # the proxy box: the loopback server is the proxy of the question pages
                xdo('key', 'ctrl+a', 'BackSpace')
                xdo('type', f'127.0.0.1:{port}')
            click(100, 110)  # the question box
            xdo('key', 'ctrl+a', 'BackSpace')
            set_clipboard(QUESTION)
            xdo('key', 'ctrl+v')
            time.sleep(0.5)
            set_clipboard('')
            click(180, 464)  # 一键分词
            want = expected(port, method)
            got = ''
            deadline = time.time() + 120
            while time.time() < deadline:
                time.sleep(1)
                click(304, 464)  # 复制结果
                got = clipboard()
                if got == want:
                    break
            print(f'{method}: {len(got)} characters, {time.time() - started:.1f} s since the window showed')
            if got != want:
                failures.append(f'{method}: window gave {got[:200]!r}, Linux tool {want[:200]!r}')
            started = time.time()
        if SHOT:
            subprocess.run([sys.executable, os.path.join(os.path.dirname(__file__), 'x_screenshot.py'), SHOT,
                            str(x), str(y), str(w), str(h)], check=True)
        xdo('key', 'Escape')
        program.wait(timeout=30)
    finally:
        if program.poll() is None:
            program.kill()
        server.shutdown()
    for failure in failures:
        print(failure, file=sys.stderr)
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
