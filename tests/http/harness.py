"""Starting a server for black-box tests, and speaking HTTP to it.

Two kinds of server, both on a free loopback port and both stopped by SIGTERM:

    with WebHarness(files={'Sub/Ajax.js': b'...'}) as srv:
        ...   # tests/tools/webharness over a temporary document root
              # (LORVANE_WEBHARNESS names the program)

    with LorvaneServer() as srv:
        ...   # the real program (LORVANE_BIN) in a temporary program
              # directory: Settings.dat with its port, a data folder, the
              # document root copied from LORVANE_WEBROOT as WebServer/,
              # its own HOME and XDG_RUNTIME_DIR, no DISPLAY (or the one
              # given), and a stand-in "xdg-open" first on PATH that only
              # logs the address (srv.browser_calls())
        srv.add_meet('F', fixture_path('tiny-v12.lvm'))
        srv.open_meet('F')   # through "/OpenMeet.html"

Both offer srv.port, srv.root (the document root), srv.dir (the temporary
folder), srv.get(), srv.post() (returning a Response), srv.raw() for exact
bytes, srv.stop() and srv.process.

A program built with ThreadSanitizer (make tsan) prints a report on its
standard error for every data race it sees: srv.stop() (and so the end of
every `with` block and test class) fails when one is there.
"""
import os
import random
import re
import select
import shutil
import signal
import socket
import struct
import subprocess
import shlex
import tempfile
import time
import urllib.parse

HOST = '127.0.0.1'
SANITIZER_WARNING = b'WARNING: ThreadSanitizer'
# How many times slower than a plain build the program under test runs
# (make tsan sets LORVANE_TIME_FACTOR).
TIME_FACTOR = float(os.environ.get('LORVANE_TIME_FACTOR', '1'))
# The one bound of every wait: it only catches a hang, far beyond what any
# step takes on a machine loaded many times over by other builds.  Tests
# wait for conditions within it and never check speed (bench/run.py does).
HANG = 60.0 * TIME_FACTOR
# The bound of a whole browser scenario (tests/browser/*.mjs), whose every
# step the browser bounds by HANG (launch.mjs).
SCENARIO_HANG = 10 * HANG


class Response:
    """One answer: status line, headers (lower-case names), body, raw bytes."""

    def __init__(self, raw):
        self.raw = raw
        head, sep, body = raw.partition(b'\r\n\r\n')
        self.complete = bool(sep)
        lines = head.decode('latin-1').split('\r\n')
        self.status_line = lines[0] if lines else ''
        parts = self.status_line.split(' ', 2)
        self.status = int(parts[1]) if len(parts) > 1 and parts[1].isdigit() else 0
        self.header_lines = lines[1:]
        self.headers = {}
        for line in lines[1:]:
            name, _, value = line.partition(':')
            self.headers.setdefault(name.strip().lower(), value.strip())
        self.body = body

    @property
    def text(self):
        return self.body.decode('latin-1')


def redirect_target(text):
    """The target of a redirect page (content="0;url=T"), or None."""
    found = re.search(r'content="0;url=([^"]*)"', text)
    return found.group(1) if found else None


def without_clock(body):
    """The answer without the time of day to the minute that a round's data
    shows ("sTimeStamp"): a minute may turn between two reads of a page."""
    return re.sub(rb'"sTimeStamp": "[^"]*"', b'"sTimeStamp": ""', body)


def end_kept_answers(srv):
    """A change that alters nothing the pages show (the meet's default
    printer): its hold, as every change's, ends the answers kept so far, so
    the pages asked next are written anew."""
    r = srv.get('/setPrinterDef.html?printer=Kept')
    assert r.status == 200, r.status_line


def tcp_state(s):
    """The TCP state of a connected socket: 1 established, 7 ended by a
    reset from the server, 8 ended by its clean close."""
    return struct.unpack('B', s.getsockopt(socket.IPPROTO_TCP, socket.TCP_INFO, 1))[0]


