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
import pty
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import tty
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
            SLOW_ASKED.set()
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


# Set when a slow page is asked for: a program that asks has its output file open and locked by then.
SLOW_ASKED = threading.Event()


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


def run_in(folder, program, args, stdin=b''):
    """One run in folder, as the user would from there; how long it took, too."""
    env = dict(os.environ)
    command = [program] + args
    if program == WINDOWS:
        command = [WINE] + command
        env.setdefault('WINEDEBUG', '-all')
    started = time.monotonic()
    done = subprocess.run(command, capture_output=True, timeout=TIMEOUT, env=env, input=stdin, cwd=folder)
    return (done.stdout, done.stderr, done.returncode), time.monotonic() - started


def within_time(linux_seconds, windows_seconds):
    # Wine starts slowly; past that, the Windows program takes about what the Linux one does.
    return windows_seconds <= 3 * linux_seconds + 15


def file_scenarios(host):
    """Runs that keep a file between them: each program in its own folder, its runs in turn, and after each
    run the output, the exit status and the file must be the same bytes on both, in about the same time."""
    questions = '姓氏\n出错\n第二页\n'.encode('utf-8')
    more = '没有\n第二页\n姓氏\n出错\n'.encode('utf-8')
    common = ['-m', 'highlight', '--delay', '0', '--host', host]
    return [
        ('resume after a first run', [
            (common + ['--json', '-o', 'b.jsonl', '-i', 'q.txt'], questions),
            (common + ['--json', '--resume', '-o', 'b.jsonl', '-i', 'q.txt'], questions),
            # A line put in front, one moved: each record names its line now.
            (common + ['--json', '--resume', '-o', 'b.jsonl', '-i', 'q.txt'], more),
        ], 'b.jsonl'),
        ('resume a CSV after a first run', [
            (common + ['--format', 'csv', '-o', 'b.csv', '-i', 'q.txt'], questions),
            (common + ['--format', 'csv', '--resume', '-o', 'b.csv', '-i', 'q.txt'], more),
        ], 'b.csv'),
        ('resume a file of two names', [
            (common + ['--json', '-o', 'b.jsonl', '-i', 'q.txt'], questions),
            ('link', 'b.jsonl', 'other.jsonl'),
            (common + ['--json', '--resume', '-o', 'b.jsonl', '-i', 'q.txt'], more),
        ], 'other.jsonl'),
    ]


def compare_file_scenario(name, steps, kept):
    results = {}
    for program in (LINUX, WINDOWS):
        folder = tempfile.mkdtemp()
        outcomes = []
        for step in steps:
            if step[0] == 'link':
                os.link(os.path.join(folder, step[1]), os.path.join(folder, step[2]))
                continue
            args, questions = step
            with open(os.path.join(folder, 'q.txt'), 'wb') as f:
                f.write(questions)
            outcome, seconds = run_in(folder, program, args)
            kept_path = os.path.join(folder, kept)
            content = b''
            if os.path.exists(kept_path):
                with open(kept_path, 'rb') as f:
                    content = f.read()
            outcomes.append((outcome, content, seconds))
        results[program] = outcomes
    same = True
    for (linux, linux_file, linux_seconds), (windows, windows_file, windows_seconds) in zip(results[LINUX],
                                                                                          results[WINDOWS]):
        if linux != windows or linux_file != windows_file:
            same = False
            print('  linux:   %r %r\n  windows: %r %r' % (linux, linux_file[:400], windows, windows_file[:400]))
        if not within_time(linux_seconds, windows_seconds):
            same = False
            print('  linux took %.1f s, windows %.1f s' % (linux_seconds, windows_seconds))
    print('%-40s %s' % (name, 'same' if same else 'DIFFERENT'))
    return same


def compare_null_device(host):
    """-o NUL on Windows is -o /dev/null on Linux: a device written as a stream, neither locked nor replaced."""
    args = ['-m', 'highlight', '--json', '--delay', '0', '--host', host]
    folder = tempfile.mkdtemp()
    linux, linux_seconds = run_in(folder, LINUX, args + ['-o', '/dev/null', '姓氏'])
    windows, windows_seconds = run_in(folder, WINDOWS, args + ['-o', 'NUL', '姓氏'])
    resumed, _ = run_in(folder, WINDOWS, args + ['--resume', '-o', 'NUL', '姓氏'])
    same = linux == windows and within_time(linux_seconds, windows_seconds) and resumed[2] == 2
    if not same:
        print('  linux:   %r\n  windows: %r\n  windows --resume: %r' % (linux, windows, resumed))
    print('%-40s %s' % ('-o NUL and -o /dev/null', 'same' if same else 'DIFFERENT'))
    return same


