#!/usr/bin/env python3
"""The Windows batch window under Wine and an X display, used as a user on Windows uses it, with no console:
opened from the link 批量分词 of the main window, a workbook of titles imported through the system's file
dialog, the highlight method chosen and the run started; the program killed midway; started again with
--batch, the kept batch offered and gone on with; the rows copied as tab-separated text; the answers exported
through the save dialog and the workbook read back with openpyxl. Every title's words must be what
lexomir-cli.exe gives for it against the same loopback service, which WinINet reaches through http_proxy; and
going on must not ask again what was answered before the kill.

usage: batch_window_end_to_end.py LEXOMIR_EXE CLI_EXE
needs DISPLAY (xvfb-run), xdotool, xclip, Debian's python3 with openpyxl; WINEPREFIX as the caller sets it.
"""
import http.server
import os
import pwd
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

import openpyxl

EXE, CLI = sys.argv[1:3]
TITLES = ['北京大学%d号楼' % i for i in range(1, 13)]
BATCH_TITLE = '批量分词 - Lexomir'
BOUND = 90  # seconds any one thing may take to happen
# Points of the batch window's client area, where the window's layout at 96 DPI puts its controls
# (app_win32/batch_window_layout.cpp) in the 980 × 600 it opens with.
IMPORT = (61, 21)
METHOD = (187, 51)
DELAY = (809, 51)
TABLE = (200, 100)
START = (49, 541)
EXPORT_WORKBOOK = (695, 541)


