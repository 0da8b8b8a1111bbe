"""Kept answers go out from their kept bytes: a gzip answer is compressed
once per change of the meet and is a gzip stream of exactly the plain
answer; an answer that a slow reader is still taking in stays whole while
the meet changes and the page cache drops and replaces it; a HEAD request
of a kept page gets the refusal and changes nothing."""
import gzip
import socket
import threading
import time
import urllib.parse
import zlib

from harness import HANG, HOST, Response, read_until_close
from meetcase import MeetTestCase

DAY = (2026, 5, 2, 0, 0, 0)
ATHLETES, EVENTS = 3000, 2
FIRST = 100
GZIP = {'Accept-Encoding': 'gzip, deflate'}


def big_meet():
    """Two finished races of 3,000 runners each, whose names need escaping
    everywhere: the results XML is some megabytes."""
    athletes = [{'id': FIRST + i, 'gender': 2, 'first': 'Runner%04d' % i, 'last': "O'Brien & Sons %04d" % i,
                 'team': 1, 'bib': str(i)} for i in range(ATHLETES)]
    events = [{'id': 5 + e, 'name': '100 Meters <%d>' % e, 'code': '100', 'gender': 2, 'type': 4, 'nrounds': 1,
               'lanes': 8, 'rounds': [{'id': 1 + e, 'status': 1 | 8, 'rows': [
                   {'athlete': FIRST + i, 'heat': i // 8, 'lane': i % 8, 'mark': (100000 + i * 10, 3)}
                   for i in range(ATHLETES)]}]} for e in range(EVENTS)]
    return {'name': 'Kept Answers', 'first_day': DAY, 'last_day': DAY, 'age_date': DAY,
            'maxid': FIRST + ATHLETES, 'round_counter': 10, 'events': events,
            'teams': [{'id': 0, 'name': 'Unattached', 'abbr': 'UNAT'}, {'id': 1, 'name': 'A&M', 'abbr': 'A&M'}],
            'athletes': athletes}


def gunzip_one_stream(data):
    """The content of a single gzip stream with nothing after it."""
    d = zlib.decompressobj(16 + zlib.MAX_WBITS)
    content = d.decompress(data) + d.flush()
    assert d.eof and not d.unused_data, 'not one whole gzip stream'
    return content


def head_and_body(raw):
    head, _, body = raw.partition(b'\r\n\r\n')
    return head, body


class KeptAnswersTest(MeetTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.folder = None

    def setUp(self):
        if type(self).folder is None:
            type(self).folder = self.open(big_meet())

    def rename(self, athlete, first):
        form = {'id': athlete, 'fname': first, 'lname': "O'Brien & Sons", 'gender': 2, 'team': 1}
        self.assertEqual(self.srv.post('/EditAthlete.html', urllib.parse.urlencode(form)).status, 200)

    def test_gzip_answer_is_the_plain_answer_compressed_once_per_change(self):
        plain = self.srv.get('/xmlResults.xml').body
        self.assertGreater(len(plain), 2 << 20)
        answers = [self.srv.get('/xmlResults.xml', headers=GZIP) for _ in range(2)]
        for answer in answers:
            self.assertEqual(answer.status, 200)
            self.assertEqual(answer.headers['content-encoding'], 'gzip')
            self.assertEqual(answer.headers['content-type'], 'text/xml; charset=ISO-8859-1')
            self.assertEqual(answer.headers['x-content-type-options'], 'nosniff')
            self.assertEqual(int(answer.headers['content-length']), len(answer.body))
            self.assertEqual(answer.raw.count(b'HTTP/1.1'), 1)
            self.assertEqual(gunzip_one_stream(answer.body), plain)
            self.assertEqual(gzip.decompress(answer.body), plain)
        # Kept: the same stream again, and far smaller than the page.
        self.assertEqual(answers[0].body, answers[1].body)
        self.assertLess(len(answers[0].body), len(plain) // 4)
        # Many readers at once, the first after a change: every one gets
        # the whole stream of the changed meet.
        self.rename(FIRST + 7, 'Zelda')
        got = [None] * 8

        def ask(i):
            got[i] = self.srv.get('/xmlResults.xml', headers=GZIP)
        readers = [threading.Thread(target=ask, args=(i,)) for i in range(len(got))]
        for t in readers:
            t.start()
        for t in readers:
            t.join()
        changed = self.srv.get('/xmlResults.xml').body
        self.assertIn(b'Zelda', changed)
        for answer in got:
            self.assertEqual(gunzip_one_stream(answer.body), changed)

    def test_slow_reader_keeps_its_answer_while_the_meet_changes(self):
        for headers, name in (({}, 'Quentin'), (GZIP, 'Ursula')):
            with self.subTest(headers=headers):
                self.slow_reader_keeps_its_answer(headers, name)

    def slow_reader_keeps_its_answer(self, headers, name):
        before = self.srv.get('/xmlResults.xml', headers=headers)
        self.assertEqual(self.srv.get('/xmlResults.xml', headers=headers).raw[-4096:], before.raw[-4096:])
        # A reader with a small window takes the kept answer in a little at
        # a time while the meet changes, until the change is done: most of
        # the answer is still the server's to send when the page cache
        # drops it.
        changed = threading.Event()
        answering = threading.Event()
        chunks = []
        errors = []

        def read_slowly(s):
            try:
                while not changed.is_set():
                    piece = s.recv(4096)
                    if not piece:
                        return
                    chunks.append(piece)
                    answering.set()
                    changed.wait(0.1)
                chunks.append(read_until_close(s))
            except OSError as e:
                errors.append(e)

        s = socket.socket()
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        s.settimeout(HANG)
        s.connect((HOST, self.srv.port))
        request = 'GET /xmlResults.xml HTTP/1.1\r\nHost: x\r\n%s\r\n' % ''.join(
            '%s: %s\r\n' % item for item in headers.items())
        s.sendall(request.encode('latin-1'))
        reader = threading.Thread(target=read_slowly, args=(s,))
        reader.start()
        try:
            # The change comes only once the server has begun this answer:
            # a change handled before the request would rightly be in it.
            self.assertTrue(answering.wait(HANG), 'the slow request was not answered')
            self.rename(FIRST + 11, name)
            after = self.srv.get('/xmlResults.xml', headers=headers)
            # Other answers take the freed memory.
            for i in range(20):
                self.srv.get('/RegAthletes.json?n=%d' % i)
                self.srv.get('/xmlResults.xml?eventid=%d&roundid=0&n=%d' % (5 + i % EVENTS, i), headers=headers)
            done_before = sum(len(c) for c in chunks)
        finally:
            changed.set()
            reader.join(HANG)
            s.close()
        self.assertFalse(errors)
        if not headers:  # the gzip form is small enough to go out at once
            self.assertLess(done_before, len(before.raw) // 2, 'the answer went out before the change')
        slow = Response(b''.join(chunks))
        self.assertEqual(slow.status, 200)
        self.assertTrue(head_and_body(slow.raw)[1] == head_and_body(before.raw)[1], 'the slow answer changed')
        plain_after = gunzip_one_stream(after.body) if headers else after.body
        self.assertIn(name.encode(), plain_after)
        self.assertTrue(after.body != before.body, 'the change did not show')

    def test_head_request_of_a_kept_page_is_refused(self):
        kept = self.srv.get('/xmlResults.xml', headers=GZIP).body
        refusal = b'HTTP/1.1 405 Method Not Allowed\r\nConnection: close\r\n\r\n'
        for headers in ('', 'Accept-Encoding: gzip, deflate\r\n'):
            raw = self.srv.raw(('HEAD /xmlResults.xml HTTP/1.1\r\nHost: x\r\n%s\r\n' % headers).encode(),
                               half_close=True)
            self.assertEqual(raw, refusal)
        self.assertEqual(self.srv.get('/xmlResults.xml', headers=GZIP).body, kept)


if __name__ == '__main__':
    import unittest
    unittest.main()
