"""Pages written side by side while the meet changes.

Twelve clients fetch pages that are never kept (a new argument on every
request, so each answer is written afresh) from a meet of 200 athletes,
while another client enters results, edits athletes (a name, an entry
added and taken away) and reorders the events.  Every answer must be a
whole 200 of the page's own kind (HTML that ends, JSON and XML that parse,
a PDF with its trailer), the server must live through it, and afterwards
each page must equal a fresh fetch, and the meet saved and opened again.

Built with ThreadSanitizer (`make tsan`) the harness fails this test when
the server reports a data race.
"""
import gzip
import json
import os
import shutil
import subprocess
import sys
import threading
import unittest
import urllib.parse
import xml.etree.ElementTree as ET

from harness import HANG, LorvaneServer, without_clock
from meetcase import MeetTestCase, write_meet
from test_standings_current import TWO, standings_meet

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'tools'))
import lvm  # noqa: E402

MEET = os.path.join(HERE, '..', 'fixtures', 'golden', 'small-v12.lvm.gz')
READERS = 12
ROUNDS_PER_READER = 3
WRITES = 60

GIRLS_100 = 12   # prelims scored, two heats; a final after them
SHOT_PUT = 16    # one flight of 93 with three attempts each
RUN_800 = 13     # no rounds seeded: entries come and go freely

PAGES = [
    '/events.html', '/AllResults.html', '/ViewTeamResults.html', '/GetTeamScores.json', '/ScoreBreakdown.html',
    '/TopAthlete.html', '/Stats.html', '/AthleteList.html', '/EventList.json', '/AnnouncerResultsList.html',
    '/GetEvent.json?eventid=%d&roundid=1' % GIRLS_100, '/GetEvent.json?eventid=%d&roundid=1' % SHOT_PUT,
    '/GetEvent.json?eventid=14&roundid=1', '/ViewNormalResults.html?eventid=%d&roundid=0' % GIRLS_100,
    '/AnnouncerEventView.html?eventid=%d&roundid=0' % SHOT_PUT, '/MultiResults.html?eventid=%d' % GIRLS_100,
    '/GetTeamScores.json?eventid=%d' % GIRLS_100, '/PdfHeatSheet.pdf?eventid=%d&roundid=0' % GIRLS_100,
    '/PdfHeatSheet.pdf?eventid=%d&roundid=0' % SHOT_PUT, '/FullResults.txt', '/TFRRS.csv', '/xmlResults.xml',
    '/Export.txt', '/EditAthlete.html?id=24', '/Results.html?eventid=14&roundid=0',
    '/AnnouncerEventView.html?eventid=14&roundid=0', '/GetAthlete.html?athleteid=24',
    '/AthleteList.html?fg=1&fd=-1&ft=-1', '/TeamRelays.html?teamid=4', '/EnterResults.html?eventid=%d&roundid=0' % SHOT_PUT,
    '/AthleteSeedList.html?eventid=%d&roundid=0' % GIRLS_100, '/JD.html?eventid=%d&roundid=0' % GIRLS_100,
    '/GetTeamScores.json?division=Varsity', '/ScratchList.html', '/Costs.html', '/RegAthletes.json', '/export3.txt',
    '/AnnouncerTeamView.html?teamid=4', '/events2.html', '/MultiResults.html?eventid=14',
]


def pdf_text(data):
    return subprocess.run(['pdftotext', '-layout', '-', '-'], input=data, capture_output=True, check=True).stdout


def with_argument(path, n):
    """The path with one more argument, so that no kept answer matches."""
    return '%s%sfresh=%d' % (path, '&' if '?' in path else '?', n)


def kind_problem(path, r):
    """What is wrong with the answer for its kind, or None."""
    if r.status != 200:
        return 'status %r' % r.status_line
    if not r.complete or not r.body:
        return 'an answer cut short'
    length = r.headers.get('content-length')
    if length is not None and int(length) != len(r.body):
        return 'content-length %s for %d bytes' % (length, len(r.body))
    base = path.split('?')[0]
    try:
        if base in ('/GetEvent.json', '/GetTeamScores.json'):
            json.loads(r.body.decode('latin-1'))
        elif base.endswith('.xml'):
            ET.fromstring(r.body)
        elif base.endswith('.pdf'):
            if not (r.body.startswith(b'%PDF-') and r.body.rstrip().endswith(b'%%EOF')):
                return 'not a whole PDF'
        elif base.endswith('.html') and b'<html' in r.body[:400].lower():
            if not r.body.rstrip().lower().endswith(b'</html>'):
                return 'an HTML page that does not end'
    except (ValueError, ET.ParseError) as e:
        return 'does not parse: %s' % e
    return None


class ConcurrentPagesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.srv = LorvaneServer(settings={'Auto Share': 'FALSE'})
        cls.srv.start()
        with gzip.open(MEET, 'rb') as f:
            data = f.read()
        cls.meet = lvm.read_meet(data)
        folder = cls.srv.meet_dir('Busy')
        os.makedirs(folder)
        with open(os.path.join(folder, 'MeetData.LVM'), 'wb') as f:
            f.write(data)
        assert 'Events.html' in cls.srv.open_meet('Busy').text

    @classmethod
    def tearDownClass(cls):
        try:
            cls.srv.stop()
        finally:
            shutil.rmtree(cls.srv.dir, ignore_errors=True)

    def event(self, eid):
        return [e for e in self.meet['events'] if e['id'] == eid][0]

    def changes(self):
        """The writer's posts, in turn: (path, body, check of the answer)."""
        dash = [row['athlete'] for row in self.event(GIRLS_100)['rounds'][0]['rows'] if row['heat'] == 0][:6]
        shot = [row['athlete'] for row in self.event(SHOT_PUT)['rounds'][0]['rows']][:4]
        rounds = [(e['id'], r) for e in self.meet['events'] for r in range(len(e['rounds']))]
        girls = [a for a in self.meet['athletes'] if a['gender'] == 1 and
                 all(e['event'] != RUN_800 for e in a['entries'])][:3]
        ok = 'OK'.__eq__

        def redirected(text):
            return 'url=' in text

        posts = []
        for n in range(WRITES):
            kind = n % 4
            if kind == 0:
                # Times that reorder the heat (and tie two of them) each turn.
                marks = ['%d.%02dt' % (11 + (i + n) % 3, (7 * i + n) % 50) for i in range(len(dash))]
                marks[-1] = marks[0]
                posts.append(('/enterresults.html', 'eventid=%d&roundid=0&fields=0&ids=[%s,]&final=[%s,]&dq=[%s,]' % (
                    GIRLS_100, ','.join(map(str, dash)), ','.join(marks), ','.join('f' * len(dash))), ok))
            elif kind == 1:
                best = ['%d.%02dm' % (9 + (i + n) % 4, (13 * i + n) % 100) for i in range(len(shot))]
                posts.append(('/enterresults.html', 'eventid=%d&roundid=0&fields=2&ids=[%s,]&field0=[%s,]'
                              '&field1=[%s,]&final=[%s,]&dq=[%s,]' % (
                                  SHOT_PUT, ','.join(map(str, shot)), ','.join(best), ','.join('F' * len(shot)),
                                  ','.join(best), ','.join('f' * len(shot))), ok))
            elif kind == 2:
                a = girls[n % len(girls)]
                form = {'id': a['id'], 'fname': '%s %d' % (a['first'], n), 'lname': a['last'], 'gender': 1,
                        'team': a['team'], 'listed': RUN_800}
                if n % 8 == 2:
                    form['check%d' % RUN_800] = 'on'
                    form['seed%d' % RUN_800] = '2:%02d.00' % (20 + n % 30)
                posts.append(('/EditAthlete.html', urllib.parse.urlencode(form), redirected))
            else:
                order = rounds if n % 8 == 3 else rounds[::-1]
                body = 'count=%d' % len(order) + ''.join(
                    '&eventid%d=%d&roundid%d=%d' % (i, e, i, r) for i, (e, r) in enumerate(order))
                posts.append(('/EventOrder.html', body, ok))
        return posts

    def test_pages_side_by_side_with_changes(self):
        problems = []
        lock = threading.Lock()
        counter = iter(range(10 ** 9))
        writer_done = threading.Event()

        def note(text):
            with lock:
                problems.append(text)

        def reader(index):
            try:
                for turn in range(ROUNDS_PER_READER):
                    # Each reader walks the list from its own place.
                    for k in range(len(PAGES)):
                        path = PAGES[(k + index * 2) % len(PAGES)]
                        with lock:
                            n = next(counter)
                        r = self.srv.get(with_argument(path, n))
                        problem = kind_problem(path, r)
                        if problem:
                            note('%s: %s' % (path, problem))
            except Exception as e:  # noqa: BLE001 - every failure is reported
                note('reader %d: %r' % (index, e))

        def writer():
            try:
                for path, body, check in self.changes():
                    r = self.srv.post(path, body)
                    if r.status != 200 or not check(r.text):
                        note('POST %s %s: %r' % (path, body[:60], r.text[:200]))
            except Exception as e:  # noqa: BLE001
                note('writer: %r' % e)
            finally:
                writer_done.set()

        threads = [threading.Thread(target=reader, args=(i,)) for i in range(READERS)]
        threads.append(threading.Thread(target=writer))
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertTrue(writer_done.is_set())
        self.assertIsNone(self.srv.process.poll(), 'the server ended')
        self.assertEqual(problems, [])

        # Quiet again: what each page answers (kept or not) is what it
        # writes afresh.
        def content(path):
            body = self.srv.get(path).body
            # A PDF carries the moment it was made: compare its text.  The
            # event data shows the time of day, which may turn a minute.
            return pdf_text(body) if '.pdf' in path else without_clock(body)

        after = {}
        for path in PAGES:
            fresh = content(with_argument(path, next(counter)))
            self.assertEqual(content(path), fresh, path)
            after[path] = fresh
        # And what a fresh start from the saved meet writes.  A team's score
        # lines are listed in the order their rounds were last scored, which
        # follows the order pages were read in: compared as a set.
        def same_lines(path, body):
            if path == '/ScoreBreakdown.html':
                return [sorted(team.split(b'<tr>')) for team in body.split(b"<tr><td colspan='3'>")]
            return body

        self.srv.get('/CloseMeet.html')
        self.assertIn('Events.html', self.srv.open_meet('Busy').text)
        for path in PAGES:
            self.assertEqual(same_lines(path, content(with_argument(path, next(counter)))),
                             same_lines(path, after[path]), path)


