"""Pages, sheets, exports and timing files of fixture meets, byte for byte
against the expected files under tests/fixtures/golden/meets/<meet>/.

Work on speed (placing once per change, pages side by side, sorting,
building the timing files) must not change a single byte of what the
program hands out.  Each test opens one meet in the real program, enters
results as an official would (places, ties, points, qualifiers, relays,
field attempts, a combined event), then fetches a broad set of pages: the
events pages, all results, the team scores, every round's result views,
GetEvent.json, the athlete lists, the announcer pages, the meet stats, the
PDF heat and flight sheets (as `pdftotext -layout` text, since a PDF
carries its creation date), the exports, and the timing system's files
lynx.evt, lynx.sch and lynx.ppl.

What varies from run to run is masked before comparing: only the current
date and time the program prints (see mask_clock()).

To regenerate the expected files after a change that is meant to change
what the program writes:

    LORVANE_GOLDEN_UPDATE=1 ctest --test-dir build -R http.test_golden_pages

then review `git diff tests/fixtures/golden/meets` before committing.
"""
import datetime
import gzip
import os
import re
import shutil
import subprocess
import sys
import time
import unittest

from harness import LorvaneServer, fixture_path, wait_until

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'tools'))
import lvm  # noqa: E402

GOLDEN = os.path.join(HERE, '..', 'fixtures', 'golden', 'meets')
UPDATE = os.environ.get('LORVANE_GOLDEN_UPDATE') == '1'

LYNX_FILES = [('Running Events', 'lynx.evt'), ('Running Events', 'lynx.sch'), ('Running Events', 'lynx.ppl'),
              ('Field Events', 'lynx.evt')]


# Each meet: how it is made, the results posted to it, and how many of its
# athletes and teams get their own pages fetched.
MEETS = {
    # Every kind of event: a windy 100 m in two heats (a DQ and a DNS), a
    # long jump with attempts, a high jump, a three-round relay, a
    # three-part combined event with a tie, a three-round 400 m, a shot put.
    'exports': {
        'file': fixture_path('exports-v12.lvm'),
        'posts': [
            'eventid=1&roundid=0&fields=0&ids=[20,21,23,24,]&final=[10.52t,10.61t,11.00t,DNS,]&dq=[f,t,f,f,]',
            'eventid=2&roundid=0&fields=3&ids=[26,20,]&field0=[6.12m,5.98m,]&field1=[F,F,]&field2=[6.25m,P,]'
            '&final=[6.25m,5.98m,]&dq=[f,f,]',
            # A tie in the shot put, with attempts.
            'eventid=9&roundid=0&fields=2&ids=[29,26,]&field0=[19-05,18-00,]&field1=[F,19-05,]'
            '&final=[19-05,19-05,]&dq=[f,f,]',
        ],
        'athletes': 14, 'teams': 5,
    },
    # A two-round 100 m whose prelims advance (qualifiers), a long jump with
    # attempts and winds, a relay; team scores of scoring type 3.
    'tiny': {
        'file': fixture_path('tiny-v12.lvm'),
        'posts': ['eventid=2&roundid=0&fields=0&ids=[6,7,]&final=[11.60t,11.49t,]&dq=[f,f,]'],
        'athletes': 3, 'teams': 2,
    },
    # Seeded rounds, results from the timing system and the form.
    'enter': {'file': fixture_path('enter-v12.lvm'), 'posts': [], 'athletes': 3, 'teams': 2},
    # A generated meet of 200 athletes: scored prelims that qualify to
    # finals, heats, flights, relays, team scores by gender and division.
    # `genmeet.py small 7`, kept as written then (gzip) so that changes to
    # the generator leave it as it is.
    'small': {'file': os.path.join(HERE, '..', 'fixtures', 'golden', 'small-v12.lvm.gz'), 'posts': [],
              'athletes': 4, 'teams': 3},
}


