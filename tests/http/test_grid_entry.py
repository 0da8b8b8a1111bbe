"""Black-box tests of the results-entry grid against the real program: the
one-cell store "/enterResultsSubmit.json", the grid data
"/newenterResultsData.json" and the grid page "/newenterresults.html".
The meet is written at test time by tests/tools/lvm.py."""
import html
import json
import os
import re
import unittest
import urllib.parse

from meetcase import MeetTestCase, lvm, open_new_meet


# Events of the grid meet.
E1, E2, E3, XC, HJ = 1, 2, 3, 4, 5
TEAM = 10
NO_ROUND = 'content="0;url=error.html?error=Event+or+Round+ID+not+found."'


def grid_meet():
    """E1 a girls' long jump (athletes 12 and 13 in flight 0, no wind); E2 a
    boys' 100 m with wind, 8 lanes (21 to 23 in heat 0); E3 a shot put with
    an athlete named O'Brien <b> of team "A&M"; a cross-country race; a
    high jump in two flights (12 and 14, then 13) with two heights."""
    def rows(ids, heat=0):
        return [{'athlete': a, 'heat': heat, 'lane': i} for i, a in enumerate(ids)]

    return {
        'name': 'Grid Meet', 'title': '', 'maxid': 60, 'round_counter': 20,
        'events': [
            {'id': E1, 'name': 'Long Jump', 'code': 'LJ', 'gender': 1, 'type': 1, 'nrounds': 1,
             'rounds': [{'id': 1, 'status': 1, 'rows': rows([12, 13])}]},
            {'id': E2, 'name': '100 Meters', 'code': '100', 'gender': 2, 'type': 4, 'nrounds': 1, 'wind': 1,
             'rounds': [{'id': 2, 'status': 1, 'rows': [{'athlete': a, 'heat': 0, 'lane': 3 + i}
                                                          for i, a in enumerate((21, 22, 23))]}]},
            {'id': E3, 'name': 'Shot Put', 'code': 'SP', 'gender': 2, 'type': 1, 'nrounds': 1,
             'rounds': [{'id': 3, 'status': 1, 'rows': rows([31])}]},
            {'id': XC, 'name': '5000 Meters XC', 'code': 'XC', 'gender': 2, 'type': 128, 'nrounds': 1,
             'rounds': [{'id': 4, 'status': 1, 'rows': rows([21, 22])}]},
            {'id': HJ, 'name': 'High Jump', 'code': 'HJ', 'gender': 1, 'type': 2, 'nrounds': 1, 'measure': 1,
             'rounds': [{'id': 5, 'status': 1, 'rows': rows([12, 14]) + rows([13], heat=1),
                         'mark_lists': [[(150, 2), (155, 2)]]}]},
        ],
        'teams': [{'id': 0, 'name': 'Unattached'}, {'id': TEAM, 'name': 'A&M', 'abbr': 'A&M'}],
        'athletes': [
            {'id': 12, 'gender': 1, 'first': 'Ada', 'last': 'Lund', 'team': TEAM},
            {'id': 13, 'gender': 1, 'first': 'Bea', 'last': 'Kim', 'team': 0},
            {'id': 14, 'gender': 1, 'first': 'Cora', 'last': 'Dunn', 'team': 0},
            {'id': 21, 'gender': 2, 'first': 'Cal', 'last': 'Ng', 'team': TEAM},
            {'id': 22, 'gender': 2, 'first': 'Dan', 'last': 'Oh', 'team': TEAM},
            {'id': 23, 'gender': 2, 'first': 'Eli', 'last': 'Po', 'team': TEAM},
            {'id': 31, 'gender': 2, 'first': 'Finn', 'last': "O'Brien <b>", 'team': TEAM},
        ],
        'divisions': [], 'relays': [],
    }


def open_grid_meet(srv, name='grid'):
    """Writes the grid meet into a folder of its own and opens it; returns
    the folder."""
    return open_new_meet(srv, name, grid_meet())


def form(**args):
    return urllib.parse.urlencode(args)


