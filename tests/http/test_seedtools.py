"""Black-box tests of the seeding tools (seeding adjustment, combined seeding,
unseeding, the scratch pad, seed notes), cross-country finish entry and
judge's places, against the real program.  The meet is written at test time
by tests/tools/lvm.py."""
import os
import re
import shutil
import sys
import unittest
import urllib.parse

from meetcase import MeetTestCase

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tools'))
import lvm  # noqa: E402

E1, E1B, E4, RELAY = 1, 2, 3, 4
ALPHA, BETA = 10, 11
ANN = 20
A = list(range(31, 41))     # a1 .. a10
BOYS = [41, 42]
RELAY_A = 50


def time_mark(hundredths):
    return (hundredths * 100, 3, 2)


def seed_meet(marks=None):
    """E1: a one-round 100 m in 8 lanes with a1..a10 seeded in two heats
    (marks given by athlete, if any); E1b: the boys' 100 m; E4: a
    cross-country race for bibs 100-200 with Ann Lee (101) of Alpha entered,
    scoring and displacing places 1; a 4x100 relay of Alpha."""
    marks = marks or {}
    rows = [{'athlete': a, 'heat': i // 8, 'lane': i % 8, 'mark': marks.get(a, (0, 0)), 'seed': time_mark(1200 + i),
             'entry': {'event': E1, 'seed': time_mark(1200 + i), 'owner': a}}
            for i, a in enumerate(A)]
    athletes = [{'id': a, 'gender': 1, 'first': 'A%d' % (i + 1), 'last': 'Runner', 'team': BETA,
                 'entries': [{'event': E1, 'seed': time_mark(1200 + i), 'owner': a}]}
                for i, a in enumerate(A)]
    athletes[0]['last'] = "O'Brien"
    athletes += [{'id': b, 'gender': 2, 'first': 'B%d' % (i + 1), 'last': 'Boy', 'team': BETA,
                  'entries': [{'event': E1B, 'seed': time_mark(1100 + i), 'owner': b}]}
                 for i, b in enumerate(BOYS)]
    athletes.append({'id': ANN, 'gender': 1, 'first': 'Ann', 'last': 'Lee', 'grade': 'Sr', 'team': ALPHA,
                     'bib': '101', 'entries': [{'event': E4, 'seed': (0, 0), 'owner': ANN}]})
    return {
        'name': 'Seed Tools Meet', 'title': '', 'maxid': 60, 'round_counter': 100, 'bibs': '100-201',
        'events': [
            {'id': E1, 'name': '100 Meter Dash', 'code': '100', 'gender': 1, 'type': 4, 'nrounds': 1,
             'lanes': 8, 'lane_type': 1, 'rounds': [{'id': 11, 'status': 1, 'rows': rows}]},
            {'id': E1B, 'name': '100 Meter Dash', 'code': '100', 'gender': 2, 'type': 4, 'nrounds': 1,
             'lanes': 8, 'lane_type': 1, 'rounds': [{'id': 12}]},
            {'id': E4, 'name': '5000 Meter Run', 'code': '5K', 'gender': 1, 'type': 128, 'nrounds': 1,
             'cc_scoring': 1, 'cc_displacing': 1, 'rounds': [{'id': 13}]},
            {'id': RELAY, 'name': '4x100 Meter Relay', 'code': '4x100', 'gender': 1, 'type': 8, 'nrounds': 1,
             'legs': 4, 'lanes': 8, 'lane_type': 1, 'rounds': [{'id': 14}]},
        ],
        'teams': [{'id': 0, 'name': 'Unattached'}, {'id': ALPHA, 'name': 'Alpha', 'abbr': 'ALP'},
                  {'id': BETA, 'name': "O'Brien \"A&M\"", 'abbr': 'OBA'}],
        'athletes': athletes,
        'divisions': [],
        'relays': [{'id': RELAY_A, 'team': ALPHA, 'event': RELAY, 'members': [0] * 32, 'letter': 'A',
                    'round': -1, 'entry': {'event': RELAY, 'seed': (0, 0), 'owner': RELAY_A, 'relay': RELAY_A}}],
    }


def redirect(path):
    return 'content="0;url=%s"' % path


