# runs-against: webharness
"""The web server over real sockets: static files, refusals, gzip, 405,
malformed, oversized and slow requests, a failing page and stopping."""
import gzip
import os
import signal
import socket
import time
import unittest
import urllib.request

from harness import HANG, HOST, WebHarness, exchange

CONFIGURATION_NOSUCH = (b'<html><head><title>Configuration</title></head><body><h2>The requested URL was not '
                        b'found</h2><br><b>nosuch.txt</b><br><pre></pre></body></html>')

FILES = {
    'Sub/Ajax.js': b'function ajaxFunction() {}\n',
    'style.css': b'body { color: black; }\n',
    'logo.gif': b'GIF89a\x01\x00\x01\x00\x00\x00\x00',
    'Images/Check.JPG': b'\xff\xd8\xff\xe0 jpeg',
    'empty.htm': b'',
}


class WebServerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = WebHarness(files=FILES, outside={'Settings.dat': b'Port = 80\nSecret = yes\n'})
        cls.server.start()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def assert_serving(self):
        self.assertIn(b'Harness main page', self.server.get('/main.html').body)

    def test_static_files(self):
        cases = [
            ('/Sub/Ajax.js', 'text/plain; charset=ISO-8859-1', 'Sub/Ajax.js'),
            ('/sub/AJAX.JS', 'text/plain; charset=ISO-8859-1', 'Sub/Ajax.js'),
            ('/STYLE.css?v=3', 'text/css; charset=ISO-8859-1', 'style.css'),
            ('/logo.gif', 'image/gif', 'logo.gif'),
            ('/images/check.jpg', 'image/jpeg', 'Images/Check.JPG'),
            ('/empty.htm', 'text/html; charset=ISO-8859-1', 'empty.htm'),
        ]
        for path, content_type, name in cases:
            with self.subTest(path=path):
                r = self.server.get(path)
                self.assertEqual(r.status_line, 'HTTP/1.1 200 OK')
                self.assertEqual(r.headers['content-type'], content_type)
                self.assertEqual(r.body, FILES[name])
                self.assertEqual(int(r.headers['content-length']), len(FILES[name]))
                self.assertEqual(r.headers['connection'], 'close')
        # A real client reads the same.
        with urllib.request.urlopen('http://%s:%d/sub/ajax.js' % (HOST, self.server.port), timeout=HANG) as f:
            self.assertEqual(f.read(), FILES['Sub/Ajax.js'])

    def test_missing_file_gets_the_configuration_page(self):
        r = self.server.get('/nosuch.txt')
        self.assertEqual(r.status, 200)
        self.assertEqual(r.body, CONFIGURATION_NOSUCH)

    def test_names_that_climb_out_are_refused(self):
        for path in ['/../Settings.dat', '/Sub/../../Settings.dat', '/..%2fSettings.dat', '/..\\Settings.dat',
                     '//etc/passwd']:
            with self.subTest(path=path):
                r = self.server.get(path)
                self.assertIn(b'<title>Configuration</title>', r.body)
                self.assertNotIn(b'Secret', r.body)
                self.assertNotIn(b'root:', r.body)

    def test_requested_names_are_escaped(self):
        r = self.server.get('/<script>alert(1)</script>.txt')
        self.assertIn(b'<b>&lt;script&gt;alert(1)&lt;/script&gt;.txt</b>', r.body)
        self.assertNotIn(b'<script>', r.body)

    def test_gzip_answer(self):
        r = self.server.get('/GZip.html', {'Accept-Encoding': 'gzip, deflate'})
        self.assertEqual(r.raw.count(b'HTTP/1.1'), 1)
        self.assertEqual(r.headers['content-encoding'], 'gzip')
        self.assertEqual(int(r.headers['content-length']), len(r.body))
        page = gzip.decompress(r.body)
        self.assertTrue(page.startswith(b'<html><body><table>'))
        self.assertIn(b'<tr><td>Row 499</td>', page)
        # Compressed in memory: nothing is written beside the pages.
        tmp = os.path.join(self.server.root, 'Tmp')
        self.assertEqual(os.listdir(tmp) if os.path.exists(tmp) else [], [])
        # Without that exact header the same page comes uncompressed.
        plain = self.server.get('/GZip.html', {'Accept-Encoding': 'deflate, gzip'})
        self.assertNotIn('content-encoding', plain.headers)
        self.assertEqual(plain.body, page)

    def test_other_methods_get_405(self):
        raw = self.server.raw(b'PUT /x HTTP/1.1\r\nContent-Length: 0\r\n\r\n')
        self.assertEqual(raw, b'HTTP/1.1 405 Method Not Allowed\r\nConnection: close\r\n\r\n')
        raw = self.server.raw(b'HEAD / HTTP/1.1\r\n\r\n', half_close=True)
        self.assertEqual(raw, b'HTTP/1.1 405 Method Not Allowed\r\nConnection: close\r\n\r\n')

    def test_chunked_post_to_an_unrouted_path(self):
        raw = self.server.raw(b'POST /nosuch.html HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n'
                              b'4\r\na=1&\r\n3\r\nb=2\r\n0\r\n\r\n')
        self.assertIn(b'a=1<br>\nb=2<br>\n', raw)
        self.assertIn(b'This Page was not found.', raw)

    def test_post_with_a_body_keeps_its_query_in_the_path(self):
        # As curl -d 'a=1' 'http://.../SeedEvent.html?x=1' sends it.
        r = self.server.post('/SeedEvent.html?x=1', 'a=1')
        self.assertIn(b'This Page was not found.', r.body)
        self.assertIn(b'/SeedEvent.html?x=1<br><br>', r.body)
        self.assertIn(b'a=1<br>', r.body)
        r = self.server.post('/SeedEvent.html?x=1', '<b>=1')
        self.assertIn(b'&lt;b&gt;=1<br>', r.body)
        self.assertNotIn(b'<b>=1', r.body)
        # The routed page itself gets the body's arguments.
        r = self.server.post('/SeedEvent.html', 'name=O%27Brien&team=A%26M')
        self.assertIn(b'name=O&#39;Brien<br>\nteam=A&amp;M<br>', r.body)

    def test_bad_length_gets_nothing(self):
        with socket.create_connection((HOST, self.server.port), timeout=HANG) as s:
            s.sendall(b'POST /SeedEvent.html HTTP/1.1\r\nContent-Length: abc\r\n\r\na=1')
            self.assertEqual(s.recv(100), b'')
        self.assert_serving()

    def test_oversized_heads_get_nothing(self):
        big = b'GET /main.html HTTP/1.1\r\nX-Big: ' + b'x' * (20 * 1024) + b'\r\n\r\n'
        many = b'GET /main.html HTTP/1.1\r\n' + b''.join(b'X-%d: v\r\n' % i for i in range(101)) + b'\r\n'
        for request in (big, many):
            self.assertEqual(exchange(self.server.port, request), b'')
            self.assert_serving()
        # 100 header lines are still a request.
        fine = b'GET /main.html HTTP/1.1\r\n' + b''.join(b'X-%d: v\r\n' % i for i in range(100)) + b'\r\n'
        self.assertIn(b'Harness main page', exchange(self.server.port, fine))

    def test_failing_page_gets_the_critical_error_page(self):
        for _ in range(3):
            r = self.server.get('/throw.html')
            self.assertIn(b'The system has hit a critical error', r.body)
            self.assertNotIn(b'never sent', r.body)
            self.assert_serving()

    def test_redirect_page(self):
        r = self.server.get('/redirect.html')
        self.assertEqual(r.status, 200)
        self.assertIn(b'content="0;url=events.html"', r.body)
        self.assertIn(b'window.location = "events.html"', r.body)

    def assert_closed_after_ten_seconds(self, elapsed):
        # Never before the 10 s allowance (a loaded machine may close it
        # later; one left open ends the read with a time-out instead).
        self.assertGreaterEqual(elapsed, 9.0)

    def test_silent_connection_is_closed_after_10_seconds(self):
        with socket.create_connection((HOST, self.server.port), timeout=HANG) as s:
            started = time.monotonic()
            self.assertEqual(s.recv(10), b'')
            self.assert_closed_after_ten_seconds(time.monotonic() - started)

    def test_idle_and_stalled_connections_do_not_stop_the_server(self):
        silent = [socket.create_connection((HOST, self.server.port), timeout=HANG) for _ in range(32)]
        stalled = []
        stall_started = time.monotonic()
        for _ in range(16):
            s = socket.create_connection((HOST, self.server.port), timeout=HANG)
            s.sendall(b'GET /main.html HTTP/1.1\r\nHost: x\r\n')
            stalled.append(s)
        try:
            time.sleep(1.5)  # every one of them has reached the server by now
            self.assert_serving()
            for s in stalled:
                try:
                    self.assertEqual(s.recv(10), b'')
                except ConnectionResetError:
                    pass
            self.assert_closed_after_ten_seconds(time.monotonic() - stall_started)
            self.assert_serving()
        finally:
            for s in silent + stalled:
                s.close()


class StopTest(unittest.TestCase):
    def test_sigterm_with_idle_workers(self):
        with WebHarness() as server:
            self.assertIn(b'Harness main page', server.get('/').body)
            server.process.send_signal(signal.SIGTERM)
            self.assertEqual(server.process.wait(HANG), 0)

    def test_sigterm_with_silent_and_stalled_connections(self):
        with WebHarness() as server:
            connected = time.monotonic()
            silent = socket.create_connection((HOST, server.port), timeout=HANG)
            stalled = socket.create_connection((HOST, server.port), timeout=HANG)
            stalled.sendall(b'GET /main.html HTTP/1.1\r\n')
            time.sleep(1.5)  # both are held by workers now
            server.process.send_signal(signal.SIGTERM)
            self.assertEqual(server.process.wait(HANG), 0)
            # A stop that waited for them would end only once their 10 s
            # allowance had run out.
            self.assertLess(time.monotonic() - connected, 10.0)
            silent.close()
            stalled.close()


if __name__ == '__main__':
    unittest.main()