def stalled_request(port, path, window=4096, gzip=False):
    """A connection that asks for path (with gzip, taking it compressed)
    with a phone's small receive window and then reads nothing."""
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, window)
    s.settimeout(HANG)
    s.connect((HOST, port))
    accept = 'Accept-Encoding: gzip, deflate\r\n' if gzip else ''
    s.sendall(('GET %s HTTP/1.1\r\nHost: x\r\n%s\r\n' % (path, accept)).encode())
    return s


def answers_begun(socks):
    """Whether the server has begun its answer (or ended the connection) on
    every one of socks: bytes or an end wait to be read."""
    poller = select.poll()
    for s in socks:
        poller.register(s, select.POLLIN)
    return len(poller.poll(0)) == len(socks)


def wait_until(predicate, timeout=HANG):
    """Asks predicate() every 50 ms until it is true or timeout seconds have
    passed; returns its last answer."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(0.05)
    return predicate()


def screenshot_folder():
    """Where a browser scenario keeps its screenshots to be looked at:
    LORVANE_SCREENSHOTS when it is set, else beside ctest's log when the
    tests run from the build, else a new folder of the test's own (never a
    shared one, where a file of another user or run may stand)."""
    folder = os.environ.get('LORVANE_SCREENSHOTS')
    if folder:
        os.makedirs(folder, exist_ok=True)
        return folder
    program = os.environ.get('LORVANE_BIN', '')
    folder = os.path.join(os.path.dirname(program), '..', 'Testing', 'Temporary') if program else ''
    return os.path.normpath(folder) if folder and os.path.isdir(folder) else tempfile.mkdtemp(prefix='lv-shots-')


def fixture_path(name):
    """A committed meet file of tests/fixtures/lvm/."""
    return os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'fixtures', 'lvm', name)


def free_port():
    """A port nobody listens on, below the system's range for the local ends
    of outgoing connections, so that no client of a test running beside
    this one takes it before the server binds it."""
    for _ in range(200):
        port = random.randrange(20000, 32000)
        with socket.socket() as s:
            try:
                s.bind((HOST, port))
            except OSError:
                continue
            return port
    with socket.socket() as s:
        s.bind((HOST, 0))
        return s.getsockname()[1]


def exchange(port, data, half_close=False, timeout=HANG):
    """Sends bytes, reads until the server closes; returns what came back.
    A reset after the answer counts as the close."""
    with socket.create_connection((HOST, port), timeout=timeout) as s:
        s.sendall(data)
        if half_close:
            s.shutdown(socket.SHUT_WR)
        return read_until_close(s)


def read_until_close(s):
    """What a connected socket reads until the server closes it.  A reset
    after the answer counts as the close."""
    chunks = []
    try:
        while True:
            piece = s.recv(65536)
            if not piece:
                break
            chunks.append(piece)
    except ConnectionResetError:
        pass
    return b''.join(chunks)


class _Server:
    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix='lv-http-')
        self.process = None
        self.port = None
        self.root = None
        self._stderr_checked = {}

    def __enter__(self):
        self.start()
        return self

    def check_sanitizer_reports(self):
        """Raises AssertionError when a standard error file of the program
        (stderr*.txt in srv.dir) holds a ThreadSanitizer report written
        since the last check."""
        reports = []
        names = os.listdir(self.dir) if os.path.isdir(self.dir) else []   # gone: checked before it went
        for name in sorted(names):
            if not (name.startswith('stderr') and name.endswith('.txt')):
                continue
            with open(os.path.join(self.dir, name), 'rb') as f:
                f.seek(self._stderr_checked.get(name, 0))
                text = f.read()
            self._stderr_checked[name] = self._stderr_checked.get(name, 0) + len(text)
            if SANITIZER_WARNING in text:
                reports.append('%s:\n%s' % (name, text[text.index(SANITIZER_WARNING):].decode('utf-8', 'replace')))
        if reports:
            raise AssertionError('ThreadSanitizer reported a data race\n' + '\n'.join(reports))

    def __exit__(self, *exc):
        try:
            self.stop()
        finally:
            shutil.rmtree(self.dir, ignore_errors=True)

    def _wait_until_answering(self, timeout=HANG):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if self.process.poll() is not None:
                raise RuntimeError('server ended at start with %s' % self.process.returncode)
            try:
                with socket.create_connection((HOST, self.port), timeout=1.0):
                    return
            except OSError:
                time.sleep(0.05)
        raise RuntimeError('server did not answer on port %d' % self.port)

    def stop(self, timeout=HANG):
        """SIGTERM, then wait; returns the exit code (killed after timeout)."""
        if self.process is None:
            return None
        try:
            if self.process.poll() is None:
                self.process.send_signal(signal.SIGTERM)
                try:
                    self.process.wait(timeout)
                except subprocess.TimeoutExpired:
                    self.process.kill()
                    self.process.wait()
                    raise
        finally:
            if self.process.stdout is not None:
                self.process.stdout.close()
        self.check_sanitizer_reports()
        return self.process.returncode

    def raw(self, data, half_close=False, timeout=HANG):
        return exchange(self.port, data, half_close, timeout)

    def request(self, method, path, body=None, headers=None, timeout=HANG):
        lines = ['%s %s HTTP/1.1' % (method, path), 'Host: %s:%d' % (HOST, self.port)]
        for name, value in (headers or {}).items():
            lines.append('%s: %s' % (name, value))
        data = body if isinstance(body, bytes) else (body or '').encode('latin-1')
        if body is not None:
            lines.append('Content-Length: %d' % len(data))
        raw = ('\r\n'.join(lines) + '\r\n\r\n').encode('latin-1') + data
        return Response(self.raw(raw, timeout=timeout))

    def get(self, path, headers=None, timeout=HANG):
        return self.request('GET', path, None, headers, timeout)

    def post(self, path, body, headers=None, timeout=HANG):
        hdrs = {'Content-Type': 'application/x-www-form-urlencoded'}
        hdrs.update(headers or {})
        return self.request('POST', path, body, hdrs, timeout)


class WebHarness(_Server):
    """tests/tools/webharness over a temporary document root.  files maps
    names under the root to contents; outside maps names in the folder
    above the root (to check that nothing climbs out); bounds, when given,
    is (answers, megabytes): the bounds on the answers finished for slow
    readers."""

    def __init__(self, files=None, outside=None, bounds=None):
        super().__init__()
        self.bounds = bounds
        self.program = os.environ['LORVANE_WEBHARNESS']
        self.root = os.path.join(self.dir, 'WebServer')
        os.makedirs(self.root)
        for name, content in (files or {}).items():
            self._write(os.path.join(self.root, name), content)
        for name, content in (outside or {}).items():
            self._write(os.path.join(self.dir, name), content)

    @staticmethod
    def _write(path, content):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'wb') as f:
            f.write(content if isinstance(content, bytes) else content.encode())

    def start(self):
        with open(os.path.join(self.dir, 'stderr.txt'), 'ab') as err:
            args = [self.program, self.root, '0'] + [str(n) for n in (self.bounds or ())]
            self.process = subprocess.Popen(args, stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, stderr=err)
        line = self.process.stdout.readline().decode()
        if not line.startswith('port '):
            self.process.wait(5)
            raise RuntimeError('webharness did not start: %r' % line)
        self.port = int(line.split()[1])
        self._wait_until_answering()


class LorvaneServer(_Server):
    """The real program in a temporary program directory.  Its standard
    output and error go to files (srv.stdout_text(), srv.stderr_text())."""

    def __init__(self, settings=None, display=None, autostart=True, env=None):
        super().__init__()
        self.autostart = autostart
        self.extra_env = dict(env or {})
        self.program = os.environ['LORVANE_BIN']
        self.app_dir = os.path.join(self.dir, 'app')
        self.data_dir = os.path.join(self.dir, 'data')
        self.home = os.path.join(self.dir, 'home')
        self.runtime_dir = os.path.join(self.dir, 'run')
        self.bin_dir = os.path.join(self.dir, 'bin')
        self.root = os.path.join(self.app_dir, 'WebServer')
        self.display = display
        for folder in (self.app_dir, self.data_dir, self.home, self.runtime_dir, self.bin_dir):
            os.makedirs(folder, exist_ok=True)
        os.chmod(self.runtime_dir, 0o700)
        webroot = os.environ.get('LORVANE_WEBROOT')
        if webroot and os.path.isdir(webroot):
            shutil.copytree(webroot, self.root)
        else:
            os.makedirs(self.root)
        # The program opens the browser on itself: never a real one here.
        self.browser_log = os.path.join(self.dir, 'browser.log')
        opener = os.path.join(self.bin_dir, 'xdg-open')
        with open(opener, 'w') as f:
            f.write('#!/bin/sh\nprintf \'%%s\\n\' "$1" >> %s\n' % shlex.quote(self.browser_log))
        os.chmod(opener, 0o755)
        self.port = free_port()
        self._own_port = 'Port' not in (settings or {})
        self.settings = {'Local Host': HOST, 'Data Path': self.data_dir, 'Port': str(self.port)}
        self.settings.update(settings or {})
        self.port = int(self.settings['Port'])
        self._copies = 0

    def __enter__(self):
        if self.autostart:
            self.start()
        return self

    def environment(self):
        env = dict(os.environ, HOME=self.home, XDG_RUNTIME_DIR=self.runtime_dir,
                   PATH=self.bin_dir + os.pathsep + os.environ.get('PATH', '/usr/bin:/bin'))
        if self.display:
            env['DISPLAY'] = self.display
        else:
            env.pop('DISPLAY', None)
        env.update(self.extra_env)
        return env

    def _output(self, name):
        return open(os.path.join(self.dir, name), 'ab')

    def start(self, wait=True):
        """Writes Settings.dat and starts the program; with wait, returns
        once it answers on its port.  A port of our own choosing that
        another program took in the meantime is chosen again."""
        if self.process is not None and self.process.poll() is None:
            raise RuntimeError('the program is already running; stop() it first')
        for attempt in range(3):
            with open(os.path.join(self.app_dir, 'Settings.dat'), 'w') as f:
                f.write('#\n#\n#\n\n')
                for key, value in self.settings.items():
                    f.write('%s = %s\n' % (key, value))
            with self._output('stdout.txt') as out, self._output('stderr.txt') as err:
                self.process = subprocess.Popen([self.program], cwd=self.app_dir, env=self.environment(),
                                                stdin=subprocess.DEVNULL, stdout=out, stderr=err)
            if not wait:
                return
            try:
                self._wait_until_answering()
                return
            except RuntimeError:
                taken = 'Unable to start the web server on port %d' % self.port in self.stderr_text()
                if not (taken and self._own_port and attempt < 2):
                    raise
                self.stop()
                self.port = free_port()
                self.settings['Port'] = str(self.port)

    def spawn(self):
        """Starts another copy in the same directory and environment (its
        output goes to files of its own); returns its Popen."""
        self._copies += 1
        with self._output('stdout-%d.txt' % self._copies) as out, \
                self._output('stderr-%d.txt' % self._copies) as err:
            return subprocess.Popen([self.program], cwd=self.app_dir, env=self.environment(),
                                    stdin=subprocess.DEVNULL, stdout=out, stderr=err)

    def _read(self, name):
        path = os.path.join(self.dir, name)
        if not os.path.exists(path):
            return ''
        with open(path, 'rb') as f:
            return f.read().decode('utf-8', 'replace')

    def stdout_text(self):
        return self._read('stdout.txt')

    def stderr_text(self):
        return self._read('stderr.txt')

    def browser_calls(self):
        """The addresses the program asked the browser to open, in order."""
        return self._read('browser.log').splitlines()

    def meet_dir(self, name):
        return os.path.join(self.data_dir, name)

    def add_meet(self, name, source):
        """Copies a meet file into the meet folder <data>/<name>; returns the folder."""
        folder = self.meet_dir(name)
        os.makedirs(folder, exist_ok=True)
        shutil.copyfile(source, os.path.join(folder, 'MeetData.LVM'))
        return folder

    def open_meet(self, folder):
        """Opens a meet folder (a name under the data folder, or a full
        path) as the start page does; returns the answer."""
        return self.get('/OpenMeet.html?meetdir=' + urllib.parse.quote_plus(folder))
