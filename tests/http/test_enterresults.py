"""Black-box tests of the classic results entry submit (POST
"/enterresults.html") against the real program, on the committed meet
tests/fixtures/lvm/enter-v12.lvm: a girls' long jump (event 1) with athletes
12 and 13 in flight 0, and a boys' 100 m (event 3) whose results came from
the timing system (athlete 20) and from the entry form (athlete 21)."""
import os
import unittest

from harness import fixture_path
from meetcase import MeetTestCase, lvm

LJ, DASH = 1, 3
WHOLE_ROUND = ('eventid=1&roundid=0&fields=3&header=[,,,]&ids=[12,13,]&field0=[5.21m,FOUL,]'
               '&field1=[5.40m,5.10m,]&field2=[i,5.30m,]&wind0=[i,i,]&wind1=[i,i,]&wind2=[i,i,]'
               '&final=[5.40m,5.30m,]&finalwind=[i,i,]&dq=[f,f,]')


def row_of(meet, event_id, athlete_id):
    event = [e for e in meet['events'] if e['id'] == event_id][0]
    return [r for r in event['rounds'][0]['rows'] if r['athlete'] == athlete_id][0]


def round_of(meet, event_id):
    return [e for e in meet['events'] if e['id'] == event_id][0]['rounds'][0]


class EnterResultsTest(MeetTestCase):
    def open_fixture(self):
        """A fresh copy of the committed meet, opened; returns its folder."""
        type(self).count += 1
        name = 'enter%d' % self.count
        folder = self.srv.add_meet(name, fixture_path('enter-v12.lvm'))
        self.assertIn('Events.html', self.srv.open_meet(name).text)
        return folder

    def post(self, body):
        return self.srv.post('/enterresults.html', body.encode('ascii'))

    def test_whole_round_is_stored_and_saved_by_the_auto_save(self):
        folder = self.open_fixture()
        self.assertEqual(self.post(WHOLE_ROUND).text, 'OK')
        # The last attempt of the post is in the file: the whole post is.
        self.wait_for_autosave(folder, lambda meet: row_of(meet, LJ, 13)['attempts'][-1:] == [(530, 2)])
        with open(os.path.join(folder, 'MeetData.LVM'), 'rb') as f:
            meet = lvm.read_meet(f.read())
        ann, bea = row_of(meet, LJ, 12), row_of(meet, LJ, 13)
        self.assertEqual((ann['mark'], ann['mark_source']), ((540, 2), 2))
        self.assertEqual((bea['mark'], bea['mark_source']), ((530, 2), 2))
        self.assertEqual(ann['attempts'], [(521, 2), (540, 2), (0, 0)])
        self.assertEqual(bea['attempts'], [(-2, 0), (510, 2), (530, 2)])
        self.assertTrue(round_of(meet, LJ)['status'] & 32)

    def test_count_problems_answer_together_and_keep_what_came_first(self):
        folder = self.open_fixture()
        body = WHOLE_ROUND.replace('field1=[5.40m,5.10m,]', 'field1=[5.40m,]').replace('dq=[f,f,]', 'dq=[f,]')
        self.assertEqual(self.post(body).text, 'field1 count mismatchDQ vs. Ids count mismatch.')
        meet = self.saved_meet(folder)
        ann = row_of(meet, LJ, 12)
        self.assertEqual(ann['attempts'], [(521, 2)])
        self.assertEqual((ann['mark'], ann['mark_source']), ((540, 2), 2))
        self.assertEqual(row_of(meet, LJ, 13)['mark'], (530, 2))
        self.assertFalse(round_of(meet, LJ)['status'] & 32)

    def test_bad_column_counts_are_refused_at_once(self):
        folder = self.open_fixture()
        for fields in ('-1', '256', '99999999999'):
            r = self.post('eventid=1&roundid=0&fields=%s&header=[5.00m,]&ids=[12,13,]&final=[6.00m,6.00m,]' % fields)
            self.assertEqual(r.text, 'Invalid Fields Count.')
        self.assertEqual(self.post('eventid=7&roundid=0&fields=1').text, 'Event / Round ID not found.')
        # The server goes on serving, and nothing was stored.
        self.assertEqual(self.post('eventid=1&roundid=0&fields=0&ids=[12,]&dq=[t,]').text, 'OK')
        meet = self.saved_meet(folder)
        self.assertEqual(row_of(meet, LJ, 12)['mark'], (0, 0))
        self.assertEqual(row_of(meet, LJ, 12)['dq'], 1)

    def test_empty_final_erases_only_a_typed_result(self):
        folder = self.open_fixture()
        self.assertEqual(self.post('eventid=3&roundid=0&fields=0&ids=[20,21,22,]&final=[i,i,i,]'
                                   '&finalwind=[1.3w,,0.4w,]').text, 'OK')
        meet = self.saved_meet(folder)
        timed, typed = row_of(meet, DASH, 20), row_of(meet, DASH, 21)
        self.assertEqual((timed['mark'], timed['mark_source']), ((110000, 3), 1))
        self.assertEqual(typed['mark'], (0, 0))
        # Each heat's wind came from the first row of that heat.
        self.assertEqual(round_of(meet, DASH)['heat_winds'], [(1013, 5), (1004, 5)])

    def test_a_competitor_the_round_does_not_hold_is_named_and_the_rest_stored(self):
        folder = self.open_fixture()
        # 21 runs the 100 m, not the long jump; 9999 is nobody.
        r = self.post('eventid=1&roundid=0&fields=0&ids=[12,21,13,9999,]&final=[5.40m,5.00m,5.30m,4.00m,]'
                      '&dq=[f,f,f,f,]')
        with open(fixture_path('enter-v12.lvm'), 'rb') as f:
            before = lvm.read_meet(f.read())
        runner = [a for a in before['athletes'] if a['id'] == 21][0]
        self.assertEqual(r.text, 'Not stored, not in this round: %s %s (row 2), competitor 9999 (row 4).'
                         % (runner['first'], runner['last']))
        meet = self.saved_meet(folder)
        self.assertEqual(row_of(meet, LJ, 12)['mark'], (540, 2))
        self.assertEqual(row_of(meet, LJ, 13)['mark'], (530, 2))
        self.assertEqual(row_of(meet, DASH, 21)['mark'], row_of(before, DASH, 21)['mark'])
        self.assertTrue(round_of(meet, LJ)['status'] & 32)

    def test_best_marks_of_field_cards(self):
        self.open_fixture()
        cases = [
            # A jump: X a foul, "-" a pass; passes alone are no mark.
            ('fields=3&athletes=2&field0=[6.00m,Xm,6.05m,]&field1=[-m,Pm,-m,]', '6.05m\nNMi'),
            # A high jump: passed every bar, no height (never DNS); nothing at all, DNS.
            ('fields=3&athletes=2&header=[1.50m,1.55m,1.60m,]&field0=[ph,-h,ph,]&field1=[i,i,i,]', 'NHi\nDNSi'),
        ]
        for body, answer in cases:
            with self.subTest(body=body):
                self.assertEqual(self.srv.post('/FinalMarkCalc.html', body.encode('ascii')).text, answer)


if __name__ == '__main__':
    unittest.main()
