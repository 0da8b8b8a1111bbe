"""Requests and stored values that must not freeze, inject or drop: huge
counts typed into the editors, hostile names in the lookups, seed marks and
results that cannot be read, long names on the printed sheets."""
import html
import os
import subprocess
import sys
import tempfile
import unittest
import urllib.parse

from harness import redirect_target
from meetcase import MeetTestCase

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tools'))
import lvm  # noqa: E402

DAY = (2026, 5, 2, 0, 0, 0)
RUNNING, HIGH_JUMP, LONG_JUMP, RELAY = 2, 3, 4, 5
LONG_LAST = 'Wolfeschlegelsteinhausenbergerd'   # 31 characters, the longest a record holds
LONG_FIRST = 'Maximiliana'


def hostile_meet():
    """A running event in two heats, two field events and a relay, with
    names that break pages that do not escape them."""
    athletes = [
        {'id': 10, 'gender': 2, 'first': 'Jos\u00e9', 'last': "O'Brien", 'team': 1, 'bib': '101',
         'entries': [{'event': RUNNING, 'seed': (0, 0), 'owner': 10}]},
        {'id': 11, 'gender': 2, 'first': LONG_FIRST, 'last': LONG_LAST, 'team': 6,
         'entries': [{'event': RUNNING, 'seed': (0, 0), 'owner': 11},
                     {'event': HIGH_JUMP, 'seed': (0, 0), 'owner': 11},
                     {'event': LONG_JUMP, 'seed': (0, 0), 'owner': 11}]},
        {'id': 12, 'gender': 2, 'first': '</script><b>', 'last': 'A&M', 'team': 1},
    ]
    running = [{'athlete': 10, 'heat': 0, 'lane': 2}, {'athlete': 11, 'heat': 1, 'lane': 4}]
    flight = [{'athlete': 11, 'heat': 0, 'lane': 0}]
    return {
        'name': 'Harbor Open', 'title': 'Harbor Field', 'first_day': DAY, 'last_day': DAY, 'age_date': DAY,
        'maxid': 30, 'round_counter': 5,
        'events': [
            {'id': RUNNING, 'name': '100 Meter Dash', 'code': '100', 'gender': 2, 'type': 4, 'nrounds': 1,
             'lanes': 8, 'rounds': [{'id': 1, 'status': 1, 'rows': running}]},
            {'id': HIGH_JUMP, 'name': 'High Jump', 'code': 'HJ', 'gender': 2, 'type': 2, 'nrounds': 1,
             'lanes': 8, 'measure': 2, 'rounds': [{'id': 2, 'status': 1, 'rows': flight}]},
            {'id': LONG_JUMP, 'name': 'Long Jump', 'code': 'LJ', 'gender': 2, 'type': 1, 'nrounds': 1,
             'lanes': 8, 'measure': 2, 'rounds': [{'id': 3, 'status': 1, 'attempts': 3, 'rows': flight}]},
            {'id': RELAY, 'name': '4x100 Meter Relay', 'code': '4x100', 'gender': 2, 'type': 8, 'nrounds': 1,
             'lanes': 8, 'legs': 4, 'rounds': [{'id': 4, 'status': 1,
                                                'rows': [{'relay': 20, 'heat': 0, 'lane': 3}]}]},
        ],
        'teams': [{'id': 0, 'name': 'Unattached', 'abbr': 'UNAT'},
                  {'id': 1, 'name': "A&M <Prep> O'Hara", 'abbr': 'A&M'},
                  {'id': 6, 'name': 'Wolfeschlegelsteinhausen Academy', 'abbr': '<b>&"'}],
        'athletes': athletes,
        'relays': [{'id': 20, 'team': 1, 'event': RELAY, 'members': [10, 11, 12] + [0] * 29, 'letter': 'A',
                    'round': -1, 'entry': {'event': RELAY, 'seed': (0, 0), 'owner': 10, 'relay': 20}}],
    }


