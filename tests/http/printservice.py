"""A private print service for the printing tests: a real cupsd of its own,
started from a temporary folder (never the system's service or its
configuration), with raw queues whose jobs are kept.

    with PrintService(['TestPDF', 'Other'], default='TestPDF') as cups:
        env = cups.environment()       # CUPS_SERVER for the program
        ...
        jobs = cups.wait_for_jobs(2)   # [(job id, title, PDF bytes)]

A raw queue runs no filter and no back end, so the job's document is
exactly the PDF the program sent, kept in the request folder as
d<job id>-001; its title is the job name, which the page log records.

SilentService and TrickleService are sockets given to the program as its
print service: the one never answers, the other answers a byte a second
without end.
"""
import glob
import select
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import time

from harness import HANG

CUPSD = '/usr/sbin/cupsd'
LPADMIN = '/usr/sbin/lpadmin'


class PrintService:
    def __init__(self, queues=('TestPDF',), default=None):
        self.queues = list(queues)
        self.default = default
        self.dir = tempfile.mkdtemp(prefix='lv-cups-')
        self.socket = os.path.join(self.dir, 'cups.sock')
        self.spool = os.path.join(self.dir, 'spool')
        self.page_log = os.path.join(self.dir, 'log', 'page_log')
        self.process = None

    def environment(self):
        """What a client of this service needs in its environment."""
        return {'CUPS_SERVER': self.socket}

    def _client_env(self):
        env = dict(os.environ, CUPS_SERVER=self.socket)
        env.pop('LPDEST', None)
        env.pop('PRINTER', None)
        return env

    def _write(self, name, text):
        with open(os.path.join(self.dir, name), 'w') as f:
            f.write(text)

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()

    def start(self):
        for sub in ('spool', 'spool/tmp', 'log', 'cache', 'state', 'ppd', 'ssl'):
            os.makedirs(os.path.join(self.dir, sub), exist_ok=True)
        os.chmod(self.spool, 0o1777)
        os.chmod(os.path.join(self.spool, 'tmp'), 0o1777)
        d = self.dir
        self._write('cups-files.conf', '\n'.join([
            'ServerRoot %s' % d,
            'RequestRoot %s/spool' % d,
            'TempDir %s/spool/tmp' % d,
            'CacheDir %s/cache' % d,
            'StateDir %s/state' % d,
            'ServerBin /usr/lib/cups',
            'DataDir /usr/share/cups',
            'DocumentRoot /usr/share/cups/doc-root',
            'AccessLog %s/log/access_log' % d,
            'ErrorLog %s/log/error_log' % d,
            'PageLog %s/log/page_log' % d,
            'FileDevice Yes',
            'Printcap %s/printcap' % d,
            '']))
        self._write('cupsd.conf', '\n'.join([
            'Listen %s' % self.socket,
            'Browsing No',
            'BrowseLocalProtocols none',
            'DefaultAuthType None',
            'LogLevel warn',
            'PreserveJobFiles Yes',
            'PreserveJobHistory Yes',
            'PageLogFormat %j|%p|%{job-name}',
            'WebInterface No',
            '<Policy default>',
            '  <Limit All>',
            '    Order allow,deny',
            '    Allow all',
            '  </Limit>',
            '</Policy>',
            '<Location />',
            '  Order allow,deny',
            '  Allow all',
            '</Location>',
            '']))
        with open(os.path.join(d, 'cupsd.err'), 'wb') as err:
            self.process = subprocess.Popen(
                [CUPSD, '-f', '-c', os.path.join(d, 'cupsd.conf'), '-s', os.path.join(d, 'cups-files.conf')],
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)
        deadline = time.monotonic() + HANG
        while not self._answers():
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError('cupsd did not start: %s' % self._errors())
            time.sleep(0.05)
        for name in self.queues:
            self.add_queue(name)
        if self.default:
            self._lpadmin('-d', self.default)

    def _errors(self):
        text = ''
        for name in ('cupsd.err', 'log/error_log'):
            path = os.path.join(self.dir, name)
            if os.path.exists(path):
                with open(path, errors='replace') as f:
                    text += f.read()
        return text

    def _answers(self):
        if not os.path.exists(self.socket):
            return False
        with socket.socket(socket.AF_UNIX) as s:
            try:
                s.connect(self.socket)
                return True
            except OSError:
                return False

    def _lpadmin(self, *args):
        subprocess.run([LPADMIN] + list(args), env=self._client_env(), check=True, capture_output=True,
                       timeout=HANG)

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=HANG)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.dir, ignore_errors=True)

    def _logged(self):
        """{job id: (printer, job name)} of the jobs the page log has recorded."""
        found = {}
        if os.path.exists(self.page_log):
            with open(self.page_log, encoding='latin-1') as f:
                for line in f:
                    job, _, rest = line.rstrip('\n').partition('|')
                    printer, _, title = rest.partition('|')
                    if job.isdigit():
                        found.setdefault(int(job), (printer, title))
        return found

    def titles(self):
        """{job id: job name} of the jobs the page log has recorded."""
        return {job: title for job, (_, title) in self._logged().items()}

    def printers(self):
        """{job id: the printer it went to} of the recorded jobs."""
        return {job: printer for job, (printer, _) in self._logged().items()}

    def add_queue(self, name):
        self._lpadmin('-p', name, '-E', '-v', 'file:///dev/null')

    def remove_queue(self, name):
        self._lpadmin('-x', name)

    def documents(self):
        """{job id: the document's bytes} of the kept jobs."""
        found = {}
        for path in glob.glob(os.path.join(self.spool, 'd*-001')):
            job = int(os.path.basename(path)[1:].split('-')[0])
            with open(path, 'rb') as f:
                found[job] = f.read()
        return found

    def jobs(self):
        """[(job id, title, PDF bytes)] of the finished jobs, oldest first."""
        titles = self.titles()
        documents = self.documents()
        return [(job, titles[job], documents[job]) for job in sorted(titles) if job in documents]

    def mark(self):
        """The highest job id so far: jobs_since(mark) are the newer ones."""
        known = list(self.titles()) + list(self.documents())
        return max(known) if known else 0

    def jobs_since(self, mark):
        return [job for job in self.jobs() if job[0] > mark]

    def wait_for_jobs(self, count, mark=0, timeout=HANG):
        """The jobs newer than mark once there are count of them (or what
        there is at the time-out)."""
        deadline = time.monotonic() + timeout
        while True:
            jobs = self.jobs_since(mark)
            if len(jobs) >= count or time.monotonic() > deadline:
                return jobs
            time.sleep(0.05)


