"""Read-only pages answered from the page cache: the announcer's lists, the
results views, the team scores, the stats, the relay and fee reports, the
scratch pad.  The second request of a page gives the same bytes; a change
the page shows (a result entered, an athlete or team renamed with quotes and
ampersands, an event renamed, a setting changed) shows on the very next
request, and no kept page differs afterwards from the page written anew."""
import html
import json
import re
import threading
import unittest

from harness import end_kept_answers, redirect_target
from meetcase import MeetTestCase

RACE, RELAY, JUMP = 5, 6, 7
SMITH, LEE = 20, 21
ALPINE, AGGIES = 1, 2
RELAY_TEAM = 10
DAY = (2026, 5, 2, 0, 0, 0)
ODD_NAME = 'O\'Brien & "A&M"'


def kept_meet():
    relay_entry = {'event': RELAY, 'seed': (0, 0), 'owner': RELAY_TEAM, 'relay': RELAY_TEAM}
    return {
        'name': 'Kept Pages Open', 'first_day': DAY, 'last_day': DAY, 'age_date': DAY, 'maxid': 30,
        'round_counter': 4, 'scoring_type': 1,
        'events': [
            {'id': RACE, 'name': '100 Meters', 'code': '100', 'gender': 2, 'type': 4, 'nrounds': 1, 'lanes': 8,
             'wind': 1, 'rounds': [{'id': 1, 'status': 1,
                                    'rows': [{'athlete': SMITH, 'heat': 0, 'lane': 3,
                                              'entry': {'event': RACE, 'seed': (0, 0)}},
                                             {'athlete': LEE, 'heat': 0, 'lane': 4,
                                              'entry': {'event': RACE, 'seed': (0, 0)}}]}]},
            {'id': RELAY, 'name': '4x100 Relay', 'code': '4x100', 'gender': 2, 'type': 8, 'nrounds': 1,
             'legs': 4, 'rounds': [{'id': 2, 'status': 1,
                                    'rows': [{'relay': RELAY_TEAM, 'heat': 1, 'lane': 4, 'entry': relay_entry}]}]},
            {'id': JUMP, 'name': 'Long Jump', 'code': 'LJ', 'gender': 2, 'type': 1, 'nrounds': 1,
             'rounds': [{'id': 3, 'status': 1, 'attempts': 3, 'mark_lists': [[(0, 0), (0, 0), (0, 0)]],
                         'rows': [{'athlete': LEE, 'heat': 0, 'lane': 1, 'mark': (520, 2),
                                   'entry': {'event': JUMP, 'seed': (0, 0)},
                                   'attempts': [(520, 2), (-2, 2), (-3, 2)]}]}]},
        ],
        'teams': [{'id': 0, 'name': 'Unattached', 'abbr': 'UNAT'},
                  {'id': ALPINE, 'name': 'Alpine', 'abbr': 'ALP'},
                  {'id': AGGIES, 'name': 'A&M', 'abbr': 'A&M'}],
        'athletes': [{'id': SMITH, 'gender': 2, 'first': 'John', 'last': 'Smith', 'team': ALPINE, 'bib': '41',
                      'entries': [{'event': RACE, 'seed': (0, 0), 'owner': SMITH}]},
                     {'id': LEE, 'gender': 2, 'first': 'Sam', 'last': 'Lee', 'team': AGGIES, 'bib': '42',
                      'entries': [{'event': RACE, 'seed': (0, 0), 'owner': LEE},
                                  {'event': JUMP, 'seed': (0, 0), 'owner': LEE}]}],
        'relays': [{'id': RELAY_TEAM, 'team': ALPINE, 'event': RELAY, 'members': [SMITH] + [0] * 31,
                    'letter': 'A', 'round': 0, 'entry': relay_entry}],
    }


