"""A stand-in for the maker's site that speaks raw HTTP over loopback, for
the uploads: every request (method, path, header lines in order, body) is
recorded whole, and each answer is a script that can send pieces, pause
between them and close, or never answer at all.

    def answer(req):            # req.method, req.path, req.headers, req.body
        if req.path == '/ResultsUpload.txt':
            return [ok(b'...')]
        return None             # None: no answer (the connection is held)

    with ScriptedSite(answer) as site:
        env['LORVANE_MAKER_HOST'] = '127.0.0.1:%d' % site.port
        ... site.requests ...

A script is a list of bytes (sent as they are) and numbers (seconds to wait);
the connection is closed after the last item.
"""
import socket
import threading
import time


class Request:
    def __init__(self, method, path, headers, body, head):
        self.method = method
        self.path = path
        self.headers = headers   # [(name, value)] in the order sent
        self.body = body
        self.head = head         # the head's raw bytes, blank line included

    def header(self, name):
        for k, v in self.headers:
            if k.lower() == name.lower():
                return v
        return None


def ok(body, content_type='text/html'):
    """A whole 200 answer with its length."""
    return (b'HTTP/1.1 200 OK\r\nContent-Type: %s\r\nContent-Length: %d\r\nConnection: close\r\n\r\n'
            % (content_type.encode(), len(body)) + body)


class ScriptedSite:
    def __init__(self, answer):
        self.answer = answer
        self.requests = []
        self.lock = threading.Lock()
        self._stop = threading.Event()
        self._held = []

    def __enter__(self):
        self._sock = socket.socket()
        self._sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self._sock.bind(('127.0.0.1', 0))
        self._sock.listen(32)
        self._sock.settimeout(0.1)
        self.port = self._sock.getsockname()[1]
        self._thread = threading.Thread(target=self._accept, daemon=True)
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._stop.set()
        self._thread.join(5)
        for c in self._held:
            c.close()
        self._sock.close()
        return False

    def wait_requests(self, n, timeout=20.0):
        """Waits until n requests have arrived whole; returns them."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            with self.lock:
                if len(self.requests) >= n:
                    return list(self.requests)
            time.sleep(0.05)
        with self.lock:
            return list(self.requests)

    def _accept(self):
        while not self._stop.is_set():
            try:
                conn, _ = self._sock.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            threading.Thread(target=self._serve, args=(conn,), daemon=True).start()

    def _serve(self, conn):
        conn.settimeout(30)
        try:
            data = b''
            while b'\r\n\r\n' not in data:
                piece = conn.recv(65536)
                if not piece:
                    conn.close()
                    return
                data += piece
            head, body = data.split(b'\r\n\r\n', 1)
            lines = head.decode('latin-1').split('\r\n')
            method, path = lines[0].split(' ')[:2]
            headers = [tuple(x.split(': ', 1)) for x in lines[1:]]
            length = 0
            for k, v in headers:
                if k.lower() == 'content-length':
                    length = int(v)
            while len(body) < length:
                piece = conn.recv(65536)
                if not piece:
                    break
                body += piece
            req = Request(method, path, headers, body, head + b'\r\n\r\n')
            with self.lock:
                self.requests.append(req)
            script = self.answer(req)
            if script is None:
                self._held.append(conn)
                return
            for item in script:
                if isinstance(item, (int, float)):
                    time.sleep(item)
                else:
                    conn.sendall(item)
            conn.close()
        except OSError:
            conn.close()
