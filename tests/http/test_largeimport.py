"""A large meet export (40,000 athletes, 160,000 entries, about 10 MB) imported
by the real program from another computer on loopback: the pages answer
while the export is read, and a stop request (SIGTERM) during the import ends
the program with the meet file as it was, never half imported."""
import os
import signal
import socket
import sys
import threading
import time
import unittest

from harness import HOST, TIME_FACTOR, LorvaneServer, fixture_path, redirect_target

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tools'))
import lvm  # noqa: E402
import mwexport  # noqa: E402

ATHLETES = 40000
ENTRIES = 4


class ExportPeer:
    """The other computer: serves the export at /mwexport.exp with its
    Content-Length, sends all of it but the last `hold` bytes and then sets
    `sent`; the rest goes once `release` is set (never, when it is not).
    `received` is set once the program has closed the connection: it has
    read the whole export."""

    def __init__(self, body, hold=0):
        self.body = body
        self.hold = hold
        self.sent = threading.Event()
        self.release = threading.Event()
        self.received = threading.Event()
        self._sock = socket.socket()
        self._sock.bind((HOST, 0))
        self._sock.listen(4)
        self.port = self._sock.getsockname()[1]
        self._thread = threading.Thread(target=self._serve, daemon=True)

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self.release.set()
        self._thread.join(30)
        self._sock.close()

    def _serve(self):
        conn, _ = self._sock.accept()
        with conn:
            request = b''
            while b'\r\n\r\n' not in request:
                piece = conn.recv(4096)
                if not piece:
                    return
                request += piece
            head = b'HTTP/1.1 200 OK\r\nContent-Length: %d\r\nConnection: close\r\n\r\n' % len(self.body)
            try:
                conn.sendall(head + self.body[:len(self.body) - self.hold])
                self.sent.set()
                if self.hold:
                    self.release.wait()
                    conn.sendall(self.body[len(self.body) - self.hold:])
                while conn.recv(4096):
                    pass
                self.received.set()
            except OSError:
                pass  # the program stopped reading


def meet_file(srv):
    with open(os.path.join(srv.data_dir, 'F', 'MeetData.LVM'), 'rb') as f:
        return lvm.read_meet(f.read())


def registration(meet):
    """Who is entered in what: athletes with their entries, events, teams."""
    return (sorted((a['id'], a['first'], a['last'], a['team'], sorted(e['event'] for e in a['entries']))
                   for a in meet['athletes']),
            sorted((e['id'], e['name']) for e in meet['events']), sorted((t['id'], t['name']) for t in meet['teams']))


class LargeImportTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.body = mwexport.large_export(ATHLETES, entries=ENTRIES)
        assert len(cls.body) > 10 * 1000 * 1000, len(cls.body)

    def server(self):
        """The program with a small meet open, and what its file holds."""
        srv = LorvaneServer()
        srv.start()
        self.addCleanup(srv.__exit__, None, None, None)
        srv.add_meet('F', fixture_path('tiny-v12.lvm'))
        self.assertEqual(redirect_target(srv.open_meet('F').text), 'Events.html')
        return srv, meet_file(srv)

    def start_import(self, srv, peer):
        """GET /ImportLVCC.html on a thread; its answer (or the error) and
        the time it came go into the returned dict once the thread ends."""
        result = {}

        def run():
            try:
                result['page'] = srv.get('/ImportLVCC.html?computer=127.0.0.1&port=%d' % peer.port,
                                         timeout=300 * TIME_FACTOR)
            except OSError as e:
                result['error'] = e
            result['at'] = time.monotonic()
        thread = threading.Thread(target=run)
        thread.start()
        self.addCleanup(thread.join, 60)
        return thread, result

    def stop_and_wait(self, srv):
        srv.process.send_signal(signal.SIGTERM)
        # A bound that only catches a hang: the program ends in a moment.
        srv.process.wait(30 * TIME_FACTOR)
        self.assertEqual(srv.process.returncode, 0, srv.stderr_text()[-2000:])

    def test_pages_answer_while_a_large_export_is_read(self):
        srv, before = self.server()
        with ExportPeer(self.body) as peer:
            thread, result = self.start_import(srv, peer)
            self.assertTrue(peer.received.wait(120 * TIME_FACTOR))
            whole_at = time.monotonic()
            pages = []
            while thread.is_alive():
                asked = time.monotonic()
                page = srv.get('/events.html', timeout=300 * TIME_FACTOR)
                self.assertEqual(page.status, 200)
                pages.append((asked, time.monotonic()))
            thread.join()
        # Pages asked for once the program had the whole export were
        # answered, one after the other, before the import was: the export
        # was read without the meet lock.  (A page that only waited for the
        # import's hold would be answered together with the import.)
        answered = [p for p in pages if p[0] >= whole_at and p[1] < result['at']]
        self.assertGreaterEqual(len(answered), 2, [(round(a - whole_at, 3), round(b - whole_at, 3)) for a, b in pages])
        self.assertEqual(redirect_target(result['page'].text), '/Events.html', result['page'].text[:2000])

        athletes = srv.get('/AthleteList.html', timeout=300 * TIME_FACTOR).text
        self.assertEqual(athletes.count('aRows.push(AddAthlete('), len(before['athletes']) + ATHLETES)
        srv.stop()
        after = meet_file(srv)
        self.assertEqual(len(after['athletes']), len(before['athletes']) + ATHLETES)
        self.assertEqual(sum(len(a['entries']) for a in after['athletes']),
                         sum(len(a['entries']) for a in before['athletes']) + ATHLETES * ENTRIES)
        imported = {a['first']: a for a in after['athletes']}
        # Division "-" is refused: none; a team named by a name longer than
        # a team's name holds is one team for all its athletes.
        self.assertEqual(imported['First3']['division'], 0)
        long_named = {imported['First%d' % n]['team'] for n in range(9, ATHLETES, 10)
                      if (n % (ATHLETES // 50)) % 5 == 0}
        self.assertEqual(len(long_named), len({n % (ATHLETES // 50) for n in range(9, ATHLETES, 10)
                                               if (n % (ATHLETES // 50)) % 5 == 0}))

    def test_a_stop_request_while_the_export_arrives(self):
        srv, before = self.server()
        with ExportPeer(self.body, hold=1000) as peer:
            self.start_import(srv, peer)
            self.assertTrue(peer.sent.wait(120 * TIME_FACTOR))
            self.stop_and_wait(srv)
        self.assertEqual(registration(meet_file(srv)), registration(before))

    def test_a_stop_request_once_the_export_has_arrived(self):
        srv, before = self.server()
        with ExportPeer(self.body) as peer:
            self.start_import(srv, peer)
            # The program has the whole export and reads it: the stop ends
            # the reading and nothing of the export is taken.  A stop that
            # comes only once the export is being applied (a busy machine
            # may run the test's thread that late) lets it finish and saves
            # it whole; never a part of it.
            self.assertTrue(peer.received.wait(120 * TIME_FACTOR))
            self.stop_and_wait(srv)
        after = meet_file(srv)
        if len(after['athletes']) == len(before['athletes']):
            self.assertEqual(registration(after), registration(before))
        else:
            self.assertEqual(len(after['athletes']), len(before['athletes']) + ATHLETES)
            self.assertEqual(sum(len(a['entries']) for a in after['athletes']),
                             sum(len(a['entries']) for a in before['athletes']) + ATHLETES * ENTRIES)


if __name__ == '__main__':
    unittest.main()
