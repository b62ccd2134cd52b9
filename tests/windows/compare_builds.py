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
        return self.answer(200, page('search-surname-20.html'), [('Content-Type', 'text/html')])

    def log_message(self, *args):
        pass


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
    finally:
        if proxy:
            proxy.kill()
            proxy.wait()
        server.shutdown()
    print('%d of %d scenarios differ' % (failed, len(scenarios)))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