def meet_bytes(name):
    path = MEETS[name]['file']
    with (gzip.open if path.endswith('.gz') else open)(path, 'rb') as f:
        return f.read()


def meet_shape(name):
    """(events as (id, rounds, combined), athlete ids, team ids) of a meet."""
    spec = MEETS[name]
    meet = lvm.read_meet(meet_bytes(name))
    events = [(e['id'], len(e['rounds']) or e.get('nrounds', 1), bool(e['type'] & 16)) for e in meet['events']]
    athletes = [a['id'] for a in meet['athletes']][:spec['athletes']]
    teams = [t['id'] for t in meet['teams']][:spec['teams']]
    return events, athletes, teams


def page_list(events, athletes, teams):
    pages = ['/events.html', '/events2.html', '/EventsOverview.html', '/EventList.json', '/eventCount.html',
             '/AllResults.html', '/ViewTeamResults.html', '/GetTeamScores.json', '/GetTeamScores.json?division=Varsity',
             '/ScoreBreakdown.html', '/Stats.html', '/TopAthlete.html',
             '/AthleteList.html', '/AthleteList.html?fg=2&fd=-1&ft=-1', '/AthleteList2.html',
             '/AthleteListNew.html', '/Announcer.html', '/AnnouncerOld.html', '/AnnouncerResultsList.html',
             '/AnnouncerTeamsList.html', '/AnnouncerEventList2.html', '/AnnouncerAthletesList.html',
             '/FullResults.txt', '/Export.txt', '/export3.txt', '/export4.txt', '/export5.txt',
             '/ExportStuff.txt', '/TFRRS.csv', '/xmlResults.xml', '/RegAthletes.json', '/RegTeams.json',
             '/RegDivisions.json', '/ScratchList.html', '/Bibs.html', '/Costs.html', '/SetupEvents.html',
             '/EventOrder.html', '/DivisionMan.html', '/EditScoring.html']
    for tid in teams:
        pages += ['/AnnouncerTeamView.html?teamid=%d' % tid, '/TeamRelays.html?teamid=%d' % tid,
                  '/EditTeam.html?id=%d' % tid, '/AthleteList.html?ft=%d' % tid]
    for aid in athletes:
        pages += ['/EditAthlete.html?id=%d' % aid, '/GetAthlete.html?athleteid=%d' % aid,
                  '/AnnouncerAthleteView.html?athleteid=%d' % aid]
    for eid, nrounds, combined in events:
        pages += ['/MultiResults.html?eventid=%d' % eid, '/EditEvent.html?eventid=%d' % eid,
                  '/ViewResultsold.html?eventid=%d' % eid, '/GetTeamScores.json?eventid=%d' % eid]
        for r in range(nrounds):
            pages += ['/Results.html?eventid=%d&roundid=%d' % (eid, r),
                      '/ViewNormalResults.html?eventid=%d&roundid=%d' % (eid, r),
                      '/AnnouncerEventView.html?eventid=%d&roundid=%d' % (eid, r),
                      '/EnterResults.html?eventid=%d&roundid=%d' % (eid, r),
                      '/AthleteSeedList.html?eventid=%d&roundid=%d' % (eid, r),
                      '/xmlResults.xml?eventid=%d&roundid=%d' % (eid, r + 1),
                      '/PdfHeatSheet.pdf?eventid=%d&roundid=%d' % (eid, r)]
        # GetEvent.json counts rounds from 1; a combined event's standings
        # come after its parts.
        for r in range(1, nrounds + 1 + (1 if combined else 0)):
            pages.append('/GetEvent.json?eventid=%d&roundid=%d' % (eid, r))
    return pages


def file_name(path):
    """The expected file's name for a fetched path."""
    name = path.lstrip('/').replace('?', '__').replace('&', '_').replace('=', '-')
    return name + '.txt' if path.split('?')[0].endswith('.pdf') else name


MONTHS = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October',
          'November', 'December']
WEEKDAYS = ['Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday', 'Sunday']


