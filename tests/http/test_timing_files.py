"""The timing system's event, schedule and people files while officials
work: a change rewrites only the files it can alter, each POST is answered
after its own change is on disk, a burst of changes from many browsers ends
with the files a fresh build gives, no reader ever sees half a file, and an
opened meet's files appear without holding up the open."""
import os
import sys
import threading
import unittest
import urllib.parse

from harness import wait_until
from meetcase import MeetTestCase, open_new_meet

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tools'))
import genmeet  # noqa: E402

NAMES = ('lynx.evt', 'lynx.sch', 'lynx.ppl')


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
        return self.contents([self.paths[2]])[0]

    def stamp(self, name):
        st = os.stat(os.path.join(self.running, name))
        return st.st_ino, st.st_mtime_ns

    def rename(self, athlete, last):
        form = {'id': athlete['id'], 'fname': athlete['first'], 'lname': last, 'gender': athlete['gender'],
                'team': athlete['team']}
        r = self.srv.post('/EditAthlete.html', urllib.parse.urlencode(form))
        self.assertIn(r.status, (200, 302))

    def order(self, events):
        form = ['count=%d' % len(events)]
        form += ['eventid%d=%d&roundid%d=0' % (i, ev, i) for i, ev in enumerate(events)]
        r = self.srv.post('/EventOrder.html', '&'.join(form))
        self.assertIn(r.status, (200, 302))

    def athlete(self, athlete_id):
        return [a for a in self.meet['athletes'] if a['id'] == athlete_id][0]

    def test_a_change_rewrites_only_the_files_it_can_alter(self):
        schedule, people = self.stamp('lynx.sch'), self.stamp('lynx.ppl')
        # An athlete in a heat of the first race.
        self.rename(self.athlete(self.meet['events'][0]['rounds'][0]['rows'][0]['athlete']), 'Zeta-Quinn')
        # On disk when the answer comes, in the heat and in the people file;
        # the schedule is left alone.
        self.assertIn(b'"Zeta-Quinn"', self.people())
        self.assertTrue(b'"Zeta-Quinn"' in self.contents([self.paths[0]])[0], 'not in the heat of lynx.evt')
        self.assertNotEqual(self.stamp('lynx.ppl'), people)
        self.assertEqual(self.stamp('lynx.sch'), schedule)
        # A new event order changes the schedule and leaves the people file
        # alone.
        people = self.stamp('lynx.ppl')
        before = self.contents([self.paths[1]])
        ids = [ev['id'] for ev in self.meet['events']]
        self.order(ids[1:] + ids[:1])
        self.assertNotEqual(self.contents([self.paths[1]]), before)
        self.assertEqual(self.stamp('lynx.ppl'), people)

    def test_a_burst_of_changes_ends_as_a_fresh_build_and_no_file_is_seen_half_written(self):
        # Athletes in the heats of the races.
        seeded = [r['athlete'] for ev in self.meet['events'] if ev['type'] == 4 for r in ev['rounds'][0]['rows']]
        athletes = [self.athlete(i) for i in sorted(set(seeded))[:24]]
        ids = [ev['id'] for ev in self.meet['events']]
        errors = []
        stop = threading.Event()
        reads = [0]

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
            # Six officials rename athletes of their own and move events;
            # each rename is on disk when its POST is answered.
            for i, athlete in enumerate(athletes[k::6]):
                self.order([ids[(k + i) % len(ids)]])
                last = 'Burst%d-%d' % (k, i)
                self.rename(athlete, last)
                if b'"%s"' % last.encode() not in self.people():
                    errors.append('%s not on disk when its POST was answered' % last)

        threads = [threading.Thread(target=reader)] + [threading.Thread(target=official, args=(k,))
                                                       for k in range(6)]
        for t in threads:
            t.start()
        for t in threads[1:]:
            t.join()
        stop.set()
        threads[0].join()
        self.assertEqual(errors, [])
        self.assertGreater(reads[0], 0)
        for root, _dirs, names in os.walk(os.path.join(self.folder, 'Lynx')):
            self.assertEqual([n for n in names if n.endswith('.tmp')], [], root)
        # A fresh build of every file, into folders of their own, answered
        # after they are written.
        running, field = os.path.join(self.folder, 'fresh running'), os.path.join(self.folder, 'fresh field')
        os.makedirs(running)
        os.makedirs(field)
        form = urllib.parse.urlencode({'running': running, 'field': field})
        self.assertIn(self.srv.post('/ATS.html', form).status, (200, 302))
        for path, want, got in zip(self.paths, self.contents(self.lynx_paths(None, running, field)),
                                   self.contents(self.paths)):
            self.assertTrue(got == want, '%s differs from a fresh build' % path)
        self.srv.post('/ATS.html', 'running=&field=')

    def test_new_gender_words_reach_the_files(self):
        # The scoring page's wording of the genders names every event.
        self.assertIn(b"Girl's", self.contents([self.paths[0]])[0])
        self.srv.post('/EditScoring.html', 'gendertype=0')
        self.assertTrue(wait_until(lambda: b"Women's" in self.contents([self.paths[0]])[0]))
        self.assertTrue(wait_until(lambda: b"Women's" in self.contents([self.paths[3]])[0]))
        self.assertNotIn(b"Girl's", self.contents([self.paths[1]])[0])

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