class Service(http.server.BaseHTTPRequestHandler):
    """A search page for every title, highlighting the whole title once and its first two characters
    twice; each answer comes after Service.delay seconds, so that a run can be caught midway."""
    protocol_version = 'HTTP/1.1'
    asked = []
    delay = 0.0

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        word = ''
        for field in url.query.split('&'):
            if field.startswith('word='):
                word = urllib.parse.unquote_to_bytes(field[5:].replace('+', ' ')).decode('gbk', 'replace')
        Service.asked.append(word)
        time.sleep(Service.delay)
        body = ('<html><body><em>%s</em>，<em>%s</em> <em>%s</em></body></html>'
                % (word, word[:2], word[:2])).encode('gbk')
        self.send_response(200)
        self.send_header('Content-Type', 'text/html; charset=gbk')
        self.send_header('Content-Length', str(len(body)))
        self.send_header('Connection', 'close')
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class Server(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        pass  # the connection a killed program leaves is no fault of the service


def wine_path(path):
    return 'Z:' + path.replace('/', '\\')


def xdo(*args):
    return subprocess.run(['xdotool', *args], capture_output=True, text=True, timeout=30).stdout.strip()


def wait_for(what, check, bound=BOUND, fatal=True):
    deadline = time.time() + bound
    while time.time() < deadline:
        found = check()
        if found:
            return found
        time.sleep(0.2)
    if fatal:
        sys.exit('waited %d s in vain for %s' % (bound, what))
    return None


def windows_named(title):
    # Compared here, not by xdotool's pattern: Wine may leave a Chinese title out of the window's legacy
    # name, which the pattern is matched against.
    return [w for w in xdo('search', '--onlyvisible', '--name', '.').split('\n')
            if w and xdo('getwindowname', w) == title]


def geometry(window):
    return dict(line.split('=', 1) for line in xdo('getwindowgeometry', '--shell', window).split('\n')
                if '=' in line)


def origin(window):
    fields = geometry(window)
    return int(fields['X']), int(fields['Y'])


def size(window):
    fields = geometry(window)
    return int(fields['WIDTH']), int(fields['HEIGHT'])


def click(window, x, y):
    left, top = origin(window)
    xdo('mousemove', str(left + x), str(top + y), 'click', '1')


def keys(*names):
    for name in names:
        xdo('key', '--clearmodifiers', name)


def type_text(text):
    xdo('type', '--delay', '20', text)


def data_folder():
    """The program's data folder in the Wine prefix (Wine sets %APPDATA% from the prefix, whatever the
    environment says), where the batch is kept."""
    prefix = os.environ.get('WINEPREFIX') or os.path.expanduser('~/.wine')
    user = os.environ.get('USER') or pwd.getpwuid(os.getuid()).pw_name
    return os.path.join(prefix, 'drive_c', 'users', user, 'AppData', 'Roaming', 'Lexomir')


def forget_kept_batch(folder):
    for name in ('batch-titles.txt', 'batch-answers.jsonl', 'batch-settings.json'):
        try:
            os.remove(os.path.join(folder, name))
        except OSError:
            pass


def answered(folder):
    """The records the kept batch holds: one line per title answered."""
    try:
        with open(os.path.join(folder, 'batch-answers.jsonl'), 'rb') as f:
            return f.read().count(b'\n')
    except OSError:
        return 0


def choose_file(dialog_title, path, owner, button):
    """Clicks the button until the system's file dialog shows (a click that comes while a window is being
    mapped is lost), types the file's full path into it and takes it; the keys go to the owner again after."""
    def opened():
        click(owner, *button)
        return wait_for('the dialog ' + dialog_title, lambda: windows_named(dialog_title), bound=5, fatal=False)
    dialog = wait_for('the dialog ' + dialog_title, opened)[0]
    xdo('windowactivate', '--sync', dialog)
    keys('ctrl+a')
    type_text(wine_path(path))
    keys('Return')
    wait_for('the dialog to close', lambda: not windows_named(dialog_title))
    xdo('windowactivate', '--sync', owner)


def cli_results(env, work):
    """What lexomir-cli.exe gives for each title against the same service: one result line per title. The
    titles go in a file, as a command line's Chinese depends on the system's locale."""
    listed = os.path.join(work, 'titles.txt')
    with open(listed, 'w', encoding='utf-8') as f:
        f.write('\n'.join(TITLES) + '\n')
    done = subprocess.run(['wine', CLI, '-m', 'highlight', '--quiet', '-i', wine_path(listed)],
                          capture_output=True, timeout=BOUND * 2, env=env)
    lines = done.stdout.decode('utf-8').splitlines()
    if len(lines) != len(TITLES):
        sys.exit('lexomir-cli.exe gave %r (%s)' % (lines, done.stderr.decode('utf-8', 'replace')))
    return dict(zip(TITLES, lines))


def run(work):
    appdata = data_folder()
    # An earlier run's kept batch would be offered over the window.
    forget_kept_batch(appdata)
    server = Server(('127.0.0.1', 0), Service)
    port = server.server_address[1]
    threading.Thread(target=server.serve_forever, daemon=True).start()
    env = dict(os.environ, http_proxy='http://127.0.0.1:%d' % port, no_proxy='', LANG='zh_CN.UTF-8',
               WINEDEBUG='-all')
    book = openpyxl.Workbook()
    book.active.append(['编号', '标题'])
    for number, title in enumerate(TITLES, 1):
        book.active.append([number, title])
    titles_file = os.path.join(work, 'titles.xlsx')
    book.save(titles_file)
    exported = os.path.join(work, 'answers.xlsx')
    kept_titles = os.path.join(appdata, 'batch-titles.txt')
    failures = []
    program = None
    started = time.time()
    try:
        # The link of the main window opens the batch window; the workbook comes in through the open dialog.
        program = subprocess.Popen(['wine', EXE], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        main_window = wait_for('the main window', lambda: windows_named('Lexomir'))[0]

        # A click that comes while the new window is still being mapped is lost: clicked until it opens.
        def opened_from_link():
            click(main_window, 180, 496)  # 批量分词, under the one-click button
            return wait_for('the batch window', lambda: windows_named(BATCH_TITLE), bound=5, fatal=False)
        batch = wait_for('the batch window', opened_from_link)[0]
        print('batch window open after %.1f s' % (time.time() - started))
        choose_file('导入标题', titles_file, batch, IMPORT)
        # The highlight method (the second), no pause between titles.
        Service.delay = 0.4
        click(batch, *METHOD)
        keys('Down', 'Return')
        click(batch, *DELAY)
        keys('Home', 'shift+End')
        type_text('0')

        # Start, once the titles are in: the batch is kept from its start.
        def started_run():
            click(batch, *START)
            return wait_for('the batch kept', lambda: os.path.exists(kept_titles), bound=5, fatal=False)
        wait_for('the run started', started_run)
        wait_for('a few answers kept', lambda: answered(appdata) >= 3)
        program.kill()
        program.wait(timeout=BOUND)
        kept_before = answered(appdata)
        asked_before = len(Service.asked)
        print('killed with %d of %d answered, %.1f s' % (kept_before, len(TITLES), time.time() - started))

        # Started again: the kept batch is offered over the window (Yes is the default) and goes on.
        Service.delay = 0.0
        program = subprocess.Popen(['wine', EXE, '--batch'], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        both = wait_for('the question over the batch window', lambda: len(windows_named(BATCH_TITLE)) >= 2 and
                        windows_named(BATCH_TITLE))
        question = min(both, key=lambda window: size(window)[0])  # the message box, not the window
        xdo('windowactivate', '--sync', question)
        keys('Return')
        wait_for('every title answered', lambda: answered(appdata) >= len(TITLES))
        asked_after = Service.asked[asked_before:]
        # What was answered before the kill is not asked again; the one in flight may be.
        if len(asked_after) > len(TITLES) - kept_before + 1:
            failures.append('going on asked %d titles again for %d left: %r'
                            % (len(asked_after), len(TITLES) - kept_before, asked_after))
        batch = windows_named(BATCH_TITLE)[0]
        xdo('windowactivate', '--sync', batch)

        # Every row, copied from the table as tab-separated text.
        click(batch, *TABLE)
        keys('ctrl+a', 'ctrl+c')
        copied = wait_for('the rows on the clipboard', lambda: [
            line for line in subprocess.run(['xclip', '-selection', 'clipboard', '-o'], capture_output=True,
                                            timeout=10).stdout.decode('utf-8', 'replace').splitlines()
            if '\t' in line])

        choose_file('导出 Excel', exported, batch, EXPORT_WORKBOOK)
        wait_for('the workbook written', lambda: os.path.exists(exported) and os.path.getsize(exported) > 0)
        print('exported after %.1f s' % (time.time() - started))
        want = cli_results(env, work)
    finally:
        if program and program.poll() is None:
            program.kill()
            program.wait(timeout=BOUND)
        forget_kept_batch(appdata)
        server.shutdown()

    sheet = openpyxl.load_workbook(exported)['标题']
    rows = [row for row in sheet.iter_rows(min_row=2, values_only=True) if row[0]]
    got = {row[0]: row[1] or '' for row in rows}
    if sorted(got) != sorted(TITLES):
        failures.append('the workbook holds the titles %r' % sorted(got))
    for title in TITLES:
        if got.get(title) != want[title]:
            failures.append('%s: the window exported %r, lexomir-cli.exe gives %r' % (title, got.get(title),
                                                                                     want[title]))
    if sorted(line.split('\t')[0] for line in copied) != sorted(TITLES):
        failures.append('copied rows: %r' % copied)
    elif any(want[line.split('\t')[0]] != line.split('\t')[1] for line in copied):
        failures.append('copied results differ: %r' % copied)
    for failure in failures:
        print(failure, file=sys.stderr)
    print('%d titles, %.1f s in all' % (len(TITLES), time.time() - started))
    return 1 if failures else 0


def main():
    work = tempfile.mkdtemp(prefix='lexomir-batch-e2e-')
    try:
        sys.exit(run(work))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
