"""Black-box tests of the meet download from another computer: the real
program imports the shipped meet export from a second copy of itself that
serves it from its document root, and from small stand-ins on loopback that
record the request, refuse, answer nothing, answer an empty body, answer an
export cut short (which changes nothing, and the page says where it
stopped), one with lines that cannot be read (listed as they stood; the rest
is imported and counted) or one with names longer than the meet file holds
(cut, and the page says to what)."""
import html
import os
import re
import shutil
import socket
import sys
import threading
import unittest
import urllib.parse

from harness import HANG, HOST, LorvaneServer, redirect_target, wait_until

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tools'))
import lvm  # noqa: E402

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'fixtures', 'mwexport.exp')
FAILED = '/BlankMeet.html?loginerror=Unable+to+download+from+computer.'
MEET_NAME = 'Lorvane Spring Invitational'
REQUEST = (b'GET /mwexport.exp HTTP/1.1\r\nAccept: */*\r\nAccept-Language: en-us\r\n'
           b'Host: 127.0.0.1\r\nConnection: close\r\n\r\n')


def fixture_records(kind):
    """Field 2 (the name) of every record of that kind in the shipped export."""
    with open(FIXTURE, encoding='latin-1') as f:
        return [line.split('|') for line in f.read().splitlines() if line.startswith(kind + '|')]


class StandIn:
    """A loopback listener that records what each connection sent.  answer:
    bytes sent after the request's blank line, or None to stay silent until
    the test ends."""

    def __init__(self, answer):
        self.answer = answer
        self.received = []
        self.connections = 0
        self._sock = socket.socket()
        self._sock.bind((HOST, 0))
        self._sock.listen(8)
        self._sock.settimeout(0.1)
        self.port = self._sock.getsockname()[1]
        self._stop = threading.Event()
        self._held = []
        self._thread = threading.Thread(target=self._serve, daemon=True)

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._stop.set()
        self._thread.join(5)
        for c in self._held:
            c.close()
        self._sock.close()

    def _serve(self):
        while not self._stop.is_set():
            try:
                conn, _ = self._sock.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            self.connections += 1
            conn.settimeout(5)
            data = b''
            while b'\r\n\r\n' not in data:
                piece = conn.recv(4096)
                if not piece:
                    break
                data += piece
            self.received.append(data)
            if self.answer is None:
                self._held.append(conn)
                continue
            conn.sendall(self.answer)
            conn.close()


class MeetDownloadTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.source = LorvaneServer()
        cls.source.start()
        shutil.copyfile(FIXTURE, os.path.join(cls.source.root, 'mwexport.exp'))
        cls.srv = LorvaneServer()
        cls.srv.start()

    @classmethod
    def tearDownClass(cls):
        for s in (cls.srv, cls.source):
            s.stop()
            shutil.rmtree(s.dir, ignore_errors=True)

    def import_from(self, computer, port, timeout=HANG):
        r = self.srv.get('/ImportLVCC.html?computer=%s&port=%s' % (computer, port), timeout=timeout)
        return redirect_target(r.text)

    def meet_folders(self):
        return sorted(os.listdir(self.srv.data_dir))

    def test_a_meet_comes_from_the_other_computer_and_is_kept(self):
        self.srv.get('/CloseMeet.html')
        self.assertEqual(self.import_from('127.0.0.1', self.source.port), '/Events.html')
        # Saved at once, in a folder named after the meet.
        folder = os.path.join(self.srv.data_dir, MEET_NAME)
        with open(os.path.join(folder, 'MeetData.LVM'), 'rb') as f:
            meet = lvm.read_meet(f.read())
        self.assertEqual(meet['name'], MEET_NAME)
        self.assertEqual(sorted(e['name'] for e in meet['events']),
                         sorted(fields[2] for fields in fixture_records('E')))
        self.assertEqual(len(meet['athletes']), len(fixture_records('A')))

        events = self.srv.get('/SetupEvents.html').text
        for fields in fixture_records('E'):
            self.assertIn(fields[2], events)
        athletes = self.srv.get('/AthleteList.html').text
        lines = re.findall(r'aRows\.push\(AddAthlete\("([^"]*)", "([^"]*)"', athletes)
        self.assertEqual(len(lines), len(fixture_records('A')))
        teams = dict(lines)
        self.assertEqual(teams['Lopez, Ana'], 'AMP')
        self.assertIn('UNAT', teams.values())
        for name in ('A&amp;M Prep', 'Riverside High', 'Summit Academy', 'Harbor Club'):
            self.assertIn(name, athletes)

        # Importing again adds nothing.
        self.assertEqual(self.import_from('127.0.0.1', self.source.port), '/Events.html')
        self.srv.get('/CloseMeet.html')
        with open(os.path.join(folder, 'MeetData.LVM'), 'rb') as f:
            again = lvm.read_meet(f.read())
        for kind in ('events', 'teams', 'athletes', 'divisions', 'relays'):
            self.assertEqual(len(again[kind]), len(meet[kind]), kind)
        self.assertEqual(sum(len(a['entries']) for a in again['athletes']),
                         sum(len(a['entries']) for a in meet['athletes']))

        # The start page lists the folder, and its link opens the meet.
        start = self.srv.get('/BlankMeet.html').text
        links = re.findall(r'href="(OpenMeet\.html\?[^"]*)"', start)
        mine = [link for link in links if urllib.parse.quote_plus(MEET_NAME) in link or MEET_NAME in link]
        self.assertEqual(len(mine), 1, links)
        self.assertEqual(redirect_target(self.srv.get('/' + mine[0].replace('&amp;', '&')).text), 'Events.html')
        self.assertIn(MEET_NAME, self.srv.get('/Events.html').text)

    def test_the_program_imports_from_itself_as_the_readme_says(self):
        self.srv.get('/CloseMeet.html')
        shutil.copyfile(FIXTURE, os.path.join(self.srv.root, 'mwexport.exp'))
        try:
            self.assertEqual(self.import_from('127.0.0.1', self.srv.port), '/Events.html')
            self.assertIn(MEET_NAME, self.srv.get('/Events.html').text)
        finally:
            os.remove(os.path.join(self.srv.root, 'mwexport.exp'))
            self.srv.get('/CloseMeet.html')

    def import_page(self, answer):
        """The page of an import from a stand-in that sends `answer`."""
        with StandIn(answer) as peer:
            return self.srv.get('/ImportLVCC.html?computer=127.0.0.1&port=%d' % peer.port, timeout=HANG).text

    def test_the_request_is_exactly_the_program_s_get(self):
        with StandIn(b'HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n') as peer:
            self.import_from('127.0.0.1', peer.port)
        self.assertEqual(peer.received, [REQUEST])

    def test_an_empty_body_is_told(self):
        for answer in (b'HTTP/1.1 404 Not Found\r\nConnection: close\r\n\r\n',
                       b'HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n'):
            with self.subTest(answer=answer):
                page = self.import_page(answer)
                self.assertIn('There is 1 error', page)
                self.assertIn('<td>Error: Unable to read from file.</td>', page)
                self.assertIn('<a href="/events.html">Continue</a>', page)

    def test_a_refused_connection_fails(self):
        with socket.socket() as probe:
            probe.bind((HOST, 0))
            port = probe.getsockname()[1]
        self.assertEqual(self.import_from('127.0.0.1', port), FAILED)

    def test_bad_computer_or_port_fails_without_connecting(self):
        with StandIn(b'HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n') as peer:
            for computer, port in (('127.0.0.1%0d%0aX', peer.port), ('127.0.0.1%20X', peer.port),
                                   ('127.0.0.1%09', peer.port), ('', peer.port),
                                   ('127.0.0.1', peer.port + 65536), ('127.0.0.1', 0), ('127.0.0.1', -1),
                                   ('127.0.0.1', 'x')):
                with self.subTest(computer=computer, port=port):
                    self.assertEqual(self.import_from(computer, port), FAILED)
            self.assertEqual(peer.connections, 0)

    def test_a_silent_computer_fails_and_holds_up_no_other_page(self):
        results = []
        with StandIn(None) as peer:
            worker = threading.Thread(target=lambda: results.append(self.import_from('127.0.0.1', peer.port)))
            worker.start()
            # The import now waits on the silent computer until it gives
            # up: another page answers before it.
            self.assertTrue(wait_until(lambda: peer.connections == 1))
            r = self.srv.get('/Events.html')
            results.append(r.status)
            worker.join(HANG)
        self.assertEqual(results, [200, FAILED])

    def test_an_oversized_answer_imports_nothing(self):
        self.srv.get('/CloseMeet.html')
        with open(FIXTURE, 'rb') as f:
            body = f.read()
        answer = b'HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n' % (65 * 1024 * 1024) + body
        with StandIn(answer) as peer:
            self.assertEqual(self.import_from('127.0.0.1', peer.port), FAILED)
        self.assertNotIn(MEET_NAME, self.srv.get('/Events.html').text)

    def test_an_export_cut_short_changes_nothing(self):
        with open(FIXTURE, 'rb') as f:
            body = f.read()
        lines = body.split(b'\n')
        # Line 17 (record 15) is the athlete "Eli Fox": where each cut
        # falls and what the page then says.
        at = len(b'\n'.join(lines[:16])) + 1
        record = lines[16]
        self.assertTrue(record.startswith(b"A|805|Eli"), record)
        stopped = 'Error: Nothing was imported. Read: the header and 14 records; stopped at line 17 (record 15).'
        ended = ('Error: Nothing was imported. Read: the header and 14 records; the export ends early, after '
                 'line 16.')
        close = b'HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n'

        def length(n):
            return b'HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n' % n
        chunked = b'HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n'
        last_whole = lines[15].decode('latin-1')
        cases = [
            ('cut inside a record', close + body[:at + 11], ["Error: Record Cut Short\n\"A|805|Eli||\"", stopped]),
            ('cut at a record boundary, before its line feed', close + body[:at + len(record)],
             ['Error: Record Cut Short\n"%s"' % record.decode('latin-1'), stopped]),
            ('cut at a line end, shorter than its length', length(len(body)) + body[:at],
             ['Error: Export Cut Short\n"%s"' % last_whole, ended]),
            ('chunks without the last one', chunked + b'%x\r\n%s\r\n' % (at, body[:at]),
             ['Error: Export Cut Short\n"%s"' % last_whole, ended]),
        ]
        self.srv.get('/CloseMeet.html')
        folders = self.meet_folders()
        for name, answer, messages in cases:
            with self.subTest(name=name):
                page = self.import_page(answer)
                self.assertIn('There are 2 errors', page)
                rows = [html.unescape(r) for r in re.findall(r'<td>(.*?)</td>', page, re.S)]
                self.assertEqual(rows[2:], messages)
                self.assertIn('<a href="/events.html">Continue</a>', page)
                self.assertEqual(self.meet_folders(), folders)
                self.assertNotIn(MEET_NAME, self.srv.get('/Events.html').text)

        # Into an open meet: a cut export with a team the meet lacks, before
        # the cut, leaves the meet as it was.
        self.assertEqual(self.import_from('127.0.0.1', self.source.port), '/Events.html')
        made = sorted(set(self.meet_folders()) - set(folders)) or [MEET_NAME]
        late = lines[0] + b'\nT|799|Late Club|LATE\n' + b'\n'.join(lines[1:])
        page = self.import_page(close + late[:at + 30])
        self.assertIn('Error: Record Cut Short', page)
        self.srv.get('/CloseMeet.html')
        with open(os.path.join(self.srv.data_dir, made[0], 'MeetData.LVM'), 'rb') as f:
            meet = lvm.read_meet(f.read())
        self.assertEqual(meet['name'], MEET_NAME)
        self.assertNotIn('Late Club', [t['name'] for t in meet['teams']])
        self.assertEqual(len(meet['athletes']), len(fixture_records('A')))

    def saved_import(self, answer):
        """The page of an import into no open meet from a stand-in that sends
        `answer`, and the meet file it saved."""
        self.srv.get('/CloseMeet.html')
        folder = os.path.join(self.srv.data_dir, MEET_NAME)
        shutil.rmtree(folder, ignore_errors=True)
        page = self.import_page(answer)
        self.srv.get('/CloseMeet.html')
        with open(os.path.join(folder, 'MeetData.LVM'), 'rb') as f:
            return page, lvm.read_meet(f.read())

    def test_an_export_with_unreadable_lines_imports_the_rest(self):
        with open(FIXTURE, 'rb') as f:
            lines = f.read().split(b'\n')
        # Eli Fox's line damaged in transfer (his key still reads), and three
        # lines of no record among the entries: each is listed as it stood,
        # in the order of the text; Eli's two entries go with him.
        eli = lines.index(next(line for line in lines if line.startswith(b'A|805|')))
        lines[eli] = lines[eli].replace(b'Eli', b'E\x00\x07', 1)
        first_entry = lines.index(next(line for line in lines if line.startswith(b'D|')))
        bad = [b'X|601|801|12.34|T|', b'DD|601|803|6.10|M|', b'D|6o1|804|18-04.50|E|']
        lines[first_entry + 1:first_entry + 1] = bad
        body = b'\n'.join(lines)
        page, meet = self.saved_import(b'HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n' % len(body) + body)
        rows = [html.unescape(r) for r in re.findall(r'<td>(.*?)</td>', page, re.S)]
        self.assertEqual(rows[2:], [
            'Error: Damaged Record\n"A|805|E??||Fox|Varsity|M|xx|16||||||||11|702|||||||"',
            'Error: Invalid Record\n"X|601|801|12.34|T|"',
            'Error: Incorrect Type-Length\n"DD|601|803|6.10|M|"',
            'Error: Damaged Record\n"D|6o1|804|18-04.50|E|"',
            'Error: Not Imported: Athlete 805 Was Unreadable\n"D|605|805|||"',
            'Error: Not Imported: Athlete 805 Was Unreadable\n"D|602|805|6.02|M|"',
        ])
        self.assertIn('There are 6 errors', page)
        records = len([line for line in lines if line]) - len(bad) - 1  # the shipped records
        self.assertIn('<p class="importSummary">%d records imported, 6 skipped.</p>' % (records - 3), page)
        self.assertIn('<a href="/events.html">Continue</a>', page)
        # Everything else is in the saved meet, and nothing names Eli.
        self.assertEqual(meet['name'], MEET_NAME)
        self.assertEqual(len(meet['athletes']), len(fixture_records('A')) - 1)
        self.assertNotIn('Fox', [a['last'] for a in meet['athletes']])
        self.assertEqual(sum(len(a['entries']) for a in meet['athletes']), len(fixture_records('D')) - 2)
        self.assertEqual(len(meet['relays']), len(fixture_records('R')))
        ids = {a['id'] for a in meet['athletes']} | {0}
        for relay in meet['relays']:
            self.assertLessEqual(set(relay['members']), ids)

    def test_a_name_longer_than_the_meet_holds_is_cut_and_told(self):
        with open(FIXTURE, 'rb') as f:
            body = f.read()
        surname = 'Wolfeschlegelsteinhausenbergerdorff-Featherstonehaug'  # 52 characters
        long_name = b'A|820|Hubert||%s|Varsity|M||||||||||11|702|||||||\n' % (surname + 'h').encode()
        # A name sent in UTF-8 whose 31st and 32nd bytes are one letter.
        utf8_name = b'A|821|Zo\xc3\xab||' + b'N' * 30 + b'\xc3\xb1ez|Varsity|F||||||||||11|702|||||||\n'
        body += long_name + utf8_name
        page, meet = self.saved_import(b'HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n' % len(body) + body)
        rows = [r for r in re.findall(r'<td>(.*?)</td>', page, re.S)]
        self.assertEqual(html.unescape(rows[2]), 'Error: Text Too Long\nlast name cut to "%s"\n"%s"'
                         % (surname[:31], long_name.decode().rstrip('\n')))
        self.assertEqual(html.unescape(rows[3]).encode('latin-1'),
                         b'Error: Text Too Long\nlast name cut to "' + b'N' * 30 + b'"\n"' + utf8_name.rstrip(b'\n')
                         + b'"')
        self.assertIn('There are 2 errors', page)
        records = len([line for line in body.split(b'\n') if line]) - 1
        self.assertIn('%d records imported, 0 skipped.' % records, page)
        last = {a['first']: a['last'] for a in meet['athletes']}
        self.assertEqual(last['Hubert'], surname[:31])
        self.assertEqual(last['Zo\u00c3\u00ab'], 'N' * 30)


if __name__ == '__main__':
    unittest.main()
