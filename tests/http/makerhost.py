"""A stand-in for the maker's web site, for tests of the update check, the
help fetch, the site login and meet download and the uploads.  It serves
configured answers on 127.0.0.1 at a free port:

    with MakerHost({'/lorvanecurver.txt': Answer(b'...'),
                    '/jsp/lorvanehelp.jsp': Answer(b'<html>...', chunked=True),
                    '/e/tolvo.Login': lambda request: Answer(...)}) as site:
        env['LORVANE_MAKER_HOST'] = '127.0.0.1:%d' % site.port

Answers are found by the request's path (with its query) for GET and POST
alike; an answer may also be a function of the request (a Request) that
returns one.  A path without an answer gets a 404.  Answer(..., cut=n)
sends only the first n bytes of the whole answer and closes;
Answer(silent=True) never answers (the connection is held until the site
stops); Answer(script=[b'...', 2.0, b'...', go]) sends its pieces as they
are, waiting the given seconds between them (or, for a threading.Event,
until the test sets it), then closes; MakerHost(silent=True)
accepts connections and never reads or answers them.

`site.requests` lists the paths asked for; `site.received` lists every
request as a Request: method, path, header lines in the order sent, body.

SiteServer(site) is the real program (harness.LorvaneServer) pointed at the
stand-in; SiteServer(None) is one without any maker host.  upload='host:port'
also sets the maker's upload host.
"""
import collections
import http.server
import socket
import threading

from harness import LorvaneServer

Request = collections.namedtuple('Request', 'method path headers body')


class Answer:
    def __init__(self, body=b'', status=200, chunked=False, content_type='text/html', cut=None, silent=False,
                 script=None):
        self.script = script
        self.body = body if isinstance(body, bytes) else body.encode('latin-1')
        self.status = status
        self.chunked = chunked
        self.content_type = content_type
        self.cut = cut
        self.silent = silent

    def raw(self):
        """The whole answer as it goes on the wire."""
        reason = http.server.BaseHTTPRequestHandler.responses.get(self.status, ('OK',))[0]
        head = 'HTTP/1.1 %d %s\r\nContent-Type: %s\r\nConnection: close\r\n' % (self.status, reason,
                                                                                self.content_type)
        if not self.chunked:
            return (head + 'Content-Length: %d\r\n\r\n' % len(self.body)).encode('latin-1') + self.body
        out = (head + 'Transfer-Encoding: chunked\r\n\r\n').encode('latin-1')
        for i in range(0, len(self.body), 7):
            piece = self.body[i:i + 7]
            out += b'%x\r\n%s\r\n' % (len(piece), piece)
        return out + b'0\r\n\r\n'


class _Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def _answer(self):
        site = self.server.site
        length = int(self.headers.get('Content-Length') or 0)
        body = self.rfile.read(length) if length > 0 else b''
        request = Request(self.command, self.path, ['%s: %s' % (k, v) for k, v in self.headers.items()], body)
        with site.lock:
            site.requests.append(self.path)
            site.received.append(request)
        answer = site.answers.get(self.path)
        if callable(answer):
            answer = answer(request)
        answer = answer or Answer(b'<html>Not Found</html>', status=404)
        self.close_connection = True
        if answer.silent:
            site.stopping.wait()
            return
        if answer.script is not None:
            for item in answer.script:
                if isinstance(item, (int, float)):
                    site.stopping.wait(item)
                elif isinstance(item, threading.Event):
                    while not item.wait(0.1) and not site.stopping.is_set():
                        pass
                else:
                    self.wfile.write(item)
                    self.wfile.flush()
            return
        data = answer.raw()
        if answer.cut is not None:
            data = data[:answer.cut]
        self.wfile.write(data)
        self.wfile.flush()

    do_GET = _answer
    do_POST = _answer

    def log_message(self, *args):
        pass


class MakerHost:
    def __init__(self, answers=None, silent=False):
        self.answers = dict(answers or {})
        self.silent = silent
        self.requests = []
        self.received = []
        self.lock = threading.Lock()
        self.stopping = threading.Event()
        self._held = []

    def __enter__(self):
        if self.silent:
            self._sock = socket.socket()
            self._sock.bind(('127.0.0.1', 0))
            self._sock.listen(16)
            self._sock.settimeout(0.2)
            self.port = self._sock.getsockname()[1]
            self._thread = threading.Thread(target=self._hold, daemon=True)
        else:
            self._server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), _Handler)
            self._server.daemon_threads = True
            self._server.site = self
            self.port = self._server.server_address[1]
            self._thread = threading.Thread(target=self._server.serve_forever, args=(0.1,), daemon=True)
        self._thread.start()
        return self

    @property
    def held(self):
        """How many connections the silent site holds unanswered."""
        return len(self._held)

    def _hold(self):
        while not self.stopping.is_set():
            try:
                conn, _ = self._sock.accept()
                self._held.append(conn)
            except socket.timeout:
                pass
            except OSError:
                return

    def __exit__(self, *exc):
        self.stopping.set()
        if self.silent:
            self._thread.join(5)
            for c in self._held:
                c.close()
            self._sock.close()
        else:
            self._server.shutdown()
            self._server.server_close()
            self._thread.join(5)
        return False


class SiteServer(LorvaneServer):
    """The real program with LORVANE_MAKER_HOST naming the site (empty for
    None: no maker host at all)."""

    def __init__(self, site, upload=None, **kw):
        self.site = site
        self.upload = upload
        super().__init__(**kw)

    def environment(self):
        env = super().environment()
        env['LORVANE_MAKER_HOST'] = '127.0.0.1:%d' % self.site.port if self.site else ''
        env['LORVANE_MAKER_UPLOAD_HOST'] = self.upload or ''
        return env
