"""Black-box tests of the seeding page with its previews, the classic results
entry page and the mark endpoints, against the real program and the
fixture meet seed-v12.lvm (tests/tools/lvm.py seed_meet): E1 a girls' long
jump seeded with athletes 12 and 13, E2 a boys' 100 m of ten, never
seeded."""
import os
import unittest

from harness import LorvaneServer
from test_widgets import open_fixture

E1, E2 = 1, 2


class SeedPagesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.srv = LorvaneServer()
        cls.srv.start()
        open_fixture(cls.srv, 'seed-v12.lvm', 'Seed Meet')

    @classmethod
    def tearDownClass(cls):
        cls.srv.stop()

    def post(self, path, body):
        return self.srv.post(path, body).text

    def test_lane_preferences(self):
        cases = [
            ('lanes=8', '00040005000300060002000700010008'),
            ('lanes=1', '0001'),
            # Beyond the table: middle-out pairs; an odd count ends with L + 1.
            ('lanes=21', ''.join('%04d%04d' % (11 - k, 12 + k) for k in range(11))),
            ('lanes=22', ''.join('%04d%04d' % (11 - k, 12 + k) for k in range(11))),
            ('lanes=0', ''),
            ('lanes=-3', ''),
            ('', ''),
            ('lanes=10000', ''),
        ]
        for query, want in cases:
            with self.subTest(query=query):
                self.assertEqual(self.srv.get('/LanePrefs.html?' + query).text, want)
        # A huge count answers empty at once instead of writing gigabytes.
        self.assertEqual(self.srv.get('/LanePrefs.html?lanes=2000000000').text, '')

    def test_break_point_preview(self):
        ten = 'break=[0,0,0,0,0,0,0,0,0,0]'
        cases = [
            (ten + '&lanes=4&maxfast=false&eventid=%d' % E2, '0001001002'),
            (ten + '&lanes=4&maxfast=true&eventid=%d' % E2, '0001000102'),
            (ten + '&lanes=4&maxfast=True&eventid=%d' % E2, '0001000102'),
            # A posted heat break stays; markers outside 0..4 count as none.
            ('break=[0,0,2,0,0,0,0,0,0,0]&lanes=8&maxfast=false&eventid=%d' % E2, '0020000002'),
            ('break=[0,9,-3,7,0]&lanes=8&maxfast=false&eventid=%d' % E2, '00002'),
            # Missing pieces: nothing.
            (ten + '&maxfast=false&eventid=%d' % E2, ''),
            ('lanes=4&eventid=%d' % E2, ''),
            (ten + '&lanes=4&eventid=999999', ''),
        ]
        for body, want in cases:
            with self.subTest(body=body):
                self.assertEqual(self.post('/CalcBreakPoints.html', body), want)

    def test_mark_convert(self):
        cases = [
            ('mark=5.21m&type=english', '17-01.00'),
            ('mark=5.21m&type=metric', '5.21'),
            ('mark=17-01e&type=Metric', '5.20'),  # 5.2070 m, rounded down
            ('mark=abc&type=metric', '(Invalid)'),
            ('mark=i&type=metric', ''),
            ('mark=0w&type=wind', '+0.0'),
            ('type=english', '(Error)'),
            ('count=2&mark=[5.21m,12.34t,]&type=[english,time,]', '17-01.00\n12.34\n'),
            # An unknown kind letter keeps the kind before it.
            ('count=2&mark=[5.21m,5.40m]&type=[english,zzz]', '17-01.00\n17-08.50\n'),
            ('count=2&mark=[abc,i]&type=[metric,metric]', '(Invalid)\n\n'),
            # Lists shorter than the count: nothing.
            ('count=3&mark=[5.21m,5.40m]&type=[e,e,e]', ''),
            ('count=1&type=[e]', ''),
        ]
        for body, want in cases:
            with self.subTest(body=body):
                self.assertEqual(self.post('/MarkConvert.html', body), want)

    def test_final_mark_calc(self):
        heights = 'header=[1.50m,1.55m,1.60m,]'
        cases = [
            ('fields=3&athletes=1&field0=[FOUL,5.21m,5.40m,]', '5.40m'),
            ('fields=3&athletes=2&field0=[FOUL,FOUL,FOUL,]&field1=[,,,]', 'FOULi\nDNSi'),
            ('fields=2&athletes=2&field0=[5.21m,5.40m]&field1=[5.0m]', '5.40m\n(Error)'),
            ('fields=3&athletes=3&%s&field0=[o,xo,xxx,]&field1=[xxx,,,]&field2=[,,,]' % heights,
             '1.55m\nNHi\nDNSi'),
            ('fields=3&athletes=1&header=[1.50m,]&field0=[o,o,o,]', '(Error)'),
            ('fields=0&athletes=1&field0=[5m]', '(Error)'),
            ('fields=3&athletes=0', '(Error)'),
        ]
        for body, want in cases:
            with self.subTest(body=body):
                self.assertEqual(self.post('/FinalMarkCalc.html', body), want)
        # Far more competitors than arguments: one "(Error)", at once.
        self.assertEqual(self.post('/FinalMarkCalc.html', 'fields=3&athletes=2000000000&field0=[1m,2m,3m]'),
                         '(Error)')

    def test_document_root_files(self):
        self.assertEqual(self.srv.get('/Ajax.js').body, self.srv.get('/ajax.js').body)
        self.assertIn(b'function ajaxFunction', self.srv.get('/Ajax.js').body)
        for name in ('blank', 'HollowArrow', 'solidarrow', 'SeededArrow', 'ScratchArrow'):
            with self.subTest(image=name):
                self.assertEqual(self.srv.get('/images/%s.bmp' % name).body[:2], b'BM')
        for script in ('Mark.js', 'kp_dragdrop.js', 'AthleteSeedList.js'):
            with self.subTest(script=script):
                self.assertIn(b'function ', self.srv.get('/' + script).body)

    def test_seed_page(self):
        page = self.srv.get('/SeedEvent.html?eventid=%d&roundid=0' % E2).text
        self.assertIn('Boy&#39;s 100 Meter Dash Timed Finals', page[:2000])
        self.assertIn('Seed Event', page)
        for text in ('kp_dragdrop.js', 'ajax.js', '/main.css', 'Fast Heat Last', 'Serpentine', 'Scratch Pad',
                     'Combine Seeding', 'Place Maximum in Fast Heat', 'Waterfall'):
            self.assertIn(text, page)
        # New round: "Fast Heat Last" (position 1) is checked; waterfall checked.
        self.assertIn('name="to" value="1" checked="checked"', page)
        self.assertIn('name="laneType" value="0" checked="checked"', page)
        self.assertNotIn('name="max" checked', page)
        # Names and the team are HTML-escaped; no raw name reaches the page.
        self.assertIn('R&amp;D &lt;0&gt;', page)
        self.assertIn('A&amp;M&#39;', page)
        self.assertNotIn('<0>', page)
        # Ten competitors: nine markers between them and the end marker.
        self.assertEqual(page.count('class="noArrow"'), 10)
        self.assertIn('id="l0021"', page)
        self.assertNotIn('id="l0020"', page)
        self.assertIn('var szIds = "[20,21,22,23,24,25,26,27,28,29]"', page)

        field = self.srv.get('/SeedEvent.html?eventid=%d&roundid=0' % E1).text
        for text in ('Best Flight Last', 'Best Athlete First', 'Athletes Per Flight:', 'Place Maximum in Fast Flight'):
            self.assertIn(text, field)
        self.assertNotIn('Lane Type:', field)
        self.assertIn("O&#39;Brien", field)
        self.assertIn('Ox &quot;Jr&quot; &lt;/script&gt;', field)

    def test_seed_page_errors(self):
        cases = [
            ('eventid=999999', '/error.html?error=Unable+to+find+event.'),
            ('roundid=0', '/error.html?error=Unable+to+find+event.'),
            ('eventid=%d&roundid=1' % E2, '/error.html?error=Unable+to+find+round.'),
            ('eventid=%d&roundid=-1' % E2, '/error.html?error=Unable+to+find+round.'),
            ('eventid=%d' % E2, '/error.html?error=Unable+to+find+round.'),
        ]
        for query, target in cases:
            with self.subTest(query=query):
                self.assertIn('content="0;url=%s"' % target, self.srv.get('/SeedEvent.html?' + query).text)

    def test_seed_submit_refusals(self):
        # E1's rows stay as they are: every post here is refused before seeding
        # or names an athlete that does not exist.
        cases = [
            ('eventid=999999', 'Unable to Find Event.'),
            ('eventid=%d&roundid=1' % E1, 'Round Id is out of range.'),
            ('eventid=%d&roundid=0&to=3&break=[0,0,0]&athleteids=[12,13]' % E1, 'Count Mismatch.'),
            ('eventid=%d&roundid=0&to=3&athleteids=[]' % E1, 'Invalid AthleteIds Count.'),
            ('eventid=%d&roundid=0&to=3&break=[0,0]&athleteids=[999999,12]' % E1, 'Error: -2'),
        ]
        for body, want in cases:
            with self.subTest(body=body):
                self.assertEqual(self.post('/SeedEvent.html', body), want)
        self.assertIn('createAthleteLine(12', self.srv.get('/EnterResults.html?eventid=%d&roundid=0' % E1).text)

    def test_classic_entry_page(self):
        page = self.srv.get('/EnterResults.html?eventid=%d&roundid=0' % E1).text
        self.assertIn("Girl's Long Jump Finals - Lorvane Track & Field", page)
        self.assertIn('createAthleteLine(12', page)
        self.assertIn('createAthleteLine(13', page)
        self.assertIn('Mark.js', page)
        self.assertIn('ajax.js', page)
        # The name with a script end tag stays inside its script string.
        self.assertIn('\\x3C/script>', page)
        self.assertEqual(page.count('</script>'), page.count('<script'))
        # The hub's lower-case link reaches the same page.
        self.assertEqual(self.srv.get('/enterresults.html?eventid=%d&roundid=0' % E1).text, page)

    def test_classic_entry_page_errors(self):
        target = 'content="0;url=error.html?error=Event+or+Round+ID+not+found."'
        for query in ('eventid=%d&roundid=1' % E1, 'eventid=%d' % E1, 'eventid=999999&roundid=0'):
            with self.subTest(query=query):
                self.assertIn(target, self.srv.get('/EnterResults.html?' + query).text)
        # No round was added by asking for round 1.
        self.assertIn(target, self.srv.get('/EnterResults.html?eventid=%d&roundid=1' % E1).text)
        self.assertIn('content="0;url=/error.html?error=Unable+to+find+round."',
                      self.srv.get('/SeedEvent.html?eventid=%d&roundid=1' % E1).text)


if __name__ == '__main__':
    unittest.main()
