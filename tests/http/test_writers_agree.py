"""Every writer shows the same row alike: the results pages, GetEvent.json,
the announcer's view, both scoreboards, the printed meet results, the
seeding page, the flight sheet, the meet program and every export are read
from one meet and compared row by row with what the officials entered.

The meet is worked as officials work it: the marks are typed on the
classic results form, the judge's place on the judge's page, the relay is
seeded on the seeding page (round after round).  It holds:

- a men's 100 m in two rounds: two heats with winds of +2.1 and +1.5, a
  disqualified runner whose time (10.30) beat the winner, a DNS, the heat
  winners qualified by place (Q) and two more by time (q);
- a men's 200 m of one heat of nine with a wind of +0.8, a hand time of
  22.4 and a judge's place that puts the slower of two runners eighth;
- a metric long jump with winds on every attempt, whose winner's best
  attempt was typed in feet (23-07.25, 7.19 m) with a wind of +2.4 and
  whose seed marks mix units (19-11 typed between 6.10 m and 6.05 m);
- a two-round 4x100 m relay whose first team in the lanes has no last
  runner, seeded round after round;
- a 4x400 m relay saved by an older program, whose seeding copied each
  relay team under a new id;
- a shot put and a 400 m, measured without wind, whose rows (as a timing
  system or an older program may leave them) hold winds all the same.

Printing goes to a private cupsd (printservice.py); the TCP scoreboard
sends to a loopback listener (test_scoreboard.Listener)."""
import csv
import html
import html.parser
import io
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

from harness import HOST, LorvaneServer
from printservice import PrintService
from test_printing import pdf_facts
from test_scoreboard import HEADER_SIZE, LINE_SIZE, Listener, event_pages

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tools'))
import lvm  # noqa: E402

DASH, FURLONG, JUMP, RELAY, OLD_RELAY, SHOT, QUARTER = 1, 2, 3, 4, 5, 6, 7
LP, AM, BAY = 10, 11, 12
DAY = (2026, 5, 2, 0, 0, 0)
LAST = ['Ames', 'Bell', 'Cole', 'Dee', 'Eel', 'Fox', 'Gray', 'Hunt', 'Ives', 'Judd', 'King', 'Lowe', 'Moss',
        'Nash', 'Ott', 'Penn']
FIRST = ['Al', 'Bo', 'Cy', 'Dan', 'Ed', 'Fin', 'Gus', 'Hal', 'Ike', 'Jon', 'Kai', 'Len', 'Max', 'Ned', 'Oz', 'Pat']
TEAMS = {LP: ('Lee Prep', 'LP'), AM: ('A&M', 'AM'), BAY: ('Bay City', 'BAY')}
ID = {last: 20 + i for i, last in enumerate(LAST)}
TEAM_OF = {last: [LP, AM, BAY][i % 3] for i, last in enumerate(LAST)}


def time_mark(hundredths):
    return (hundredths * 100, 3, 2)


