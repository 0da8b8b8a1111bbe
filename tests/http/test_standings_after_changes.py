"""The first standings read after a change already counts it: each change a
meet sees, made through its page, is followed at once by a read of the team
scores and the full results export, which must be what the same meet gives
when it is opened afresh from its saved file.  The kept scoring of a round
outlives a change that says it did not alter it; these are the changes
that must not be missed.

The meet is that of test_standings_current.py: Alpine and Birch, a men's
100 m of one round and a men's 200 m of two rounds, with results."""
import json
import os
import unittest
import urllib.parse

from harness import HANG, redirect_target
from meetcase import ImportTestCase, MeetTestCase
import mwexport  # noqa: E402  (tests/tools, which meetcase puts on the path)
import test_crosscountry_scores as xc
from test_standings_current import ALP, BIR, DASH, DASH_POST, FINAL_POST, PRELIM_POST, TWO, standings_meet


def athlete_form(athlete_id, **fields):
    """The athlete editor's form for one of the meet's athletes, as sent
    with its events ticked."""
    form = {'id': athlete_id, 'fname': 'Al', 'lname': {10: 'Able', 11: 'Baker', 12: 'Cole', 13: 'Dunn'}[athlete_id],
            'gender': 2, 'team': ALP if athlete_id in (10, 12) else BIR, 'listed': '%d,%d' % (DASH, TWO),
            'check%d' % DASH: 'on', 'check%d' % TWO: 'on'}
    form.update(fields)
    return urllib.parse.urlencode(form)


def event_form(event_id, **fields):
    """The event editor's form for one of the meet's events as it stands."""
    form = {'eventid': event_id, 'name': {DASH: '100 Meters', TWO: '200 Meters'}[event_id],
            'code': {DASH: '100', TWO: '200'}[event_id], 'gender': 2, 'type': 4, 'relayrunners': 1, 'lanes': 8}
    if event_id == DASH:
        form.update({'rounds': 1, 'tfto': 1, 'tfin': 1, 'tfqual': 0})
    else:
        form.update({'rounds': 2, 'hto': 1, 'hin': 1, 'hqual': 0, 'fto': 1, 'fin': 1, 'fqual': 1})
    form.update(fields)
    return urllib.parse.urlencode(form)


def grid(event_id, boxes):
    """The seeding adjustment page's save of round 0: each competitor's
    (id, heat, lane), the heats qualifying by time."""
    return 'eventid=%d&roundid=0&qualtype=0&id=[%s]&heat=[%s]&lane=[%s]' % (
        event_id, ''.join('%d,' % b[0] for b in boxes), ''.join('%d,' % b[1] for b in boxes),
        ''.join('%d,' % b[2] for b in boxes))


# The 100 m's grid without Dunn, its unseeding, and Dunn scratched on its
# scratch pad.
THREE = grid(DASH, [(10, 0, 1), (11, 0, 2), (12, 0, 3)])
UNSEED = '/UnSeedEvent.html?eventid=%d&roundid=0' % DASH
SCRATCH = 'eventid=%d&athid13=on' % DASH


class ChangesCase:
    """Beside MeetTestCase: each change of CHANGES made to the meet that
    entered() opens, and the first image() after it must be what the meet
    opened afresh gives."""

    def fresh_image(self, folder):
        """The image of the meet saved and opened again: every round scored
        afresh."""
        self.srv.get('/CloseMeet.html')
        self.assertIn('Events.html', self.srv.open_meet(os.path.basename(folder)).text)
        return self.image()

    def post(self, path, body):
        r = self.srv.post(path, body)
        self.assertLess(r.status, 400, r.text)
        return r

    def get(self, path):
        r = self.srv.get(path)
        self.assertLess(r.status, 400, r.text)
        return r

    # CHANGES: (what changes, the change, whether the scoring shows it).
    def test_the_first_read_after_each_change_counts_it(self):
        for name, change, shows in self.CHANGES:
            with self.subTest(change=name):
                folder = self.entered()
                before = self.image()
                change(self)
                after = self.image()
                self.assertEqual(after, self.fresh_image(folder))
                if shows:
                    self.assertNotEqual(after, before)


