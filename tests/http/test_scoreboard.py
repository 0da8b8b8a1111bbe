"""Black-box tests of the TCP scoreboard sender: the real program sends its
pages to a loopback listener that records every byte it gets, and the two
pages that choose what the board shows (/ScoreBoardSend.html and
/ScoreBoardSendTeamScores.html) are asked for over HTTP.

The meet: event 7, a men's 100 m of one round with five timed rows in one
heat (athletes 10 to 14 of team ALP, 11.00 to 11.40)."""
import fcntl
import re
import socket
import struct
import termios
import threading
import time
import unittest

from harness import HANG, HOST, LorvaneServer, free_port, redirect_target, wait_until
from meetcase import MeetTestCase, write_meet

EVENT = 7
NAMES = ['Able, Al', 'Baker, Al', 'Cole, Al', 'Dunn, Al', 'Eads, Al']
HEADER_SIZE, LINE_SIZE = 181, 200


def board_meet():
    rows = [{'athlete': 10 + i, 'heat': 0, 'lane': 4 - i, 'mark': (110000 + 1000 * i, 3, 2),
             'points': 10.75 - i} for i in range(5)]
    return {
        'name': 'Board Meet', 'title': '', 'maxid': 14, 'round_counter': 1, 'gender_wording': 0,
        'events': [{'id': EVENT, 'name': '100 Meters', 'code': '100', 'gender': 2, 'type': 4, 'nrounds': 1,
                    'rounds': [{'id': 1, 'status': 1, 'rows': rows}]}],
        'teams': [{'id': 0, 'name': 'Unattached'}, {'id': 1, 'name': 'Alpine', 'abbr': 'ALP'}],
        'athletes': [{'id': 10 + i, 'gender': 2, 'first': 'Al', 'last': NAMES[i].split(',')[0], 'grade': 'Jr',
                      'team': 1} for i in range(5)],
        'divisions': [],
    }


def board_settings(port, lines, page_seconds, enable='TRUE'):
    """The program settings of a board that sends to a controller on port,
    with Auto Resend on."""
    return {'Enable ScoreBoard': enable, 'ScoreBoard IP': HOST, 'ScoreBoard Port': str(port),
            'ScoreBoard Lines': str(lines), 'ScoreBoard Page': str(page_seconds), 'ScoreBoard Auto Resend': 'TRUE'}


def open_board_meet(srv):
    """Writes the board's meet into a folder of its own and opens it; true
    when it opened."""
    write_meet(srv, 'board', board_meet())
    return 'Events.html' in srv.open_meet('board').text


def header(event, round_field, title, round_text):
    return ('\r10120    1%5.5d%5.5d%-40s%-20s%-100s' % (event, round_field, title, round_text, '')).encode()


def line(position, lane, place, heat, name, team, grade, mark, points):
    return ('%5.5d%5.5d%10s%5.5d%-40s%-20s%-20s%30s%15d%50s'
            % (position, lane, place, heat, name, team, grade, mark, points, '')).encode()


def row(i):
    """Line record of the fixture's row i (the winner first, in lane 5): the
    points are those the round's scoring gives, not the stale ones the file
    holds."""
    return line(i + 1, 5 - i, str(i + 1), 1, NAMES[i], 'ALP', 'Jr', '11.%02d' % (10 * i), [10, 8, 6, 5, 4][i])


RUN_HEADER = header(EVENT, 1, "Men's 100 Meters", 'Timed Finals')
# The choice of the round, which also kicks the sender.
SHOW = '/ScoreBoardSend.html?command=eventresults&eventid=%d&roundid=0' % EVENT


class Listener:
    """A scoreboard controller on a loopback port: accepts connections one
    after another and keeps every byte they bring, in order."""

    def __init__(self, port=None):
        self.port = port or free_port()
        self.data = bytearray()
        self.connections = 0
        self.lock = threading.Lock()
        self.open()

    def open(self):
        self.server = socket.socket()
        self.server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.server.bind((HOST, self.port))
        self.server.listen(4)
        self.peers = []
        threading.Thread(target=self._accept, args=(self.server,), daemon=True).start()

    def _accept(self, server):
        while True:
            try:
                conn, _ = server.accept()
            except OSError:
                return
            with self.lock:
                self.connections += 1
                self.peers.append(conn)
            threading.Thread(target=self._read, args=(conn,), daemon=True).start()

    def _read(self, conn):
        with conn:
            while True:
                try:
                    piece = conn.recv(65536)
                except OSError:
                    return
                if not piece:
                    return
                with self.lock:
                    self.data += piece

    def close(self):
        """The controller goes away: its listening socket and every
        connection are closed."""
        self.server.close()
        with self.lock:
            for conn in self.peers:
                try:
                    conn.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
                conn.close()

    def mark(self):
        with self.lock:
            return len(self.data)

    def since(self, mark):
        with self.lock:
            return bytes(self.data[mark:])

    def wait_for(self, mark, wanted, timeout=HANG):
        """True once the bytes after mark hold wanted (bytes, or a predicate
        on them)."""
        test = wanted if callable(wanted) else (lambda got: wanted in got)
        return wait_until(lambda: test(self.since(mark)), timeout)


