"""A cross-country race scored as cross country on every view that shows
its team scores, and kept out of the meet's track standings.

The race is typed bib by bib (and time by time) into /UpdateCCResults.html
as the entry page's script sends it: 25 finishers of Alpha, Birch, Cedar
(five runners or more), Dale (four runners: no team score), the
non-scoring Guests and one unattached runner (team 0, non-scoring), in
this order:

    A B A U B D A B G B A B D C A B C A D C A C C A D

Team places (scoring 5, displacing 7, tie-breaker the 6th runner):
Alpha 1 3 5 8 11 (14) (16), its eighth runner none; Birch 2 4 6 7 9 (12);
Cedar 10 13 15 17 18, its fourth runner behind Alpha's seventh, who
displaces.  Alpha and Birch both score 28; Birch's sixth runner (12) is
ahead of Alpha's (14), so Birch wins.  Dale, four runners short of five,
neither scores nor displaces: every table lists it last, incomplete.  The women's 100 m, results posted
through the classic submit, makes the track standings: Alpha 16, Birch 13,
after 1 event, the same before and after the race.
"""
import html
import json
import unittest

from boardcase import BoardAndPrinterCase
from harness import redirect_target
from test_printing import pdf_facts
from test_scoreboard_display import DIV as BOARD_TEXT
from test_standings_current import html_text


def page_text(page):
    return html.unescape(html_text(page))

RACE, DASH = 1, 2
ALPHA, BIRCH, CEDAR, DALE, GUESTS = 11, 12, 13, 14, 15
ORDER = 'ABAUBDABGBABDCABCADCACCAD'
TEAM_OF = {'A': ALPHA, 'B': BIRCH, 'C': CEDAR, 'D': DALE, 'G': GUESTS, 'U': 0}
RUNNERS = [101 + i for i in range(len(ORDER))]  # athlete id = bib
DASH_POST = (b'eventid=2&roundid=0&fields=0&ids=[201,202,203,204,]&final=[12.00t,12.10t,12.20t,12.30t,]'
             b'&dq=[f,f,f,f,]')

# The race's team scores: place, team, score, team places, scorers, runners.
RACE_TEAMS = [(1, 'Birch', '28', [2, 4, 6, 7, 9, 12], 5, 6),
              (2, 'Alpha', '28', [1, 3, 5, 8, 11, 14, 16], 5, 8),
              (3, 'Cedar', '73', [10, 13, 15, 17, 18], 5, 5),
              (0, 'Dale', '', [], 5, 4)]
RACE_TABLE = ["Women's 5000 Meters Team Scores", 'Overall Team Score Runners',
              '1. Birch 28 2 4 6 7 9 (12)', '2. Alpha 28 1 3 5 8 11 (14) (16)', '3. Cedar 73 10 13 15 17 18',
              'Dale incomplete: 4 of 5 runners']
# Each finisher's finish place and team place (0: none).
TEAM_PLACES = [1, 2, 3, 0, 4, 0, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 13, 14, 0, 15, 16, 17, 18, 0, 0]
# The women's track standings: count, (place, team, points).
STANDINGS = (1, [(1, 'Alpha', 16.0), (2, 'Birch', 13.0)])


def race_meet(scoring_type=1, divisions=(), race_division=0):
    def entry(event, owner):
        return {'event': event, 'seed': (0, 0), 'owner': owner}

    athletes = [{'id': a, 'gender': 1, 'first': 'Rae', 'last': 'Runner%02d' % (i + 1), 'grade': 'Sr',
                 'team': TEAM_OF[c], 'bib': str(a), 'entries': [entry(RACE, a)]}
                for i, (a, c) in enumerate(zip(RUNNERS, ORDER))]
    athletes += [{'id': 201 + i, 'gender': 1, 'first': 'Dee', 'last': 'Dasher%d' % i, 'grade': 'Jr',
                  'team': team, 'entries': [entry(DASH, 201 + i)]}
                 for i, team in enumerate((ALPHA, BIRCH, ALPHA, BIRCH))]
    return {
        'name': 'Cross Country Meet', 'title': '', 'maxid': 300, 'round_counter': 3, 'bibs': '100-199',
        'scoring_type': scoring_type, 'gender_wording': 0,
        'events': [
            {'id': RACE, 'name': '5000 Meters', 'code': '5K', 'gender': 1, 'type': 128, 'nrounds': 1,
             'division': race_division, 'cc_scoring': 5, 'cc_displacing': 7, 'cc_tiebreak': 6,
             'rounds': [{'id': 1}]},
            {'id': DASH, 'name': '100 Meters', 'code': '100', 'gender': 1, 'type': 4, 'nrounds': 1, 'lanes': 8,
             'rounds': [{'id': 2, 'status': 1,
                         'rows': [{'athlete': 201 + i, 'heat': 0, 'lane': i} for i in range(4)]}]},
        ],
        'teams': [{'id': 0, 'name': 'Unattached', 'abbr': 'UNAT', 'non_scoring': 1},
                  {'id': ALPHA, 'name': 'Alpha', 'abbr': 'ALP'}, {'id': BIRCH, 'name': 'Birch', 'abbr': 'BIR'},
                  {'id': CEDAR, 'name': 'Cedar', 'abbr': 'CED'}, {'id': DALE, 'name': 'Dale', 'abbr': 'DAL'},
                  {'id': GUESTS, 'name': 'Guests', 'abbr': 'GST', 'non_scoring': 1}],
        'athletes': athletes,
        'divisions': list(divisions),
    }


