"""A stand-in for the maker's web site, for tests of the update check and the
help fetch.  It serves configured answers on 127.0.0.1 at a free port:

    with MakerHost({'/lorvanecurver.txt': Answer(b'...'),
                    '/jsp/lorvanehelp.jsp': Answer(b'<html>...', chunked=True)}) as site:
        env['LORVANE_MAKER_HOST'] = '127.0.0.1:%d' % site.port

A path without an answer gets a 404.  MakerHost(silent=True) accepts
connections and never answers them.  `site.requests` lists the paths asked for.
"""
import http.server
import socket
import threading


class Answer:
    def __init__(self, body, status=200, chunked=False, content_type='text/html'):
        self.body = body if isinstance(body, bytes) else body.encode()
        self.status = status
        self.chunked = chunked
        self.content_type = content_type


class _Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def do_GET(self):
        site = self.server.site
        with site.lock:
            site.requests.append(self.path)
        answer = site.answers.get(self.path) or Answer(b'<html>Not Found</html>', status=404)
        self.send_response(answer.status)
        self.send_header('Content-Type', answer.content_type)
        self.send_header('Connection', 'close')
        if answer.chunked:
            self.send_header('Transfer-Encoding', 'chunked')
            self.end_headers()
            body = answer.body
            for i in range(0, len(body), 7):
                piece = body[i:i + 7]
                self.wfile.write(b'%x\r\n%s\r\n' % (len(piece), piece))
            self.wfile.write(b'0\r\n\r\n')
        else:
            self.send_header('Content-Length', str(len(answer.body)))
            self.end_headers()
            self.wfile.write(answer.body)
        self.close_connection = True

    def log_message(self, *args):
        pass


class MakerHost:
    def __init__(self, answers=None, silent=False):
        self.answers = dict(answers or {})
        self.silent = silent
        self.requests = []
        self.lock = threading.Lock()
        self._held = []
        self._stop = threading.Event()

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

    def _hold(self):
        while not self._stop.is_set():
            try:
                conn, _ = self._sock.accept()
                self._held.append(conn)
            except socket.timeout:
                pass
            except OSError:
                return

    def __exit__(self, *exc):
        self._stop.set()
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