def event_pages(data, prefix):
    """The pages in data that begin with prefix (a header's first bytes)."""
    return [b'\r' + p for p in data.split(b'\r')[1:] if (b'\r' + p).startswith(prefix)]


class BoardCase(MeetTestCase):
    """One program whose board sends to a listener: Lines 2 and the page
    time of the class."""
    page_seconds = 1
    enable = 'TRUE'

    @classmethod
    def setUpClass(cls):
        cls.listener = Listener()
        cls.srv = LorvaneServer(settings=board_settings(cls.listener.port, 2, cls.page_seconds, cls.enable))
        cls.srv.start()
        cls.count = 0

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        cls.listener.close()

    def show_event(self, event=EVENT, round_id=0):
        return self.srv.get('/ScoreBoardSend.html?command=eventresults&eventid=%d&roundid=%d' % (event, round_id))


class SenderTest(BoardCase):
    def test_pages_before_a_choice_are_blank_then_rotate_through_the_round(self):
        mark = self.listener.mark()
        self.open(board_meet())
        # Before any choice: pages of 1600 blanks and no header.
        self.assertTrue(self.listener.wait_for(mark, b' ' * 3200), self.listener.since(mark)[:200])
        self.assertNotIn(b'\r', self.listener.since(mark))

        mark = self.listener.mark()
        r = self.show_event()
        self.assertEqual((r.status, r.body), (200, b''))
        pages = [RUN_HEADER + row(0) + row(1), RUN_HEADER + row(2) + row(3),
                 RUN_HEADER + row(4) + b' ' * LINE_SIZE, RUN_HEADER + row(0) + row(1)]
        self.assertEqual({len(p) for p in pages}, {581})
        self.assertTrue(pages[0].startswith(b'\r10120    10000700001'))
        # A page in flight when the choice came may come first; then the
        # pages follow each other with nothing between them.
        self.assertTrue(self.listener.wait_for(mark, b''.join(pages)),
                        event_pages(self.listener.since(mark), b'\r10120'))

    def test_team_scores_with_nothing_scored_are_the_header_alone(self):
        meet = board_meet()
        for result in meet['events'][0]['rounds'][0]['rows']:
            del result['mark']  # no results yet: nothing to score
        self.open(meet)
        mark = self.listener.mark()
        r = self.srv.get('/ScoreBoardSendTeamScores.html?gender=3&division=0')
        self.assertEqual((r.status, r.body), (200, b''))
        prefix = b'\r10120    10000000000'
        self.assertTrue(self.listener.wait_for(mark, lambda got: len(event_pages(got, prefix)) >= 2))
        pages = event_pages(self.listener.since(mark), prefix)
        for page in pages[:-1]:  # the last may still be arriving
            self.assertEqual(len(page), HEADER_SIZE)
            self.assertEqual(page[21:61], b"Men's and Women's Team Scores".ljust(40))
            self.assertRegex(page[61:81].decode(), r'^After \d+ *$')
            self.assertEqual(len(page[61:81]), 20)
            self.assertEqual(page[81:], b' ' * 100)

    def test_choices_that_name_nothing(self):
        self.open(board_meet())
        cases = [
            ('command=eventresults&eventid=999&roundid=0', 'Error.html?error=Event not found.'),
            ('command=EVENTRESULTS&roundid=0', 'Error.html?error=Event not found.'),
            ('command=eventresults&eventid=7&roundid=1', 'Error.html?error=round not found.'),
            ('command=eventresults&eventid=7', 'Error.html?error=round not found.'),
            ('command=eventresults&eventid=7&roundid=-1', 'Error.html?error=round not found.'),
            ('command=eventresults&eventid=7&roundid=2', 'Error.html?error=round not found.'),
        ]
        for query, target in cases:
            with self.subTest(query):
                self.assertEqual(redirect_target(self.srv.get('/ScoreBoardSend.html?' + query).text), target)
        # Another command changes nothing: the board stays blank.
        mark = self.listener.mark()
        r = self.srv.get('/ScoreBoardSend.html?command=other&eventid=7&roundid=0')
        self.assertEqual((r.status, r.body), (200, b''))
        self.assertTrue(self.listener.wait_for(mark, b' ' * 3200))
        self.assertNotIn(b'\r', self.listener.since(mark))

    def test_a_controller_that_goes_away_is_reconnected(self):
        self.open(board_meet())
        self.show_event()
        self.assertTrue(self.listener.wait_for(0, RUN_HEADER))
        connections = self.listener.connections
        self.listener.close()
        # The server keeps answering while the board cannot be reached.
        deadline = time.monotonic() + 2.5
        while time.monotonic() < deadline:
            self.assertEqual(self.srv.get('/ScoreBoardSend.html?command=eventresults&eventid=7&roundid=0').status,
                             200)
            time.sleep(0.25)
        mark = self.listener.mark()
        self.listener.open()
        self.assertTrue(self.listener.wait_for(mark, RUN_HEADER), 'no page after the controller came back')
        self.assertGreater(self.listener.connections, connections)
        self.assertEqual(self.srv.get('/Events.html').status, 200)
        self.assertIsNone(self.srv.process.poll())