def standings(objects, gender):
    """(count, [(place, team, points)]) of the standings object of a gender."""
    found = [o for o in objects if not o.get('bCrossCountry') and o['iGender'] == gender]
    assert len(found) == 1, objects
    return found[0]['iCount'], [(s['iPlace'], s['sTeamName'], float(s['sTeamScore'])) for s in found[0]['aScores']]


def race_teams(race):
    return [(s['iPlace'], s['sTeamName'], s['sTeamScore'], s['aPlaces'], s['iScorers'], s['iRunners'])
            for s in race['aScores']]


class CrossCountryScoresTest(BoardAndPrinterCase):
    """Each test opens the meet afresh; the board shows four lines a page."""
    BOARD_LINES = 4

    def type_race(self):
        """Types each finish line's bib, then its time, as the entry page
        sends them; returns the last answer."""
        for row, bib in enumerate(RUNNERS):
            self.srv.get('/UpdateCCResults.html?eventid=%d&rowid=%d&bib=%d' % (RACE, row, bib))
            r = self.srv.get('/UpdateCCResults.html?eventid=%d&rowid=%d&time=15:%02d' % (RACE, row, row + 1))
            self.assertTrue(r.text.startswith('[{'), r.text)
        return r.text

    def scored(self, **meet):
        """Opens the meet afresh, posts the 100 m and types the race; returns
        the team-score objects of the meet read before the race."""
        self.open(race_meet(**meet))
        self.assertEqual(self.srv.post('/enterresults.html', DASH_POST).text, 'OK')
        before = json.loads(self.srv.get('/GetTeamScores.json').text)
        self.type_race()
        return before

    def test_team_scores_data(self):
        before = self.scored()
        self.assertEqual(standings(before, 1), STANDINGS)
        # The race's own object.
        race = json.loads(self.srv.get('/GetTeamScores.json?eventid=%d' % RACE).text)
        self.assertEqual((race['sTitle'], race['bCrossCountry'], race['iEventId']),
                         ("Women's 5000 Meters Team Scores", True, RACE))
        self.assertEqual(race_teams(race), RACE_TEAMS)
        # Every table: the standings as they were, then the race.
        after = json.loads(self.srv.get('/GetTeamScores.json').text)
        self.assertEqual(after[:-1], before)
        self.assertEqual(after[-1], race)
        # The entry page's answer: each line's team place as its score.
        lines = self.srv.get('/UpdateCCResults.html?eventid=%d' % RACE).text
        scores = [s.split("'")[0] for s in lines.split("szScore: '")[1:]][:-1]
        self.assertEqual(scores, [str(p) if p else '--' for p in TEAM_PLACES])
        # The results page's data: places in finish order, team places as points.
        event = json.loads(self.srv.get('/GetEvent.json?eventid=%d&roundid=1' % RACE).text)
        self.assertEqual([(r['iOverallPlace'], float(r['sScore'])) for r in event['aResults']],
                         [(i + 1, float(p)) for i, p in enumerate(TEAM_PLACES)])

    def test_pages(self):
        # Each page: what its text must hold, in order.
        pages = [
            ('/ViewTeamResults.html',
             ["Women's Team Scores", 'After 1 Event', '1. Alpha 16', '2. Birch 13'] + RACE_TABLE),
            ('/ccEnterResults.html?eventid=%d' % RACE, RACE_TABLE),
            ('/ViewNormalResults.html?eventid=%d&roundid=0' % RACE,
             ['1. Rae Runner01 Sr Alpha 15:01.00 1', '4. Rae Runner04 Sr Unattached 15:04.00 5.',
              '25. Rae Runner25 Sr Dale 15:25.00'] + RACE_TABLE),
            ('/ViewNormalResults.html?eventid=%d&roundid=0' % DASH,
             ["Women's Team Scores", 'After 1 Event', '1. Alpha 16', '2. Birch 13']),
        ]
        self.scored()
        for path, wanted in pages:
            with self.subTest(path=path):
                r = self.srv.get(path)
                self.assertEqual(r.status, 200)
                self.assert_in_order(page_text(r.text), wanted)
        # The track pages never show the race's table points.
        self.assertNotIn('5000 Meters', page_text(self.srv.get('/ViewNormalResults.html?eventid=%d&roundid=0'
                                                               % DASH).text))

    def test_browser_board(self):
        self.scored()
        screens = [
            ('gender=1&division=0&eventid=%d' % RACE,
             ["Women's 5000 Meters Team Scores", '1', 'Birch', '28', '2', 'Alpha', '28', '3', 'Cedar', '73',
              'Dale (incomplete: 4 of 5 runners)']),
            ('gender=1&division=0', ["Women's Team Scores", '1', 'Alpha', '16', '2', 'Birch', '13', 'After 1 Event']),
        ]
        for query, wanted in screens:
            with self.subTest(query=query):
                self.assertEqual(self.srv.get('/ScoreBoardSendTeamScores.html?' + query).status, 200)
                texts = BOARD_TEXT.findall(self.srv.get('/ScoreboardStuff.html').text)[33::34]
                self.assert_in_order(' '.join(t for _, _, t in texts), wanted)

    def test_tcp_board(self):
        self.scored()
        mark = self.listener.mark()
        self.assertEqual(self.srv.get('/ScoreBoardSendTeamScores.html?gender=1&division=0&eventid=%d' % RACE).status,
                         200)
        header = b"\r10120    1%5.5d00000Women's 5000 Meters Team Scores" % RACE
        self.assertEqual(self.board_lines(mark, header),
                         [(b'1', b'Birch', b'BIR', b'2 4 6 7 9 (12)', b'28'),
                          (b'2', b'Alpha', b'ALP', b'1 3 5 8 11 (14) (16)', b'28'),
                          (b'3', b'Cedar', b'CED', b'10 13 15 17 18', b'73'),
                          (b'', b'Dale', b'DAL', b'incomplete: 4 of 5 runners', b'')])
        # The standings' page: the 100 m alone.
        mark = self.listener.mark()
        self.assertEqual(self.srv.get('/ScoreBoardSendTeamScores.html?gender=1&division=0').status, 200)
        header = b"\r10120    10000000000Women's Team Scores".ljust(61) + b'After 1 '
        self.assertEqual([line[:3] + line[4:] for line in self.board_lines(mark, header)],
                         [(b'1', b'Alpha', b'ALP', b'16'), (b'2', b'Birch', b'BIR', b'13'), (b'', b'', b'', b''),
                          (b'', b'', b'', b'')])

    def test_printed_meet_results(self):
        self.scored()
        mark = self.cups.mark()
        r = self.srv.post('/MultiReport.html',
                          b'reporttype=4&printer=TestPDF&copies=1&event1round0=on&event2round0=on')
        self.assertEqual(redirect_target(r.text), 'Events.html')
        jobs = self.cups.wait_for_jobs(1, mark)
        _, text = pdf_facts(jobs[0][2])
        text = ' '.join(text.split())
        self.assert_in_order(text, ["Women's Team Scores", 'After 1 Event', '1) Alpha 16', '2) Birch 13'])
        self.assert_in_order(text, ["Women's 5000 Meters Team Scores", '1) Birch 28', '2 4 6 7 9 (12)',
                              '2) Alpha 28', '1 3 5 8 11 (14) (16)', '3) Cedar 73', '10 13 15 17 18',
                              'Dale', 'incomplete: 4 of 5 runners'])

    def test_races_of_a_division(self):
        # Team scores by division: the race is listed with its division's
        # tables, not with another's, and once on the team page.
        self.scored(scoring_type=3, divisions=[{'id': 7, 'name': 'JV'}, {'id': 8, 'name': 'Varsity'}],
                    race_division=8)
        titles = [[o['sTitle'] for o in json.loads(self.srv.get('/GetTeamScores.json?division=%s' % d).text)]
                  for d in ('JV', 'Varsity')]
        self.assertNotIn("Women's 5000 Meters Team Scores", titles[0])
        self.assertEqual(titles[1][-1], "Women's 5000 Meters Team Scores")
        page = page_text(self.srv.get('/ViewTeamResults.html').text)
        self.assertEqual(page.count("Women's 5000 Meters Team Scores"), 1)


if __name__ == '__main__':
    unittest.main()
