"""Every reader of points, places and standings sees every round scored as
its marks stand, whichever pages were read before: results are entered only
through the pages that store marks (POST /enterresults.html, the grid's
store), then each reader is asked without any results page having been
opened first.  The readers: the team-score data and page, the score
breakdown and top athletes, both scoreboards (the TCP board's bytes on a
listening socket, the browser board's screen), the printed meet results'
team tables (on a private cupsd) and the results views and exports.

The meet (scoring by gender): Alpine (ALP) and Birch (BIR), men's 100 m
of one round, men's 200 m of two rounds (prelims, then a final seeded with
two of them)."""
import html
import json
import os
import re
import unittest

from boardcase import BoardAndPrinterCase
from harness import redirect_target, wait_until
from test_printing import pdf_facts
# One text of the browser scoreboard's screen: 34 divs each, the last the text.
from test_scoreboard_display import DIV as BOARD_TEXT

ALP, BIR = 5, 6
DASH, TWO = 1, 2
ATHLETES = {10: ('Able', ALP), 11: ('Baker', BIR), 12: ('Cole', ALP), 13: ('Dunn', BIR)}

# Times posted: Able wins both, Baker second; in the 100 m Cole and Dunn
# third and fourth.  Points 10, 8, 6, 5: Alpine 10 + 6 + 10, Birch 8 + 5 + 8.
DASH_POST = b'eventid=1&roundid=0&fields=0&ids=[10,11,12,13,]&final=[11.00t,11.10t,11.20t,11.30t,]&dq=[f,f,f,f,]'
PRELIM_POST = b'eventid=2&roundid=0&fields=0&ids=[10,11,12,13,]&final=[22.00t,22.10t,22.20t,22.30t,]&dq=[f,f,f,f,]'
FINAL_POST = b'eventid=2&roundid=1&fields=0&ids=[10,11,]&final=[21.90t,22.05t,]&dq=[f,f,]'
STANDINGS = [(1, 'Alpine', 26), (2, 'Birch', 21)]


def standings_meet():
    def rows(ids):
        return [{'athlete': a, 'heat': 0, 'lane': lane} for lane, a in enumerate(ids)]

    def entry(event, owner):
        return {'event': event, 'seed': (0, 0), 'owner': owner}

    return {
        'name': 'Standings Meet', 'title': '', 'maxid': 20, 'round_counter': 3, 'scoring_type': 1,
        'gender_wording': 0,
        'events': [
            {'id': DASH, 'name': '100 Meters', 'code': '100', 'gender': 2, 'type': 4, 'nrounds': 1, 'lanes': 8,
             'rounds': [{'id': 1, 'status': 1, 'rows': rows([10, 11, 12, 13])}]},
            {'id': TWO, 'name': '200 Meters', 'code': '200', 'gender': 2, 'type': 4, 'nrounds': 2, 'lanes': 8,
             'rounds': [{'id': 2, 'status': 1, 'rows': rows([10, 11, 12, 13])},
                        {'id': 3, 'status': 1, 'qual': 1, 'rows': rows([10, 11])}]},
        ],
        'teams': [{'id': 0, 'name': 'Unattached'}, {'id': ALP, 'name': 'Alpine', 'abbr': 'ALP'},
                  {'id': BIR, 'name': 'Birch', 'abbr': 'BIR'}],
        'athletes': [{'id': i, 'gender': 2, 'first': 'Al', 'last': last, 'grade': 'Sr', 'team': team,
                      'entries': [entry(DASH, i), entry(TWO, i)]} for i, (last, team) in ATHLETES.items()],
        'divisions': [],
    }


def team_scores_json(text):
    """The men's standings of /GetTeamScores.json: (count, [(place, team, points)])."""
    men = [o for o in json.loads(text) if o['iGender'] == 2]
    assert len(men) == 1, text
    return men[0]['iCount'], [(s['iPlace'], s['sTeamName'], float(s['sTeamScore'])) for s in men[0]['aScores']]


def html_text(html):
    """The page's text without its tags, blanks made single."""
    return ' '.join(re.sub(r'<[^>]*>', ' ', html).replace('&nbsp;', ' ').split())