class ResendTest(BoardCase):
    # A page stays until the sender is kicked: only the kick can bring the
    # next one.
    page_seconds = 0

    def test_a_result_for_the_shown_round_sends_its_first_rows_at_once(self):
        # Each entry path makes another runner the winner: the first page
        # after it shows him first, with his new mark.
        entries = [
            ('/enterresults.html', 'eventid=7&roundid=0&fields=0&ids=[14,]&final=[10.50t,]', 'OK', 'Eads, Al', '10.50'),
            ('/enterResultsSubmit.json', 'eventid=7&roundid=0&heat=0&mark=10.40&precision=-1&id=13&col=-1&type=3',
             'iId: 13,', 'Dunn, Al', '10.40'),
        ]
        self.open(board_meet())
        mark = self.listener.mark()
        self.show_event()
        self.assertTrue(self.listener.wait_for(mark, RUN_HEADER + row(0) + row(1)))
        for path, body, answer, name, time_text in entries:
            with self.subTest(path):
                mark = self.listener.mark()
                self.assertIn(answer, self.srv.post(path, body.encode()).text)
                first = line(1, 5 - NAMES.index(name), '1', 1, name, 'ALP', 'Jr', time_text, 10)
                self.assertTrue(self.listener.wait_for(mark, RUN_HEADER + first),
                                event_pages(self.listener.since(mark), b'\r'))


PAGE_SIZE = HEADER_SIZE + 162 * LINE_SIZE
BLANK_PAGE_SIZE = 1600


class StalledController:
    """A scoreboard controller that accepts connections and never reads
    from them.  Its small receive buffer and segments keep the program's
    send buffer small too, so a few pages fill it."""

    def __init__(self):
        self.server = socket.socket()
        self.server.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        self.server.setsockopt(socket.IPPROTO_TCP, socket.TCP_MAXSEG, 536)
        self.server.bind((HOST, 0))
        self.server.listen(4)
        self.port = self.server.getsockname()[1]
        self.peers = []
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                conn, address = self.server.accept()
            except OSError:
                return
            self.peers.append((conn, address[1]))

    def taken(self):
        """The bytes the program has put into its newest connection: those
        that wait here unread and those still in its send queue (from
        /proc/net/tcp)."""
        if not self.peers:
            return 0
        conn, peer_port = self.peers[-1]
        unread = struct.unpack('i', fcntl.ioctl(conn, termios.FIONREAD, b'\0' * 4))[0]
        ends = ('0100007F:%04X' % peer_port, '0100007F:%04X' % self.port)
        with open('/proc/net/tcp') as f:
            for fields in (row.split() for row in f.readlines()[1:]):
                if (fields[1], fields[2]) == ends:
                    return unread + int(fields[4].split(':')[0], 16)
        return unread

    def stall(self, kick):
        """Calls kick(), which makes the program send a page, until a page
        stays half sent: its sender then waits in a send that this end
        will never let finish.  True then."""
        seen = [None]

        def half_sent():
            kick()
            taken, seen[0] = seen[0], self.taken()
            return taken == seen[0] and (taken - BLANK_PAGE_SIZE) % PAGE_SIZE != 0
        return wait_until(half_sent)

    def close(self):
        self.server.close()
        for conn, _ in self.peers:
            conn.close()


