"""The timing system's event, schedule and people files while officials
work: a change rewrites only the files it can alter, and its answer does
not wait for them; every kind of change ends in the files a fresh build
gives, also when the meet is closed or the program stopped at once after
it; a burst of changes from many browsers ends the same way, and no reader
ever sees half a file; an opened meet's files appear without holding up the
open."""
import os
import re
import sys
import threading
import unittest
import urllib.parse

from harness import wait_until
from meetcase import MeetTestCase, open_new_meet

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tools'))
import genmeet  # noqa: E402

NAMES = ('lynx.evt', 'lynx.sch', 'lynx.ppl')
RUNNING_EVT, SCHEDULE, PEOPLE, FIELD_EVT = range(4)


class TimingFilesTest(MeetTestCase):
    meet = genmeet.make_meet('small', 3)

    def setUp(self):
        type(self).count += 1
        self.folder = open_new_meet(self.srv, 'timing%d' % self.count, self.meet)
        self.paths = self.lynx_paths(self.folder)
        self.running = os.path.dirname(self.paths[0])
        # The first build runs after the open has answered: wait for it.
        self.assertTrue(wait_until(lambda: all(os.path.exists(p) for p in self.paths)))
        self.assertTrue(wait_until(lambda: self.people().count(b'\r\n') == len(self.meet['athletes'])))

    @staticmethod
    def lynx_paths(folder, running=None, field=None):
        running = running or os.path.join(folder, 'Lynx', 'Running Events')
        field = field or os.path.join(folder, 'Lynx', 'Field Events')
        return [os.path.join(running, n) for n in NAMES] + [os.path.join(field, 'lynx.evt')]

    @staticmethod
    def contents(paths):
        out = []
        for path in paths:
            with open(path, 'rb') as f:
                out.append(f.read())
        return out

    def people(self):
        return self.contents([self.paths[PEOPLE]])[0]

    def stamp(self, name):
        st = os.stat(os.path.join(self.running, name))
        return st.st_ino, st.st_mtime_ns

    def athlete(self, athlete_id):
        return [a for a in self.meet['athletes'] if a['id'] == athlete_id][0]

    def first_runner(self):
        """An athlete in a heat of the first race."""
        return self.athlete(self.meet['events'][0]['rounds'][0]['rows'][0]['athlete'])

    def edit(self, athlete, **fields):
        """The athlete editor's save of the athlete with fields changed."""
        form = {'id': athlete['id'], 'fname': athlete['first'], 'lname': athlete['last'],
                'gender': athlete['gender'], 'team': athlete['team']}
        form.update(fields)
        r = self.srv.post('/EditAthlete.html', urllib.parse.urlencode(form))
        self.assertIn(r.status, (200, 302))

    def rename(self, athlete, last):
        self.edit(athlete, lname=last)

    def order(self, events):
        form = ['count=%d' % len(events)]
        form += ['eventid%d=%d&roundid%d=0' % (i, ev, i) for i, ev in enumerate(events)]
        r = self.srv.post('/EventOrder.html', '&'.join(form))
        self.assertIn(r.status, (200, 302))

    def fresh_build(self):
        """Every file built whole from the meet as it is, into folders of
        its own (the settings' answer comes once they are written), then
        the meet's own folders set again."""
        type(self).count += 1
        running = os.path.join(self.folder, 'fresh running %d' % self.count)
        field = os.path.join(self.folder, 'fresh field %d' % self.count)
        os.makedirs(running)
        os.makedirs(field)
        form = urllib.parse.urlencode({'running': running, 'field': field})
        self.assertIn(self.srv.post('/ATS.html', form).status, (200, 302))
        fresh = self.contents(self.lynx_paths(None, running, field))
        self.srv.post('/ATS.html', 'running=&field=')
        return fresh

    def assert_written_as_fresh(self, stop=False):
        """Closes the meet at once (or stops the program with SIGTERM), reads
        the files, opens the meet again and compares them with a fresh
        build; returns what was read."""
        if stop:
            self.srv.stop()
            self.srv.start()
        else:
            self.srv.get('/CloseMeet.html')
        written = self.contents(self.paths)
        self.assertIn('Events.html', self.srv.open_meet(os.path.basename(self.folder)).text)
        for path, got, want in zip(self.paths, written, self.fresh_build()):
            self.assertTrue(got == want, '%s differs from a fresh build' % path)
        return written

    def test_a_change_rewrites_only_the_files_it_can_alter(self):
        schedule, people = self.stamp('lynx.sch'), self.stamp('lynx.ppl')
        self.rename(self.first_runner(), 'Zeta-Quinn')
        # The files follow the answer: in the heat and in the people file;
        # the schedule is left alone.
        self.assertTrue(wait_until(lambda: b'"Zeta-Quinn"' in self.people()))
        self.assertTrue(wait_until(lambda: b'"Zeta-Quinn"' in self.contents([self.paths[RUNNING_EVT]])[0]))
        self.assertNotEqual(self.stamp('lynx.ppl'), people)
        self.assertEqual(self.stamp('lynx.sch'), schedule)
        # A new event order changes the schedule and leaves the people file
        # alone.
        people = self.stamp('lynx.ppl')
        before = self.contents([self.paths[SCHEDULE]])
        ids = [ev['id'] for ev in self.meet['events']]
        self.order(ids[1:] + ids[:1])
        self.assertTrue(wait_until(lambda: self.contents([self.paths[SCHEDULE]]) != before))
        self.assertEqual(self.stamp('lynx.ppl'), people)

    def test_every_kind_of_change_ends_in_the_files_a_fresh_build_gives(self):
        runner = self.first_runner()
        thrower = self.athlete(self.meet['events'][4]['rounds'][0]['rows'][0]['athlete'])
        unseeded = [a['id'] for a in self.meet['athletes'] if any(e['event'] == 13 for e in a['entries'])]
        team = self.meet['teams'][2]
        # The end of the runner's person line.
        person = b',%s,%d\r\n' % (b'M' if runner['gender'] == 2 else b'F', runner['id'])
        # (what it does, the file that shows it, what shows, and whether it does)
        cases = [
            ('a first name', lambda: self.edit(runner, fname='Zed'), RUNNING_EVT, b'"Zed"', True),
            ('a last name in a field round', lambda: self.rename(thrower, 'Throw, "Far"'), FIELD_EVT,
             b',Throw  "Far",', True),
            ('a team', lambda: self.edit(runner, team=team['id']), PEOPLE, b'"%s"' % team['abbr'].encode() + person,
             True),
            ('the team abbreviated anew', lambda: self.srv.post('/editteam.html', 'id=%d&abb=Q%%26A' % team['id']),
             PEOPLE, b'"Q&A"' + person, True),
            ('a bib', lambda: self.edit(thrower, bib='4321'), FIELD_EVT, b',4321,', True),
            ('a bib taken away', lambda: self.edit(runner, bib=''), PEOPLE, person, False),
            ('a city and state', lambda: self.edit(runner, city='Ames', state='IA'), RUNNING_EVT,
             b'"Ames","IA"', True),
            ('an entry', lambda: self.edit(runner, check13='on', listed='13'), PEOPLE, b'', True),
            ('a new athlete', lambda: self.edit({'id': -1, 'first': 'Nova', 'last': 'Newcomer', 'gender': 1,
                                                 'team': 4}, bib='4444'), PEOPLE, b'4444,"Newcomer","Nova"', True),
            ('a round seeded', lambda: self.assertEqual(self.srv.post(
                '/SeedEvent.html', 'eventid=13&roundid=0&to=3&break=[0,0]&athleteids=[%d,%d]' % tuple(unseeded[:2])
            ).text, 'OK'), SCHEDULE, b' -- Heat 1\r\n13,1,1\r\n', True),
            ('an event renamed', lambda: self.srv.post(
                '/EditEvent.html', 'eventid=13&name=800+%26+More&code=800&gender=1&type=4&lanes=8&rounds=1'),
             RUNNING_EVT, b'800 & More', True),
            ('the gender words', lambda: self.srv.post('/EditScoring.html', 'gendertype=0'), RUNNING_EVT,
             b"Women's", True),
            ('two teams combined', lambda: self.srv.get('/CombineTeams.html?team1=4&team2=5'), PEOPLE,
             b'"%s"' % team['abbr'].encode(), False),
        ]
        self.run_cases(cases)

    def run_cases(self, cases):
        """Makes each change in turn and compares the files with a fresh
        build; shows is a text, or a function that gives it once the
        change is made."""
        for name, change, index, shows, present in cases:
            with self.subTest(name):
                change()
                written = self.assert_written_as_fresh()
                self.assertEqual((shows() if callable(shows) else shows) in written[index], present)

    def test_seeding_events_bibs_divisions_relays_and_results_end_as_a_fresh_build_gives(self):
        dash = self.meet['events'][0]
        rows = dash['rounds'][0]['rows']
        entered = lambda event: [a['id'] for a in self.meet['athletes']
                                 if any(e['event'] == event for e in a['entries'])]
        timed = self.athlete(rows[0]['athlete'])
        team4 = [t for t in self.meet['teams'] if t['id'] == 4][0]
        relay4 = [r for r in self.meet['relays'] if r['team'] == 4 and r['event'] == 14][0]
        host = {}

        def ok(r):
            self.assertIn(r.status, (200, 302))
            return r

        def seed(event, athletes):
            form = 'eventid=%d&roundid=0&to=3&break=[%s]&athleteids=[%s]' % (
                event, ','.join('0' * len(athletes)), ','.join(map(str, athletes)))
            self.assertEqual(self.srv.post('/SeedEvent.html', form).text, 'OK')

        def combine():
            r = ok(self.srv.post('/CombineSeeding.html', 'roundid=0&event13=on&event19=on'))
            host['id'] = int(re.search(r'SeedEvent.html\?eventid=(\d+)&', r.text).group(1))

        def edit_event(event, **fields):
            form = {'eventid': event['id'], 'name': event['name'], 'code': event['code'],
                    'gender': event['gender'], 'type': event['type'], 'lanes': event['lanes'],
                    'rounds': event['nrounds']}
            form.update(fields)
            ok(self.srv.post('/EditEvent.html', urllib.parse.urlencode(form)))

        def enter_result():
            # The timing system's own route: it gets no answer.
            self.srv.get('/SubmitLynxResult.html?eventid=%d&roundid=1&heat=%d&lane0=%d&name0=%s&team0=x&mark0=10.01'
                         % (dash['id'], rows[0]['heat'] + 1, rows[0]['lane'] + 1,
                            urllib.parse.quote('%s %s' % (timed['first'], timed['last']))))
            self.assertIn('10.01', self.srv.get('/EnterResults.html?eventid=%d&roundid=0' % dash['id']).text)

        # (what it does, the file that shows it, what shows, and whether it does)
        cases = [
            ('a result entered', enter_result, RUNNING_EVT, b'"%s"' % timed['last'].encode(), True),
            ('a seeded round seeded again', lambda: seed(dash['id'], [r['athlete'] for r in rows[:8]][::-1]),
             RUNNING_EVT, b'Final', True),
            ('a round seeded', lambda: seed(13, entered(13)[:5]), SCHEDULE, b'\r\n13,1,1\r\n', True),
            ('two rounds seeded together', combine, RUNNING_EVT, b'\r\n19,1,1,', False),
            ('the combined round seeded', lambda: seed(host['id'], entered(13)[5:7] + entered(19)[:3]), SCHEDULE,
             lambda: b'\r\n%d,1,1\r\n' % host['id'], True),
            ('the combined round unseeded', lambda: ok(self.srv.get('/UnSeedEvent.html?eventid=%d&roundid=0'
                                                                    % host['id'])),
             RUNNING_EVT, b'\r\n19,1,1,', True),
            ('a round added to an event', lambda: edit_event(dash, rounds=3), SCHEDULE,
             b'\r\n%d,3,1\r\n' % dash['id'], True),
            ('an event deleted', lambda: ok(self.srv.post('/EditEvent.html', 'eventid=18&delete=true')),
             RUNNING_EVT, b'\r\n18,1,', False),
            ('a division added', lambda: ok(self.srv.post(
                '/DivisionMan.html', 'lines=1&id0=0&name0=Frosh&start0=0&end0=14')), PEOPLE, b'', True),
            ('a relay team added', lambda: ok(self.srv.post(
                '/EditRelayTeam.html', 'relayteamid=0&eventid=14&teamid=4&letter=B&seedmark=')),
             RUNNING_EVT, b'"%s A"' % team4['name'].encode(), True),
            ('a relay team deleted', lambda: ok(self.srv.get('/DeleteRelayTeam.html?relayteamid=%d' % relay4['id'])),
             RUNNING_EVT, b'"%s A"' % team4['name'].encode(), False),
            ('every bib taken away', lambda: ok(self.srv.post('/Bibs.html', 'deletebibs=true')), PEOPLE,
             b'\r\n', False),
            ('bibs assigned', lambda: ok(self.srv.post('/Bibs.html', 'bibrange=1-9000&assign=yes&assignall=yes')),
             PEOPLE, b'\r\n', True),
        ]
        self.run_cases(cases)

    def test_an_edit_is_on_disk_when_the_program_stops_at_once(self):
        self.rename(self.first_runner(), 'Stop-Now')
        written = self.assert_written_as_fresh(stop=True)
        self.assertIn(b'"Stop-Now"', written[PEOPLE])
        self.assertIn(b'"Stop-Now"', written[RUNNING_EVT])

    def test_a_burst_of_changes_ends_as_a_fresh_build_and_no_file_is_seen_half_written(self):
        # Athletes in the heats of the races.
        seeded = [r['athlete'] for ev in self.meet['events'] if ev['type'] == 4 for r in ev['rounds'][0]['rows']]
        athletes = [self.athlete(i) for i in sorted(set(seeded))[:24]]
        ids = [ev['id'] for ev in self.meet['events']]
        errors = []
        stop = threading.Event()
        reads = [0]
        last = {}

        def reader():
            # Each file is replaced whole: every read ends a line, and the
            # people file always lists every athlete.
            while not stop.is_set():
                for path, data in zip(self.paths, self.contents(self.paths)):
                    if data and not data.endswith(b'\r\n'):
                        errors.append('%s ends mid-line' % path)
                    if path.endswith('.ppl') and data.count(b'\r\n') != len(self.meet['athletes']):
                        errors.append('the people file has %d lines' % data.count(b'\r\n'))
                reads[0] += 1

        def official(k):
            # Six officials rename athletes of their own and move events.
            for i, athlete in enumerate(athletes[k::6]):
                self.order([ids[(k + i) % len(ids)]])
                last[athlete['id']] = 'Burst%d-%d' % (k, i)
                self.rename(athlete, last[athlete['id']])

        threads = [threading.Thread(target=reader)] + [threading.Thread(target=official, args=(k,))
                                                       for k in range(6)]
        for t in threads:
            t.start()
        for t in threads[1:]:
            t.join()
        # The reader goes on until the last change is on disk.
        self.assertTrue(wait_until(lambda: all(b'"%s"' % n.encode() in self.people() for n in last.values())))
        stop.set()
        threads[0].join()
        self.assertEqual(errors, [])
        self.assertGreater(reads[0], 0)
        for root, _dirs, names in os.walk(os.path.join(self.folder, 'Lynx')):
            self.assertEqual([n for n in names if n.endswith('.tmp')], [], root)
        written = self.assert_written_as_fresh()
        for name in last.values():
            self.assertIn(b'"%s"' % name.encode(), written[RUNNING_EVT])

    def test_the_files_of_an_opened_meet_appear_after_the_open(self):
        # setUp opened the meet and waited for its files; the same meet
        # opened from another folder gets the same files there.
        type(self).count += 1
        paths = self.lynx_paths(open_new_meet(self.srv, 'reopened%d' % self.count, self.meet))
        self.assertTrue(wait_until(lambda: all(os.path.exists(p) for p in paths)))
        self.assertTrue(wait_until(lambda: self.contents(paths)[2].count(b'\r\n') == len(self.meet['athletes'])))
        self.assertEqual(self.contents(paths), self.contents(self.paths))


if __name__ == '__main__':
    unittest.main()
