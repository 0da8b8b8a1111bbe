"""Devices that ask for a large answer and then stop reading (a phone on
dead wireless, a crashed board, a hostile device) hold no worker.  More of
them than the server ever has workers (128) are all answered, pages and
result entries are answered beside them while every one of them is still
held, and each gets its whole answer once it reads again.  Readers of the
same answer share its bytes, also when they all ask before it is kept.
What they may hold is bounded: stalled readers of answers of their own do
not take the server's memory past its bound.  (Which reader goes first at the bound:
test_answer_bounds.py.)"""
import os
import re
import socket
import sys
import tempfile
import unittest

from harness import (TIME_FACTOR, LorvaneServer, Response, answers_begun, read_until_close, stalled_request,
                     tcp_state, wait_until)

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tools'))
import genmeet  # noqa: E402
import lvm  # noqa: E402
from test_largemeet import largest_round  # noqa: E402

SEED = 7
STALLED = 150
TCP_ESTABLISHED = 1
# The bound on what answers to slow readers hold (kAnswerBounds), and room
# beside it for the page cache (256 MiB) and the page blocks kept for use
# again (64 MB), beyond which only pages being written may take the server.
BOUND_MB = 256
BESIDE_MB = 256 + 64
# The five largest answers of the meet.
LARGEST = ['/xmlResults.xml', '/AllResults.html', '/Export.txt', '/TFRRS.csv', '/FullResults.txt']
GZIP = {'Accept-Encoding': 'gzip, deflate'}


def resident_mb(pid):
    with open('/proc/%d/status' % pid) as f:
        return int(re.search(r'VmRSS:\s+(\d+) kB', f.read()).group(1)) / 1024.0


def read_again(s):
    """The whole answer of a stalled reader that reads again."""
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1 << 20)
    return Response(read_until_close(s))


class LargeMeetServer(unittest.TestCase):
    """The server with the large meet at SCALE times its size open."""
    SCALE = 1

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        folder = os.path.join(cls.tmp.name, 'gen')
        meet = lvm.read_meet(genmeet.write('large', SEED, folder, cls.SCALE))
        cls.largest = largest_round(meet)
        event = [e for e in meet['events'] if e['id'] == cls.largest[0]][0]
        row = event['rounds'][cls.largest[1]]['rows'][0]
        cls.competitor = row['athlete'] or row['relay']
        cls.unit = 't' if event['type'] & (4 | 8) else 'm'
        cls.srv = LorvaneServer()
        cls.srv.__enter__()
        cls.srv.add_meet('Large', os.path.join(folder, 'MeetData.LVM'))
        assert cls.srv.open_meet('Large').status == 200

    @classmethod
    def tearDownClass(cls):
        cls.srv.__exit__(None, None, None)
        cls.tmp.cleanup()

    def result_entry(self, mark):
        body = 'eventid=%d&roundid=%d&fields=0&ids=[%d,]&final=[%s%s,]' % (
            self.largest[0], self.largest[1], self.competitor, mark, self.unit)
        return self.srv.post('/enterresults.html', body)

    def answered_beside(self, stalled, mark):
        """A page and a result entry are answered while every stalled
        reader is still held."""
        page = self.srv.get('/events.html')
        entry = self.result_entry(mark)
        self.assertEqual(page.status, 200)
        self.assertIn(b'</html>', page.body)
        self.assertEqual(entry.text, 'OK')
        ended = [i for i, s in enumerate(stalled) if tcp_state(s) != TCP_ESTABLISHED]
        self.assertEqual(ended, [], 'stalled readers were given up before the page was answered')