def edit_event_form(**fields):
    form = {'eventid': str(RUNNING), 'name': '100 Meter Dash', 'code': '100', 'gender': '2', 'type': '4',
            'relayrunners': '1', 'lanes': '8', 'rounds': '1', 'tfto': '1', 'tfin': '1', 'tfqual': '0'}
    form.update(fields)
    return urllib.parse.urlencode(form)


HUGE = 2000000000
CROSS, HEPTATHLON, TRIPLE, FULL_HEAT = 6, 7, 8, 9


def huge_meet():
    """The hostile meet with every stored count, index and list that sizes
    a loop made huge: counts of two thousand million, rows at heat and lane
    999 (the flight sheet once printed a thousand empty flights of 56 pages)
    or beyond, places and scoring sizes out of any range, a triple jump whose
    150 rows stand under a header list of 20,000 attempt columns, and a heat
    of 999 lanes."""
    m = hostile_meet()
    m.update(time_mode=HUGE, division_type=HUGE, gender_wording=HUGE, venue=HUGE)
    events = {e['id']: e for e in m['events']}
    row_marks = [(1, 1)] * 300
    header = [(150 + i, 2) for i in range(300)]
    events[RUNNING].update(lanes=HUGE, nrounds=HUGE, lane_type=HUGE, measure=HUGE, gender=HUGE)
    events[RUNNING]['rounds'][0].update(qual=HUGE, qual_place=HUGE, heat_winds=[(5, 5)] * 3000,
                                        heats=[(1, 2, 3)] * 3000, rows=[
        {'athlete': 10, 'heat': 999, 'lane': 999, 'place': HUGE, 'advance': HUGE, 'mark': (109500, 3)},
        {'athlete': 11, 'heat': HUGE, 'lane': -HUGE, 'place': -HUGE, 'mark': (110000, 3)}])
    events[HIGH_JUMP]['rounds'][0].update(mark_lists=[header, header], attempts=HUGE, qual=HUGE, rows=[
        {'athlete': 11, 'heat': 0, 'lane': 0, 'place': HUGE, 'attempts': row_marks, 'attempt_winds': row_marks}])
    events[LONG_JUMP]['rounds'][0].update(mark_lists=[header], attempts=HUGE, rows=[
        {'athlete': 11, 'heat': 999, 'lane': 999, 'place': HUGE, 'attempts': row_marks}])
    events[RELAY].update(legs=HUGE, nrounds=HUGE)
    events[RELAY]['rounds'][0]['rows'][0].update(place=HUGE, heat=999, lane=999)
    m['events'] += [
        {'id': CROSS, 'name': '5000 Meters XC', 'code': 'XC', 'gender': 2, 'type': 128, 'nrounds': 1,
         'lanes': HUGE, 'cc_scoring': HUGE, 'cc_displacing': HUGE, 'rounds': [{'id': 6, 'status': 1, 'rows': [
             {'athlete': 10, 'heat': 0, 'lane': 0, 'place': HUGE}, {'athlete': 11, 'heat': 0, 'lane': 1}]}]},
        {'id': HEPTATHLON, 'name': 'Heptathlon', 'code': 'HEP', 'gender': 2, 'type': 16, 'nrounds': HUGE,
         'hosted_round': HUGE, 'lanes': HUGE, 'rounds': [
             {'id': 7 + i, 'status': 1, 'part': 'LJ', 'part_type': 1, 'attempts': HUGE, 'mark_lists': [header],
              'rows': [{'athlete': 10, 'heat': 0, 'lane': 0, 'place': HUGE, 'attempts': row_marks}]}
             for i in range(3)]},
        {'id': TRIPLE, 'name': 'Triple Jump', 'code': 'TJ', 'gender': 2, 'type': 1, 'nrounds': 1, 'measure': 2,
         'rounds': [{'id': 20, 'status': 1 | 64 | 128, 'mark_lists': [[(150 + i, 2) for i in range(20000)]],
                     'rows': [{'athlete': 10 + i % 3, 'heat': i % 7, 'lane': i // 7, 'place': i + 1,
                               'mark': (500 + i, 2)} for i in range(150)]}]},
        {'id': FULL_HEAT, 'name': '60 Meter Dash', 'code': '60', 'gender': 2, 'type': 4, 'nrounds': 1, 'lanes': 999,
         'rounds': [{'id': 21, 'status': 1, 'rows': [{'athlete': 10 + i % 3, 'heat': 0, 'lane': i}
                                                     for i in range(999)]}]},
    ]
    for a in m['athletes']:
        a['entries'] = a.get('entries', []) + [{'event': e, 'seed': (0, 0), 'owner': a['id']}
                                               for e in (CROSS, HEPTATHLON, TRIPLE)]
    m['athletes'][2]['gender'] = HUGE
    m['relays'][0]['round'] = 2 ** 31 - 1
    m['teams'][1]['scores'] = [(HUGE, HUGE, HUGE, 1e30), (-HUGE, -HUGE, -HUGE, -1.0)]
    return m