def compare_shared_lock(host):
    """A Linux lexomir-cli and a Windows one under Wine on one file: whichever holds it, the other is
    refused, as a second process of the same build is. Both are bounded by TIMEOUT."""
    folder = tempfile.mkdtemp()
    args = ['-m', 'highlight', '--json', '--delay', '0', '--host', host, '-o', 'shared.jsonl']
    same = True
    for holder, other in ((LINUX, WINDOWS), (WINDOWS, LINUX)):
        # Three slow pages keep the holder busy for fifteen seconds, longer than Wine takes to start.
        command = [holder] + args + ['慢', '慢', '慢']
        env = dict(os.environ)
        if holder == WINDOWS:
            command = [WINE] + command
            env.setdefault('WINEDEBUG', '-all')
        SLOW_ASKED.clear()
        held = subprocess.Popen(command, cwd=folder, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Until the holder has its lock: it asks for its first page only once it holds it.
        if not SLOW_ASKED.wait(timeout=60):
            same = False
            print('  the holder asked for no page within 60 s')
        outcome, _ = run_in(folder, other, args + ['姓氏'])
        still_held = held.poll() is None
        held.wait(timeout=TIMEOUT)
        if not still_held:
            same = False
            print('  the holder ended before the other had tried')
        os.remove(os.path.join(folder, 'shared.jsonl.lock'))
        if outcome[2] != 2 or b'is in use by another lexomir-cli' not in outcome[1]:
            same = False
            print('  held by %s, the other gave %r' % ('linux' if holder == LINUX else 'windows', outcome))
    print('%-40s %s' % ('one lock for both builds', 'same' if same else 'DIFFERENT'))
    return same


# Chinese file names, given to both programs as a user types them (-i, -o, --proxy-file, --resume), in both
# terminal encodings and under two ANSI code pages of the Windows program: Wine's default, and zh-CN's 936
# (from LANG, with a zh_CN.UTF-8 locale built by localedef when the system has none). Each run happens in a
# folder of its own; what the programs print and what the folder holds afterwards (every name and every
# byte) must be the same, and the Windows program must take about the time the Linux one takes.
NAME_TIME_SLACK = 30  # seconds for Wine to start its process, on a busy machine


def chinese_locale():
    """The environment that makes Wine's ANSI code page 936, or None when no zh_CN locale can be had."""
    if subprocess.run(['locale', '-a'], capture_output=True, text=True).stdout.lower().find('zh_cn.utf8') >= 0:
        return {'LANG': 'zh_CN.UTF-8', 'LC_ALL': 'zh_CN.UTF-8'}
    folder = tempfile.mkdtemp()
    made = subprocess.run(['localedef', '-i', 'zh_CN', '-f', 'UTF-8', os.path.join(folder, 'zh_CN.UTF-8')],
                          capture_output=True)
    if made.returncode != 0:
        return None
    return {'LOCPATH': folder, 'LANG': 'zh_CN.UTF-8', 'LC_ALL': 'zh_CN.UTF-8'}


def ansi_code_page(env):
    """The ANSI code page a Wine process gets in this environment, as the registry says."""
    done = subprocess.run([WINE, 'reg', 'query', r'HKLM\System\CurrentControlSet\Control\Nls\CodePage', '/v',
                           'ACP'], capture_output=True, timeout=TIMEOUT, env=dict(os.environ, **env))
    words = done.stdout.split()
    return words[-1].decode('ascii', 'replace') if done.returncode == 0 and words else '?'


def run_named_in(program, args, folder, env, stdin=b''):
    # The run happens in a folder of its own: the program is named from anywhere.
    command = [os.path.abspath(program)] + [arg[program == WINDOWS] if isinstance(arg, tuple) else arg
                                            for arg in args]
    full_env = dict(os.environ, **env)
    if program == WINDOWS:
        command = [WINE] + command
        full_env.setdefault('WINEDEBUG', '-all')
    start = time.monotonic()
    done = subprocess.run(command, capture_output=True, timeout=TIMEOUT, env=full_env, input=stdin, cwd=folder)
    return (done.stdout, done.stderr, done.returncode), time.monotonic() - start


def folder_content(folder):
    content = []
    for name in sorted(os.listdir(folder.encode())):
        with open(os.path.join(folder.encode(), name), 'rb') as f:
            content.append((name.decode('utf-8', 'backslashreplace'), f.read()))
    return content


def name_scenarios(host):
    """(name, files made first, runs); a run is (args, stdin). An argument given as a pair is (Linux's bytes,
    Windows's text): the one character GBK lacks reaches the Linux tool as bytes that are not GBK."""
    highlight = ['-m', 'highlight', '--delay', '0', '--host', host]
    gbk_questions = '姓氏\n出错\n'.encode('gbk')
    return [
        ('names: -i and -o', {'问题.txt': '姓氏\n第二页\n'.encode()},
         [(highlight + ['--json', '-i', '问题.txt', '-o', '结果.jsonl'], b'')]),
        ('names: --proxy-file', {'代理.txt': ('# 代理\n%s\n' % host).encode()},
         [(['-m', 'keywords', '--delay', '0', '--host', host, '--proxy-file', '代理.txt', '--format', 'csv',
            '-o', '结果.csv', '姓氏'], b'')]),
        ('names: --resume', {'问题.txt': '姓氏\n出错\n没有\n'.encode()},
         [(highlight + ['--json', '-i', '问题.txt', '-o', '结果.jsonl'], b''),
          (highlight + ['--json', '-i', '问题.txt', '-o', '结果.jsonl', '--resume'], b'')]),
        ('names: GBK -i, -o', {'问题.txt': gbk_questions},
         [(highlight + ['--encoding', 'gbk', '--format', 'csv', '-i', '问题.txt', '-o', '结果.csv'], b'')]),
        ('names: GBK --resume, stdin', {},
         [(highlight + ['--encoding', 'gbk', '--format', 'csv', '-o', '结果.csv'], gbk_questions),
          (highlight + ['--encoding', 'gbk', '--format', 'csv', '-o', '结果.csv', '--resume'], gbk_questions)]),
        ('names: a missing -i', {}, [(highlight + ['-i', '没有这个文件.txt'], b'')]),
        ('GBK lacks it: an argument',  {},
         [(highlight + ['--encoding', 'gbk', ('北京'.encode('gbk') + b'\xff', '北京😀')], b'')]),
    ]


def compare_names(host):
    locales = [('default locale', {})]
    chinese = chinese_locale()
    if chinese:
        locales.append(('zh-CN locale', chinese))
    else:
        print('no zh_CN locale could be made: the zh-CN runs are left out')
    failed = total = 0
    for locale_name, env in locales:
        print('%s: Wine ANSI code page %s' % (locale_name, ansi_code_page(env)))
        for name, files, runs in name_scenarios(host):
            total += 1
            folders = {}
            results = {}
            for program in (LINUX, WINDOWS):
                folder = folders[program] = tempfile.mkdtemp()
                for file_name, data in files.items():
                    with open(os.path.join(folder, file_name), 'wb') as f:
                        f.write(data)
                results[program] = [run_named_in(program, args, folder, env, stdin) for args, stdin in runs]
            problems = []
            for step, (linux, windows) in enumerate(zip(results[LINUX], results[WINDOWS]), 1):
                for label, a, b in zip(('stdout', 'stderr', 'exit'), linux[0], windows[0]):
                    if a != b:
                        problems.append('run %d %s linux: %r\n  run %d %s windows: %r' % (
                            step, label, a[:400] if isinstance(a, bytes) else a, step, label,
                            b[:400] if isinstance(b, bytes) else b))
                if windows[1] > 2 * linux[1] + NAME_TIME_SLACK:
                    problems.append('run %d took %.1f s under Wine, %.1f s on Linux' % (step, windows[1], linux[1]))
            linux_files, windows_files = folder_content(folders[LINUX]), folder_content(folders[WINDOWS])
            if linux_files != windows_files:
                problems.append('folder linux:   %r\n  folder windows: %r' % (
                    [(n, d[:200]) for n, d in linux_files], [(n, d[:200]) for n, d in windows_files]))
            for folder in folders.values():
                shutil.rmtree(folder, ignore_errors=True)
            print('%-40s %s (exit %s; %s)' % (
                locale_name + ', ' + name,
                'DIFFERENT' if problems else 'same',
                '/'.join(str(r[0][2]) for r in results[LINUX]),
                ', '.join('%.1f s / %.1f s' % (l[1], w[1]) for l, w in zip(results[LINUX], results[WINDOWS]))))
            if problems:
                failed += 1
                print('  ' + '\n  '.join(problems))
    print('%d of %d file-name scenarios differ' % (failed, total))
    return failed


def run_at_console(command, typed, folder, env):
    """Runs a Windows command with a terminal for its console, as a user at a prompt has, types the keys in
    typed, and returns (exit status, what the console showed, seconds). The terminal is raw, so that Ctrl+Z
    reaches the console instead of the terminal's own job control."""
    master, slave = pty.openpty()
    tty.setraw(slave)
    start = time.monotonic()
    process = subprocess.Popen([WINE] + command, stdin=slave, stdout=slave, stderr=slave, cwd=folder,
                               env=dict(os.environ, WINEDEBUG='-all', **env))
    os.close(slave)
    shown = bytearray()

    def drain():
        while True:
            try:
                data = os.read(master, 65536)
            except OSError:
                return
            if not data or len(shown) > 1 << 20:
                return
            shown.extend(data)

    reader = threading.Thread(target=drain, daemon=True)
    reader.start()
    os.write(master, typed)
    try:
        status = process.wait(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        process.kill()
        status = 'still running after %d s' % TIMEOUT
    elapsed = time.monotonic() - start
    reader.join(5)
    os.close(master)
    return status, bytes(shown), elapsed


def compare_console(host):
    """Questions typed at a console: the Windows program reads them from the console (Ctrl+Z at the start of
    a line ends them), the Linux one gets the same lines through a pipe. The answers written and the exit
    status must be the same. A run at a console cannot be compared byte for byte (the console draws the
    progress and echoes the keys), nor can the code pages be asked of the Linux program: the last check is
    Wine's alone, and bounded like the rest."""
    highlight = ['-m', 'highlight', '--delay', '0', '--host', host, '--json', '-o', '结果.jsonl']
    scenarios = [
        ('typed: UTF-8, Ctrl+Z ends', highlight, '姓氏\r第二页\r\x1a\r'.encode(), '姓氏\n第二页\n'.encode()),
        ('typed: GBK lacks a character', highlight + ['--encoding', 'gbk'], '姓氏\r北京😀\r\x1a\r'.encode(),
         '姓氏\n'.encode('gbk') + '北京'.encode('gbk') + b'\xff\n'),
    ]
    failed = 0
    for name, args, typed, piped in scenarios:
        folders = [tempfile.mkdtemp(), tempfile.mkdtemp()]
        (linux, _, linux_status), linux_time = run_named_in(LINUX, args, folders[0], {}, piped)
        windows_status, shown, windows_time = run_at_console([os.path.abspath(WINDOWS)] + args, typed,
                                                             folders[1], {})
        problems = []
        if linux_status != windows_status:
            problems.append('exit linux %s, windows %s; the console showed %r' % (linux_status, windows_status,
                                                                                 shown[-600:]))
        if folder_content(folders[0]) != folder_content(folders[1]):
            problems.append('folder linux:   %r\n  folder windows: %r' % (folder_content(folders[0]),
                                                                         folder_content(folders[1])))
        if windows_time > 2 * linux_time + NAME_TIME_SLACK:
            problems.append('%.1f s under Wine, %.1f s on Linux' % (windows_time, linux_time))
        for folder in folders:
            shutil.rmtree(folder, ignore_errors=True)
        print('%-40s %s (exit %s; %.1f s / %.1f s)' % (name, 'DIFFERENT' if problems else 'same', linux_status,
                                                      linux_time, windows_time))
        if problems:
            failed += 1
            print('  ' + '\n  '.join(problems))
    # The console's code pages, as cmd.exe shows them before the run and after it.
    program = 'Z:' + os.path.abspath(WINDOWS).replace('/', '\\')
    status, shown, elapsed = run_at_console(
        ['cmd', '/c', 'chcp & "%s" --encoding gbk --version >NUL & chcp' % program], b'', None, {})
    pages = re.findall(rb'(\d+)\s*\r?\n', shown)
    same = status == 0 and len(pages) == 2 and pages[0] == pages[1] and elapsed < TIMEOUT
    print('%-40s %s (code pages %s; %.1f s)' % ('console code pages put back', 'same' if same else 'DIFFERENT',
                                               b'/'.join(pages).decode(), elapsed))
    if not same:
        failed += 1
        print('  the console showed %r' % shown[-600:])
    print('%d of %d console scenarios differ' % (failed, len(scenarios) + 1))
    return failed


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
        for name, steps, kept in file_scenarios(host):
            failed += 0 if compare_file_scenario(name, steps, kept) else 1
        failed += 0 if compare_null_device(host) else 1
        failed += 0 if compare_shared_lock(host) else 1
        names_failed = compare_names(host)
        names_failed += compare_console(host)
        bounded_failed, bounded_count = bounded_scenarios(host)
    finally:
        if proxy:
            proxy.kill()
            proxy.wait()
        server.shutdown()
    failed += bounded_failed
    print('%d of %d scenarios differ' % (failed, len(scenarios) + bounded_count))
    return 1 if failed or names_failed else 0


if __name__ == '__main__':
    sys.exit(main())
