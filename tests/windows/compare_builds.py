#!/usr/bin/env python3
"""The Windows program under Wine against the Linux program, on the same loopback scenarios: each question
is asked of both, and their standard output, standard error and exit status must be the same bytes.

The server answers by the question asked (the search page's word) and serves the real pages of
tests/data/real; as a proxy (-x) it also answers for the question pages' own host, so the keyword method
walks its links without leaving the loopback. When tinyproxy is installed, one run's question pages go through it.

usage: compare_builds.py LINUX_CLI WINDOWS_EXE WINE DATA_DIR
"""
import glob
import http.server
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

LINUX, WINDOWS, WINE, DATA = sys.argv[1:5]
TIMEOUT = 120


def page(name):
    with open(os.path.join(DATA, 'real', name), 'rb') as f:
        return f.read()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def answer(self, status, body, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header('Content-Length', str(len(body)))
        self.send_header('Connection', 'close')
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        if url.path.startswith('/stall/'):
            return stalled(self)
        if url.path.startswith('/question/'):
            name = os.path.join(DATA, 'real', 'question-' + url.path[len('/question/'):].split('.')[0] + '.html')
            if not os.path.exists(name):
                name = sorted(glob.glob(os.path.join(DATA, 'real', 'question-*.html')))[0]
            with open(name, 'rb') as f:
                return self.answer(200, f.read(), [('Content-Type', 'text/html')])
        if url.path.startswith('/wappass/'):
            return self.answer(200, b'<html>check</html>')
        word = ''
        for field in url.query.split('&'):
            if field.startswith('word='):
                word = urllib.parse.unquote_to_bytes(field[5:].replace('+', ' ')).decode('gbk', 'replace')
        if word == '姓氏':
            return self.answer(200, page('search-surname-0.html'), [('Content-Type', 'text/html')])
        if word == '代理':
            # The question links point back at this server, so a proxy in between reaches nothing else.
            body = page('search-surname-0.html').replace(
                b'http://zhidao.baidu.com/', ('http://%s/' % self.headers.get('Host', '')).encode())
            return self.answer(200, body, [('Content-Type', 'text/html')])
        if word == '第二页':
            return self.answer(200, page('search-surname-10.html'), [('Content-Type', 'text/html')])
        if word == '慢':
            time.sleep(5)
            return self.answer(200, page('search-surname-0.html'), [('Content-Type', 'text/html')])
        if word == '大':
            return self.answer(200, page('search-surname-0.html') * 20, [('Content-Type', 'text/html')])
        if word == '没有':
            return self.answer(200, b'<html><body>nothing</body></html>')
        if word == '不存在':
            return self.answer(404, b'not here')
        if word == '出错':
            return self.answer(500, b'broken')
        if word == '验证':
            host = self.headers.get('Host', '')
            return self.answer(302, b'', [('Location', 'http://%s/wappass/captcha?x=1' % host)])
        if word == '断开':
            self.send_response(200)
            self.send_header('Content-Length', '100000')
            self.end_headers()
            self.wfile.write(page('search-surname-0.html')[:5000])
            self.wfile.flush()
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        if word in BOUNDED_PAGES:
            return BOUNDED_PAGES[word](self)
        return self.answer(200, page('search-surname-20.html'), [('Content-Type', 'text/html')])

    def log_message(self, *args):
        pass


# Pages that hold a client for as long as it lets them, for the scenarios whose time is checked too: each
# records what it saw, so a scenario can also tell how many requests came and how many bytes went out.
SEEN = {'requests': 0, 'bytes_out': 0, 'cookie_bytes': 0}
SEEN_LOCK = threading.Lock()


def note(**counts):
    with SEEN_LOCK:
        for name, value in counts.items():
            SEEN[name] = max(SEEN[name], value) if name == 'cookie_bytes' else SEEN[name] + value


def stalled(handler):
    # Answers after 40 s: a client ends at its own limit long before.
    note(requests=1)
    time.sleep(40)
    return handler.answer(200, page('search-surname-0.html'), [('Content-Type', 'text/html')])


def trickle(handler):
    # One byte a second of a page that announces far more.
    body = page('search-surname-0.html')
    handler.send_response(200)
    handler.send_header('Content-Type', 'text/html')
    handler.send_header('Content-Length', str(len(body)))
    handler.end_headers()
    for byte in body[:60]:
        handler.wfile.write(bytes([byte]))
        handler.wfile.flush()
        time.sleep(1)


def stalling_questions(handler):
    # A search page whose two question pages stall.
    host = handler.headers.get('Host', '')
    body = b''.join(b'>  <a href="http://%s/stall/%d" ' % (host.encode(), i) for i in range(2))
    return handler.answer(200, body, [('Content-Type', 'text/html')])


def redirect_loop(handler):
    note(requests=1)
    return handler.answer(302, b'', [('Location', handler.path)])


def huge(handler):
    # 200 MB announced and sent as fast as the client reads.
    block = b'<p>' + b'x' * (1 << 20) + b'</p>'
    handler.send_response(200)
    handler.send_header('Content-Type', 'text/html')
    handler.send_header('Content-Length', str(len(block) * 200))
    handler.end_headers()
    for _ in range(200):
        handler.wfile.write(block)
        note(bytes_out=len(block))


def cookie_flood(count, size):
    def answer(handler):
        headers = [('Set-Cookie', 'flood%d=%s; Max-Age=3600; Path=/' % (i, 'v' * size)) for i in range(count)]
        return handler.answer(200, page('search-surname-0.html'), [('Content-Type', 'text/html')] + headers)
    return answer


def cookie_limit(handler):
    # As the service does: a request whose cookies pass 8 KB is refused.
    cookies = handler.headers.get_all('Cookie') or []
    size = sum(len(c) for c in cookies)
    note(cookie_bytes=size)
    if size > 8192:
        return handler.answer(431, b'request header fields too large')
    return handler.answer(200, page('search-surname-0.html'), [('Content-Type', 'text/html')])


BOUNDED_PAGES = {
    '停滞': stalled,
    '慢页': stalling_questions,
    '涓流': trickle,
    '循环': redirect_loop,
    '巨大': huge,
    '饼干': cookie_flood(20, 4000),
    '千饼': cookie_flood(1000, 100),
    '平常': cookie_limit,
}


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A client that gave up (a deadline, a size cap) leaves a reply with nowhere to go.
        if not isinstance(sys.exc_info()[1], (BrokenPipeError, ConnectionResetError)):
            super().handle_error(request, client_address)


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


def run(program, args, stdin=b''):
    env = dict(os.environ)
    command = [program] + args
    if program == WINDOWS:
        command = [WINE] + command
        env.setdefault('WINEDEBUG', '-all')
    done = subprocess.run(command, capture_output=True, timeout=TIMEOUT, env=env, input=stdin)
    return done.stdout, done.stderr, done.returncode


def start_tinyproxy(port):
    if not os.path.exists('/usr/bin/tinyproxy'):
        return None, None
    folder = tempfile.mkdtemp()
    config = os.path.join(folder, 'tinyproxy.conf')
    with open(config, 'w') as f:
        f.write('Port %d\nListen 127.0.0.1\nAllow 127.0.0.1\nTimeout 30\nMaxClients 20\n'
                'LogFile "%s/log"\nPidFile "%s/pid"\n' % (port, folder, folder))
    proxy = subprocess.Popen(['/usr/bin/tinyproxy', '-d', '-c', config],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(200):
        try:
            socket.create_connection(('127.0.0.1', port), timeout=1).close()
            return proxy, folder
        except OSError:
            time.sleep(0.05)
    proxy.kill()
    return None, None


def start_tinyproxy_with_password(port, user, password):
    folder = tempfile.mkdtemp()
    config = os.path.join(folder, 'tinyproxy.conf')
    with open(config, 'w') as f:
        f.write('Port %d\nListen 127.0.0.1\nAllow 127.0.0.1\nTimeout 30\nMaxClients 20\nBasicAuth %s %s\n'
                'LogFile "%s/log"\nPidFile "%s/pid"\n' % (port, user, password, folder, folder))
    proxy = subprocess.Popen(['/usr/bin/tinyproxy', '-d', '-c', config],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(200):
        try:
            socket.create_connection(('127.0.0.1', port), timeout=1).close()
            return proxy
        except OSError:
            time.sleep(0.05)
    proxy.kill()
    return None


def timed_run(program, args, env_extra, interrupt_after=None):
    """Runs one program, bounded; its output, its exit status and the seconds it took. With interrupt_after,
    SIGINT reaches it that many seconds in, as Ctrl+C at a console does."""
    env = dict(os.environ)
    env.update(env_extra)
    command = [program] + args
    if program == WINDOWS:
        command = [WINE] + command
        env.setdefault('WINEDEBUG', '-all')
    started = time.monotonic()
    child = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
    if interrupt_after is not None:
        # The Windows program takes a while to start under Wine: the signal waits for its first request.
        deadline = time.monotonic() + 30
        while SEEN['requests'] == 0 and time.monotonic() < deadline and child.poll() is None:
            time.sleep(0.05)
        time.sleep(interrupt_after)
        child.send_signal(signal.SIGINT)
    try:
        out, err = child.communicate(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        child.kill()
        out, err = child.communicate()
    return out, err, child.returncode, time.monotonic() - started


def bounded_scenarios(host):
    """The scenarios whose time counts as much as their bytes: each build must end within the bound, and the
    Windows build within a few seconds of the Linux one, beyond what Wine takes to start a program (timed
    here, since it grows with the machine's load)."""
    data_homes = {LINUX: tempfile.mkdtemp(), WINDOWS: None}
    # Wine sets APPDATA from its own profile whatever the environment says: the Windows build's cookie file
    # is the prefix's, kept aside while these scenarios fill it and put back after them.
    prefix = os.environ.get('WINEPREFIX', os.path.expanduser('~/.wine'))
    wine_cookie_files = glob.glob(os.path.join(prefix, 'drive_c', 'users', '*', 'AppData', 'Roaming', 'Lexomir',
                                               'cookies.txt'))
    kept_aside = {}
    for path in wine_cookie_files:
        with open(path, 'rb') as f:
            kept_aside[path] = f.read()
        os.remove(path)
    startup = max(timed_run(WINDOWS, ['--version'], {})[3] for _ in range(2))
    print('Wine starts a program in %.1f s' % startup)

    def homes(program):
        # The Linux build keeps its cookie file in a folder of its own for these runs.
        return {'XDG_DATA_HOME': data_homes[program]} if data_homes[program] else {}

    bytes_read = (re.compile(rb'[0-9.]+ (bytes?|KB|MB) read'), b'N bytes read')
    scenarios = [
        # name, arguments, seconds each build may take at most, what must hold of the server's counts
        ('a page that answers after 40 s', ['-m', 'highlight', '--json', '--page-timeout', '5', '--host', host,
                                            '停滞'], 12, None),
        # How many bytes arrived before the limit depends on the moment: the count is not compared.
        ('a page of 1 byte a second', ['-m', 'highlight', '--json', '--page-timeout', '4', '--host', host,
                                       '涓流'], 12, bytes_read),
        ('a redirect loop', ['-m', 'highlight', '--json', '--host', host, '循环'], 15, 'requests'),
        ('200 MB against a 1 MB cap', ['-m', 'highlight', '--json', '--max-page-size', '1M', '--host', host,
                                       '巨大'], 15, 'bytes_out'),
        ('question pages that stall, --timeout 3', ['-m', 'keywords', '--json', '--timeout', '3', '--host', host,
                                                   '-x', host, '慢页'], 25, None),
        ('20 cookies of 4 KB', ['-m', 'highlight', '--json', '--host', host, '饼干'], 15, None),
        ('then a normal run', ['-m', 'highlight', '--json', '--host', host, '平常'], 15, 'cookie_bytes'),
        ('1000 cookies', ['-m', 'highlight', '--json', '--host', host, '千饼'], 15, None),
        ('then a normal run again', ['-m', 'highlight', '--json', '--host', host, '平常'], 15, 'cookie_bytes'),
    ]
    proxy_port = free_port()
    proxy = start_tinyproxy_with_password(proxy_port, 'alice', 'SECRET') if os.path.exists('/usr/bin/tinyproxy') \
        else None
    if proxy:
        scenarios.append(('keywords through tinyproxy with a password',
                          ['-m', 'keywords', '--json', '-x', 'alice:SECRET@127.0.0.1:%d' % proxy_port, '--host',
                           host, '代理'], 30, None))
    # SIGINT during a slow page: the batch ends within seconds with the interrupt's status, not after 40 s.
    interrupted = ('Ctrl+C during a slow page', ['-m', 'highlight', '--host', host, '停滞', '姓氏'], 15, None)
    failed = 0
    try:
        for name, args, bound, check in scenarios + [interrupted]:
            results = {}
            for program in (LINUX, WINDOWS):
                with SEEN_LOCK:
                    SEEN.update(requests=0, bytes_out=0, cookie_bytes=0)
                if check is None and name.startswith('Ctrl+C'):
                    SEEN['requests'] = 0
                    results[program] = timed_run(program, args, homes(program), interrupt_after=1)
                else:
                    results[program] = timed_run(program, args, homes(program)) + (dict(SEEN),)
            linux, windows = results[LINUX], results[WINDOWS]
            problems = []
            for label, result, allowed in (('linux', linux, bound), ('windows', windows, bound + startup)):
                if result[3] > allowed:
                    problems.append('%s took %.1f s, more than %.1f s' % (label, result[3], allowed))
            if windows[3] > linux[3] + startup + 8:
                problems.append('windows took %.1f s where linux took %.1f s' % (windows[3], linux[3]))
            same = [linux[i] == windows[i] for i in range(3)]
            if isinstance(check, tuple):
                same[:2] = [check[0].sub(check[1], linux[i]) == check[0].sub(check[1], windows[i]) for i in range(2)]
            if name.startswith('Ctrl+C'):
                # What the Linux tool says of the signal is the same words; only the status is compared here,
                # since the moment of the signal decides how far the batch came.
                same = [True, True, linux[2] == windows[2]]
            if not all(same):
                for label, i in (('stdout', 0), ('stderr', 1), ('exit', 2)):
                    if not same[i]:
                        problems.append('%s linux:   %r\n    %s windows: %r' % (
                            label, linux[i][:400] if isinstance(linux[i], bytes) else linux[i], label,
                            windows[i][:400] if isinstance(windows[i], bytes) else windows[i]))
            if check == 'requests' and linux[4]['requests'] != windows[4]['requests']:
                problems.append('linux made %d requests, windows %d' % (linux[4]['requests'], windows[4]['requests']))
            if check == 'bytes_out':
                for label, result in (('linux', linux), ('windows', windows)):
                    if result[4]['bytes_out'] > 64 << 20:
                        problems.append('%s read on to %d bytes' % (label, result[4]['bytes_out']))
            if check == 'cookie_bytes':
                for label, result in (('linux', linux), ('windows', windows)):
                    if result[4]['cookie_bytes'] > 8190:
                        problems.append('%s sent %d bytes of cookies' % (label, result[4]['cookie_bytes']))
            print('%-45s %s (exit %d; %.1f s linux, %.1f s windows)' % (
                name, 'DIFFERENT' if problems else 'same', linux[2], linux[3], windows[3]))
            for problem in problems:
                print('  ' + problem)
            failed += 1 if problems else 0
    finally:
        if proxy:
            proxy.kill()
            proxy.wait()
        for path in glob.glob(os.path.join(prefix, 'drive_c', 'users', '*', 'AppData', 'Roaming', 'Lexomir',
                                           'cookies.txt')):
            os.remove(path)
        for path, content in kept_aside.items():
            with open(path, 'wb') as f:
                f.write(content)
    return failed, len(scenarios) + 1



def main():
    server = Server(('127.0.0.1', 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    host = '127.0.0.1:%d' % server.server_address[1]
    closed = '127.0.0.1:%d' % free_port()
    scenarios = [
        ('highlight, real page', ['-m', 'highlight', '--host', host, '姓氏']),
        ('highlight, JSON', ['-m', 'highlight', '--json', '--host', host, '姓氏', '第二页']),
        # Arguments reach the Windows program as Unicode, the Linux one as bytes: GBK goes in through stdin.
        ('highlight, GBK in and out', ['-m', 'highlight', '--encoding', 'gbk', '--host', host],
         '姓氏\n出错\n'.encode('gbk')),
        ('keywords, the server as proxy', ['-m', 'keywords', '--host', host, '-x', host, '姓氏']),
        ('keywords, JSON', ['-m', 'keywords', '--json', '--host', host, '-x', host, '第二页']),
        ('keywords, pages direct', ['-m', 'keywords', '--json', '--host', host, '代理']),
        ('no results', ['-m', 'highlight', '--host', host, '没有']),
        ('not found', ['-m', 'highlight', '--host', host, '不存在']),
        ('server error', ['-m', 'highlight', '--json', '--host', host, '出错']),
        ('verification', ['-m', 'highlight', '--host', host, '验证']),
        ('broken off', ['-m', 'highlight', '--json', '--host', host, '断开']),
        ('the page deadline', ['-m', 'highlight', '--json', '--page-timeout', '1', '--host', host, '慢']),
        ('a page over the size cap', ['-m', 'highlight', '--json', '--max-page-size', '100K', '--host', host, '大']),
        ('refused', ['-m', 'highlight', '--host', closed, '姓氏']),
        ('refused proxy', ['-m', 'highlight', '-x', closed, '姓氏']),
        ('usage error', ['-m', 'nothing']),
    ]
    proxy_port = free_port()
    proxy, proxy_folder = start_tinyproxy(proxy_port)
    if proxy:
        scenarios.append(('keywords through tinyproxy',
                          ['-m', 'keywords', '--json', '-x', '127.0.0.1:%d' % proxy_port, '--host', host, '代理']))
    failed = 0
    try:
        for name, args, *stdin in scenarios:
            linux = run(LINUX, args, *stdin)
            windows = run(WINDOWS, args, *stdin)
            same = linux == windows
            print('%-40s %s (exit %d, %d bytes out)' % (name, 'same' if same else 'DIFFERENT', linux[2],
                                                        len(linux[0])))
            if not same:
                failed += 1
                for label, a, b in zip(('stdout', 'stderr', 'exit'), linux, windows):
                    if a != b:
                        print('  %s linux:   %r\n  %s windows: %r' % (label, a[:400] if isinstance(a, bytes) else a,
                                                                     label, b[:400] if isinstance(b, bytes) else b))
        bounded_failed, bounded_count = bounded_scenarios(host)
    finally:
        if proxy:
            proxy.kill()
            proxy.wait()
        server.shutdown()
    failed += bounded_failed
    print('%d of %d scenarios differ' % (failed, len(scenarios) + bounded_count))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