class CountsTest(MeetTestCase):
    """A typed count of two thousand million is held where it is stored and
    where the sheets read it: the server answers at once and keeps serving."""

    def test_huge_lane_count_does_not_freeze_the_server(self):
        self.open(hostile_meet())
        r = self.srv.post('/EditEvent.html', edit_event_form(lanes='2000000000'))
        self.assertIn('SetupEvents.html', redirect_target(r.text) or r.text)
        r = self.srv.get('/PdfHeatSheet.pdf?eventid=%d&roundid=0' % RUNNING)
        self.assertEqual(r.status, 200)
        self.assertTrue(r.body.startswith(b'%PDF'))
        self.assertEqual(self.srv.get('/events.html').status, 200)
        page = self.srv.get('/EditEvent.html?eventid=%d' % RUNNING).text
        self.assertIn('E("lanes").value = "999";', page)

    def test_seeding_page_holds_its_lane_count(self):
        self.open(hostile_meet())
        self.srv.post('/SeedEvent.html', 'eventid=%d&roundid=0&lanes=2000000000' % RUNNING)
        page = self.srv.get('/EditEvent.html?eventid=%d' % RUNNING).text
        self.assertIn('E("lanes").value = "999";', page)


# The pages, reports, exports and links that read an event's rounds, rows,
# marks and counts, each asked for every event of the huge meet.
ROUND_PAGES = [
    '/AllResults.html', '/ViewNormalResults.html', '/ViewResultsold.html', '/ViewTeamResults.html',
    '/FullResults.txt', '/TFRRS.csv', '/xmlResults.xml', '/Export.txt', '/export3.txt', '/export4.txt',
    '/export5.txt', '/ExportStuff.txt', '/PdfHeatSheet.pdf', '/PDFPreview.html', '/Stats.html', '/MultiResults.html',
    '/Announcer.html', '/AnnouncerEventView.html', '/AnnouncerResultsList.html', '/AnnouncerTeamsList.html',
    '/AnnouncerEventList2.html', '/AnnouncerAthletesList.html', '/AnnouncerResultsView.html',
    '/AnnouncerTeamView.html', '/AnnouncerOld.html', '/ResultsOptions.html', '/MultiReport.html',
    '/ScoreBreakdown.html', '/TopAthlete.html', '/TeamRelays.html', '/GetTeamScores.json', '/Bibs.html',
    '/events.html', '/events2.html', '/EventsOverview.html', '/GetEvent.json', '/EnterResults.html',
    '/newenterresults.html', '/newenterResultsData.json', '/JD.html', '/ccEnterResults.html',
    '/UpdateCCResults.html', '/EventList.json', '/EventOrder.html', '/eventCount.html', '/ScoreBoardSend.html',
    '/ScoreboardStuff.html', '/FourceLynxScoreboard.html', '/SubmitLynxResult.html', '/heatsheet.html',
    '/MeetProgram.html',
]


class HugeMeetPagesTest(MeetTestCase):
    """Every page that reads a round answers the huge meet (bench/run.py
    times them), and the server keeps serving."""

    def test_every_round_page_answers_at_once(self):
        self.open(huge_meet())
        for path in ROUND_PAGES:
            for event in (RUNNING, HIGH_JUMP, LONG_JUMP, RELAY, CROSS, HEPTATHLON, TRIPLE):
                for query in ('eventid=%d&roundid=0&command=eventresults' % event,
                              'eventid=%d&roundid=%d&heat=%d' % (event, HUGE, HUGE)):
                    with self.subTest(path=path, query=query):
                        self.assertLess(self.srv.get('%s?%s' % (path, query)).status, 500)
        self.assertEqual(self.srv.get('/events.html').status, 200)