class StandingsAfterChangesTest(ChangesCase, MeetTestCase):
    def entered(self):
        """Opens the meet afresh, enters its results and reads the standings
        once (every round is then scored and kept); returns the folder."""
        folder = self.open(standings_meet())
        for body in (DASH_POST, PRELIM_POST, FINAL_POST):
            self.assertEqual(self.srv.post('/enterresults.html', body).text, 'OK', body)
        self.image()
        return folder

    def image(self):
        """What the scoring gives: the team-score data and the full results
        export (places, points, qualifiers of every round); and the events
        page and the team list, which show the rounds' competitors and the
        teams' athletes as counted."""
        scores = self.srv.get('/GetTeamScores.json')
        results = self.srv.get('/FullResults.txt')
        events = self.srv.get('/events.html')
        teams = self.srv.get('/RegTeams.json')
        self.assertEqual({scores.status, results.status, events.status, teams.status}, {200})
        return scores.text, results.text, events.text, teams.text

    CHANGES = [
        ('a mark on the classic page', lambda t: t.post('/enterresults.html', DASH_POST.replace(b'11.20t', b'11.40t')),
         True),
        # The 100 m waits for a mark again: it gives no points until then.
        ('a mark cleared on the classic page', lambda t: t.post('/enterresults.html', DASH_POST.replace(b'11.20t', b'')),
         True),
        ('a disqualification on the classic page',
         lambda t: t.post('/enterresults.html', FINAL_POST.replace(b'dq=[f,f,]', b'dq=[t,f,]')), True),
        ('a mark stored by the grid',
         lambda t: t.post('/enterResultsSubmit.json', b'eventid=1&roundid=0&heat=0&mark=11.50&precision=2&id=10'
                                                      b'&col=-1&type=3'), True),
        ("an athlete's first name", lambda t: t.post('/EditAthlete.html', athlete_form(12, fname='Carl')), True),
        ('an athlete moves to the other team', lambda t: t.post('/EditAthlete.html', athlete_form(12, team=BIR)),
         True),
        ('an athlete leaves the 100 m', lambda t: t.post('/EditAthlete.html', athlete_form(13, **{'check1': ''})),
         False),
        # Read between, so that the counts are kept when the athlete leaves.
        ('an athlete leaves the 100 m, unseeded', lambda t: (
            t.get('/UnSeedEvent.html?eventid=%d&roundid=0' % DASH), t.image(),
            t.post('/EditAthlete.html', athlete_form(13, **{'check1': ''}))), True),
        ('a team stops scoring', lambda t: t.post('/EditTeam.html', 'id=%d&name=Birch&abb=BIR&nonscore=on' % BIR),
         True),
        ('a team renamed', lambda t: t.post('/EditTeam.html', 'id=%d&name=Aspen&abb=ALP' % ALP), True),
        ('the place points', lambda t: t.post('/EditScoring.html', 'type=1&place0=9&place1=7&place2=5&place3=3'),
         True),
        ('an event stops scoring', lambda t: t.post('/EditEvent.html', event_form(DASH, nonscoring='on')), True),
        ("the final's qualifier count", lambda t: t.post('/EditEvent.html', event_form(TWO, fqual=3)), True),
        ('the heats qualify by place', lambda t: t.post('/AdjustSeeding.html', 'eventid=%d&roundid=0&qualtype=1'
                                                        '&id=[10,11,12,13,]&heat=[1,1,1,1,]&lane=[1,2,3,4,]' % TWO),
         True),
        ('the heats split by the grid', lambda t: t.post('/AdjustSeeding.html', grid(TWO, [(10, 0, 1), (11, 1, 1),
                                                                                         (12, 0, 2), (13, 1, 2)])),
         True),
        ('a competitor left off the grid, its entry scratched', lambda t: t.post('/AdjustSeeding.html', THREE), True),
        # The events page counts an unseeded round's entries not scratched:
        # each change is read between, so that the counts are kept.
        ('a competitor left off the grid, then the 100 m unseeded',
         lambda t: (t.post('/AdjustSeeding.html', THREE), t.image(), t.get(UNSEED)), True),
        ('a competitor put back on the grid, then the 100 m unseeded', lambda t: (
            t.post('/AdjustSeeding.html', THREE), t.image(),
            t.post('/AdjustSeeding.html', grid(DASH, [(10, 0, 1), (11, 0, 2), (12, 0, 3), (13, 0, 4)])), t.image(),
            t.get(UNSEED)), True),
        ('the grid emptied', lambda t: t.post('/AdjustSeeding.html', grid(DASH, [])), True),
        ('a grid refused: two in one lane',
         lambda t: t.post('/AdjustSeeding.html', grid(DASH, [(10, 0, 1), (11, 0, 1), (12, 0, 3), (13, 0, 4)])),
         False),
        ('the seeding pages read', lambda t: (
            t.get('/AdjustSeeding.html?eventid=%d&roundid=0' % DASH),
            t.get('/CombineSeeding.html?eventid=%d&roundid=0' % DASH),
            t.get('/EditAthleteSeedNote.html?eventid=%d&roundid=0&athleteid=10' % DASH),
            t.post('/CalcBreakPoints.html', 'eventid=%d&break=[0,0,0,0]&lanes=2&maxfast=false' % DASH)), False),
        ('an entry scratched on the scratch pad of the unseeded 100 m',
         lambda t: (t.get(UNSEED), t.image(), t.post('/ScratchList.html', SCRATCH)), True),
        ('an entry scratched on the scratch pad, then the 100 m unseeded',
         lambda t: (t.post('/ScratchList.html', SCRATCH), t.image(), t.get(UNSEED)), True),
        ('a seed note', lambda t: t.post('/EditAthleteSeedNote.html',
                                         'eventid=%d&roundid=0&athleteid=10&note=Fast' % DASH), False),
        ("a judge's place", lambda t: t.post('/JD.html', 'eventid=%d&roundid=0&jd13=1' % DASH), True),
        ('the 100 m unseeded', lambda t: t.get(UNSEED), True),
        ('the final seeded again', lambda t: t.post('/SeedEvent.html', 'eventid=%d&roundid=1&to=2&in=3&lanetype=1'
                                                    '&lanes=8&maxfast=false' % TWO), True),
        # The heats' qualifiers follow the final's lanes: fewer advance.
        ('the final seeded on one lane', lambda t: t.post('/SeedEvent.html', 'eventid=%d&roundid=1&to=3&in=3'
                                                          '&lanetype=1&lanes=1&maxfast=false&break=[0,2]'
                                                          '&athleteids=[10,11]' % TWO), True),
        ("an athlete's division", lambda t: t.post('/EditAthlete.html', athlete_form(11, division=1)), False),
    ]

    def test_the_first_read_after_a_time_from_the_timing_system_counts_it(self):
        # Cole's 100 m time comes from the timing system alone (it leaves a
        # typed time as it is): the round is complete, and scored, only then.
        folder = self.open(standings_meet())
        for body in (b'eventid=1&roundid=0&fields=0&ids=[10,11,13,]&final=[11.00t,11.10t,11.30t,]', PRELIM_POST,
                     FINAL_POST):
            self.assertEqual(self.post('/enterresults.html', body).text, 'OK', body)
        before = self.image()
        self.get('/SubmitLynxResult.html?eventid=%d&roundid=1&heat=1&lane0=3&name0=Al Cole&team0=ALP&mark0=11.05'
                 '&place0=3&user10=' % DASH)
        after = self.image()
        self.assertNotEqual(after, before)
        self.assertEqual(after, self.fresh_image(folder))

    def test_another_meet_opened_is_scored_as_its_own(self):
        # The same events with other results: opened in place of the first
        # meet, its standings are its own, never the first meet's kept ones.
        self.entered()
        first = self.image()
        other = standings_meet()
        for event in other['events']:
            for rnd in event['rounds']:
                rnd['rows'].reverse()
        folder = self.open(other)
        for body in (DASH_POST, PRELIM_POST.replace(b'22.00t', b'22.50t'), FINAL_POST.replace(b'21.90t', b'22.90t')):
            self.assertEqual(self.srv.post('/enterresults.html', body).text, 'OK')
        after = self.image()
        self.assertNotEqual(after, first)
        self.assertEqual(after, self.fresh_image(folder))