class _StandIn:
    """A Unix socket that the program is given as its print service: it
    accepts every connection, reads what comes, and answers as answer(conn,
    n) does, called about once a second (n counts the calls) until the
    program closes the connection.  open_connections() counts the connections the program has
    not closed yet."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix='lv-standin-')
        self.socket = os.path.join(self.dir, 'cups.sock')
        self.listener = socket.socket(socket.AF_UNIX)
        self.listener.bind(self.socket)
        self.listener.listen(64)
        self.lock = threading.Lock()
        self.connections = []   # [socket, still open]
        self.running = True
        self.thread = threading.Thread(target=self._accept, daemon=True)
        self.thread.start()

    def environment(self):
        return {'CUPS_SERVER': self.socket}

    def answer(self, conn, n):
        pass

    def accepted(self):
        with self.lock:
            return len(self.connections)

    def open_connections(self):
        with self.lock:
            return sum(1 for _, is_open in self.connections if is_open)

    def _accept(self):
        while self.running:
            try:
                conn, _ = self.listener.accept()
            except OSError:
                return
            entry = [conn, True]
            with self.lock:
                self.connections.append(entry)
            threading.Thread(target=self._serve, args=(entry,), daemon=True).start()

    def _serve(self, entry):
        conn = entry[0]
        answers = 0
        try:
            while self.running:
                readable, _, _ = select.select([conn], [], [], 1.0)
                if readable and not conn.recv(65536):
                    break
                if not readable:
                    self.answer(conn, answers)
                    answers += 1
        except OSError:
            pass
        with self.lock:
            entry[1] = False

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    def stop(self):
        self.running = False
        self.listener.close()
        with self.lock:
            for conn, _ in self.connections:
                conn.close()
        shutil.rmtree(self.dir, ignore_errors=True)


class SilentService(_StandIn):
    """Accepts every connection, reads what comes, never answers."""


class TrickleService(_StandIn):
    """Answers every request a byte a second, with a head that never ends."""

    HEAD = b'HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nX-Slow: '

    def answer(self, conn, n):
        conn.send(self.HEAD[n:n + 1] if n < len(self.HEAD) else b'a')