def many(name, item, n):
    """A bracketed list argument of n items."""
    return '%s=[%s]' % (name, ','.join([item] * n))


def request_value_cases():
    """(method, path, body) of the requests of RequestValuesTest: counts,
    indexes and lists out of any range, on the huge meet."""
    ev = 'eventid=%d&roundid=0' % RUNNING
    field = 'eventid=%d&roundid=0' % HIGH_JUMP
    return [
        ('POST', '/enterresults.html', '&'.join('a%d=' % i for i in range(200000))),
        ('POST', '/enterresults.html', '%s&fields=%d' % (ev, HUGE)),
        ('POST', '/enterresults.html', '&'.join([ev, many('ids', '10', 200000), many('final', '10.5t', 200000),
                                                 many('finalwind', '1.0', 200000), many('dq', 'f', 200000)])),
        # Two million ids of no row in a round of 999 rows: each once
        # made a search of the whole round under the meet lock.
        ('POST', '/enterresults.html', 'eventid=%d&roundid=0&%s' % (FULL_HEAT, many('ids', '9', 1900000))),
        ('POST', '/JD.html', 'eventid=%d&roundid=0&' % FULL_HEAT + '&'.join('jd%d=1' % (100 + i) for i in range(200000))),
        ('POST', '/EventOrder.html', 'count=%d&' % HUGE + '&'.join(
            'eventid%d=%d&roundid%d=0' % (i, RUNNING, i) for i in range(50000))),
        ('POST', '/FinalMarkCalc.html', 'athletes=100000&fields=%d&header=[1,2]&' % HUGE + '&'.join(
            'field%d=[1,2]' % i for i in range(20000))),
        ('POST', '/FinalMarkCalc.html', 'athletes=%d&fields=%d' % (HUGE, HUGE)),
        ('POST', '/MarkConvert.html', 'count=%d&%s&%s' % (HUGE, many('mark', '1.55m', 100000),
                                                       many('type', 'metric', 100000))),
        ('POST', '/enterResultsSubmit.json', '%s&mark=1&precision=%d&id=11&col=%d&type=2' % (field, HUGE, HUGE)),
        ('POST', '/enterResultsSubmit.json', '%s&mark=1&precision=2&id=11&col=-%d&type=5&heat=%d' % (field, HUGE, HUGE)),
        ('POST', '/JD.html', '%s&jd10=%d&jd11=-%d' % (ev, HUGE, HUGE)),
        ('GET', '/SubmitLynxResult.html?eventid=%d&roundid=1&heat=%d&wind=1.0&lane1=%d&name1=x' % (RUNNING, HUGE, HUGE), None),
        ('GET', '/SubmitLynxResult.html?eventid=%d&roundid=-%d&heat=-%d&wind=1.0' % (RUNNING, HUGE, HUGE), None),
        ('GET', '/UpdateCCResults.html?eventid=%d&rowid=%d&bib=1&time=1:00' % (CROSS, HUGE), None),
        ('GET', '/UpdateCCResults.html?eventid=%d&rowid=-%d&bib=1&time=1:00' % (CROSS, HUGE), None),
        ('GET', '/heatsheet.html?%s&copies=%d' % (ev, HUGE), None),
        ('GET', '/MeetProgram.html?copies=%d' % HUGE, None),
        ('POST', '/MultiReport.html', 'reporttype=4&copies=%d&event%dround0=on' % (HUGE, RUNNING)),
        ('GET', '/LanePrefs.html?lanes=%d' % HUGE, None),
        ('GET', '/ScoreBoardSend.html?command=eventresults&eventid=%d&roundid=%d' % (HEPTATHLON, HUGE), None),
        ('GET', '/GetEvent.json?eventid=%d&roundid=%d' % (HEPTATHLON, HUGE), None),
        ('GET', '/newenterResultsData.json?%s&heat=-%d&sort=%d&view=%d' % (field, HUGE, HUGE, HUGE), None),
        ('GET', '/PdfHeatSheet.pdf?eventid=%d&roundid=-1' % LONG_JUMP, None),
    ]