def writers_meet():
    def entry(event, owner, seed=(0, 0), relay=0):
        return {'event': event, 'owner': owner, 'seed': seed, 'relay': relay}

    entries = {last: [] for last in LAST}
    dash_heats = [['Ames', 'Bell', 'Cole', 'Dee'], ['Eel', 'Fox', 'Gray', 'Hunt']]
    dash_rows = []
    for heat, names in enumerate(dash_heats):
        for lane, last in enumerate(names):
            dash_rows.append({'athlete': ID[last], 'heat': heat, 'lane': lane})
            entries[last].append(entry(DASH, ID[last]))
    furlong_rows = []
    for lane, last in enumerate(LAST[:9]):
        furlong_rows.append({'athlete': ID[last], 'heat': 0, 'lane': lane})
        entries[last].append(entry(FURLONG, ID[last]))
    # The seeds of the jump: metres, one typed in feet (19-11, 6.07 m).
    seeds = {'Ives': (610, 2), 'Judd': (956, 1), 'King': (605, 2)}
    jump_rows = []
    for lane, last in enumerate(['Ives', 'Judd', 'King']):
        jump_rows.append({'athlete': ID[last], 'heat': 0, 'lane': lane, 'seed': seeds[last]})
        entries[last].append(entry(JUMP, ID[last], seeds[last]))

    def relay(rid, team, event, members, seed, rnd=-1):
        return {'id': rid, 'team': team, 'event': event, 'members': members + [0] * (32 - len(members)),
                'letter': 'A', 'round': rnd, 'entry': entry(event, rid, seed, rid)}

    legs = [ID['Lowe'], ID['Moss'], ID['Nash'], ID['Ott']]
    relays = [
        relay(40, LP, RELAY, legs, time_mark(4250)),
        relay(41, AM, RELAY, [ID['Penn'], ID['Ames'], ID['Bell'], 0], time_mark(4300)),  # no last runner
        # The older program's 4x400 m: teams 50 and 51, and the copies its
        # seeding made of them for the round, under ids 52 and 53.
        relay(50, LP, OLD_RELAY, legs, time_mark(21500)),
        relay(51, BAY, OLD_RELAY, [ID['Cole'], ID['Dee'], ID['Eel'], ID['Fox']], time_mark(22000)),
        relay(52, LP, OLD_RELAY, legs, time_mark(21500), 0),
        relay(53, BAY, OLD_RELAY, [ID['Cole'], ID['Dee'], ID['Eel'], ID['Fox']], time_mark(22000), 0),
    ]
    old_rows = [{'relay': 52, 'heat': 0, 'lane': 0, 'mark': time_mark(21210), 'entry': entry(OLD_RELAY, 52, (0, 0), 52)},
                {'relay': 53, 'heat': 0, 'lane': 1, 'mark': time_mark(21870), 'entry': entry(OLD_RELAY, 53, (0, 0), 53)}]
    # Winds stored where the event measures none: each shows nowhere.
    def wind(tenths):
        return (1000 + tenths, 5)

    shot_rows = [{'athlete': ID['Lowe'], 'heat': 0, 'lane': 0, 'mark': (1450, 2), 'wind': wind(33),
                  'attempts': [(1400, 2), (1450, 2)], 'attempt_winds': [wind(37), wind(33)]},
                 {'athlete': ID['Moss'], 'heat': 0, 'lane': 1, 'mark': (1320, 2), 'wind': wind(39),
                  'attempts': [(1320, 2)], 'attempt_winds': [wind(39)]}]
    quarter_rows = [{'athlete': ID['Nash'], 'heat': 0, 'lane': 0, 'mark': time_mark(4810), 'wind': wind(35)},
                    {'athlete': ID['Ott'], 'heat': 0, 'lane': 1, 'mark': time_mark(4900), 'wind': wind(35)}]
    athletes = [{'id': ID[last], 'gender': 2, 'first': FIRST[i], 'last': last, 'grade': 'Jr', 'team': TEAM_OF[last],
                 'bib': str(100 + i), 'entries': entries[last]} for i, last in enumerate(LAST)]
    return {
        'name': 'Writers Meet', 'title': 'Harbor Field', 'first_day': DAY, 'last_day': DAY, 'age_date': DAY,
        'scoring_type': 1, 'gender_wording': 0, 'maxid': 60, 'round_counter': 10,
        'events': [
            {'id': DASH, 'name': '100 Meters', 'code': '100', 'gender': 2, 'type': 4, 'nrounds': 2, 'lanes': 4,
             'wind': 1, 'rounds': [{'id': 1, 'status': 1, 'qual_place': 1, 'rows': dash_rows},
                                   {'id': 2, 'qual': 1}]},
            {'id': FURLONG, 'name': '200 Meters', 'code': '200', 'gender': 2, 'type': 4, 'nrounds': 1, 'lanes': 10,
             'wind': 1, 'rounds': [{'id': 3, 'status': 1, 'rows': furlong_rows}]},
            {'id': JUMP, 'name': 'Long Jump', 'code': 'LJ', 'gender': 2, 'type': 1, 'nrounds': 1, 'lanes': 8,
             'measure': 2, 'wind': 1, 'rounds': [{'id': 4, 'status': 1, 'attempts': 3, 'rows': jump_rows}]},
            {'id': RELAY, 'name': '4x100 Relay', 'code': '4x1', 'gender': 2, 'type': 8, 'nrounds': 2, 'legs': 4,
             'lanes': 4, 'lane_type': 2, 'rounds': [{'id': 5, 'qual_place': 1}, {'id': 6, 'qual': 1}]},
            {'id': OLD_RELAY, 'name': '4x400 Relay', 'code': '4x4', 'gender': 2, 'type': 8, 'nrounds': 1, 'legs': 4,
             'lanes': 4, 'rounds': [{'id': 7, 'status': 1, 'rows': old_rows}]},
            {'id': SHOT, 'name': 'Shot Put', 'code': 'SP', 'gender': 2, 'type': 1, 'nrounds': 1, 'lanes': 8,
             'measure': 2, 'rounds': [{'id': 8, 'status': 1, 'attempts': 3, 'rows': shot_rows}]},
            {'id': QUARTER, 'name': '400 Meters', 'code': '400', 'gender': 2, 'type': 4, 'nrounds': 1, 'lanes': 8,
             'rounds': [{'id': 9, 'status': 1, 'heat_winds': [wind(35)], 'rows': quarter_rows}]},
        ],
        'teams': [{'id': 0, 'name': 'Unattached', 'abbr': 'UNAT'}] +
                 [{'id': t, 'name': name, 'abbr': abbr} for t, (name, abbr) in TEAMS.items()],
        'athletes': athletes, 'divisions': [], 'relays': relays,
    }


