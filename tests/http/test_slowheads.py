# runs-against: webharness
"""Request heads that arrive slowly, partly or never: they hold no worker,
yet every one that completes is answered, and the reader's deadline,
single answer per connection and late bodies behave as before.  A page
that waited for the held connections would be answered only once their
10 s deadline had closed them, and then they could not be answered."""
import socket
import threading
import time
import unittest

from harness import HANG, HOST, WebHarness, read_until_close

MAIN = b'GET /main.html HTTP/1.1\r\nHost: x\r\n\r\n'
MAIN_PAGE = b'Harness main page'


def connect(port):
    return socket.create_connection((HOST, port), timeout=HANG)


def trickle(s, data, pause):
    for i in range(len(data)):
        s.sendall(data[i:i + 1])
        time.sleep(pause)


class SlowHeadsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = WebHarness()
        cls.server.start()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def assert_main_page(self):
        self.assertIn(MAIN_PAGE, self.server.get('/main.html').body)

    def test_half_sent_heads_hold_no_worker(self):
        # More half-sent heads than the server ever has workers (128); each
        # is then finished and still answered.
        held = [connect(self.server.port) for _ in range(150)]
        try:
            for s in held:
                s.sendall(b'GET /main.html HTTP/1.1\r\nHost: x\r\n')
            time.sleep(0.5)
            for _ in range(3):
                self.assert_main_page()
            for s in held:
                s.sendall(b'\r\n')
            for s in held:
                answer = read_until_close(s)
                self.assertTrue(answer.startswith(b'HTTP/1.1 200 OK\r\n'), answer[:80])
                self.assertIn(MAIN_PAGE, answer)
        finally:
            for s in held:
                s.close()

    def test_heads_trickled_byte_by_byte_are_answered(self):
        answers = [None] * 20

        def client(i):
            with connect(self.server.port) as s:
                trickle(s, b'GET /args.html?n=%d HTTP/1.1\r\nHost: x\r\n\r\n' % i, 0.01)
                answers[i] = read_until_close(s)

        threads = [threading.Thread(target=client, args=(i,)) for i in range(len(answers))]
        for t in threads:
            t.start()
        self.assert_main_page()
        for t in threads:
            t.join(HANG)
        for i, answer in enumerate(answers):
            with self.subTest(client=i):
                self.assertIsNotNone(answer)
                self.assertIn(b'n=%d<br>' % i, answer)
                self.assertEqual(answer.count(b'HTTP/1.1 200 OK'), 1)

    def test_head_that_never_completes_is_closed_at_the_deadline(self):
        # A byte every half second does not extend the 10 s allowance, which
        # runs from the first byte.
        with connect(self.server.port) as s:
            started = time.monotonic()
            s.sendall(b'G')
            s.settimeout(0.5)
            closed_after = None
            while time.monotonic() - started < HANG:
                try:
                    s.sendall(b'E')
                    if s.recv(10) == b'':
                        closed_after = time.monotonic() - started
                        break
                except socket.timeout:
                    continue
                except (BrokenPipeError, ConnectionResetError):
                    closed_after = time.monotonic() - started
                    break
            self.assertIsNotNone(closed_after, 'the connection was never closed')
            self.assertGreaterEqual(closed_after, 9.0)
        self.assert_main_page()

    def test_one_answer_per_connection(self):
        cases = [
            ('pipelined in one send', [MAIN + b'GET /args.html?second=1 HTTP/1.1\r\nHost: x\r\n\r\n']),
            ('pipelined, the second later', [MAIN, b'GET /args.html?second=1 HTTP/1.1\r\n\r\n']),
            ('keep-alive asked for', [b'GET /main.html HTTP/1.1\r\nHost: x\r\nConnection: keep-alive\r\n\r\n']),
            ('head split at the blank line', [b'GET /main.html HTTP/1.1\r\nHost: x\r\n', b'\r\n']),
            ('bare line feeds', [b'GET /main.html HTTP/1.1\nHost: x\n\n']),
        ]
        for name, pieces in cases:
            with self.subTest(case=name), connect(self.server.port) as s:
                for piece in pieces:
                    s.sendall(piece)
                    time.sleep(0.05)
                answer = read_until_close(s)
                self.assertEqual(answer.count(b'HTTP/1.1'), 1, answer[:200])
                self.assertIn(b'Connection: close\r\n', answer)
                head, _, body = answer.partition(b'\r\n\r\n')
                length = int(head.split(b'Content-Length: ')[1].split(b'\r\n')[0])
                self.assertEqual(len(body), length)
                self.assertIn(MAIN_PAGE, body)
                self.assertNotIn(b'second', body)

    def test_bodies_sent_late_are_read(self):
        cases = [
            ('by length', b'POST /SeedEvent.html HTTP/1.1\r\nContent-Length: 13\r\n\r\n',
             [b'name=O%27Bri', b'en']),
            ('by length, part with the head', b'POST /SeedEvent.html HTTP/1.1\r\nContent-Length: 13\r\n\r\nname=',
             [b'O%27Brien']),
            ('chunked', b'POST /SeedEvent.html HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n',
             [b'5\r\nname=\r\n', b'8\r\nO%27Brie\r\n1\r\nn\r\n0\r\n\r\n']),
        ]
        for name, head, pieces in cases:
            with self.subTest(case=name), connect(self.server.port) as s:
                s.sendall(head)
                for piece in pieces:
                    time.sleep(0.7)
                    s.sendall(piece)
                answer = read_until_close(s)
                self.assertIn(b'name=O&#39;Brien<br>', answer)

    def test_late_bodies_holding_every_worker_do_not_stop_the_server(self):
        # Each worker that takes one of these waits for its body; more
        # workers are started so that others are still answered.
        held = [connect(self.server.port) for _ in range(40)]
        try:
            for i, s in enumerate(held):
                s.sendall(b'POST /SeedEvent.html HTTP/1.1\r\nContent-Length: 5\r\n\r\n')
            time.sleep(0.5)
            for _ in range(3):
                self.assert_main_page()
            for i, s in enumerate(held):
                s.sendall(b'n=%03d' % i)
            for i, s in enumerate(held):
                self.assertIn(b'n=%03d<br>' % i, read_until_close(s))
        finally:
            for s in held:
                s.close()


if __name__ == '__main__':
    unittest.main()