class RequestValuesTest(MeetTestCase):
    """Counts, indexes and lists taken from a request: huge, negative or
    endless, each is answered and the server keeps serving (a form of
    200,000 arguments once took minutes to read; bench/run.py times them)."""

    def test_request_counts_and_indexes_are_held(self):
        self.open(huge_meet())
        for method, path, body in request_value_cases():
            with self.subTest(path=path, body=(body or '')[:80]):
                r = self.srv.post(path, body) if method == 'POST' else self.srv.get(path)
                self.assertLess(r.status, 500)
                self.assertEqual(self.srv.get('/events.html').status, 200)


class LookupsTest(MeetTestCase):
    """The small answers of page scripts that carry names or request values
    go out as plain text, exactly as stored or typed."""

    def test_lookups_answer_plain_text(self):
        self.open(hostile_meet())
        cases = [
            ('/AutoCap.html?text=%3Csvg/onload=alert(1)%3E', '<svg/onload=alert(1)>'),
            ('/GetAthlete.html?athleteid=12', '</script><b> A&M'),
            ('/GetAthleteTeamAbb.html?athleteid=11', '<b>&"'),
            ('/GetRelayTeamAbb.html?rteamid=20', 'A&M'),
            ('/GetRelayTeamName.html?rteamid=20', "A&M <Prep> O'Hara A"),
            ('/GetRelayTeamName.html?rteamid=-1&eventid=%d' % RELAY, "A&M <Prep> O'Hara B"),
            ('/GetAthlete.html?athleteid=999', '(Invalid)'),
        ]
        for path, text in cases:
            with self.subTest(path=path):
                r = self.srv.get(path)
                self.assertEqual(r.status, 200)
                self.assertTrue(r.headers['content-type'].startswith('text/plain'), r.headers)
                self.assertEqual(r.headers.get('x-content-type-options'), 'nosniff')
                self.assertEqual(r.text, text)


class SeedMarksTest(MeetTestCase):
    """The athlete editor reads field seeds as officials type them, and a
    seed it cannot read stores nothing and says which."""

    def post_seeds(self, seeds, fname=LONG_FIRST):
        form = {'id': '11', 'fname': fname, 'lname': LONG_LAST, 'gender': '2', 'team': '6'}
        for event, text in seeds.items():
            form['check%d' % event] = 'on'
            form['seed%d' % event] = text
        return self.srv.post('/EditAthlete.html', urllib.parse.urlencode(form))

    def seeds_of(self, folder):
        athlete = [a for a in self.saved_meet(folder)['athletes'] if a['id'] == 11][0]
        return {e['event']: tuple(e['seed']) for e in athlete['entries']}

    def test_field_seeds_typed_the_usual_way_are_kept(self):
        METRIC, ENGLISH, TIME = 2, 1, 3
        cases = [
            ('1.55', '5.20', (155, METRIC), (520, METRIC)),
            ('1.60m', '5-03', (160, METRIC), (4 * (5 * 12 + 3), ENGLISH)),
            ('5\'3"', '17\'1"', (4 * (5 * 12 + 3), ENGLISH), (4 * (17 * 12 + 1), ENGLISH)),
            ('', '0', (0, 0), (0, 0)),
        ]
        for high, long_, want_high, want_long in cases:
            with self.subTest(high=high, long=long_):
                folder = self.open(hostile_meet())
                r = self.post_seeds({HIGH_JUMP: high, LONG_JUMP: long_, RUNNING: '10.95'})
                self.assertIn('AthleteList.html', redirect_target(r.text) or '', r.text)
                seeds = self.seeds_of(folder)
                self.assertEqual(seeds[HIGH_JUMP], want_high)
                self.assertEqual(seeds[LONG_JUMP], want_long)
                self.assertEqual(seeds[RUNNING][1], TIME)

    def test_unreadable_seed_stores_nothing_and_says_which(self):
        for event, text, name in ((HIGH_JUMP, '1.5x5', 'High Jump'), (LONG_JUMP, '5,20', 'Long Jump'),
                                  (RUNNING, '<b>fast</b>', '100 Meter Dash')):
            with self.subTest(text=text):
                folder = self.open(hostile_meet())
                r = self.post_seeds({event: text}, fname='Renamed')
                self.assertIsNone(redirect_target(r.text))
                self.assertIn('could not be read', r.text)
                self.assertIn(name, r.text)
                self.assertIn(html.escape(text, quote=True), r.text)
                self.assertNotIn('<b>fast', r.text)
                saved = [a for a in self.saved_meet(folder)['athletes'] if a['id'] == 11][0]
                self.assertEqual(saved['first'], LONG_FIRST)