# Every page converted, with the arguments officials use.
PAGES = [
    '/AnnouncerOld.html',
    '/AnnouncerTeamsList.html',
    '/AnnouncerEventList2.html',
    '/Results.html?eventid=%d&roundid=0' % RACE,
    '/Results.html?eventid=teamresults',
    '/ViewNormalResults.html?eventid=%d&roundid=0' % RACE,
    '/ViewResultsold.html?eventid=%d&roundid=0' % RACE,
    '/GetTeamScores.json',
    '/GetTeamScores.json?eventid=%d' % RACE,
    '/Stats.html',
    '/MultiResults.html?eventid=%d' % RACE,
    '/TeamRelays.html?teamid=%d' % ALPINE,
    '/TeamRelays.html?teamid=%d' % AGGIES,
    '/Costs.html',
    '/ScratchList.html?eventid=%d' % RACE,
    '/ScratchList.html?eventid=%d&order=seed' % RACE,
    '/newenterresults.html?eventid=%d&roundid=0' % RACE,
    '/newenterResultsData.json?eventid=%d&roundid=0' % RACE,
    '/newenterresults.html?eventid=%d&roundid=0' % JUMP,
    '/newenterResultsData.json?eventid=%d&roundid=0' % JUMP,
    '/EventsOverview.html',
    '/SeedEvent.html?eventid=%d&roundid=0' % RACE,
    '/EnterResults.html?eventid=%d&roundid=0' % RACE,
    '/EnterResults.html?eventid=%d&roundid=0' % JUMP,
    '/JD.html?eventid=%d&roundid=0' % RACE,
    '/AthleteSeedList.html?eventid=%d&roundid=0' % RACE,
    '/ResultsOptions.html',
    '/MultiReport.html?reporttype=1&action=PrintMeetProgram.html',
    '/MultiReport.html?reporttype=5',
    # The athlete lists; the second of each asks with another argument, so
    # it is written anew around the list lines kept for the first.
    '/AthleteList.html',
    '/AthleteList.html?fa=%d' % LEE,
    '/AthleteList2.html',
    '/AthleteList2.html?ft=%d' % ALPINE,
    '/AllResults.html',
    '/AllResults.html?n=1',
]


def shows_html(text, name):
    """The HTML page shows the stored name, escaped."""
    return name in html.unescape(text) and name not in text