class StandingsCurrentTest(BoardAndPrinterCase):
    """Each test opens the meet afresh; the board shows two lines a page."""

    def entered(self, posts=(DASH_POST, PRELIM_POST, FINAL_POST)):
        """Opens the meet afresh and enters its results through the classic
        submit, nothing else; returns the meet's folder."""
        folder = self.open(standings_meet())
        for body in posts:
            self.assertEqual(self.srv.post('/enterresults.html', body).text, 'OK', body)
        return folder

    def assert_json_standings(self):
        self.assertEqual(team_scores_json(self.srv.get('/GetTeamScores.json').text), (2, STANDINGS))

    # Readers that are pages: (setup request or None, page, what its text
    # must hold, in order).
    PAGES = [
        (None, '/GetTeamScores.json', None),
        (None, '/ViewTeamResults.html',
         ["Men's Team Scores", 'After 2 Events', '1. Alpine 26', '2. Birch 21']),
        (None, '/GetTeamScores.json?eventid=1',
         ['"iCount": 2', '{"iPlace": 1, "sTeamName": "Alpine", "sTeamScore": "26.000"}',
          '{"iPlace": 2, "sTeamName": "Birch", "sTeamScore": "21.000"}']),
        (None, '/ScoreBreakdown.html',
         ['Alpine', '100 Meters (M) (1/1) Al Able 10.000000', '100 Meters (M) (1/1) Al Cole 6.000000',
          '200 Meters (M) (2/2) Al Able 10.000000',
          'Birch', '100 Meters (M) (1/1) Al Baker 8.000000', '100 Meters (M) (1/1) Al Dunn 5.000000',
          '200 Meters (M) (2/2) Al Baker 8.000000']),
        (None, '/TopAthlete.html', ['Al Able(M) Alpine 20.000000', 'Al Baker(M) Birch 16.000000',
                                    'Al Cole(M) Alpine 6.000000', 'Al Dunn(M) Birch 5.000000']),
        # The browser scoreboard's team screen: its texts, each drawn with
        # an outline.
        ('/ScoreBoardSendTeamScores.html?gender=0&division=0', '/ScoreboardStuff.html',
         ["Men's and Women's Team Scores", '1', 'Alpine', '26', '2', 'Birch', '21', 'After 2 Events']),
    ]

    def test_page_readers_see_every_round_scored(self):
        for setup, path, wanted in self.PAGES:
            with self.subTest(path=path):
                self.entered()
                if setup:
                    self.assertEqual(self.srv.get(setup).status, 200)
                r = self.srv.get(path)
                self.assertEqual(r.status, 200)
                if path == '/GetTeamScores.json':
                    self.assertEqual(team_scores_json(r.text), (2, STANDINGS))
                    continue
                if path == '/ScoreboardStuff.html':
                    text = ' '.join(t for _, _, t in BOARD_TEXT.findall(r.text)[33::34])
                else:
                    text = html_text(r.text) if not path.endswith('.json') else r.text
                self.assert_in_order(text, wanted)

    def test_standings_do_not_depend_on_the_results_page_read_last(self):
        # Scoring the prelims (a results page) clears the 200 m's team lines
        # until its final is scored again: the standings score it first.
        self.entered()
        self.assert_json_standings()
        self.assertEqual(self.srv.post('/enterresults.html', PRELIM_POST.replace(b'22.30t', b'22.40t')).text, 'OK')
        self.assertIn('Able', self.srv.get('/ViewNormalResults.html?eventid=2&roundid=0').text)
        self.assert_json_standings()
        self.assertIn('After 2 Events', html_text(self.srv.get('/ViewTeamResults.html').text))

    def test_marks_stored_one_at_a_time_score_once_complete(self):
        # The grid stores one mark per request and works out nothing: the
        # round's readers find it complete and score it.
        self.entered(posts=(PRELIM_POST, FINAL_POST))
        for athlete, time in ((10, '11.00'), (11, '11.10'), (12, '11.20'), (13, '11.30')):
            r = self.srv.post('/enterResultsSubmit.json', ('eventid=1&roundid=0&heat=0&mark=%s&precision=2&id=%d'
                                                           '&col=-1&type=3' % (time, athlete)).encode())
            self.assertTrue(r.text.startswith('[ {'), r.text)
        text = html_text(self.srv.get('/ViewNormalResults.html?eventid=1&roundid=0').text)
        self.assertIn('1. Al Able Sr Alpine 11.00 10 2. Al Baker Sr Birch 11.10 8', text)
        # The export's result lines: time, place and points.
        lines = [line.split('|') for line in self.srv.get('/FullResults.txt').text.splitlines()]
        dash = [(f[12], f[6], f[19]) for f in lines if f[0] == 'R' and f[12].startswith('11.')]
        self.assertEqual(sorted(dash), [('11.00', '1', '10.000000'), ('11.10', '2', '8.000000'),
                                        ('11.20', '3', '6.000000'), ('11.30', '4', '5.000000')])
        self.assertEqual(team_scores_json(self.srv.get('/GetTeamScores.json').text), (2, STANDINGS))

    def test_times_read_from_the_timing_files_score(self):
        # The timing system's result file of the 100 m, read by the link's
        # watcher: no page places the round, yet the standings count it.
        folder = self.entered(posts=(PRELIM_POST, FINAL_POST))
        self.assertEqual(self.srv.post('/ATS.html', b'format=finishlynx&autoDir=on').status, 200)
        running = os.path.join(folder, 'Lynx', 'Running Events')
        self.assertTrue(wait_until(lambda: os.path.isdir(running)))
        lines = [b'%d,1,1,x,' % DASH]
        for lane, (athlete, time) in enumerate(((10, '11.00'), (11, '11.10'), (12, '11.20'), (13, '11.30'))):
            lines.append(b'%d,%d,%d,%s,Al,%s,%s' % (lane + 1, athlete, lane + 1, ATHLETES[athlete][0].encode(),
                                                    b'ALP' if ATHLETES[athlete][1] == ALP else b'BIR', time.encode()))
        with open(os.path.join(running, '%03d-1-01.lif' % DASH), 'wb') as f:
            f.write(b'\r\n'.join(lines) + b'\r\n')
        self.assertTrue(wait_until(
            lambda: team_scores_json(self.srv.get('/GetTeamScores.json').text) == (2, STANDINGS)),
            self.srv.get('/GetTeamScores.json').text)
        self.assertIn('After 2 Events', html_text(self.srv.get('/ViewTeamResults.html').text))

    def board_lines(self, mark, header):
        """The board page's lines as (place, name, team, points)."""
        return [line[:3] + line[4:] for line in super().board_lines(mark, header)]

    def test_tcp_board_points_and_team_page(self):
        self.entered()
        # The final's page: each row's place points.
        mark = self.listener.mark()
        self.assertEqual(self.srv.get('/ScoreBoardSend.html?command=eventresults&eventid=2&roundid=1').status, 200)
        self.assertEqual(self.board_lines(mark, b'\r10120    1%5.5d%5.5d' % (TWO, 2)),
                         [(b'1', b'Able, Al', b'ALP', b'10'), (b'2', b'Baker, Al', b'BIR', b'8')])
        # The team page: place, team name, abbreviation, points.
        mark = self.listener.mark()
        self.assertEqual(self.srv.get('/ScoreBoardSendTeamScores.html?gender=2&division=0').status, 200)
        self.assertEqual(self.board_lines(mark, b"\r10120    10000000000Men's Team Scores".ljust(61) + b'After 2 '),
                         [(b'1', b'Alpine', b'ALP', b'26'), (b'2', b'Birch', b'BIR', b'21')])

    def test_a_round_without_every_mark_is_named_on_the_team_pages(self):
        # Cole's time in the 100 m cleared (left blank), then given as DNS:
        # while the row has neither, the 100 m gives no points, is not
        # counted and is named as waiting on every team page.
        waiting = "Men's 100 Meters: 1 row without a mark"
        stages = [
            (b'11.20t', b'i', 1, [waiting], [(1, 'Alpine', 10), (2, 'Birch', 8)]),
            (b'11.20t', b'DNS', 2, [], [(1, 'Birch', 22), (2, 'Alpine', 20)]),
        ]
        for old, new, count, lines, table in stages:
            with self.subTest(mark=new):
                self.entered()
                self.assert_json_standings()  # read once while every round is complete
                self.assertEqual(self.srv.post('/enterresults.html', DASH_POST.replace(old, new)).text, 'OK')
                men = [o for o in json.loads(self.srv.get('/GetTeamScores.json').text) if o['iGender'] == 2][0]
                self.assertEqual((men['iCount'], men.get('aWaiting')), (count, lines))
                self.assertEqual([(s['iPlace'], s['sTeamName'], float(s['sTeamScore'])) for s in men['aScores']],
                                 table)
                after = 'After %d Event%s' % (count, '' if count == 1 else 's')
                page = html.unescape(html_text(self.srv.get('/ViewTeamResults.html').text))
                men_table = page[page.index("Men's Team Scores"):page.index("Men & Women's")]
                self.assertEqual(men_table.split(' Overall')[0].strip(),
                                 ' '.join(["Men's Team Scores", after] + lines))
                mark = self.cups.mark()
                r = self.srv.post('/MultiReport.html', b'reporttype=4&printer=TestPDF&copies=1&event1round0=on')
                self.assertEqual(redirect_target(r.text), 'Events.html')
                _, text = pdf_facts(self.cups.wait_for_jobs(1, mark)[0][2])
                printed = ' '.join(text[text.index("Men's Team Scores"):].split())
                self.assertTrue(printed.startswith(' '.join(["Men's Team Scores", after] + lines + ['1)'])), printed)

    def test_an_exhibition_athlete_shows_x_where_people_read_points(self):
        # Exley of the non-scoring Guests runs second in the 100 m: the
        # results page shows "X" for the points, and so does every page
        # that people read; the exports keep the -1 the services expect.
        meet = standings_meet()
        meet['teams'].append({'id': 7, 'name': 'Guests', 'abbr': 'GST', 'non_scoring': 1})
        meet['athletes'].append({'id': 14, 'gender': 2, 'first': 'Al', 'last': 'Exley', 'grade': 'Sr', 'team': 7,
                                 'entries': [{'event': DASH, 'seed': (0, 0), 'owner': 14}]})
        meet['events'][0]['rounds'][0]['rows'].append({'athlete': 14, 'heat': 0, 'lane': 4})
        self.open(meet)
        post = DASH_POST.replace(b'13,]', b'13,14,]').replace(b'11.30t,]', b'11.30t,11.05t,]')
        self.assertEqual(self.srv.post('/enterresults.html', post.replace(b'f,f,f,f', b'f,f,f,f,f')).text, 'OK')

        def announcer():
            text = self.srv.get('/AnnouncerEventView.html?eventid=%d&roundid=0' % DASH).text
            return re.search(r"<td>Al Exley</td>.*?<td align='right'>([^<]*)</td><td>[^<]*</td></tr>", text).group(1)

        def results_page():
            text = html_text(self.srv.get('/ViewNormalResults.html?eventid=%d&roundid=0' % DASH).text)
            return re.search(r'Al Exley Sr Guests 11\.05 (\S+)', text).group(1)

        def tcp_board():
            mark = self.listener.mark()
            self.assertEqual(self.srv.get('/ScoreBoardSend.html?command=eventresults&eventid=%d&roundid=0'
                                          % DASH).status, 200)
            header = b'\r10120    1%5.5d%5.5d' % (DASH, 1)
            # Two lines a page: Exley's is the second line of the first page.
            return self.board_lines(mark, header)[1][3].decode()

        def printed():
            mark = self.cups.mark()
            r = self.srv.post('/MultiReport.html', b'reporttype=4&printer=TestPDF&copies=1&event1round0=on')
            self.assertEqual(redirect_target(r.text), 'Events.html')
            _, text = pdf_facts(self.cups.wait_for_jobs(1, mark)[0][2])
            # The printed results show no points: the line ends at the mark.
            return ' '.join([line for line in text.splitlines() if 'Exley' in line][0].split())

        def full_results():
            lines = [line.split('|') for line in self.srv.get('/FullResults.txt').text.splitlines()]
            return [f[19] for f in lines if f[0] == 'R' and f[12] == '11.05'][0]

        for reader, shown in [(results_page, 'X'), (announcer, 'X'), (tcp_board, 'X'),
                              (printed, '2) Exley, Al GST 11.05'), (full_results, '-1.000000')]:
            with self.subTest(reader=reader.__name__):
                self.assertEqual(reader(), shown)

    def test_printed_meet_results_team_tables(self):
        # Only the 100 m is printed: its own scoring is no help to the 200 m.
        self.entered()
        mark = self.cups.mark()
        r = self.srv.post('/MultiReport.html', b'reporttype=4&printer=TestPDF&copies=1&event1round0=on')
        self.assertEqual(redirect_target(r.text), 'Events.html')
        jobs = self.cups.wait_for_jobs(1, mark)
        _, text = pdf_facts(jobs[0][2])
        table = text[text.index("Men's Team Scores"):]
        self.assertIn('After 2 Events', table)
        self.assertRegex(table, r'1\)\s+Alpine\s+26')
        self.assertRegex(table, r'2\)\s+Birch\s+21')

    def test_totals_equal_as_shown_share_the_place(self):
        # Thirds summed in single precision: with the places worth 5, 4, 4,
        # 2, 1, Xenia's runner ties two others for first (13/3) and
        # Yardley's ties two for second (10/3) with a fifth place (1) for
        # his team-mate: 4.3333335 and 4.333333, both shown 4.333.  They
        # share third on every view.
        def rows(ids):
            return [{'athlete': a, 'heat': 0, 'lane': lane} for lane, a in enumerate(ids)]

        teams = {5: ('Xenia', 'XEN'), 6: ('Yardley', 'YAR'), 7: ('Zephyr', 'ZEP'), 8: ('Wexford', 'WEX')}
        athletes = {10: 5, 11: 7, 12: 7, 13: 8, 14: 6, 15: 7, 16: 7, 17: 6}
        meet = standings_meet()
        meet['events'] = [
            {'id': DASH, 'name': '100 Meters', 'code': '100', 'gender': 2, 'type': 4, 'nrounds': 1, 'lanes': 8,
             'rounds': [{'id': 1, 'status': 1, 'rows': rows([10, 11, 12])}]},
            {'id': TWO, 'name': '200 Meters', 'code': '200', 'gender': 2, 'type': 4, 'nrounds': 1, 'lanes': 8,
             'rounds': [{'id': 2, 'status': 1, 'rows': rows([13, 14, 15, 16, 17])}]}]
        meet['round_counter'] = 2
        meet['teams'] = [{'id': 0, 'name': 'Unattached'}] + [
            {'id': t, 'name': name, 'abbr': abbr} for t, (name, abbr) in teams.items()]
        meet['athletes'] = [
            {'id': a, 'gender': 2, 'first': 'Al', 'last': 'Runner%d' % a, 'grade': 'Sr', 'team': t,
             'entries': [{'event': DASH if a < 13 else TWO, 'seed': (0, 0), 'owner': a}]}
            for a, t in athletes.items()]
        self.open(meet)
        self.srv.post('/EditScoring.html', b'type=1&place0=5&place1=4&place2=4&place3=2&place4=1&place5=0')
        for body in (b'eventid=1&roundid=0&fields=0&ids=[10,11,12,]&final=[11.00t,11.00t,11.00t,]&dq=[f,f,f,]',
                     b'eventid=2&roundid=0&fields=0&ids=[13,14,15,16,17,]'
                     b'&final=[22.00t,22.10t,22.10t,22.10t,22.20t,]&dq=[f,f,f,f,f,]'):
            self.assertEqual(self.srv.post('/enterresults.html', body).text, 'OK')

        count, table = team_scores_json(self.srv.get('/GetTeamScores.json').text)
        self.assertEqual(count, 2)
        self.assertEqual([(place, name, round(points, 3)) for place, name, points in table[:2]],
                         [(1, 'Zephyr', 15.333), (2, 'Wexford', 5.0)])
        self.assertEqual(sorted(table[2:]), [(3, 'Xenia', 4.333), (3, 'Yardley', 4.333)])

        page = html.unescape(html_text(self.srv.get('/ViewTeamResults.html').text))
        men = page[page.index("Men's Team Scores"):page.index("Men & Women's")]
        self.assertRegex(men, r'1\. Zephyr 15 \.333 2\. Wexford 5 3\. (Xenia|Yardley) 4 \.333 3\. (Xenia|Yardley) 4 \.333')

        self.assertEqual(self.srv.get('/ScoreBoardSendTeamScores.html?gender=2&division=0').status, 200)
        board = ' '.join(t for _, _, t in BOARD_TEXT.findall(self.srv.get('/ScoreboardStuff.html').text)[33::34])
        self.assertRegex(board, r'1 Zephyr 15 2 Wexford 5 3 (Xenia|Yardley) 4 3 (Xenia|Yardley) 4')

        mark = self.cups.mark()
        r = self.srv.post('/MultiReport.html', b'reporttype=4&printer=TestPDF&copies=1&event1round0=on')
        self.assertEqual(redirect_target(r.text), 'Events.html')
        _, text = pdf_facts(self.cups.wait_for_jobs(1, mark)[0][2])
        printed = ' '.join(text[text.index("Men's Team Scores"):].split())
        self.assertRegex(printed, r'3\) (Xenia|Yardley) 4\.33 3\) (Xenia|Yardley) 4\.33')


if __name__ == '__main__':
    unittest.main()