def ids(*names):
    return '[' + ''.join('%d,' % ID[n] for n in names) + ']'


# What the officials enter, as the classic results form posts it.
POSTS = [
    'eventid=%d&roundid=0&fields=0&ids=%s&final=[10.52t,10.61t,10.30t,10.75t,10.45t,10.58t,10.80t,DNS,]'
    '&finalwind=[2.1w,,,,1.5w,,,,]&dq=[f,f,t,f,f,f,f,f,]' % (DASH, ids(*LAST[:8])),
    'eventid=%d&roundid=0&fields=0&ids=%s&final=[21.90t,22.10t,22.25t,22.31t,22.4t,22.45t,22.50t,22.55t,22.61t,]'
    '&finalwind=[0.8w,,,,,,,,,]&dq=[f,f,f,f,f,f,f,f,f,]' % (FURLONG, ids(*LAST[:9])),
    'eventid=%d&roundid=0&fields=3&ids=%s&field0=[7.05m,7.12m,F,]&wind0=[1.0w,1.2w,,]'
    '&field1=[23-07.25,F,F,]&wind1=[2.4w,,,]&field2=[7.10m,7.15m,F,]&wind2=[1.8w,2.0w,,]'
    '&final=[23-07.25,7.15m,F,]&dq=[f,f,f,]' % (JUMP, ids('Ives', 'Judd', 'King')),
]

# What every writer must show of each row: place (0 for none), the mark in
# its event's unit, the wind it was made with, the qualifier.
EXPECTED = {
    (DASH, 0): {
        'Eel': (1, '10.45', '+1.5', 'Q'), 'Ames': (2, '10.52', '+2.1', 'Q'), 'Fox': (3, '10.58', '+1.5', 'q'),
        'Bell': (4, '10.61', '+2.1', 'q'), 'Dee': (5, '10.75', '+2.1', ''), 'Gray': (6, '10.80', '+1.5', ''),
        'Cole': (0, 'DQ', '', ''), 'Hunt': (0, 'DNS', '', ''),
    },
    (FURLONG, 0): {
        'Ames': (1, '21.90', '+0.8', ''), 'Bell': (2, '22.10', '+0.8', ''), 'Cole': (3, '22.25', '+0.8', ''),
        'Dee': (4, '22.31', '+0.8', ''), 'Eel': (5, '22.4', '+0.8', ''), 'Fox': (6, '22.45', '+0.8', ''),
        'Gray': (7, '22.50', '+0.8', ''), 'Ives': (8, '22.61', '+0.8', ''), 'Hunt': (9, '22.55', '+0.8', ''),
    },
    (JUMP, 0): {
        'Ives': (1, '7.19', '+2.4', ''), 'Judd': (2, '7.15', '+2.0', ''), 'King': (0, 'FOUL', '', ''),
    },
}
ENGLISH = {'7.19': '23-07.25', '7.15': '23-05.25'}
# The winds stored in the rounds measured without wind, as they would show.
STORED_WINDS = ('+3.3', '+3.5', '+3.7', '+3.9')
ROUND_NAMES = {(DASH, 0): "Men's 100 Meters Heats", (FURLONG, 0): "Men's 200 Meters Timed Finals",
               (JUMP, 0): "Men's Long Jump Finals"}


