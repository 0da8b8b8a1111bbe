"""Pages whose answers the program keeps between requests (the events hub,
the running order, a round's data, team scores, all results, a heat sheet)
follow every change to the meet, whichever way it comes: a results post, the
athlete editor, the event editor, a timing result file read by the link,
scratching and seeding.

After each change, every kept page is fetched, then a change that alters
nothing they show is made (nothing kept survives a change) and every page
fetched again: the two answers must be the same, and the change must show."""
import gzip
import json
import os
import re
import sys
import tempfile
import time
import unittest

from harness import end_kept_answers, redirect_target, wait_until, without_clock
from test_lynx import server_with_net_stub

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tools'))
import lvm  # noqa: E402

RACE = 5      # "100 Meters", seeded: Smith in lane 4 of heat 1
OPEN = 6      # "200 Meters", entries only
SMITH, LEE = 20, 21
DAY = (2026, 5, 2, 0, 0, 0)
RESULT_FILE = '%03d-1-01.lif' % RACE

PAGES = ['/events.html', '/events2.html', '/EventList.json', '/GetEvent.json?eventid=%d&roundid=1' % RACE,
         '/ViewTeamResults.html', '/AllResults.html', '/PdfHeatSheet.pdf?eventid=%d&roundid=0' % RACE,
         '/PdfHeatSheet.pdf?eventid=%d&roundid=0' % OPEN,
         '/FullResults.txt', '/Export.txt', '/export3.txt', '/export4.txt', '/export5.txt', '/ExportStuff.txt',
         '/TFRRS.csv', '/xmlResults.xml']


def cache_meet():
    race = {'id': RACE, 'name': '100 Meters', 'code': '100', 'gender': 2, 'type': 4, 'nrounds': 1, 'lanes': 8,
            'wind': 1, 'rounds': [{'id': 1, 'status': 1,
                                   'rows': [{'athlete': SMITH, 'heat': 0, 'lane': 3,
                                             'entry': {'event': RACE, 'seed': (0, 0)}},
                                            {'athlete': LEE, 'heat': 0, 'lane': 4,
                                             'entry': {'event': RACE, 'seed': (0, 0)}}]}]}
    other = dict(race, id=OPEN, name='200 Meters', code='200', rounds=[{'id': 2}])
    return {
        'name': "O'Brien & Sons Relays", 'first_day': DAY, 'last_day': DAY, 'age_date': DAY, 'maxid': 30,
        'round_counter': 3, 'scoring_type': 1, 'events': [race, other],
        'teams': [{'id': 0, 'name': 'Unattached', 'abbr': 'UNAT'}, {'id': 1, 'name': 'Alpine', 'abbr': 'ALP'},
                  {'id': 2, 'name': 'A&M', 'abbr': 'A&M'}],
        'athletes': [{'id': SMITH, 'gender': 2, 'first': 'John', 'last': 'Smith', 'team': 1, 'bib': '41',
                      'entries': [{'event': RACE, 'seed': (0, 0), 'owner': SMITH},
                                  {'event': OPEN, 'seed': (0, 0), 'owner': SMITH}]},
                     {'id': LEE, 'gender': 2, 'first': 'Sam', 'last': "O'Lee", 'team': 2, 'bib': '42',
                      'entries': [{'event': RACE, 'seed': (0, 0), 'owner': LEE},
                                  {'event': OPEN, 'seed': (0, 0), 'owner': LEE}]}],
    }


class PageCacheTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.srv, _ = server_with_net_stub()
        cls.srv.start()

    @classmethod
    def tearDownClass(cls):
        cls.srv.__exit__(None, None, None)

    def setUp(self):
        with tempfile.NamedTemporaryFile(suffix='.LVM', delete=False) as f:
            f.write(lvm.write_meet(cache_meet(), 12)[0])
        self.folder = self.srv.add_meet('Cache %s' % self.id().split('.')[-1], f.name)
        os.unlink(f.name)
        self.assertIn('Events.html', self.srv.open_meet(os.path.basename(self.folder)).text)

    def get(self, path):
        r = self.srv.get(path)
        self.assertEqual(r.status, 200, path)
        return without_clock(r.body)

    def check_change_shows(self, path, change):
        """The page is asked for twice (the second answer is the kept one),
        the meet is changed; the next answer must show the change and equal
        the page written anew after a change that alters nothing it shows
        (which nothing kept survives).  Returns the answer after the change."""
        before = self.get(path)
        self.assertTrue(self.get(path) == before, 'the kept answer differs: %s' % path)
        change()
        after = self.get(path)
        end_kept_answers(self.srv)
        self.assertTrue(after == self.get(path), 'stale answer of %s' % path)
        self.assertTrue(after != before, 'no change shows on %s' % path)
        return after

    def competitors(self, page, event_id):
        """The "n-0" count cell of an event's first round on the events hub."""
        text = page.decode('latin-1')
        m = re.search(r'eventsPageEventNumber">%d-1</td>.*?eventsPageCount">(\d+)-0<' % event_id, text, re.S)
        self.assertIsNotNone(m, 'no row for event %d' % event_id)
        return int(m.group(1))

    def time_mark(self):
        rows = json.loads(self.srv.get('/GetEvent.json?eventid=%d&roundid=1' % RACE).body)['aResults']
        return [row['sTimeMark'] for row in rows]

    def test_kept_answers_are_handed_out_while_nothing_changes(self):
        for path in PAGES:
            first = self.get(path)
            for _ in range(3):
                self.assertTrue(self.get(path) == first, path)

    def post_results(self, first, second):
        r = self.srv.post('/enterresults.html', 'eventid=%d&roundid=0&fields=0&ids=[%d,%d,]&final=[%s,%s,]'
                          '&finalwind=[1.0w,,]&dq=[f,f,]' % (RACE, SMITH, LEE, first, second))
        self.assertEqual(r.text, 'OK')

    def test_results_post(self):
        # The first post completes the round (its done flag in the running
        # order); the team table changes once a page scores the round.
        def post_and_score(first, second):
            self.post_results(first, second)
            self.srv.get('/GetEvent.json?eventid=%d&roundid=1' % RACE)
        cases = [('/EventList.json', lambda: self.post_results('10.31t', '10.52t')),
                 ('/GetEvent.json?eventid=%d&roundid=1' % RACE, lambda: self.post_results('10.61t', '10.41t')),
                 ('/AllResults.html', lambda: self.post_results('10.20t', '10.21t')),
                 ('/FullResults.txt', lambda: self.post_results('10.25t', '10.26t')),
                 ('/TFRRS.csv', lambda: self.post_results('10.27t', '10.28t')),
                 ('/xmlResults.xml', lambda: self.post_results('10.29t', '10.30t')),
                 ('/ViewTeamResults.html', lambda: post_and_score('10.20t', '10.11t'))]
        for path, change in cases:
            with self.subTest(path=path):
                self.check_change_shows(path, change)

    def test_compressed_xml_from_kept_bytes(self):
        # The XML's kept bytes go out compressed as the written ones did, and
        # equal a document written afresh after a change.
        gz = {'Accept-Encoding': 'gzip, deflate'}
        plain = self.get('/xmlResults.xml')
        for _ in range(2):
            answer = self.srv.get('/xmlResults.xml', headers=gz)
            self.assertEqual(answer.headers.get('content-encoding'), 'gzip')
            self.assertEqual(gzip.decompress(answer.body), plain)
        end_kept_answers(self.srv)
        self.assertEqual(gzip.decompress(self.srv.get('/xmlResults.xml', headers=gz).body), plain)

    def test_athlete_editor(self):
        def add():
            r = self.srv.post('/EditAthlete.html', 'id=-1&fname=Zoe&lname=Nunez&gender=2&team=1&fg=3&fd=-1&ft=-1'
                              '&check%d=on&seed%d=23.10' % (OPEN, OPEN))
            self.assertIsNotNone(redirect_target(r.text))
        self.assertEqual(self.competitors(self.get('/events.html'), OPEN), 2)
        after = self.check_change_shows('/events.html', add)
        self.assertEqual(self.competitors(after, OPEN), 3)

    def test_event_editor(self):
        def rename():
            r = self.srv.post('/EditEvent.html', 'eventid=%d&name=Dash+%%26+Dart&code=200&gender=2&type=4&lanes=8'
                              '&rounds=1' % OPEN)
            self.assertEqual(r.status, 200)
        after = self.check_change_shows('/EventList.json', rename)
        self.assertIn(b'Dash & Dart', after)

    def test_timing_result_file_read_by_the_link(self):
        self.srv.post('/ATS.html', 'format=finishlynx&autoDir=on')
        running = os.path.join(self.folder, 'Lynx', 'Running Events')
        self.assertTrue(wait_until(lambda: os.path.isdir(running)))
        path = '/GetEvent.json?eventid=%d&roundid=1' % RACE

        def timing_file():
            with open(os.path.join(running, RESULT_FILE), 'wb') as f:
                f.write(b'%d,1,1,x,1.2\r\n1,41,4,Smith,John,ALP,10.45\r\n' % RACE)
            # Only the link thread changes the meet: the kept round data
            # must not hide what it read.
            self.assertTrue(wait_until(lambda: b'10.45' in self.srv.get(path).body))
        self.check_change_shows(path, timing_file)

    def test_scratching(self):
        def scratch():
            r = self.srv.post('/ScratchList.html', 'eventid=%d&athId%d=on' % (OPEN, SMITH))
            self.assertEqual(r.status, 200)
        after = self.check_change_shows('/events2.html', scratch)
        self.assertEqual(self.competitors(after, OPEN), 1)

    def test_seeding(self):
        def seed():
            r = self.srv.post('/SeedEvent.html', 'eventid=%d&roundid=0&to=3&break=[0,0]&athleteids=[%d,%d]'
                              % (OPEN, SMITH, LEE))
            self.assertEqual(r.text, 'OK')
        after = self.check_change_shows('/PdfHeatSheet.pdf?eventid=%d&roundid=0' % OPEN, seed)
        self.assertIn(b'Smith', after)

    def test_reading_a_round_rescores_what_other_kept_pages_show(self):
        # A round's data places and scores the round as it answers: a kept
        # team table written before must not survive that.
        self.post_results('10.31t', '10.52t')
        end_kept_answers(self.srv)
        self.get('/ViewTeamResults.html')
        self.get('/GetEvent.json?eventid=%d&roundid=1' % RACE)
        team = self.get('/ViewTeamResults.html')
        end_kept_answers(self.srv)
        self.assertTrue(team == self.get('/ViewTeamResults.html'))


if __name__ == '__main__':
    unittest.main()
