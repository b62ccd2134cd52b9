#!/usr/bin/env python3
"""The Windows window under Wine and an X display, driven as a user drives it: the question is pasted into
the question box, the method chosen, the one-click button pressed, and the result copied and read back
through the X clipboard, which Wine shares. The service is a loopback server that WinINet reaches through
http_proxy, serving the real search and question pages of tests/data/real; each method's result must be
what the Linux lexomir-cli gives for the same question against the same server. All of it twice: under the
default locale and under zh-CN (Wine's ANSI code page 936), as users on either kind of system meet it. With
SHOT.png, a screenshot of the window after the last run in each locale (SHOT-zh_CN.png for the second).

Every step waits for what it brings about (the window, the pasted text, the result), never for a fixed time.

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


WAIT = 60  # seconds for any one thing the window does, on a busy machine


def wait_for(done, what, bound=WAIT, every=0.2):
    """Polls done() until it gives something true, for at most bound seconds."""
    deadline = time.time() + bound
    while True:
        value = done()
        if value or time.time() > deadline:
            break
        time.sleep(every)
    if not value:
        raise TimeoutError(f'{what}: not within {bound} s')
    return value


def chinese_locale():
    """The environment of the zh-CN locale, built into a folder of its own when the system has none."""
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'in_chinese_locale.sh')
    folder = os.path.join(os.environ.get('TMPDIR', '/tmp'), f'lexomir-locale-{os.getuid()}')
    out = subprocess.run(['sh', script, folder, 'env'], capture_output=True, text=True, timeout=120)
    if out.returncode != 0:
        return None
    wanted = ('LANG', 'LC_ALL', 'LOCPATH')
    return dict(line.split('=', 1) for line in out.stdout.splitlines() if line.split('=', 1)[0] in wanted)


def set_clipboard(text):
    subprocess.run(['xclip', '-selection', 'clipboard', '-i'], input=text.encode(), timeout=10, check=True)


def clipboard():
    result = subprocess.run(['xclip', '-selection', 'clipboard', '-o'], capture_output=True, timeout=10)
    return result.stdout.decode('utf-8', 'replace')


def run_window(port, locale_env, shot):
    """Both methods in one run of the window; the failures it met."""
    env = dict(os.environ, http_proxy=f'http://127.0.0.1:{port}', no_proxy='', WINEDEBUG='-all', **locale_env)
    program = subprocess.Popen(['wine', EXE], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    failures = []
    try:
        window = wait_for(lambda: xdo('search', '--name', '^Lexomir$').split('\n')[0], 'the window', bound=90)
        x, y, w, h = geometry(window)
        started = time.time()

        def click(cx, cy):
            # X delivers the events in order: what follows a click reaches the window after it.
            xdo('mousemove', str(x + cx), str(y + cy), 'click', '1')

        def takes_input():
            # A window shown a moment ago can miss the first events sent to it: it takes input once a word
            # typed into the question box (it has the focus at start) comes back through the clipboard.
            set_clipboard('not yet')
            click(100, 110)
            xdo('key', 'ctrl+a', 'BackSpace')
            xdo('type', 'ready')
            xdo('key', 'ctrl+a', 'ctrl+c')
            try:
                return wait_for(lambda: clipboard() == 'ready', 'the typed word', bound=5)
            except TimeoutError:
                return False

        wait_for(takes_input, 'the window taking input', bound=90, every=0)
        for method, radio in (('highlight', (200, 190)), ('keywords', (20, 190))):
            click(*radio)
            if method == 'keywords':
                click(100, 278)  # the proxy box: the loopback server is the proxy of the question pages
                xdo('key', 'ctrl+a', 'BackSpace')
                xdo('type', f'127.0.0.1:{port}')
            click(100, 110)  # the question box
            xdo('key', 'ctrl+a', 'BackSpace')
            # Nothing else takes the clipboard until the window has pasted it: every event sent before the
            # result is read back reaches the window first.
            set_clipboard(QUESTION)
            xdo('key', 'ctrl+v')
            click(180, 464)  # 一键分词
            want = expected(port, method)
            got = ''

            def copied_result():
                nonlocal got
                click(304, 464)  # 复制结果
                got = clipboard()
                return got == want

            try:
                wait_for(copied_result, f'{method} result', bound=120, every=1)
            except TimeoutError:
                pass
            print(f'{method}: {len(got)} characters, {time.time() - started:.1f} s since the window showed')
            if got != want:
                failures.append(f'{method}: window gave {got[:200]!r}, Linux tool {want[:200]!r}')
            started = time.time()
        if shot:
            subprocess.run([sys.executable, os.path.join(os.path.dirname(__file__), 'x_screenshot.py'), shot,
                            str(x), str(y), str(w), str(h)], check=True)
        xdo('key', 'Escape')
        program.wait(timeout=30)
    except TimeoutError as error:
        failures.append(str(error))
    finally:
        if program.poll() is None:
            program.kill()
            program.wait(timeout=30)
    return failures


def main():
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Service)
    port = server.server_address[1]
    threading.Thread(target=server.serve_forever, daemon=True).start()
    locales = [('default locale', {}, SHOT)]
    chinese = chinese_locale()
    if chinese is None:
        print('no zh_CN locale could be made: the zh-CN run is left out')
    else:
        locales.append(('zh-CN locale', chinese, SHOT and SHOT[:-len('.png')] + '-zh_CN.png'))
    failures = []
    try:
        for name, locale_env, shot in locales:
            print(name)
            failures += [f'{name}, {failure}' for failure in run_window(port, locale_env, shot)]
    finally:
        server.shutdown()
    for failure in failures:
        print(failure, file=sys.stderr)
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