def runner_form(athlete_id, **fields):
    """The athlete editor's form for one of the cross-country meet's
    runners, as it stands: entered in the race, bib its id."""
    i = xc.RUNNERS.index(athlete_id)
    form = {'id': athlete_id, 'fname': 'Rae', 'lname': 'Runner%02d' % (i + 1), 'gender': 1,
            'team': xc.TEAM_OF[xc.ORDER[i]], 'bib': str(athlete_id), 'listed': '%d,%d' % (xc.RACE, xc.DASH),
            'check%d' % xc.RACE: 'on'}
    form.update(fields)
    return urllib.parse.urlencode(form)


def dasher_form(athlete_id, **fields):
    """The same for one of its 100 m runners (no bib, not in the race)."""
    form = {'id': athlete_id, 'fname': 'Dee', 'lname': 'Dasher%d' % (athlete_id - 201), 'gender': 1,
            'team': (xc.ALPHA, xc.BIRCH)[(athlete_id - 201) % 2], 'listed': '%d,%d' % (xc.RACE, xc.DASH),
            'check%d' % xc.DASH: 'on'}
    form.update(fields)
    return urllib.parse.urlencode(form)


class RaceStandingsAfterChangesTest(ChangesCase, MeetTestCase):
    """The same for the cross-country race of test_crosscountry_scores.py,
    scored by team places: its finish lines name their runners by bib."""
    KIND = 128  # the race's event type

    def entered(self):
        meet = xc.race_meet()
        meet['events'][0]['type'] = self.KIND
        folder = self.open(meet)
        self.assertEqual(self.srv.post('/enterresults.html', xc.DASH_POST).text, 'OK')
        for row, bib in enumerate(xc.RUNNERS):
            self.get('/UpdateCCResults.html?eventid=%d&rowid=%d&bib=%d' % (xc.RACE, row, bib))
            self.get('/UpdateCCResults.html?eventid=%d&rowid=%d&time=15:%02d' % (xc.RACE, row, row + 1))
        self.image()
        return folder

    def image(self):
        scores = self.srv.get('/GetTeamScores.json')
        results = self.srv.get('/FullResults.txt')
        race = self.srv.get('/GetTeamScores.json?eventid=%d' % xc.RACE)
        lines = self.srv.get('/GetEvent.json?eventid=%d&roundid=1' % xc.RACE)
        self.assertEqual({scores.status, results.status, race.status, lines.status}, {200})
        return scores.text, results.text, race.text, lines.text

    # Alpha's first runner is bib 101; the unattached one 104.
    CHANGES = [
        ('a finish line names another runner',
         lambda t: t.get('/UpdateCCResults.html?eventid=%d&rowid=0&bib=104' % xc.RACE), True),
        ("a runner's bib", lambda t: t.post('/EditAthlete.html', runner_form(101, bib='199')), True),
        ('a runner moves to another team', lambda t: t.post('/EditAthlete.html', runner_form(104, team=xc.DALE)),
         True),
        ('a runner leaves the race',
         lambda t: t.post('/EditAthlete.html', runner_form(101, **{'check%d' % xc.RACE: ''})), True),
        ('a runner not in the race takes a bib a finish line names, and enters',
         lambda t: (t.post('/EditAthlete.html', runner_form(101, bib='199')), t.image(),
                    t.post('/EditAthlete.html', dasher_form(201, bib='101', **{'check%d' % xc.RACE: 'on'}))), True),
        ("a runner's first name", lambda t: t.post('/EditAthlete.html', runner_form(101, fname='Ray')), True),
        ('a team stops scoring',
         lambda t: t.post('/EditTeam.html', 'id=%d&name=Cedar&abb=CED&nonscore=on' % xc.CEDAR), True),
    ]


