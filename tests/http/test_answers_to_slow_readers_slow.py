"""Readers on a weak venue link: a phone or results screen with a 4 KB
receive window that takes at most 4 KB every 25 ms (160 KB/s) gets every
byte of a kept page of megabytes and of a static file of megabytes, however
long it takes.  A reader that stops reading altogether is given up, with a
reset after what it got: it never sees a clean end of a cut answer.

These tests last as long as such a reader takes (half a minute); the
readers run side by side."""
import os
import signal
import socket
import sys
import tempfile
import threading
import time
import unittest

from harness import HANG, HOST, LorvaneServer, Response, tcp_state, wait_until

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tools'))
import genmeet  # noqa: E402

SEED = 7
WINDOW = 4096
PIECE = WINDOW           # at most, every PAUSE seconds
PAUSE = 0.025
FILE_NAME = 'venue-video.bin'
FILE_SIZE = 4 * 1024 * 1024
# The server gives up on a reader that takes nothing for this long.
STALL = 30.0
# tcpi_state of a connection that the server ended: by a reset, or by its
# close (which must not come: it would look like a whole answer).
ENDED = (7, 8)           # TCP_CLOSE, TCP_CLOSE_WAIT


def connect(port):
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, WINDOW)
    s.settimeout(HANG)
    s.connect((HOST, port))
    return s


def ask(s, path):
    s.sendall(('GET %s HTTP/1.1\r\nHost: x\r\n\r\n' % path).encode())


def read_slowly(s):
    """Everything until the server closes, one receive of at most PIECE
    bytes every PAUSE seconds (the small window gives less); and the error
    that ended it, or None for a clean close."""
    chunks = []
    try:
        while True:
            piece = s.recv(PIECE)
            if not piece:
                return b''.join(chunks), None
            chunks.append(piece)
            time.sleep(PAUSE)
    except OSError as e:
        return b''.join(chunks), e


class SlowReadersTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        folder = os.path.join(cls.tmp.name, 'gen')
        genmeet.write('large', SEED, folder)
        cls.meet_file = os.path.join(folder, 'MeetData.LVM')
        cls.srv = LorvaneServer()
        cls.srv.__enter__()
        cls.srv.add_meet('Large', cls.meet_file)
        assert cls.srv.open_meet('Large').status == 200
        cls.file = bytes((i * 7 + i // 4099) % 256 for i in range(FILE_SIZE))
        with open(os.path.join(cls.srv.root, FILE_NAME), 'wb') as f:
            f.write(cls.file)

    @classmethod
    def tearDownClass(cls):
        cls.srv.__exit__(None, None, None)
        cls.tmp.cleanup()

    def test_slow_readers_get_every_byte_and_a_stalled_one_a_reset(self):
        # Kept first: the slow reader gets the kept bytes.
        page = self.srv.get('/AllResults.html')
        self.assertEqual(page.status, 200)
        self.assertGreater(len(page.body), 3 << 20)
        self.assertEqual(self.srv.get('/AllResults.html').body, page.body)

        got = {}

        def slow(name, path):
            s = connect(self.srv.port)
            try:
                ask(s, path)
                got[name] = read_slowly(s)
            finally:
                s.close()

        def stalled():
            s = connect(self.srv.port)
            try:
                ask(s, '/AllResults.html')
                head = s.recv(WINDOW)
                # The server gives up once it has had no byte taken for its
                # bound; this reader then learns of it by a reset.
                ended = wait_until(lambda: tcp_state(s) in ENDED, STALL + HANG)
                rest, error = read_slowly(s)
                got['stalled'] = (ended, head + rest, error)
            finally:
                s.close()

        readers = [threading.Thread(target=slow, args=('page', '/AllResults.html')),
                   threading.Thread(target=slow, args=('file', '/' + FILE_NAME)),
                   threading.Thread(target=stalled)]
        for t in readers:
            t.start()
        for t in readers:
            t.join()

        for name, whole in (('page', page.body), ('file', self.file)):
            with self.subTest(reader=name):
                raw, error = got[name]
                self.assertIsNone(error)
                answer = Response(raw)
                self.assertEqual(answer.status, 200)
                self.assertEqual(int(answer.headers['content-length']), len(whole))
                self.assertEqual(len(answer.body), len(whole))
                self.assertTrue(answer.body == whole, '%s: the bytes differ' % name)

        ended, raw, error = got['stalled']
        self.assertTrue(ended, 'the stalled reader was never given up')
        self.assertIsInstance(error, ConnectionResetError)
        answer = Response(raw)
        self.assertEqual(answer.status, 200)
        self.assertLess(len(answer.body), int(answer.headers['content-length']))
        # The server serves on.
        self.assertEqual(self.srv.get('/Main.html').status, 200)

    def test_stopping_resets_a_stalled_reader(self):
        # A reader that stopped reading must neither hold up the shut-down
        # (and the save of the meet after it) nor see a clean end.
        with LorvaneServer() as srv:
            srv.add_meet('Large', self.meet_file)
            self.assertEqual(srv.open_meet('Large').status, 200)
            s = connect(srv.port)
            try:
                ask(s, '/AllResults.html')
                self.assertTrue(s.recv(WINDOW).startswith(b'HTTP/1.1 200 OK'))
                srv.process.send_signal(signal.SIGTERM)
                self.assertEqual(srv.process.wait(HANG), 0)
                self.assertTrue(wait_until(lambda: tcp_state(s) in ENDED), 'the connection did not end')
                _, error = read_slowly(s)
                self.assertIsInstance(error, ConnectionResetError)
            finally:
                s.close()


if __name__ == '__main__':
    unittest.main()