def clock_pattern(start, end):
    """A pattern of every way the program prints a date and time between
    start and end (to the second): "13 Dec 26", "12/13/2026", "December
    13, 2026", with a weekday ("Sun", "Sunday") or not, and the clock
    "3:05p" or "3:05:09p"; also the ISO forms."""
    dates, clocks = set(), set()
    t = start.replace(microsecond=0) - datetime.timedelta(seconds=1)
    while t <= end + datetime.timedelta(seconds=1):
        month = MONTHS[t.month - 1]
        for text in ('%d %s %02d' % (t.day, month[:3], t.year % 100), '%02d/%02d/%04d' % (t.month, t.day, t.year),
                     '%d/%d/%04d' % (t.month, t.day, t.year), '%s %d, %d' % (month, t.day, t.year),
                     '%04d-%02d-%02d' % (t.year, t.month, t.day)):
            weekday = WEEKDAYS[t.weekday()]
            dates.update([text, weekday + ' ' + text, weekday[:3] + ' ' + text])
        hour12 = t.hour % 12 or 12
        ampm = 'a' if t.hour < 12 else 'p'
        clocks.update(['%d:%02d%s' % (hour12, t.minute, ampm), '%d:%02d:%02d%s' % (hour12, t.minute, t.second, ampm),
                       '%02d:%02d:%02d' % (t.hour, t.minute, t.second)])
        t += datetime.timedelta(seconds=1)
    alternatives = sorted(dates, key=len, reverse=True)
    date_re = '|'.join(re.escape(d) for d in alternatives)
    clock_re = '|'.join(re.escape(c) for c in sorted(clocks, key=len, reverse=True))
    return re.compile(('(?P<date>%s)|(?P<clock>(?<![0-9:])(?:%s))' % (date_re, clock_re)).encode('latin-1'))


def mask_clock(data, start, end):
    """The data with the dates and times between start and end printed by
    the program replaced by @DATE@ and @TIME@."""
    return clock_pattern(start, end).sub(lambda m: b'@DATE@' if m.group('date') else b'@TIME@', data)


def pdf_text(data):
    return subprocess.run(['pdftotext', '-layout', '-', '-'], input=data, capture_output=True,
                          check=True).stdout