class RoadRaceStandingsAfterChangesTest(RaceStandingsAfterChangesTest):
    """The same race as a road race, whose finishers' place points go into
    the standings: the eight points of the table reach Dale's runner (the
    sixth scorer), never Cedar's."""
    KIND = 64

    def entered(self):
        folder = super().entered()
        # The 100 m's Alpha 16 and Birch 13, and the race's Alpha 19, Birch
        # 16 and Dale 4.
        self.assertEqual(xc.standings(json.loads(self.srv.get('/GetTeamScores.json').text), 1),
                         (2, [(1, 'Alpha', 35.0), (2, 'Birch', 29.0), (3, 'Dale', 4.0)]))
        return folder

    CHANGES = [c for c in RaceStandingsAfterChangesTest.CHANGES if c[0] != 'a team stops scoring'] + [
        ('a team stops scoring', lambda t: t.post('/EditTeam.html', 'id=%d&name=Dale&abb=DAL&nonscore=on' % xc.DALE),
         True)]

class StandingsAfterAnImportTest(ImportTestCase):
    """A meet export imported into the open meet from a second program: the
    export moves Cole to Birch."""

    def image(self):
        return self.srv.get('/GetTeamScores.json').text, self.srv.get('/FullResults.txt').text

    def test_the_first_read_after_an_import_counts_it(self):
        folder = self.open(standings_meet())
        for body in (DASH_POST, PRELIM_POST, FINAL_POST):
            self.assertEqual(self.srv.post('/enterresults.html', body).text, 'OK')
        before = self.image()
        moved = standings_meet()
        for athlete in moved['athletes']:
            if athlete['id'] == 12:
                athlete['team'] = BIR
        with open(os.path.join(self.source.root, 'mwexport.exp'), 'wb') as f:
            f.write(mwexport.write_export(moved))
        r = self.srv.get('/ImportLVCC.html?computer=127.0.0.1&port=%d' % self.source.port, timeout=HANG)
        self.assertIsNotNone(redirect_target(r.text), r.text)
        after = self.image()
        self.srv.get('/CloseMeet.html')
        self.assertIn('Events.html', self.srv.open_meet(folder).text)
        self.assertEqual(after, self.image())
        self.assertNotEqual(after, before)


if __name__ == '__main__':
    unittest.main()