class ClassicSubmitTest(MeetTestCase):
    """The classic results submit never answers "OK" for a mark it could
    not read: such a post stores nothing and says where the mark was."""

    def submit(self, **lists):
        body = 'eventid=%d&roundid=0&fields=0&ids=[10,11,]' % RUNNING
        for name, items in lists.items():
            body += '&%s=[%s]' % (name, ''.join(urllib.parse.quote(i) + ',' for i in items))
        return self.srv.post('/enterresults.html', body).text

    def marks(self, folder):
        event = [e for e in self.saved_meet(folder)['events'] if e['id'] == RUNNING][0]
        return {r['athlete']: tuple(r['mark'])[:2] for r in event['rounds'][0]['rows']}

    def test_unreadable_marks_store_nothing(self):
        long_name = '%s %s (row 2)' % (LONG_FIRST, LONG_LAST)
        cases = [
            ({'final': ['20.00', '11.02t']},
             'Unreadable mark "20.00" in the final mark of Jos\u00e9 O\'Brien (row 1).'),
            # The comma splits the list: what stands in row 2 is "1".
            ({'final': ['10.95t', '1,02t']}, 'Unreadable mark "1" in the final mark of %s.' % long_name),
            ({'final': ['10.95t', '11.02t'], 'finalwind': ['+1.2w', 'windyw']},
             'Unreadable mark "windy" in the wind of %s.' % long_name),
        ]
        for lists, answer in cases:
            with self.subTest(lists=lists):
                folder = self.open(hostile_meet())
                self.assertEqual(self.submit(**lists), answer)
                self.assertEqual(self.marks(folder), {10: (0, 0), 11: (0, 0)})

    def test_marks_with_their_letters_are_stored(self):
        folder = self.open(hostile_meet())
        self.assertEqual(self.submit(final=['10.95t', 'i']), 'OK')
        self.assertEqual(self.marks(folder), {10: (109500, 3), 11: (0, 0)})


class LongNamesOnSheetsTest(MeetTestCase):
    """A name wider than its box on a printed sheet is set smaller or cut,
    never dropped."""

    def sheet_text(self, event):
        r = self.srv.get('/PdfHeatSheet.pdf?eventid=%d&roundid=0' % event)
        self.assertEqual(r.status, 200)
        out = subprocess.run(['pdftotext', '-layout', '-', '-'], input=r.body, capture_output=True, check=True)
        return out.stdout.decode('utf-8', 'replace')

    def test_longest_names_stay_on_every_round_sheet(self):
        self.open(hostile_meet())
        for event, shown in ((RUNNING, '5) %s %s' % (LONG_FIRST, LONG_LAST)),
                             (HIGH_JUMP, '1) %s %s' % (LONG_FIRST, LONG_LAST)),
                             (LONG_JUMP, '1) %s %s' % (LONG_FIRST, LONG_LAST)),
                             # Too long even when set smaller: cut at its end, with the mark.
                             (RELAY, "Jos\u00e9 O'Brien, %s %s, </script><b>\u2026" % (LONG_FIRST, LONG_LAST))):
            with self.subTest(event=event):
                self.assertIn(shown, self.sheet_text(event))


if __name__ == '__main__':
    unittest.main()