class GoldenPagesTest(unittest.TestCase):
    # A fresh program for every meet: what a page shows must not depend on
    # what the process did before.
    def setUp(self):
        self.srv = LorvaneServer(settings={'Auto Share': 'FALSE'})
        self.srv.start()

    def tearDown(self):
        try:
            self.srv.stop()
        finally:
            shutil.rmtree(self.srv.dir, ignore_errors=True)

    def open_meet(self, name):
        spec = MEETS[name]
        folder = self.srv.meet_dir(name)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, 'MeetData.LVM'), 'wb') as f:
            f.write(meet_bytes(name))
        self.assertIn('Events.html', self.srv.open_meet(name).text)
        for body in spec['posts']:
            self.assertEqual(self.srv.post('/enterresults.html', body.encode()).text, 'OK', body)
        return folder

    def fetch(self, path):
        r = self.srv.get(path)
        end = datetime.datetime.now()
        self.assertTrue(r.complete, path)
        data = r.status_line.encode('latin-1') + b'\n' + r.body
        if path.split('?')[0].endswith('.pdf') and r.status == 200:
            data = r.status_line.encode('latin-1') + b'\n' + pdf_text(r.body)
        return mask_clock(data, self.start, end)

    def expected_path(self, name):
        """The expected file: the variant's own when it has one, else the
        meet's."""
        for folder in self.folders:
            if os.path.exists(os.path.join(folder, name)):
                return os.path.join(folder, name)
        return os.path.join(self.folders[-1], name)

    def compare(self, name, actual):
        path = self.expected_path(name)
        if UPDATE:
            # A variant keeps only what differs from the meet's own files.
            if len(self.folders) == 1 or not os.path.exists(path) or open(path, 'rb').read() != actual:
                with open(os.path.join(self.folders[0], name), 'wb') as f:
                    f.write(actual)
            return
        self.assertTrue(os.path.exists(path), 'no expected file %s (regenerate: LORVANE_GOLDEN_UPDATE=1)' % path)
        with open(path, 'rb') as f:
            expected = f.read()
        if actual != expected:
            want, got = expected.split(b'\n'), actual.split(b'\n')
            for n in range(max(len(want), len(got))):
                a = want[n] if n < len(want) else b'(missing)'
                b = got[n] if n < len(got) else b'(missing)'
                if a != b:
                    self.fail('%s: line %d differs\n  expected: %r\n  got:      %r' % (name, n + 1, a, b))
            self.fail('%s differs' % name)

    def check_meet(self, name, variant=None, order=None, first=()):
        """Opens the meet, posts its results, fetches the pages `first`
        without comparing them and compares every page; with a variant, the
        pages are read in the order order(pages) gives and compared with
        the variant's own expected files."""
        # Results entered stamp their round with the time: mask every
        # moment from the meet's opening on.
        self.start = datetime.datetime.now()
        meet_folder = self.open_meet(name)
        self.folders = [os.path.join(GOLDEN, name)]
        if variant:
            self.folders.insert(0, os.path.join(GOLDEN, name + '-' + variant))
        if UPDATE:
            shutil.rmtree(self.folders[0], ignore_errors=True)
            os.makedirs(self.folders[0])
        pages = page_list(*meet_shape(name))
        if order:
            pages = order(pages)
        for path in first:
            self.assertEqual(self.srv.get(path).status, 200, path)
        for path in pages:
            with self.subTest(path=path):
                self.compare(file_name(path), self.fetch(path))
        # The timing files are written apart from the requests: wait until
        # they are there (and, when comparing, until they match).
        for sub, base in LYNX_FILES:
            path = os.path.join(meet_folder, 'Lynx', sub, base)
            name_ = 'lynx-%s-%s' % (sub.split()[0].lower(), base)

            def read():
                with open(path, 'rb') as f:
                    return f.read()

            if UPDATE:
                self.assertTrue(wait_until(lambda: os.path.exists(path)), path)
                last = read()
                time.sleep(1.0)
                while read() != last:
                    last = read()
                    time.sleep(1.0)
                data = last
            else:
                with open(self.expected_path(name_), 'rb') as f:
                    expected = f.read()
                wait_until(lambda: os.path.exists(path) and read() == expected)
                data = read() if os.path.exists(path) else b'(missing)'
            with self.subTest(path=name_):
                self.compare(name_, data)
        self.srv.get('/CloseMeet.html')

    def test_exports_meet(self):
        self.check_meet('exports')

    def test_tiny_meet(self):
        self.check_meet('tiny')

    def test_enter_meet(self):
        self.check_meet('enter')

    def test_small_generated_meet(self):
        self.check_meet('small')

    # The same pages read in other orders.  Pages place and score the
    # rounds they show, and scoring a round before the last clears the
    # event's team score lines until the last is scored again: what the team
    # scores count depends on the order pages are read in, so each order has
    # expected files of its own (only those that differ from the plain
    # order's).  A team's score lines are listed in the order the rounds
    # were last scored; kept once per change, that order no longer follows
    # the order pages are read in, so the score breakdown is the plain
    # order's.  Viewing a relay's results first after opening a meet once
    # left every relay row without points: the round's scoring was kept from
    # before its results were marked complete.
    def test_exports_meet_read_backwards(self):
        self.check_meet('exports', 'backwards', lambda pages: pages[::-1])

    def test_small_generated_meet_read_backwards(self):
        self.check_meet('small', 'backwards', lambda pages: pages[::-1])

    def test_small_generated_meet_relay_viewed_first(self):
        self.check_meet('small', 'relay-first', first=['/ViewNormalResults.html?eventid=14&roundid=0'])

if __name__ == '__main__':
    unittest.main()