class GridEntryTest(MeetTestCase):
    def setUp(self):
        self.folder = self.open(grid_meet())

    def assertHas(self, part, text):
        """assertIn without the whole page in the message."""
        if part not in text:
            self.fail('%r is not in the answer (%d bytes)' % (part, len(text)))

    def submit(self, **args):
        return self.srv.post('/enterResultsSubmit.json', form(**args)).text

    def data(self, query):
        return self.srv.get('/newenterResultsData.json?' + query).text

    @staticmethod
    def round_of(meet, event):
        return [e for e in meet['events'] if e['id'] == event][0]['rounds'][0]

    def test_required_arguments_in_order(self):
        args = [('mark', '5.21'), ('precision', '-1'), ('id', '12'), ('col', '0'), ('type', '2')]
        missing = ['Error: Mark not found', 'Error: Precision not found', 'Error: Id not found',
                   'Error: Col not found', 'Error: Type not found']
        for n, text in enumerate(missing):
            with self.subTest(given=n):
                body = 'eventid=%d&roundid=0&' % E1 + '&'.join('%s=%s' % a for a in args[:n])
                self.assertEqual(self.srv.post('/enterResultsSubmit.json', body).text, text)
        # A view given with a missing argument is kept all the same.
        self.assertEqual(self.submit(eventid=E1, roundid=0, view=1), 'Error: Mark not found')
        self.assertIn("iFinalMarkType: 1,", self.data('eventid=%d&roundid=0' % E1))

    def test_field_attempt_store_and_views(self):
        text = self.submit(eventid=E1, roundid=0, view=2, heat=0, mark='5.21', precision=-1, id=12, col=0, type=2)
        self.assertTrue(text.startswith(
            "[ { iFinalMarkType: 2, sFinalMarkValue: '5.21', bFinalMarkAuto: true, iFinalMarkPrecision: 0, iId: 12, "
            "aCols: [{  iType: 2, sValue: '5.21', bAuto: true, bBest: false} , {  iType: 2, sValue: '',"), text)
        self.assertTrue(text.endswith('] }]'), text)
        first, second = text.split('}, {', 1)[0], text.split('] }, {', 1)[1]
        self.assertEqual(first.count('iType: 2'), 6)
        self.assertIn('iId: 13,', second)
        self.assertEqual(second.count('iType: 2'), 6)

        english = self.data('eventid=%d&roundid=0&view=1' % E1)
        self.assertIn("iFinalMarkType: 1, sFinalMarkValue: '', ", english)
        self.assertIn("{  iType: 1, sValue: '17-01.00', bAuto: true, bBest: false}", english)
        # The English view is kept in the event: later requests without a
        # view use it, and so does the saved meet.
        self.assertIn("sValue: '17-01.00'", self.data('eventid=%d&roundid=0' % E1))
        self.assertNotIn('iType: 2', self.data('eventid=%d&roundid=0' % E1))
        # A view other than 1 or 2 is used as metric but not kept.
        self.assertIn("sValue: '5.21'", self.data('eventid=%d&roundid=0&view=7' % E1))
        self.assertIn("sValue: '17-01.00'", self.data('eventid=%d&roundid=0' % E1))
        meet = self.saved_meet(self.folder)
        self.assertEqual([e['measure'] for e in meet['events'] if e['id'] == E1], [1])
        row = self.round_of(meet, E1)['rows'][0]
        self.assertEqual(row['athlete'], 12)
        self.assertEqual(row['attempts'][0], (521, 2))

    def test_grid_english_quarter_is_kept(self):
        # The grid posts English marks as feet-inches.quarter.
        text = self.submit(eventid=E1, roundid=0, view=1, heat=0, mark='17-1.2', precision=-1, id=12, col=1,
                           type=1)
        self.assertIn("{  iType: 1, sValue: '17-01.50', bAuto: true, bBest: false}", text)
        text = self.submit(eventid=E1, roundid=0, view=1, heat=0, mark='17-1.3', precision=-1, id=12, col=2,
                           type=1)
        self.assertIn("{  iType: 1, sValue: '17-01.75', bAuto: true, bBest: false}", text)

    def test_heat_wind_and_typed_final(self):
        text = self.submit(eventid=E2, roundid=0, mark='+1.5', precision=-1, id=0, col=-1, type=5, heat=0)
        self.assertTrue(text.startswith(
            "[ {iFinalMarkType: 5, sFinalMarkValue: '+1.5', bFinalMarkAuto: true, iFinalMarkPrecision: 0, iId: 0, "
            "aCols: []}, {"), text)
        self.assertEqual(text.count('aCols: []'), 4)

        text = self.submit(eventid=E2, roundid=0, mark='12.34', precision=-1, id=21, col=-1, type=3, heat=0)
        self.assertIn(" iFinalMarkType: 3, sFinalMarkValue: '12.34', bFinalMarkAuto: false, iFinalMarkPrecision: 2, "
                      "iId: 21, aCols: [] }", text)
        text = self.submit(eventid=E2, roundid=0, mark='10.9', precision=-1, id=22, col=-1, type=3, heat=0)
        self.assertIn("sFinalMarkValue: '10.9', bFinalMarkAuto: false, iFinalMarkPrecision: 1, iId: 22,", text)
        text = self.submit(eventid=E2, roundid=0, mark='', precision=-1, id=22, col=-1, type=3, heat=0)
        self.assertIn("sFinalMarkValue: '', bFinalMarkAuto: true, iFinalMarkPrecision: -1, iId: 22,", text)
        rows = {r['athlete']: r for r in self.round_of(self.saved_meet(self.folder), E2)['rows']}
        self.assertEqual((rows[21]['mark'], rows[21]['mark_source']), ((123400, 3), 2))
        self.assertEqual((rows[22]['mark'], rows[22]['mark_source']), ((0, 3), 0))

    def test_refused_stores_change_nothing(self):
        base = dict(eventid=E1, roundid=0, heat=0, mark='5.21', precision=-1, id=12, col=0, type=2)
        cases = [
            (dict(id=999), 'Error: Athlete Seed not found'),
            (dict(heat=1), 'Error: Athlete not in heat'),
            (dict(col=-5), 'Error: Col out of range'),
            (dict(col=256), 'Error: Col out of range'),
            (dict(col=2147483647), 'Error: Col out of range'),
            (dict(type=9), 'Error: Type out of range'),
            (dict(eventid=E2, id=0, col=-1, type=5, heat=1), 'Error: Heat out of range'),
            (dict(eventid=E2, id=0, col=-1, type=5, heat=-1), 'Error: Heat out of range'),
            (dict(eventid=E2, id=0, col=-1, type=5, heat=2000000000), 'Error: Heat out of range'),
        ]
        for change, answer in cases:
            with self.subTest(change=change):
                self.assertEqual(self.submit(**dict(base, **change)), answer)
        for query in ('eventid=99999&roundid=0', 'eventid=%d&roundid=1' % E1, 'eventid=%d&roundid=-1' % E1,
                      'eventid=%d&roundid=0' % XC):
            with self.subTest(query=query):
                for r in (self.srv.post('/enterResultsSubmit.json', query + '&mark=1&precision=0&id=21&col=-1&type=3'),
                          self.srv.get('/newenterResultsData.json?' + query),
                          self.srv.get('/newenterresults.html?' + query)):
                    self.assertIn(NO_ROUND, r.text)
        meet = self.saved_meet(self.folder)
        self.assertEqual(self.round_of(meet, E1)['rows'][0]['attempts'], [])
        self.assertEqual(self.round_of(meet, E2)['heat_winds'], [])
        self.assertEqual(self.round_of(meet, XC)['rows'][0]['athlete'], 21)

    def test_a_store_is_saved(self):
        self.submit(eventid=E1, roundid=0, heat=0, mark='6.02', precision=-1, id=13, col=3, type=2)

        def attempts(meet):
            return [r['attempts'] for r in self.round_of(meet, E1)['rows'] if r['athlete'] == 13][0]
        self.wait_for_autosave(self.folder, lambda meet: attempts(meet)[3:4] == [(602, 2)])
        with open(os.path.join(self.folder, 'MeetData.LVM'), 'rb') as f:
            self.assertEqual(len(attempts(lvm.read_meet(f.read()))), 6)  # the answer read columns 0 to 5

    def test_data_answers(self):
        self.assertEqual(self.data('eventid=%d&roundid=0&heat=7' % E1), '[]')
        # A running event with wind answers its heat wind first, even empty.
        self.assertTrue(self.data('eventid=%d&roundid=0&heat=5' % E2).startswith(
            "[ {iFinalMarkType: 5, sFinalMarkValue: '', bFinalMarkAuto: true, iFinalMarkPrecision: 0, iId: 5, "
            "aCols: []}]"))
        heights = self.data('eventid=%d&roundid=0&heat=1' % HJ)
        self.assertIn('iId: 13,', heights)
        self.assertEqual(heights.count('iType: 4,'), 2)
        self.assertNotIn('iId: 12,', heights)
        # Name order stays in the round.
        self.data('eventid=%d&roundid=0&sort=2' % E2)
        self.assertEqual([r['athlete'] for r in self.round_of(self.saved_meet(self.folder), E2)['rows']], [21, 22, 23])

    def test_pages(self):
        page = self.srv.get('/newenterresults.html?eventid=%d&roundid=0' % E1).text
        self.assertTrue(page.startswith('<!DOCTYPE HTML>'), page[:40])
        self.assertHas('<title>Lorvane Track & Field</title>', page)
        self.assertHas("<div id='id12col0' class='editable distance' onClick='editMe(0, 0);'>&nbsp;</div>", page)
        self.assertHas("<div id='final13' class='editable distance' onClick='editMe(1, -1);'>&nbsp;</div>", page)
        self.assertHas('buildArrays([ 12, 13], 6);', page)
        self.assertHas('Enter Results- Field Distand', page)
        self.assertNotIn('Select Flight', page)
        self.assertHas("id='tAttempts' size='6' value='6'", page)
        self.assertHas('function ButtonHover(', page)
        self.assertHas('var iView = 2;', page)

        page = self.srv.get('/newenterresults.html?eventid=%d&roundid=0&heat=4' % E2).text
        self.assertHas("<div id='wind0' class='editable wind' onClick='editMe(0, -1);'>&nbsp;</div>", page)
        self.assertHas("<div id='final21' class='editable time' onClick='editMe(1, -1);'>&nbsp;</div>", page)
        self.assertHas('buildArrays([ 0, 21, 22, 23], 0);', page)
        self.assertHas('var iHeat = 0;', page)  # one heat: heat 0 whatever was asked
        self.assertHas('Enter Results- Running', page)
        self.assertNotIn('rEnglish', page)

        page = self.srv.get('/newenterresults.html?eventid=%d&roundid=0' % E3).text
        self.assertHas('Finn O&#39;Brien &lt;b&gt;', page)
        self.assertHas('<i>A&amp;M</i>', page)
        self.assertNotIn('<b>', page.split('<body>')[1].replace('<b>Grid Meet</b>', ''))

        page = self.srv.get('/newenterresults.html?eventid=%d&roundid=0&heat=1&view=1' % HJ).text
        self.assertHas('Select Flight', page)
        self.assertHas("location.href='/newenterresults.html?eventid=%d&roundid=0&view=1&sort=1&heat=1'" % HJ, page)
        self.assertHas('<td class=\'titleSubSmallCol\' align=\'center\'>4\'11"</td>', page)  # 150 cm, English
        self.assertHas("<div id='id13col1' class='editable height' onClick='editMe(0, 1);'>", page)
        self.assertHas('buildArrays([ 13], 2);', page)
        page = self.srv.get('/newenterresults.html?eventid=%d&roundid=0&heat=-1' % HJ).text
        self.assertHas('Select Flight', page)
        self.assertNotIn('buildArrays(', page.split('</head>')[1])