class KeptPagesTest(MeetTestCase):
    def get(self, path):
        r = self.srv.get(path)
        self.assertEqual(r.status, 200, path)
        return r.body

    def all_pages(self):
        return {path: self.get(path) for path in PAGES}

    # The changes, each made by the page an official uses.
    def enter_results(self):
        r = self.srv.post('/enterresults.html', 'eventid=%d&roundid=0&fields=0&ids=[%d,%d,]&final=[10.31t,10.52t,]'
                          '&finalwind=[1.0w,,]&dq=[f,f,]' % (RACE, SMITH, LEE))
        self.assertEqual(r.text, 'OK')

    def rename_athlete(self):
        # "listed" names no event: the athlete's entries stay as they are.
        r = self.srv.post('/EditAthlete.html',
                          'id=%d&fname=Zed&lname=O%%27Brien+%%26+%%22A%%26M%%22&listed=0' % SMITH)
        self.assertIsNotNone(redirect_target(r.text), r.text)

    def rename_team(self):
        r = self.srv.post('/EditTeam.html', 'id=%d&name=Aggies+%%26+%%22Co%%22&abb=AGC' % AGGIES)
        self.assertIsNotNone(redirect_target(r.text), r.text)

    def rename_event(self):
        r = self.srv.post('/EditEvent.html', 'eventid=%d&name=Dash+%%26+Dart&code=100&gender=2&type=4&lanes=8'
                          '&rounds=1' % RACE)
        self.assertEqual(r.status, 200)

    def enable_scoreboard(self):
        r = self.srv.post('/ScoreBoardSetup.html', 'enable=on&ip=127.0.0.1&port=9&lines=8&page=1')
        self.assertEqual(redirect_target(r.text), '/SetupMeet.html')

    def disable_scoreboard(self):
        self.srv.post('/ScoreBoardSetup.html', 'ip=127.0.0.1&port=9&lines=8&page=1')

    def set_fees(self):
        r = self.srv.post('/TeamCostSetup.html', 'athlete=7.25&indi=1.50&min=20')
        self.assertEqual(redirect_target(r.text), '/events.html')

    def scratch(self):
        r = self.srv.post('/ScratchList.html', 'eventid=%d&athId%d=on' % (RACE, LEE))
        self.assertEqual(r.status, 200)

    def test_changes_show_at_once_and_nothing_kept_is_stale(self):
        race_view = '/ViewNormalResults.html?eventid=%d&roundid=0' % RACE
        overview = '/EventsOverview.html'
        seeding = '/SeedEvent.html?eventid=%d&roundid=0' % RACE
        classic = '/EnterResults.html?eventid=%d&roundid=0' % RACE
        judges = '/JD.html?eventid=%d&roundid=0' % RACE
        grid = '/newenterresults.html?eventid=%d&roundid=0' % RACE
        candidates = '/AthleteSeedList.html?eventid=%d&roundid=0' % RACE
        old_view = '/ViewResultsold.html?eventid=%d&roundid=0' % RACE
        scratch_pad = '/ScratchList.html?eventid=%d' % RACE

        def team_points(body):
            return {row['sTeamName']: row['sTeamScore'] for row in json.loads(body)['aScores']}

        # (change, undo, {page: check of its answer after the change})
        cases = [
            (self.enter_results, None, {
                race_view: lambda t: b'10.31' in t and b'10.52' in t,
                '/AllResults.html': lambda t: b'10.31' in t,
                '/AllResults.html?n=1': lambda t: b'10.31' in t,
                old_view: lambda t: b'10.31' in t,
                # The men's standings: the race's 10 and 8 beside A&M's
                # long jump 10.
                '/GetTeamScores.json?eventid=%d' % RACE:
                    lambda t: team_points(t) == {'Alpine': '10.000', 'A&M': '18.000'},
                '/Stats.html': lambda t: b'Entries /w Results: 3<' in t,
                '/newenterResultsData.json?eventid=%d&roundid=0' % RACE: lambda t: b"'10.31'" in t,
                classic: lambda t: b"'10.31t'" in t,
                judges: lambda t: b'>10.31<' in t}),
            (self.rename_athlete, None, {
                race_view: lambda t: shows_html(t.decode('latin-1'), ODD_NAME),
                grid: lambda t: shows_html(t.decode('latin-1'), ODD_NAME),
                '/AthleteList.html': lambda t: b'AddAthlete("O\\\'Brien & \\"A&M\\", Zed"' in t,
                '/AthleteList.html?fa=%d' % LEE: lambda t: b'AddAthlete("O\\\'Brien & \\"A&M\\", Zed"' in t,
                '/AthleteList2.html': lambda t: shows_html(t.decode('latin-1'), ODD_NAME),
                '/AthleteList2.html?ft=%d' % ALPINE: lambda t: shows_html(t.decode('latin-1'), ODD_NAME),
                overview: lambda t: shows_html(t.decode('latin-1'), ODD_NAME),
                seeding: lambda t: shows_html(t.decode('latin-1'), ODD_NAME),
                judges: lambda t: shows_html(t.decode('latin-1'), ODD_NAME),
                candidates: lambda t: shows_html(t.decode('latin-1'), ODD_NAME),
                classic: lambda t: b"'Zed', 'O\\'Brien & \\\"A&M\\\"'" in t,
                scratch_pad: lambda t: shows_html(t.decode('latin-1'), ODD_NAME)}),
            (self.rename_team, None, {
                '/AnnouncerTeamsList.html': lambda t: shows_html(t.decode('latin-1'), 'Aggies & "Co"'),
                '/TeamRelays.html?teamid=%d' % AGGIES: lambda t: shows_html(t.decode('latin-1'), 'Aggies & "Co"'),
                scratch_pad: lambda t: shows_html(t.decode('latin-1'), 'Aggies & "Co"'),
                '/MultiReport.html?reporttype=5': lambda t: shows_html(t.decode('latin-1'), 'Aggies & "Co"')}),
            (self.rename_event, None, {
                '/AnnouncerEventList2.html': lambda t: 'Dash & Dart' in html.unescape(t.decode('latin-1')),
                race_view: lambda t: 'Dash & Dart' in html.unescape(t.decode('latin-1')),
                overview: lambda t: 'Dash & Dart' in html.unescape(t.decode('latin-1')),
                seeding: lambda t: 'Dash & Dart' in html.unescape(t.decode('latin-1')),
                '/MultiReport.html?reporttype=1&action=PrintMeetProgram.html':
                    lambda t: 'Dash & Dart' in html.unescape(t.decode('latin-1'))}),
            (self.enable_scoreboard, self.disable_scoreboard, {
                '/AnnouncerOld.html': lambda t: b"onclick=\"SendScoreBoard(' +" in t}),
            (self.set_fees, None, {
                '/Costs.html': lambda t: b'Athletes @ $7.25' in t and b'Min Fee @ $20.00' in t}),
            (self.scratch, None, {
                scratch_pad: lambda t: b'name="athId%d" value="on" checked' % LEE in t}),
        ]
        for change, undo, checks in cases:
            with self.subTest(change=change.__name__):
                self.open(kept_meet())
                before = self.all_pages()
                self.assertEqual(self.all_pages(), before, 'a second answer differs')
                for path, check in checks.items():
                    self.assertFalse(check(before[path]), 'shown before the change: %s' % path)
                change()
                after = self.all_pages()
                for path, check in checks.items():
                    self.assertTrue(check(after[path]), 'the change does not show on %s' % path)
                # Nothing kept survives a change, even one that alters
                # nothing shown: every page is written anew.
                end_kept_answers(self.srv)
                self.assertEqual(self.all_pages(), after, 'a kept answer is stale')
                if undo:
                    undo()

    def test_counts_are_the_meets_own_whichever_page_comes_first(self):
        # The meet file's stored counts are zero; each page counts for itself.
        for path, shown in (('/EventsOverview.html', b' (2)</td></tr>'),
                            ('/RegTeams.json', b"sTeamAbb: 'ALP',iAthleteCount: 1}")):
            with self.subTest(path=path):
                self.open(kept_meet())
                self.assertIn(shown, self.get(path))

    def test_missing_records_redirect_and_are_not_kept(self):
        self.open(kept_meet())
        for path in ('/ViewNormalResults.html?eventid=999&roundid=0', '/Results.html?eventid=999',
                     '/TeamRelays.html?teamid=999', '/ScratchList.html?eventid=999',
                     '/MultiResults.html?eventid=999', '/ccEnterResults.html?eventid=%d' % RACE,
                     '/SeedEvent.html?eventid=999', '/JD.html?eventid=%d&roundid=5' % RACE,
                     '/newenterResultsData.json?eventid=999&roundid=0'):
            with self.subTest(path=path):
                for _ in range(2):
                    self.assertIsNotNone(redirect_target(self.srv.get(path).text), path)

    def test_grid_data_in_another_unit_changes_the_kept_grid(self):
        # Asking for a field event's grid data in English units keeps that
        # unit in the event: the grid page kept before must not survive it.
        self.open(kept_meet())
        grid = '/newenterresults.html?eventid=%d&roundid=0' % JUMP
        data = '/newenterResultsData.json?eventid=%d&roundid=0' % JUMP
        self.assertIn(b'var iView = 2;', self.get(grid))
        self.assertIn(b'var iView = 2;', self.get(grid))
        metric = self.get(data)
        for view, shown in ((1, b'var iView = 1;'), (2, b'var iView = 2;')):
            with self.subTest(view=view):
                self.get('%s&view=%d' % (data, view))
                self.assertIn(shown, self.get(grid))
                self.assertIn(shown, self.get(grid))
        self.assertEqual(self.get(data), metric)

    def test_entries_the_stats_page_adds_show_on_kept_pages(self):
        # Smith runs in the race without an entry of his own: the stats page
        # adds it, and the fee report kept before must count it at once.
        meet = kept_meet()
        meet['athletes'][0]['entries'] = []
        self.open(meet)
        self.set_fees()
        alpine = re.compile(rb'Alpine\t1 \(0 Girls and 1 Boy\)\t(\d+) ')
        self.assertEqual(alpine.search(self.get('/Costs.html')).group(1), b'0')
        self.assertEqual(alpine.search(self.get('/Costs.html')).group(1), b'0')
        self.assertIn(b'Registered: 2<', self.get('/Stats.html'))
        self.assertEqual(alpine.search(self.get('/Costs.html')).group(1), b'1')
        self.assertIn(b'Registered: 2<', self.get('/Stats.html'))

    def test_pages_written_side_by_side_while_results_come_in(self):
        # Readers ask for every page with arguments of their own (so each is
        # written, not handed out kept) while results are posted: every
        # answer is whole, and afterwards no kept page differs from the page
        # written anew.
        self.open(kept_meet())
        errors = []

        def reader(n):
            try:
                for i, path in enumerate(PAGES * 2):
                    r = self.srv.get('%s%sreader=%d-%d' % (path, '&' if '?' in path else '?', n, i))
                    if r.status != 200 or not r.body:
                        errors.append((path, r.status))
            except Exception as e:  # noqa: BLE001 (reported below)
                errors.append((n, repr(e)))

        threads = [threading.Thread(target=reader, args=(n,)) for n in range(6)]
        for t in threads:
            t.start()
        for first, second in (('10.31', '10.52'), ('10.44', '10.12'), ('10.20', '10.21')):
            r = self.srv.post('/enterresults.html', 'eventid=%d&roundid=0&fields=0&ids=[%d,%d,]&final=[%st,%st,]'
                              '&finalwind=[1.0w,,]&dq=[f,f,]' % (RACE, SMITH, LEE, first, second))
            self.assertEqual(r.text, 'OK')
        for t in threads:
            t.join()
        self.assertEqual(errors, [])
        kept = self.all_pages()
        self.assertIn(b'10.20', kept['/ViewNormalResults.html?eventid=%d&roundid=0' % RACE])
        end_kept_answers(self.srv)
        self.assertEqual(self.all_pages(), kept)

    def test_lookups_follow_a_rename(self):
        self.open(kept_meet())
        path = '/GetAthlete.html?athleteid=%d' % SMITH
        self.assertEqual(self.srv.get(path).text, 'John Smith')
        self.rename_athlete()
        self.assertEqual(self.srv.get(path).text, 'Zed ' + ODD_NAME)
        self.assertEqual(self.srv.get('/GetRelayTeamName.html?rteamid=%d' % RELAY_TEAM).text, 'Alpine A')


if __name__ == '__main__':
    unittest.main()
