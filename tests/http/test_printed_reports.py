"""The printed reports ordered from the multi-report chooser: check-in
sheets and meet results, printed on a private cupsd (printservice.py)
and read back with poppler."""
import os
import sys
import unittest

from harness import redirect_target
from printservice import PrintService
from test_printing import SheetServerTest, pdf_facts

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tools'))
import lvm  # noqa: E402

RUNNING, FIELD, RELAY, UNSEEDED = 2, 3, 4, 5
AM, BAY = 20, 21
DAY = (2026, 5, 2, 0, 0, 0)


def report_meet():
    def entry(event, owner, seed=(0, 0), scratched=0, relay=0):
        return {'event': event, 'seed': seed, 'owner': owner, 'scratched': scratched, 'relay': relay}

    athletes = [
        {'id': 10, 'gender': 2, 'first': 'First', 'last': 'Last', 'team': AM, 'bib': '101',
         'entries': [entry(RUNNING, 10, (125000, 3, 2))]},
        {'id': 11, 'gender': 2, 'first': 'Jos\u00e9', 'last': "O'Brien", 'team': AM,
         'entries': [entry(RUNNING, 11)]},
        {'id': 12, 'gender': 1, 'first': 'Ann', 'last': 'Lee', 'team': BAY, 'grade': 'Jr',
         'entries': [entry(FIELD, 12, (520, 2))]},
        {'id': 13, 'gender': 1, 'first': 'Bea', 'last': 'Ray', 'team': BAY, 'entries': [entry(FIELD, 13)]},
        {'id': 14, 'gender': 1, 'first': 'Cy', 'last': 'Day', 'team': 0, 'bib': '123',
         'entries': [entry(FIELD, 14), entry(UNSEEDED, 14, (150, 2))]},
        {'id': 15, 'gender': 1, 'first': 'Dee', 'last': 'Aaron', 'team': BAY,
         'entries': [entry(FIELD, 15, scratched=1)]},
    ]
    field_rows = [
        {'athlete': 12, 'heat': 0, 'lane': 0, 'mark': (520, 2), 'entry': entry(FIELD, 12, (520, 2))},
        {'athlete': 13, 'heat': 0, 'lane': 1, 'mark': (-2, 0), 'entry': entry(FIELD, 13)},
        {'athlete': 14, 'heat': 0, 'lane': 2, 'mark': (-9, 0), 'entry': entry(FIELD, 14)},
    ]
    running_rows = [{'athlete': 10, 'heat': 0, 'lane': 0, 'seed': (125000, 3, 2)},
                    {'athlete': 11, 'heat': 1, 'lane': 4}]
    relay_entry = entry(RELAY, 30, (450000, 3, 2), relay=30)
    return {
        'name': "O'Brien & A&M Invitational", 'title': 'Harbor Field', 'first_day': DAY, 'last_day': DAY,
        'age_date': DAY, 'maxid': 40, 'round_counter': 5, 'scoring_type': 1, 'gender_wording': 0,
        # A minimum fee of $50, every other fee 0; scratched entries not charged.
        'team_cost': (0.0, 0.0, 0.0, 0.0, 50.0, 0.0, 1),
        'events': [
            {'id': RUNNING, 'name': '100 Meter Dash', 'code': '100', 'gender': 2, 'type': 4, 'nrounds': 1,
             'lanes': 8, 'rounds': [{'id': 1, 'status': 1, 'rows': running_rows}]},
            {'id': FIELD, 'name': 'Long Jump', 'code': 'LJ', 'gender': 1, 'type': 1, 'nrounds': 1, 'lanes': 8,
             'rounds': [{'id': 2, 'status': 1 | 8, 'attempts': 3, 'rows': field_rows}]},
            {'id': RELAY, 'name': '4x100 Relay', 'code': '4x1', 'gender': 2, 'type': 8, 'nrounds': 1, 'legs': 4,
             'lanes': 8, 'rounds': [{'id': 3, 'status': 1,
                                     'rows': [{'relay': 30, 'heat': 0, 'lane': 3, 'entry': relay_entry}]}]},
            {'id': UNSEEDED, 'name': 'High Jump', 'code': 'HJ', 'gender': 1, 'type': 2, 'nrounds': 1,
             'lanes': 8, 'rounds': [{'id': 4, 'status': 0}]},
        ],
        'teams': [{'id': 0, 'name': 'Unattached', 'abbr': 'UNAT'},
                  {'id': AM, 'name': 'A&M Prep', 'abbr': 'A&M'},
                  {'id': BAY, 'name': 'Bay City', 'abbr': 'BAY'}],
        'athletes': athletes,
        'relays': [{'id': 30, 'team': AM, 'event': RELAY, 'members': [10, 11] + [0] * 30, 'letter': 'A',
                    'round': -1, 'entry': relay_entry}],
    }