class SeedToolsTest(MeetTestCase):
    @staticmethod
    def event(meet, event_id):
        found = [e for e in meet['events'] if e['id'] == event_id]
        return found[0] if found else None

    def post(self, path, fields):
        return self.srv.post(path, urllib.parse.urlencode(fields)).text

    # ---- seeding adjustment -----------------------------------------------

    def test_adjust_seeding(self):
        folder = self.open(seed_meet())
        lists = 'id=[%d,%d,]&heat=[0,0,]&lane=[1,0,]' % (A[0], A[1])
        r = self.srv.post('/AdjustSeeding.html', 'eventid=%d&roundid=0&qualtype=&heatlanes=8&' % E1 + lists)
        self.assertEqual(r.text, 'OK')
        overview = self.srv.get('/EventsOverview.html').text
        self.assertEqual(overview.count(' / Lane '), 2, overview)
        self.assertIn('<td>Heat 1 / Lane 2</td>', overview)
        self.assertIn('<td>Heat 1 / Lane 1</td>', overview)
        page = self.srv.get('/ScratchList.html?eventid=%d' % E1).text
        for i, a in enumerate(A):
            self.assertEqual('name="athId%d" value="on" checked' % a in page, i >= 2, a)
        for body, answer in [('id=[%d,]&heat=[0,]' % A[0], 'Id, Heat, or Lane is missing'),
                             ('id=[%d,%d,]&heat=[0,]&lane=[0,1,]' % (A[0], A[1]), 'Count Missmatch'),
                             ('id=[]&heat=[]&lane=[]&roundid=3', 'Event Id or Round Id not found.')]:
            with self.subTest(body=body):
                r = self.srv.post('/AdjustSeeding.html', 'eventid=%d&roundid=0&' % E1 + body)
                self.assertEqual(r.text, answer)
        page = self.srv.get('/AdjustSeeding.html?eventid=%d&roundid=0' % E1).text
        self.assertIn("addAthleteToTable(0, 1, '%d', 'A1 O&#39;Brien', 'OBA', '12.00');" % A[0], page)
        self.assertIn(redirect('/error.html?error=Round+Id+is+out+of+range.'),
                      self.srv.get('/AdjustSeeding.html?eventid=%d&roundid=1' % E1).text)
        popup = self.srv.get('/AthleteSeedList.html?eventid=%d&roundid=0&myid=3' % E1).text
        self.assertIn("aCandNames.push('Lee, Ann')", popup)
        self.assertNotIn('Boy, B1', popup)

        meet = self.saved_meet(folder)
        rows = self.event(meet, E1)['rounds'][0]['rows']
        self.assertEqual([(r['athlete'], r['heat'], r['lane']) for r in rows], [(A[0], 0, 1), (A[1], 0, 0)])

    def test_adjust_seeding_refuses_two_in_one_lane(self):
        folder = self.open(seed_meet())
        seeded = [(a, i // 8, i % 8) for i, a in enumerate(A)]

        def grid(boxes):
            return 'id=[%s]&heat=[%s]&lane=[%s]' % tuple(''.join('%d,' % b[k] for b in boxes) for k in range(3))

        def post(boxes):
            return self.srv.post('/AdjustSeeding.html', 'eventid=%d&roundid=0&qualtype=2&heatlanes=6&' % E1 +
                                 grid(boxes))

        # a1 dragged onto a2's lane without a2 leaving it; then a new
        # athlete (Ann) added into a filled box of heat 2.
        onto = [(A[0], 0, 1)] + seeded[1:]
        added = seeded + [(ANN, 1, 1)]
        for boxes, answer in [
                (onto, "Heat 1 / Lane 2 would hold both A1 O'Brien and A2 Runner. Nothing was saved."),
                (added, 'Heat 2 / Lane 2 would hold both A10 Runner and Ann Lee. Nothing was saved.')]:
            with self.subTest(answer=answer):
                r = post(boxes)
                self.assertEqual(r.text, answer)
                self.assertTrue(r.headers['content-type'].startswith('text/plain'), r.headers)
        page = self.srv.get('/ScratchList.html?eventid=%d' % E1).text
        self.assertNotIn('value="on" checked', page)

        # Nothing of the refused grids was stored, the settings neither.
        meet = self.saved_meet(folder)
        event = self.event(meet, E1)
        self.assertEqual([(r['athlete'], r['heat'], r['lane']) for r in event['rounds'][0]['rows']], seeded)
        self.assertEqual(event['lanes'], 8)

        # Trading lanes in one save is no clash.
        self.srv.open_meet(os.path.basename(folder))
        swapped = [(A[1], 0, 0), (A[0], 0, 1)] + seeded[2:]
        self.assertEqual(post(swapped).text, 'OK')
        meet = self.saved_meet(folder)
        event = self.event(meet, E1)
        self.assertEqual(sorted((r['athlete'], r['heat'], r['lane']) for r in event['rounds'][0]['rows']),
                         sorted(swapped))
        self.assertEqual(event['lanes'], 6)

    # ---- cross country ----------------------------------------------------

    def test_cross_country_lines(self):
        folder = self.open(seed_meet())
        r = self.srv.get('/UpdateCCResults.html?eventid=%d&rowid=0&bib=101&time=1523' % E4)
        self.assertEqual(r.text, "[{szPlace: '1)', szName: 'Ann Lee', szBib: '101', szTime: '1:52.3', "
                                 "szTeam: 'Alpha', szYear:'Sr', szScore: '1', uiStatus: 0x01},"
                                 "{szPlace: '', szName: '', szBib: '', szTime: '', szTeam: '', szYear:'', "
                                 "szScore: '', uiStatus: 0x01}]")
        r = self.srv.get('/UpdateCCResults.html?eventid=%d&rowid=1&bib=150' % E4)
        self.assertIn("{szPlace: '', szName: '<font color=\"red\">(Not Registered)</font>', szBib: '150', "
                      "szTime: '', szTeam: '', szYear:'', szScore: '', uiStatus: 0x02},", r.text)
        for row in ('-1', '99999999'):
            r = self.srv.get('/UpdateCCResults.html?eventid=%d&rowid=%s&bib=101' % (E4, row))
            self.assertIn(redirect('error.html?error=Invalid+row+id'), r.text)
        r = self.srv.get('/UpdateCCResults.html?eventid=%d&rowid=0&bib=0&time=' % E1)
        self.assertIn(redirect('error.html?error=Event+not+found'), r.text)
        self.assertIn(redirect('error.html?error=Event+not+found.'),
                      self.srv.get('/ccEnterResults.html?eventid=%d' % E1).text)
        page = self.srv.get('/ccEnterResults.html?eventid=%d' % E4).text
        self.assertIn('Update(true, -1);', page)
        self.assertIn('src="ajax.js"', page)

        meet = self.saved_meet(folder)
        cc_rows = self.event(meet, E4)['rounds'][0]['rows']
        self.assertEqual([r['athlete'] for r in cc_rows], [ANN, 0])
        self.assertEqual(cc_rows[0]['mark'], (1123000, 3))  # 1:52.3
        dash_rows = self.event(meet, E1)['rounds'][0]['rows']
        self.assertEqual([(r['athlete'], r['heat'], r['lane']) for r in dash_rows],
                         [(a, i // 8, i % 8) for i, a in enumerate(A)])

    # ---- judge's places ---------------------------------------------------

    def test_judges_places(self):
        self.open(seed_meet({A[0]: time_mark(1200), A[1]: time_mark(1250)}))
        page = self.srv.get('/JD.html?eventid=%d&roundid=0' % E1).text
        first = page.find('name="jd%d" size="3" value="" /></td><td class="blank"></td><td>1.</td>' % A[0])
        second = page.find('name="jd%d" size="3" value="" /></td><td class="blank"></td><td>2.</td>' % A[1])
        self.assertGreater(first, 0, page)
        self.assertGreater(second, first)
        self.assertEqual(page.count('value="Save"'), 2)
        self.assertIn('A1 O&#39;Brien', page)

        r = self.srv.post('/JD.html', 'eventid=%d&roundid=0&jd%d=1&jd%d=' % (E1, A[1], A[0]))
        self.assertIn(redirect('Events.html'), r.text)
        data = self.srv.get('/GetEvent.json?eventid=%d&roundid=1' % E1).text
        self.assertRegex(data, r'"iAthleteId": %d, [^{}]*"iOverallPlace": 1,' % A[1])
        self.assertRegex(data, r'"iAthleteId": %d, [^{}]*"iOverallPlace": 2,' % A[0])
        self.srv.post('/JD.html', 'eventid=%d&roundid=0&jd%d=-5' % (E1, A[1]))
        r = self.srv.get('/GetEvent.json?eventid=%d&roundid=1' % E1)
        self.assertEqual(r.status, 200)
        self.assertRegex(r.text, r'"iAthleteId": %d, [^{}]*"iOverallPlace": 1,' % A[0])
        self.assertIn(redirect('Error.html?error=Event+Not+Found.'),
                      self.srv.post('/JD.html', 'eventid=%d&roundid=5&jd%d=1' % (E1, A[0])).text)

    # ---- combined seeding and unseeding -----------------------------------

    def test_combine_then_unseed(self):
        folder = self.open(seed_meet())
        page = self.srv.get('/CombineSeeding.html?eventid=%d&roundid=0' % E1).text
        self.assertIn('name="event%d" id="event%d" value="on" checked' % (E1, E1), page)
        self.assertIn('name="event%d"' % E1B, page)
        self.assertNotIn('name="event%d"' % E4, page)

        r = self.srv.post('/CombineSeeding.html', 'roundid=0&event%d=on&event%d=on' % (E1, E1B))
        m = re.search(r'content="0;url=/SeedEvent.html\?eventid=(\d+)&roundid=0"', r.text)
        self.assertIsNotNone(m, r.text)
        host = int(m.group(1))
        self.assertNotIn(host, (E1, E1B))

        r = self.srv.get('/UnSeedEvent.html?eventid=%d&roundid=0' % host)
        self.assertIn(redirect('/Events.html'), r.text)
        # The auto-save writes the change: the host's id was given out, and
        # the host is gone.
        self.wait_for_autosave(folder, lambda meet: meet['maxid'] >= host and self.event(meet, host) is None)
        with open(os.path.join(folder, 'MeetData.LVM'), 'rb') as f:
            meet = lvm.read_meet(f.read())
        e1 = self.event(meet, E1)['rounds'][0]
        self.assertEqual((e1['rows'], e1['status'], e1['host_id']), ([], 0, 0))
        self.assertEqual(self.event(meet, E1B)['rounds'][0]['host_id'], 0)
        # The default round index changes nothing and still answers.
        self.assertIn(redirect('/Events.html'), self.srv.get('/UnSeedEvent.html?eventid=%d' % E1).text)

    # ---- scratch pad and seed notes ---------------------------------------

    def test_scratch_pad_and_seed_note(self):
        folder = self.open(seed_meet())
        page = self.srv.get('/ScratchList.html?eventid=%d' % E1).text
        self.assertIn('O&#39;Brien, A1', page)
        self.assertEqual(page.count('type="checkbox" name="athId'), 10)
        body = 'eventid=%d&' % E1 + '&'.join('athId%d=on' % a for a in A[2:])
        r = self.srv.post('/ScratchList.html', body)
        self.assertIn(redirect('/SeedEvent.html?eventid=%d&roundid=0' % E1), r.text)
        page = self.srv.get('/ScratchList.html?eventid=%d' % E1).text
        self.assertEqual(page.count('value="on" checked'), 8)

        ids = 'eventid=%d&roundid=0&athleteid=%d' % (E1, A[0])
        r = self.srv.post('/EditAthleteSeedNote.html', ids + '&note=x%0D%0Ay')
        self.assertIn('If you can see this, please close this window.', r.text)
        self.assertIn('cols="50">x\ny</textarea>', self.srv.get('/EditAthleteSeedNote.html?' + ids).text)
        self.post('/EditAthleteSeedNote.html', {'eventid': E1, 'roundid': 0, 'athleteid': A[0],
                                                'note': '</textarea><b>'})
        page = self.srv.get('/EditAthleteSeedNote.html?' + ids).text
        self.assertIn('cols="50">&lt;/textarea&gt;&lt;b&gt;</textarea>', page)
        self.assertIn('name="athleteid" value="%d"' % A[0], page)
        self.assertIn(redirect('Error.html?error=Unable to find Athlete Seed'),
                      self.srv.get('/EditAthleteSeedNote.html?eventid=%d&roundid=0&athleteid=%d'
                                   % (E1, ANN)).text)

        meet = self.saved_meet(folder)
        athletes = {a['id']: a for a in meet['athletes']}
        self.assertEqual([athletes[a]['entries'][0]['scratched'] for a in A], [0, 0] + [1] * 8)
        row = self.event(meet, E1)['rounds'][0]['rows'][0]
        self.assertEqual(row['note'], '&lt;/textarea&gt;&lt;b&gt;')


if __name__ == '__main__':
    unittest.main()