class StalledBoardTest(unittest.TestCase):
    """A controller that stopped reading holds up no results entry, no page
    and no close: the sender alone waits for it."""

    def test_entries_pages_and_the_close_are_answered_while_the_board_stalls(self):
        controller = StalledController()
        self.addCleanup(controller.close)
        # Full pages of 162 lines, one on every kick.
        with LorvaneServer(settings=board_settings(controller.port, 162, 0)) as srv:
            self.assertTrue(open_board_meet(srv))
            # Every choice is a kick that sends a page.
            self.assertTrue(controller.stall(lambda: self.assertEqual(srv.get(SHOW).status, 200)))

            for i in range(3):
                with self.subTest(i=i):
                    r = srv.post('/enterresults.html', (
                        'eventid=7&roundid=0&fields=0&ids=[%d,]&final=[10.%02dt,]' % (10 + i, 50 + i)).encode())
                    self.assertEqual(r.text, 'OK')
                    r = srv.post('/enterResultsSubmit.json', (
                        'eventid=7&roundid=0&heat=0&mark=10.%02d&precision=-1&id=%d&col=-1&type=3'
                        % (60 + i, 10 + i)).encode())
                    self.assertIn('iId: %d,' % (10 + i), r.text)
                    # The round's results show the mark just stored.
                    self.assertIn('10.%02d' % (60 + i), srv.get('/GetEvent.json?meetid=0&eventid=7&roundid=1').text)
                    self.assertEqual(srv.get(SHOW).status, 200)
            self.assertEqual(redirect_target(srv.get('/CloseMeet.html').text), 'BlankMeet.html')
            self.assertEqual(srv.stop(), 0)


class UnansweredController:
    """A scoreboard controller whose queue of connections is full: it takes
    no connection, so a connect to it waits until it gives up."""

    def __init__(self):
        self.server = socket.socket()
        self.server.bind((HOST, 0))
        self.server.listen(0)
        self.port = self.server.getsockname()[1]
        self.filler = socket.create_connection((HOST, self.port))
        self.seen = set()

    def reconnecting(self):
        """True while a connect to this controller waits that is not the
        program's first (a short one): the local ports of the connects seen
        waiting (in /proc/net/tcp, state SYN_SENT towards this port)."""
        with open('/proc/net/tcp') as f:
            waiting = {fields[1] for fields in (row.split() for row in f.readlines()[1:])
                       if fields[2] == '0100007F:%04X' % self.port and fields[3] == '02'}
        self.seen |= waiting
        return bool(waiting) and len(self.seen) >= 2

    def close(self):
        self.filler.close()
        self.server.close()


class UnansweredBoardTest(unittest.TestCase):
    def test_new_settings_are_taken_while_the_old_sender_waits_on_a_connect(self):
        unanswered = UnansweredController()
        self.addCleanup(unanswered.close)
        listener = Listener()
        self.addCleanup(listener.close)
        with LorvaneServer(settings=board_settings(unanswered.port, 2, 1)) as srv:
            self.assertTrue(open_board_meet(srv))
            # The sender's first connect gives up after 100 ms; every other
            # one waits 5 s.
            self.assertTrue(wait_until(unanswered.reconnecting))
            # The old sender is stopped and waited for after the hold; the
            # new one sends to the controller now named.
            r = srv.post('/ScoreBoardSetup.html', (
                'enable=on&ip=%s&port=%d&lines=2&page=1&autoResend=on' % (HOST, listener.port)).encode())
            self.assertEqual(redirect_target(r.text), '/SetupMeet.html')
            self.assertEqual(srv.get(SHOW).status, 200)
            self.assertTrue(listener.wait_for(0, RUN_HEADER + row(0) + row(1)))
            self.assertEqual(redirect_target(srv.get('/CloseMeet.html').text), 'BlankMeet.html')
            self.assertEqual(srv.stop(), 0)


class DisabledTest(BoardCase):
    enable = 'FALSE'

    def test_a_disabled_board_sends_nothing(self):
        self.open(board_meet())
        r = self.srv.get('/ScoreBoardSend.html?command=eventresults&eventid=7&roundid=0')
        self.assertEqual((r.status, r.body), (200, b''))
        # The sender would have connected at once and sent every second.
        self.assertFalse(wait_until(lambda: self.listener.connections > 0 or self.listener.mark() > 0, 2.0))


if __name__ == '__main__':
    unittest.main()