# The long jump of the classic-then-grid meet: Dev Evans of A&M Prep ties
# Cal Cook and Don Dale at 6.10 on every valid mark (third, 5 points each).
LJ = 1
ABE, BEN, DEV, CAL, DON = 10, 11, 12, 13, 14
JUMPERS = {ABE: ('Abe', 'Ash', 6), BEN: ('Ben', 'Bell', 7), DEV: ('Dev', 'Evans', 5), CAL: ('Cal', 'Cook', 6),
           DON: ('Don', 'Dale', 8)}
TEAMS = {5: 'A&M Prep', 6: 'Summit Academy', 7: 'Valley', 8: 'Ridge'}
SERIES = {ABE: ['6.50', '6.20', 'FOUL', '', '', ''],
          BEN: ['6.30', 'FOUL', '6.00', 'PASS', 'FOUL', 'FOUL'],
          DEV: ['6.00', 'FOUL', '6.05', 'PASS', 'FOUL', '6.10'],
          CAL: ['6.05', '6.10', 'FOUL', 'FOUL', '6.00', 'PASS'],
          DON: ['6.10', '6.00', '6.05', '', '', '']}
BEST = {ABE: '6.50', BEN: '6.30', DEV: '6.10', CAL: '6.10', DON: '6.10'}


def jump_meet():
    return {
        'name': 'Jumps', 'title': '', 'maxid': 40, 'round_counter': 2, 'scoring_type': 1,
        'events': [{'id': LJ, 'name': 'Long Jump', 'code': 'LJ', 'gender': 2, 'type': 1, 'nrounds': 1,
                    'measure': 2, 'rounds': [{'id': 1, 'status': 1, 'rows': [
                        {'athlete': a, 'heat': 0, 'lane': i} for i, a in enumerate(JUMPERS)]}]}],
        'teams': [{'id': 0, 'name': 'Unattached'}] + [
            {'id': t, 'name': name, 'abbr': ''.join(word[0] for word in name.split())} for t, name in TEAMS.items()],
        'athletes': [{'id': a, 'gender': 2, 'first': first, 'last': last, 'grade': 'Sr', 'team': team,
                      'entries': [{'event': LJ, 'seed': (0, 0), 'owner': a}]}
                     for a, (first, last, team) in JUMPERS.items()],
        'divisions': [], 'relays': [],
    }