class ReadsSideBySideTest(MeetTestCase):
    """Reads that find a value to store ask for the meet alone: the entry
    the entry export reads of a later round's row is that row's, named by
    the row's athlete and event; a meet file whose rows name none (as
    older files do) has them set by the first read.  Four exports asked at
    once, each written afresh, race on those entries unless only a hold of
    its own stores them (the harness fails the test on the report of a
    build with ThreadSanitizer); every answer is the same whole export."""

    def test_entry_exports_read_side_by_side(self):
        meet = standings_meet()
        # The final's rows hold the entries of a file that never set them.
        final = [e for e in meet['events'] if e['id'] == TWO][0]['rounds'][1]
        self.assertTrue(all('entry' not in row for row in final['rows']))
        write_meet(self.srv, 'Side', meet)
        counter = iter(range(10 ** 9))
        readers = 4
        for trial in range(5):
            with self.subTest(trial=trial):
                # Opened afresh, the entries are again as the file holds them.
                self.assertIn('Events.html', self.srv.open_meet('Side').text)
                start = threading.Barrier(readers)
                paths = [with_argument('/Export.txt', next(counter)) for _ in range(readers)]
                answers = [None] * readers

                def read(i):
                    start.wait(HANG)
                    answers[i] = self.srv.get(paths[i])

                threads = [threading.Thread(target=read, args=(i,)) for i in range(readers)]
                for t in threads:
                    t.start()
                for t in threads:
                    t.join()
                self.srv.check_sanitizer_reports()
                for r in answers:
                    self.assertEqual(kind_problem('/Export.txt', r), None)
                self.assertEqual({r.body for r in answers}, {answers[0].body})
                self.assertEqual(self.srv.get(with_argument('/Export.txt', next(counter))).body, answers[0].body)
                # The final's rows: one line each, with their heat and lane.
                self.assertEqual([line.split(',')[2] + line[line.rindex(',M,'):] for line in
                                  answers[0].text.splitlines() if "Men's 200 Meters Final" in line],
                                 ['Able,M,,,1,1', 'Baker,M,,,1,2'])


if __name__ == '__main__':
    unittest.main()