def name_of(last):
    return '%s %s' % (FIRST[LAST.index(last)], last)


class Cells(html.parser.HTMLParser):
    """The rows of a page's tables as lists of cell texts (entities read,
    blanks trimmed)."""

    def __init__(self, text):
        super().__init__(convert_charrefs=True)
        self.rows, self.row, self.cell = [], None, None
        self.feed(text)

    def handle_starttag(self, tag, attrs):
        if tag == 'tr':
            self.row = []
            self.rows.append(self.row)
        elif tag == 'td' and self.row is not None:
            self.cell = []
            self.row.append(self.cell)
        elif tag == 'br' and self.cell is not None:
            self.cell.append(' ')

    def handle_endtag(self, tag):
        if tag == 'td' and self.cell is not None:
            self.row[-1] = ''.join(self.cell).replace('\xa0', ' ').strip()
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell.append(data)


def find_row(rows, text, column=None):
    """The first row holding a cell equal to text (in that column)."""
    for row in rows:
        cells = [c for c in row if isinstance(c, str)]
        if (text in cells) if column is None else (len(cells) > column and cells[column] == text):
            return cells
    return None


class WritersAgreeTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.cups = PrintService(['TestPDF'], default='TestPDF')
        cls.cups.start()
        cls.listener = Listener()
        cls.srv = LorvaneServer(env=cls.cups.environment(), settings={
            'Enable ScoreBoard': 'TRUE', 'ScoreBoard IP': HOST, 'ScoreBoard Port': str(cls.listener.port),
            'ScoreBoard Lines': '10', 'ScoreBoard Page': '1', 'ScoreBoard Auto Resend': 'TRUE'})
        cls.srv.start()
        folder = cls.srv.meet_dir('Writers')
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, 'MeetData.LVM'), 'wb') as f:
            f.write(lvm.write_meet(writers_meet(), lvm.WRITTEN_VERSION)[0])
        assert 'Events.html' in cls.srv.open_meet('Writers').text
        for body in POSTS:
            assert cls.srv.post('/enterresults.html', body.encode()).text == 'OK', body
        # The judge places Ives (22.61) eighth, ahead of Hunt (22.55).
        cls.srv.post('/JD.html', ('eventid=%d&roundid=0&jd%d=8' % (FURLONG, ID['Ives'])).encode())
        # The relay is seeded as the seeding page posts it, its heats run,
        # and both teams seeded into the final.
        cls.seed_relay(0)
        r = cls.srv.post('/enterresults.html', ('eventid=%d&roundid=0&fields=0&ids=[40,41,]&final=[42.10t,42.90t,]'
                                                '&dq=[f,f,]' % RELAY).encode())
        assert r.text == 'OK', r.text
        cls.seed_relay(1)

    @classmethod
    def seed_relay(cls, round_id):
        r = cls.srv.post('/SeedEvent.html', ('eventid=%d&roundid=%d&to=3&in=3&lanetype=2&lanes=4&maxfast=false'
                                             '&break=[0,2]&athleteids=[41,40]' % (RELAY, round_id)).encode())
        assert r.text.startswith('OK'), r.text

    @classmethod
    def tearDownClass(cls):
        cls.srv.stop()
        cls.cups.stop()
        cls.listener.close()
        cls.tmp.cleanup()

    def get(self, path):
        r = self.srv.get(path)
        self.assertEqual(r.status, 200, path)
        return r

    def print_job(self, body, title):
        mark = self.cups.mark()
        self.srv.post('/MultiReport.html', body.encode())
        jobs = self.cups.wait_for_jobs(1, mark)
        self.assertEqual([t for _, t, _ in jobs], [title])
        return pdf_facts(jobs[0][2])[1]

    def check_rows(self, writer, key, shown, fields='pmwq'):
        """shown: last name -> (place, mark, wind, qualifier) as the writer
        shows them; compares the fields named (p, m, w, q) with EXPECTED.
        The wind is compared for rows with a mark: what a disqualified or
        absent row shows as its wind is not settled."""
        for last, want in EXPECTED[key].items():
            with self.subTest(writer=writer, event=key, row=last):
                self.assertIn(last, shown)
                got = shown[last]
                for i, f in enumerate('pmwq'):
                    if f in fields and (f != 'w' or want[1][0].isdigit()):
                        self.assertEqual(got[i], want[i], '%s of %s' % ({'p': 'place', 'm': 'mark', 'w': 'wind',
                                                                         'q': 'qualifier'}[f], last))

    # --- The results pages and their data --------------------------------

    def test_results_page_table(self):
        for (event, round_id) in EXPECTED:
            rows = Cells(self.get('/ViewNormalResults.html?eventid=%d&roundid=%d' % (event, round_id)).text).rows
            shown = {}
            for last in EXPECTED[(event, round_id)]:
                cells = find_row(rows, name_of(last), 2)
                self.assertIsNotNone(cells, last)
                place = int(cells[0].rstrip('.')) if cells[0] else 0
                if event == JUMP:
                    # English, metric, the qualifier, the wind.
                    metric, flag, wind = cells[7], cells[8], cells[9]
                    self.assertEqual(cells[6], ENGLISH.get(metric, metric), last)
                else:
                    metric, flag, wind = cells[6], cells[7], cells[8]
                shown[last] = (place, metric, wind, flag)
            self.check_rows('results page', (event, round_id), shown)

    def test_event_data(self):
        for (event, round_id) in EXPECTED:
            data = json.loads(self.get('/GetEvent.json?meetid=0&eventid=%d&roundid=%d' % (event, round_id + 1)).text)
            self.assertTrue(data['bDisplayWind'])
            shown = {}
            for row in data['aResults']:
                mark = row['sMetricMark'] if event == JUMP else row['sTimeMark']
                shown[row['sLName']] = (row['iOverallPlace'], mark, row['sWind'], row['sFlag'])
                for key in ('sMetricMark', 'sEnglishMark', 'sTimeMark'):
                    self.assertNotIn('Invalid', row[key])
            self.check_rows('GetEvent.json', (event, round_id), shown)

    # --- The announcer ---------------------------------------------------

    def test_announcer_view(self):
        page = self.get('/AnnouncerEventView.html?eventid=%d&roundid=0' % DASH).text
        self.assertNotIn('10.30', page)  # the disqualified time beat the winner: never shown
        # The heat tables, then the overall table: the last rows of each name.
        rows = Cells(page).rows
        overall = rows[[i for i, r in enumerate(rows) if r and r[0] == 'Overall'][0]:]
        shown = {}
        for last in EXPECTED[(DASH, 0)]:
            cells = find_row(overall, name_of(last), 4)
            self.assertIsNotNone(cells, last)
            place = int(cells[0]) if cells[0].isdigit() else 0
            mark = cells[10] or cells[0]
            shown[last] = (place, mark, cells[14], cells[13])
            if last == 'Cole':
                self.assertEqual((cells[0], cells[10]), ('DQ', 'DQ'))
        self.check_rows('announcer overall', (DASH, 0), shown)
        # Each heat's table shows the qualifiers and the heat's wind too.
        heat1 = rows[:[i for i, r in enumerate(rows) if r and r[0] == 'Heat 2'][0]]
        cells = find_row(heat1, name_of('Ames'), 4)
        self.assertEqual((cells[0], cells[10], cells[13], cells[14]), ('1', '10.52', 'Q', '+2.1'))
        cells = find_row(heat1, name_of('Cole'), 4)
        self.assertEqual((cells[0], cells[10]), ('DQ', 'DQ'))

    # --- The scoreboards -------------------------------------------------

    def board_page(self, event):
        """The TCP board's lines of the event's round, in the order sent."""
        mark = self.listener.mark()
        self.get('/ScoreBoardSend.html?command=eventresults&eventid=%d&roundid=0' % event)
        prefix = b'\r10120    1%5.5d00001' % event
        self.assertTrue(self.listener.wait_for(mark, lambda got: len(event_pages(got, prefix)) >= 2))
        page = event_pages(self.listener.since(mark), prefix)[0].decode('latin-1')
        lines = [page[HEADER_SIZE + i:HEADER_SIZE + i + LINE_SIZE] for i in range(0, len(page) - HEADER_SIZE,
                                                                                     LINE_SIZE)]
        return [(line[10:20].strip(), line[25:65].strip(), line[105:135].strip()) for line in lines if line.strip()]

    def test_tcp_scoreboard(self):
        for event in (DASH, FURLONG, JUMP):
            lines = self.board_page(event)
            shown = {name.split(', ')[0]: (int(place) if place.isdigit() else 0, mark, '', '')
                     for place, name, mark in lines}
            expected = {k: v for k, v in EXPECTED[(event, 0)].items() if v[1] != 'DNS'}  # DNS rows are not sent
            for last, want in expected.items():
                with self.subTest(board='tcp', event=event, row=last):
                    self.assertEqual(shown[last][:2], want[:2])
            # In the order of their places.
            places = [int(p) for p, _, _ in lines if p.isdigit()]
            self.assertEqual(places, sorted(places))

    def test_browser_scoreboard(self):
        div = re.compile(r'<div style="[^"]*left: (-?\d+)px; top: (-?\d+)px;[^"]*">([^<]*)</div>\n')
        for event in (FURLONG, JUMP, DASH):
            self.get('/ScoreBoardSend.html?command=eventresults&eventid=%d&roundid=0' % event)
            screen = self.get('/ScoreboardStuff.html').text
            texts = {}
            for left, top, text in div.findall(screen)[33::34]:
                texts.setdefault(int(top), {})[int(left)] = html.unescape(text)
            rows = [cells for top, cells in sorted(texts.items()) if 90 <= top < 675]
            shown = [(int(c.get(10, '0')) if c.get(10, '').isdigit() else 0, c.get(110, '').split(', ')[0],
                      c.get(780, '')) for c in rows]
            expected = sorted(((v[0], k, v[1]) for k, v in EXPECTED[(event, 0)].items() if v[0]),
                              key=lambda t: t[0])
            with self.subTest(board='browser', event=event):
                # The first screen (eight rows) in the order of the places:
                # the judge's eighth place is on it.
                self.assertEqual([s for s in shown if s[0]], expected[:8])
            if event == DASH:
                # All heats shown: their winds differ, so no wind box.
                self.assertNotIn('Wind: ', screen)
            else:
                winds = {'+0.8'} if event == FURLONG else set()
                self.assertEqual({t[len('Wind: '):] for c in texts.values() for t in c.values()
                                  if t.startswith('Wind: ')}, winds)

    # --- Paper -----------------------------------------------------------

    def test_printed_meet_results(self):
        body = 'reporttype=4&printer=TestPDF&copies=1' + ''.join('&event%dround%d=on' % key for key in EXPECTED)
        text = self.print_job(body, 'Meet Results')
        for (event, round_id), rows in EXPECTED.items():
            for last, (place, mark, wind, flag) in rows.items():
                with self.subTest(event=event, row=last):
                    first = FIRST[LAST.index(last)]
                    shown = {'DQ': 'DQ', 'DNS': 'NS', 'FOUL': 'F'}.get(mark, str(place))
                    tail = '' if mark in ('DQ', 'DNS', 'FOUL') else r'\s+' + re.escape(mark)
                    tail += r'\s+' + flag if flag else ''
                    tail += r'\s+' + re.escape(wind) if wind and mark[0].isdigit() else ''
                    self.assertRegex(text, r'%s\)\s+%s, %s\s+%s%s(?:\s|$)' % (
                        shown, last, first, TEAMS[TEAM_OF[last]][1], tail))
        self.assertNotIn('23-07', text)
        self.assertNotIn('10.30', text)

    def test_seeds_in_the_events_unit(self):
        # The seeding page, the flight sheet and the meet program show the
        # seed typed in feet in metres, among the others.
        page = self.get('/SeedEvent.html?eventid=%d&roundid=0' % JUMP).text
        self.assertEqual(re.findall(r'<span class="seedMark">([^<]*)</span>', page), ['6.10', '6.07', '6.05'])
        r = self.get('/PdfHeatSheet.pdf?eventid=%d&roundid=0' % JUMP)
        with tempfile.NamedTemporaryFile(suffix='.pdf') as f:
            f.write(r.body)
            f.flush()
            sheet = subprocess.run(['pdftotext', '-layout', f.name, '-'], capture_output=True, check=True).stdout
        sheet = sheet.decode('latin-1')
        self.assertRegex(sheet, r'LP\s+109\s+6\.07')
        self.assertNotIn('19-11', sheet)
        program = self.print_job('reporttype=1&printer=TestPDF&copies=1&event%dround0=on' % JUMP, 'Meet Program')
        self.assertRegex(program, r'Jon Judd\s+Jr\s+LP\s+6\.07')
        self.assertNotIn('19-11', program)
        # The tab-separated heat listing writes every distance in feet, as
        # the program reading it expects.
        export3 = self.get('/export3.txt').text
        jump = export3.split("Men's Long Jump")[1].split('\r\n\r\n')[1]
        self.assertEqual([line.split('\t')[-1] for line in jump.split('\r\n') if line],
                         ['20-00.00', '19-11.00', '19-10.00'])

    # --- The exports -----------------------------------------------------

    def test_full_results(self):
        lines = self.get('/FullResults.txt').text.split('\r\n')
        self.assertNotIn('Invalid', '\n'.join(lines))
        records = [line.split('|') for line in lines if line]
        shown = {}
        for r in records:
            if r[0] != 'R' or r[4] not in ('-%d' % DASH, '-%d' % FURLONG, '-%d' % JUMP) or r[5] != '1':
                continue
            last = LAST[-int(r[1]) - 20]
            event = -int(r[4])
            mark = r[10] if event == JUMP else r[12]
            shown.setdefault(event, {})[last] = (int(r[6]), mark, r[15], r[16])
            if event == JUMP:
                self.assertEqual(r[11], ENGLISH.get(mark, mark))
                if mark[0].isdigit():
                    self.assertEqual(r[12], '')  # a jump has no time
            elif mark[0].isdigit():
                self.assertEqual((r[10], r[11]), ('', ''))  # a time has no metres or feet
        for event in (DASH, FURLONG, JUMP):
            self.check_rows('FullResults.txt', (event, 0), shown[event])
        # An attempt's text field is empty for a distance, never a word.
        attempts = [r for r in records if r[0] == 'F']
        self.assertTrue(attempts)
        self.assertTrue(all(r[2] in ('', 'FOUL') for r in attempts), attempts)
        # Each relay team once, under its one id, in every round it runs.
        relay_lines = sorted((r[1], r[5]) for r in records if r[0] == 'L')
        self.assertEqual(relay_lines, [('40', '1'), ('40', '2'), ('41', '1'), ('41', '2'), ('50', '1'), ('51', '1')])
        relay_rows = sorted((r[1], r[4], r[5]) for r in records if r[0] == 'R' and r[3] == 'A')
        self.assertEqual(relay_rows, [('40', '-%d' % RELAY, '1'), ('41', '-%d' % RELAY, '1'),
                                      ('50', '-%d' % OLD_RELAY, '1'), ('51', '-%d' % OLD_RELAY, '1')])

    def test_xml_results(self):
        body = self.get('/xmlResults.xml').body
        with tempfile.NamedTemporaryFile(suffix='.xml') as f:
            f.write(body)
            f.flush()
            subprocess.run(['xmllint', '--noout', f.name], check=True)
        self.assertNotIn(b'Invalid', body)
        root = ET.fromstring(body)
        for ev in root.iter('event'):
            key = (-int(ev.findtext('event_id')), int(ev.findtext('round_id')))
            if key not in EXPECTED:
                continue
            self.assertEqual(ev.findtext('display_wind'), 'true')
            shown = {}
            for res in ev.iter('result'):
                place = res.findtext('overall_place')
                mark = res.findtext('mark_metric') if key[0] == JUMP else res.findtext('mark_time')
                shown[res.findtext('l_name')] = (int(place.rstrip('.')) if place[:1].isdigit() else 0, mark,
                                                 res.findtext('mark_wind'), res.findtext('mark_flag'))
                if key[0] != JUMP and mark[0].isdigit():
                    self.assertEqual((res.findtext('mark_english'), res.findtext('mark_metric')), ('', ''))
                for series in res.iter('field_series'):
                    self.assertIn(series.findtext('mark_height'), ('', 'FOUL'))
            self.check_rows('xmlResults.xml', key, shown)

    def test_tfrrs(self):
        text = self.get('/TFRRS.csv').text
        lines = list(csv.reader(io.StringIO(text)))
        self.assertTrue(all(len(line) == 50 for line in lines))
        shown = {}
        letters = {}
        for line in lines:
            event = {'100': DASH, '200': FURLONG, 'lj': JUMP, '4x1': RELAY}.get(line[9])
            if event is None:
                continue
            letters.setdefault(event, set()).add(line[22])
            if event == RELAY:
                continue
            last = line[5]
            shown.setdefault(event, {})[last] = (int(line[18]), line[15], line[24], '')
            if event == JUMP and line[15][0].isdigit():
                self.assertEqual(line[16], '1')  # the mark is in metres
        for event in (DASH, FURLONG, JUMP):
            self.check_rows('TFRRS.csv', (event, 0), shown[event], 'pmw')
        # Heats followed only by a final are preliminaries.
        self.assertEqual(letters, {DASH: {'P'}, FURLONG: {'F'}, JUMP: {'F'}, RELAY: {'P', 'F'}})

    # --- Rounds measured without wind -------------------------------------

    def test_no_wind_shows_where_the_event_measures_none(self):
        """The shot put and the 400 m hold stored winds; every writer shows
        their marks and none of those winds."""
        def no_winds(writer, text, marks):
            with self.subTest(writer=writer):
                for mark in marks:
                    self.assertTrue(mark in text, 'the mark %s is missing' % mark)
                self.assertEqual([wind for wind in STORED_WINDS if wind in text], [])

        for event, marks in ((SHOT, ('14.50', '13.20')), (QUARTER, ('48.10', '49.00'))):
            data = self.get('/GetEvent.json?meetid=0&eventid=%d&roundid=1' % event).text
            self.assertFalse(json.loads(data)['bDisplayWind'])
            no_winds('GetEvent.json %d' % event, data, marks)
            no_winds('results page %d' % event,
                     self.get('/ViewNormalResults.html?eventid=%d&roundid=0' % event).text, marks)
            no_winds('announcer %d' % event,
                     self.get('/AnnouncerEventView.html?eventid=%d&roundid=0' % event).text, marks)
            self.get('/ScoreBoardSend.html?command=eventresults&eventid=%d&roundid=0' % event)
            no_winds('browser scoreboard %d' % event, self.get('/ScoreboardStuff.html').text, ())
        full = self.get('/FullResults.txt').text
        no_winds('FullResults.txt', full, ('|14.50|', '|48.10|'))
        xml = self.get('/xmlResults.xml').text
        no_winds('xmlResults.xml', xml, ('14.50', '48.10'))
        for ev in ET.fromstring(xml).iter('event'):
            if -int(ev.findtext('event_id')) in (SHOT, QUARTER):
                self.assertEqual(ev.findtext('display_wind'), 'false')
        no_winds('TFRRS.csv', self.get('/TFRRS.csv').text, ('14.50', '48.10'))

    def test_entry_exports_name_each_relay_team_once(self):
        export = list(csv.reader(io.StringIO(self.get('/Export.txt').text)))
        relay = [(row[1], row[7], row[13], row[14], row[15], row[16]) for row in export[1:] if row[13]]
        # Four legs a team in each round it was seeded into; the missing
        # runner's line keeps its place.
        for round_name in ('Heats', 'Final'):
            lines = [r for r in relay if r[1].endswith(round_name)]
            self.assertEqual(len(lines), 8, (round_name, relay))
            self.assertEqual(sorted(r[3] for r in lines), ['0', '0', '1', '1', '2', '2', '3', '3'])
        old = [r for r in relay if '4x400' in r[1]]
        self.assertEqual(len(old), 8, old)
        stuff = self.get('/ExportStuff.txt').text
        self.assertEqual(len([line for line in stuff.split('\n') if line]), 4)
        # The relay listing: every row on a line of its own, its runners on
        # two lines each, the missing runner's included.
        export5 = self.get('/export5.txt').text
        block = export5.split("Men's 4x100 Relay")[1].split("\r\nMen's 4x400 Relay")[0]
        self.assertTrue(block.endswith('\r\n'))
        lines = block.split('\r\n')[2:-1]
        self.assertEqual(len(lines), 6, lines)
        self.assertEqual(lines, ['1\t1\tA&M A\t43.00', '\tPat Penn Jr, Al Ames Jr, Bo Bell Jr, ', '\t',
                                 '1\t2\tLee Prep A\t42.50', '\tLen Lowe Jr, Max Moss Jr, Ned Nash Jr, ', '\tOz Ott Jr, '])


if __name__ == '__main__':
    unittest.main()
