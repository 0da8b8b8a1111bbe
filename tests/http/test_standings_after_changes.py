"""The first standings read after a change already counts it: each change a
meet sees, made through its page, is followed at once by a read of the team
scores and the full results export, which must be what the same meet gives
when it is opened afresh from its saved file.  The kept scoring of a round
outlives a change that says it did not alter it; these are the changes
that must not be missed.

The meet is that of test_standings_current.py: Alpine and Birch, a men's
100 m of one round and a men's 200 m of two rounds, with results."""
import os
import shutil
import unittest
import urllib.parse

from harness import LorvaneServer, redirect_target
from meetcase import MeetTestCase
import mwexport  # noqa: E402  (tests/tools, which meetcase puts on the path)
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


class StandingsAfterChangesTest(MeetTestCase):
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
        export (places, points, qualifiers of every round)."""
        scores = self.srv.get('/GetTeamScores.json')
        results = self.srv.get('/FullResults.txt')
        self.assertEqual((scores.status, results.status), (200, 200))
        return scores.text, results.text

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

    # (what changes, the change, whether the scoring shows it)
    CHANGES = [
        ('a mark on the classic page', lambda t: t.post('/enterresults.html', DASH_POST.replace(b'11.20t', b'11.40t')),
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
        ("a judge's place", lambda t: t.post('/JD.html', 'eventid=%d&roundid=0&jd13=1' % DASH), True),
        ('the 100 m unseeded', lambda t: t.get('/UnSeedEvent.html?eventid=%d&roundid=0' % DASH), True),
    ]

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


class StandingsAfterAnImportTest(MeetTestCase):
    """A meet export imported into the open meet from a second program: the
    export moves Cole to Birch."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.source = LorvaneServer()
        cls.source.start()

    @classmethod
    def tearDownClass(cls):
        try:
            cls.source.stop()
            shutil.rmtree(cls.source.dir, ignore_errors=True)
        finally:
            super().tearDownClass()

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
        r = self.srv.get('/ImportLVCC.html?computer=127.0.0.1&port=%d' % self.source.port, timeout=60)
        self.assertIsNotNone(redirect_target(r.text), r.text)
        after = self.image()
        self.srv.get('/CloseMeet.html')
        self.assertIn('Events.html', self.srv.open_meet(folder).text)
        self.assertEqual(after, self.image())
        self.assertNotEqual(after, before)


if __name__ == '__main__':
    unittest.main()