def classic_post(series, finals):
    """The classic page's Save of the whole flight: each mark with its unit
    letter as the page sends it."""
    def item(text):
        return 'i' if text == '' else text if text in ('FOUL', 'PASS') else text + 'm'

    ids = list(JUMPERS)
    body = 'eventid=%d&roundid=0&fields=6&ids=[%s]' % (LJ, ''.join('%d,' % a for a in ids))
    for c in range(6):
        body += '&field%d=[%s]' % (c, ''.join(item(series[a][c]) + ',' for a in ids))
    body += '&final=[%s]&dq=[%s]' % (''.join(item(finals[a]) + ',' for a in ids), 'f,' * len(ids))
    return body


class ClassicThenGridTest(MeetTestCase):
    """The long jump saved on the classic page (Calc Best, Save), then one
    of Dev Evans' marks changed: his mark, series, place and points agree on
    the results page, in GetEvent.json and in the team scores."""

    def shown(self):
        """What the readers show: {athlete: (place, mark, points, series)}
        from GetEvent.json, each row found the same on the results page, and
        the team totals {team: points}."""
        data = json.loads(self.srv.get('/GetEvent.json?eventid=%d&roundid=1' % LJ).text)
        rows = {r['iAthleteId']: (r['iOverallPlace'], r['sMetricMark'], float(r['sScore']),
                                  [f['sMetricMark'] for f in r['aFields']]) for r in data['aResults']}
        page = html.unescape(' '.join(re.sub(r'<[^>]*>', ' ', self.srv.get(
            '/ViewNormalResults.html?eventid=%d&roundid=0' % LJ).text).replace('&nbsp;', ' ').split()))
        for a, (place, mark, points, _) in rows.items():
            first, last, team = JUMPERS[a]
            # The points in their two cells: "4" and ".5".
            whole, thousandths = int(points), round((points - int(points)) * 1000)
            shown = '%d' % whole + (' .' + ('%03d' % thousandths).rstrip('0') if thousandths else '')
            # Place, name, grade, team, the mark in feet and in metres, points.
            self.assertRegex(page, r'%d\. %s %s Sr %s \S+ %s %s ' % (
                place, first, last, re.escape(TEAMS[team]), re.escape(mark), re.escape(shown)))
        men = [o for o in json.loads(self.srv.get('/GetTeamScores.json').text) if o['iGender'] == 2][0]
        return rows, {s['sTeamName']: float(s['sTeamScore']) for s in men['aScores']}

    CASES = [
        # (what, how, Dev's mark, his series, places and points of Abe, Ben,
        # Dev, Cal, Don, the totals of A&M Prep and Summit Academy)
        ('a better trial', ('grid', 5, '6.40'), '6.40', {5: '6.40'},
         [1, 3, 2, 4, 4], [10, 6, 8, 4.5, 4.5], (8, 14.5)),
        ('a worse trial over a foul', ('grid', 1, '5.90'), '6.10', {1: '5.90'},
         [1, 2, 3, 4, 4], [10, 8, 6, 4.5, 4.5], (6, 14.5)),
        ('a foul over the best', ('grid', 5, 'FOUL'), '6.05', {5: 'FOUL'},
         [1, 2, 5, 3, 3], [10, 8, 4, 5.5, 5.5], (4, 15.5)),
        ('a pass over a valid mark', ('grid', 0, 'PASS'), '6.10', {0: 'PASS'},
         [1, 2, 5, 3, 3], [10, 8, 4, 5.5, 5.5], (4, 15.5)),
        ('a mark typed over the series', ('grid', -1, '6.20'), '6.20', {},
         [1, 2, 3, 4, 4], [10, 8, 6, 4.5, 4.5], (6, 14.5)),
        ('the series saved again without Calc Best', ('classic', 5, '6.40'), '6.40', {5: '6.40'},
         [1, 3, 2, 4, 4], [10, 6, 8, 4.5, 4.5], (8, 14.5)),
    ]

    def test_a_changed_mark_after_the_classic_save(self):
        for what, (page, col, text), mark, changed, places, points, totals in self.CASES:
            with self.subTest(what):
                self.open(jump_meet())
                self.assertEqual(self.srv.post('/enterresults.html', classic_post(SERIES, BEST)).text, 'OK')
                rows, teams = self.shown()
                self.assertEqual([rows[a][0] for a in JUMPERS], [1, 2, 3, 3, 3])
                self.assertEqual(rows[DEV][1:], ('6.10', 5.0, SERIES[DEV]))
                if page == 'grid':
                    answer = self.srv.post('/enterResultsSubmit.json', form(
                        eventid=LJ, roundid=0, view=2, heat=0, mark=text, precision=-1, id=DEV, col=col,
                        type=2)).text
                    self.assertTrue(answer.startswith('[ {'), answer)
                else:
                    # The page's finals as it last showed them.
                    series = dict(SERIES)
                    series[DEV] = [text if c == col else t for c, t in enumerate(SERIES[DEV])]
                    self.assertEqual(self.srv.post('/enterresults.html', classic_post(series, BEST)).text, 'OK')
                rows, teams = self.shown()
                series = [changed.get(c, t) for c, t in enumerate(SERIES[DEV])]
                self.assertEqual(rows[DEV][1], mark)
                self.assertEqual(rows[DEV][3], series)
                self.assertEqual([rows[a][0] for a in JUMPERS], places)
                self.assertEqual([rows[a][2] for a in JUMPERS], points)
                self.assertEqual((teams['A&M Prep'], teams['Summit Academy']), totals)


if __name__ == '__main__':
    unittest.main()