class PrintedReportsTest(SheetServerTest):

    @classmethod
    def make_service(cls, folder):
        cups = PrintService(['TestPDF'], default='TestPDF')
        cups.start()
        return cups

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        folder = cls.srv.meet_dir('Reports')
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, 'MeetData.LVM'), 'wb') as f:
            f.write(lvm.write_meet(report_meet(), lvm.WRITTEN_VERSION)[0])
        assert 'Events.html' in cls.srv.open_meet('Reports').text

    def job(self, body, title):
        """Posts the chooser's form; returns (pdfinfo, text) of its one job."""
        mark = self.cups.mark()
        r = self.srv.post('/MultiReport.html', body)
        self.assertEqual(redirect_target(r.text), 'Events.html')
        jobs = self.cups.wait_for_jobs(1, mark)
        self.assertEqual([t for _, t, _ in jobs], [title])
        info, text = pdf_facts(jobs[0][2])
        self.assertIn('Page size:       612 x 792 pts (letter)', info)
        self.assertIn('Title:           %s\n' % title, info)
        return info, text

    def test_check_in_sheets(self):
        _, text = self.job('reporttype=2&printer=TestPDF&copies=1&event%dround0=on&event%dround0=on'
                           % (FIELD, RELAY), 'Check in Sheets')
        pages = text.split('\f')
        self.assertIn('Check in Sheets', pages[0])
        self.assertIn('Check in', pages[0])
        names = [n for n in ('Day, Cy', 'Lee, Ann', 'Ray, Bea') if n in pages[0]]
        self.assertEqual(names, ['Day, Cy', 'Lee, Ann', 'Ray, Bea'])
        self.assertLess(pages[0].index('Day, Cy'), pages[0].index('Lee, Ann'))
        self.assertLess(pages[0].index('Lee, Ann'), pages[0].index('Ray, Bea'))
        self.assertNotIn('Aaron', text)  # scratched
        self.assertIn('A&M Prep A', pages[1])

    def test_meet_results_and_team_scores(self):
        _, text = self.job('reporttype=4&printer=TestPDF&copies=1&event%dround0=on' % FIELD, 'Meet Results')
        self.assertIn('Meet Results', text)
        self.assertRegex(text, r'1\)\s+Lee, Ann\s+BAY\s+5\.20')
        self.assertRegex(text, r'F\)\s+Ray, Bea\s+BAY')
        self.assertNotIn('Day, Cy', text)  # the nwi row
        self.assertIn("Women's Team Scores", text)
        self.assertIn('After 1 Event', text)
        # The round now counts as printed.
        page = self.srv.get('/MultiReport.html?status=512&reporttype=4&action=a&url=b&round=-1').text
        enabled = [line for line in page.splitlines() if 'type="checkbox"' in line and ' Disabled' not in line]
        self.assertEqual(len(enabled), 1)
        self.assertIn('name="event%dround0"' % FIELD, enabled[0])

    def test_full_meet_program(self):
        mark = self.cups.mark()
        r = self.srv.get('/MeetProgram.html?printer=TestPDF&copies=1&return=events.html')
        self.assertEqual(redirect_target(r.text), 'events.html')
        jobs = self.cups.wait_for_jobs(1, mark)
        self.assertEqual([t for _, t, _ in jobs], ['Full Meet Program'])
        info, text = pdf_facts(jobs[0][2])
        self.assertIn('Page size:       612 x 792 pts (letter)', info)
        self.assertIn('Title:           Full Meet Program\n', info)
        for want in ('Meet Program', 'Section 1 of 2', 'Section 2 of 2', 'Flight 1 of 1', '1) First Last',
                     'A&M Prep A', '  First Last, Jos'):
            self.assertIn(want, text)
        self.assertNotIn('High Jump', text)  # not seeded
        self.assertEqual(redirect_target(self.srv.get('/MeetProgram.html?printer=TestPDF&copies=0').text),
                         'error.html?error=No+return+location+defined.')
        # Three copies are three jobs of the same document, drawn once.
        mark = self.cups.mark()
        self.srv.get('/MeetProgram.html?printer=TestPDF&copies=3&return=events.html')
        jobs = self.cups.wait_for_jobs(3, mark)
        self.assertEqual([t for _, t, _ in jobs], ['Full Meet Program'] * 3)
        self.assertEqual(len({d for _, _, d in jobs}), 1)

    def test_program_of_chosen_rounds(self):
        _, text = self.job('reporttype=1&printer=TestPDF&copies=1&event%dround0=on' % UNSEEDED, 'Meet Program')
        self.assertIn('High Jump', text)
        self.assertRegex(text, r'123\.\s+Cy Day\s+UNAT\s+1\.50')

    def test_team_rosters(self):
        _, text = self.job('reporttype=5&printer=TestPDF&copies=1&team%d=on' % BAY, 'Team Rosters')
        for want in ('Bay City Team Roster', 'Women', 'Men', 'Bib', 'Name', 'Aaron, Dee', 'SCR-Long Jump',
                     'Lee, Ann', 'Minamum Fee Applied', '$50.00', 'Total', 'Athletes:',
                     'Individual Participations:', 'Relay Participations:', '3 (3 Womens and 0 Mens)'):
            self.assertIn(want, text)
        # Unknown teams print nothing at all.
        mark = self.cups.mark()
        r = self.srv.post('/MultiReport.html', 'reporttype=5&printer=TestPDF&copies=1&team9999=on')
        self.assertEqual(redirect_target(r.text), 'Events.html')
        self.assertEqual(self.cups.jobs_since(mark), [])


if __name__ == '__main__':
    unittest.main()