class StalledReadersTest(LargeMeetServer):
    def test_stalled_readers_beyond_the_workers_hold_none(self):
        whole = self.srv.get('/xmlResults.xml')
        self.assertEqual(whole.status, 200)
        self.assertGreater(len(whole.body), 4 << 20)
        stalled = [stalled_request(self.srv.port, '/xmlResults.xml') for _ in range(STALLED)]
        try:
            # Every one is answered at once: none waits for a worker that a
            # stalled reader holds (a worker was let go only when its reader
            # had been given up, after half a minute, with a reset).
            self.assertTrue(wait_until(lambda: answers_begun(stalled)), 'some stalled readers were never answered')
            self.answered_beside(stalled, '12.34')
            # Reading again, each gets the whole answer, sent from the bytes
            # kept when it asked (the entry changed the meet since).
            for i in (0, STALLED // 2, STALLED - 1):
                answer = read_again(stalled[i])
                self.assertEqual(int(answer.headers['content-length']), len(whole.body), i)
                self.assertTrue(answer.body == whole.body, 'reader %d: the bytes differ' % i)
        finally:
            for s in stalled:
                s.close()
        self.assertEqual(self.srv.get('/Main.html').status, 200)

    def test_stalled_readers_of_answers_of_their_own_stay_within_the_bound(self):
        # Each asks for a results page of its own (a query no other has),
        # so no two share its bytes: held all, they would take the server
        # far past its bound.  Past it, readers are reset: as many stay
        # held as the bound holds.
        pid = self.srv.process.pid
        pages = [self.srv.get('/AllResults.html?warm=%d' % i) for i in range(3)]
        page_mb = len(pages[0].body) / 2 ** 20
        self.assertGreater(page_mb, 3)
        before = resident_mb(pid)
        count = 400
        self.assertGreater(count * page_mb, 2 * (BOUND_MB + BESIDE_MB))
        stalled = []
        try:
            for i in range(count):
                stalled.append(stalled_request(self.srv.port, '/AllResults.html?reader=%d' % i))
            self.assertTrue(wait_until(lambda: answers_begun(stalled)), 'some stalled readers were never answered')
            grown = resident_mb(pid) - before
            held = sum(tcp_state(s) == TCP_ESTABLISHED for s in stalled)
            self.assertEqual(self.result_entry('12.35').text, 'OK')
            self.assertEqual(self.srv.get('/events.html').status, 200)
        finally:
            for s in stalled:
                s.close()
        self.assertGreater(held, 0)
        self.assertLessEqual(held, BOUND_MB / page_mb)
        # The memory it holds is the server's own: the answers' bytes go
        # when their readers are reset.  (A sanitizer's shadow memory, in a
        # build that runs slower, counts in the resident size too.)
        if TIME_FACTOR == 1:
            self.assertLess(grown, BOUND_MB + BESIDE_MB, 'the server grew by %.0f MB' % grown)
        self.assertEqual(self.srv.get('/Main.html').status, 200)


class LargestAnswersTest(LargeMeetServer):
    """A meet four times the large one, whose largest answers take long
    enough to write that many readers ask for each while it is written."""
    SCALE = 4

    def test_stalled_readers_of_the_largest_answers_share_them(self):
        # None of the answers is kept, and every reader asks at once: each
        # answer is written once, and its readers share its bytes (written
        # for each, 150 copies of the five would pass the bound, and readers
        # would be reset).  Another page makes the derived values current
        # first, so that each of the five is written in a shared hold from
        # the meet as it stays.
        pid = self.srv.process.pid
        self.assertEqual(self.srv.get('/AllResults.html?warm=1').status, 200)
        before = resident_mb(pid)
        asked = [(LARGEST[i % len(LARGEST)], i // len(LARGEST) % 2 == 1) for i in range(STALLED)]
        stalled = []
        try:
            for path, gzip in asked:
                stalled.append(stalled_request(self.srv.port, path, gzip=gzip))
            self.assertTrue(wait_until(lambda: answers_begun(stalled)), 'some stalled readers were never answered')
            grown = resident_mb(pid) - before
            # Kept now, so asked again they are the bytes the readers share.
            whole = {(path, gzip): self.srv.get(path, headers=GZIP if gzip else None) for path, gzip in set(asked)}
            self.answered_beside(stalled, '12.37')
            for i in range(2 * len(LARGEST)):
                answer = read_again(stalled[i])
                expected = whole[asked[i]]
                self.assertEqual(expected.status, 200)
                self.assertEqual(answer.headers.get('content-encoding'), expected.headers.get('content-encoding'))
                self.assertTrue(answer.body == expected.body, '%s (gzip %s): the bytes differ' % asked[i])
        finally:
            for s in stalled:
                s.close()
        if TIME_FACTOR == 1:
            self.assertLess(grown, BOUND_MB + BESIDE_MB, 'the server grew by %.0f MB' % grown)
        self.assertEqual(self.srv.get('/Main.html').status, 200)


if __name__ == '__main__':
    unittest.main()
