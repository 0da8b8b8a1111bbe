"""Black-box tests of the reports menu, its posting commands with the results
file, and the statistics, top-athletes and score-breakdown pages, against
the real program.  The pages are compared byte for byte with the files of
tests/fixtures/reports, in which @MEET-HEADER@ stands for the meet header
that every page with the header writes (taken from the setup menu)."""
import os
import re
import unittest

from harness import wait_until
from meetcase import MeetTestCase
import resultsmeet

GOLDEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'fixtures', 'reports')
DELETED_EVENT = 99


def scored_meet():
    """The results meet with team score lines in the file: two per team,
    one of them for an event that no longer exists.  The lines of the events
    that exist are made again from the marks posted; the other stays."""
    meet = resultsmeet.results_meet()
    meet['teams'][1]['scores'] = [(resultsmeet.A, resultsmeet.E1, 0, 10.0), (resultsmeet.E, resultsmeet.LJ, 0, 8.0)]
    meet['teams'][2]['scores'] = [(resultsmeet.B, DELETED_EVENT, 0, 1.5), (resultsmeet.F, resultsmeet.LJ, 0, 6.0)]
    return meet


def golden(name):
    with open(os.path.join(GOLDEN, name), encoding='latin-1', newline='') as f:
        return f.read()


class ReportsMenuTest(MeetTestCase):
    def get(self, path):
        r = self.srv.get(path)
        self.assertEqual(r.status, 200, path)
        return r.text

    def command(self, body):
        r = self.srv.post('/ResultsOptions.html', body)
        self.assertEqual(r.status, 200)
        return r.text

    def meet_header(self):
        """What the meet header writes, as the setup menu shows it."""
        page = self.get('/SetupMeet.html')
        start = page.index('<body>\n') + len('<body>\n')
        return page[start:page.index('<table width="600" cellpadding')]

    def assertGolden(self, path, name):
        page = self.get(path)
        self.assertEqual(page, golden(name).replace('@MEET-HEADER@', self.meet_header()), path)
        return page

    def test_menu(self):
        self.open(scored_meet())
        page = self.assertGolden('/ResultsOptions.html', 'resultsoptions.html')
        self.assertEqual(re.findall(r'<legend>(.*?)</legend>', page), [
            'Print Meet Program', 'Print Team Rosters', 'Print Check in Sheets', 'Print Heat Sheets',
            'Print Meet Results', 'Post Results to Web', 'Track &amp; Field Results Reporting System',
            'Advanced Posting Options', 'View Team Scores', 'View Meet Statistics', 'Export'])
        hidden = page[page.index('<!--'):page.index('-->')]
        self.assertIn('<legend>Advanced Posting Options</legend>', hidden)
        self.assertEqual(page.count('<!--'), 1)
        for status, report, rnd in [(0, 2, 0), (1, 3, -1), (8, 4, -1), (0, 1, -1), (1, 5, -1)]:
            self.assertIn('"MultiReport.html?status=%d&reporttype=%d&action=PrinterList.html&url=MultiReport.html'
                          '&round=%d"' % (status, report, rnd), page)

    def test_posting_commands_and_the_results_file(self):
        folder = self.open(scored_meet())
        resultsmeet.post_results(self.srv)
        for body, answer in [('command=3', 'Error Creating results.'), ('command=', 'Command not found.'),
                             ('', 'Command not found.'), ('command=x1', 'Error Creating results.')]:
            self.assertEqual(self.command(body), answer, body)
        # The upload starts in the background; with no maker's site set it
        # ends at once with its failure in the status page.
        self.assertEqual(self.command('command=0'), 'Results has been posted.')
        self.assertTrue(wait_until(lambda: self.srv.get('/GetUploadStatus.html?update=true').text ==
                                   'Error: Unable to connect to Lorvane Server.'))

        results = os.path.join(folder, 'Results')
        path = os.path.join(results, 'Results _Meet_ _ Co.html')
        self.assertEqual(self.command('command=1x'), 'Results DIR has been created.')
        with open(path, 'rb') as f:
            written = f.read()
        page = self.srv.get('/AllResults.html').body
        self.assertIn(b'10.52', page)
        self.assertEqual(written, page.replace(b'\n', b'\r\n'))
        self.assertNotIn(b'\0', written)

        # The folder upload writes nothing; with no maker's site set every
        # file is reported as not sent (error -2), nothing connects.
        before = sorted(os.listdir(results))
        answer = self.command('command=2')
        self.assertTrue(answer.startswith('There were errors:<br>\nError Uploading: '), answer)
        self.assertIn('Results _Meet_ _ Co.html\nError Number: -2.<br>', answer)
        self.assertEqual(sorted(os.listdir(results)), before)

        # Without a meet there is no folder to write into, and none is made.
        root_before = os.path.exists('/Results')
        self.srv.get('/CloseMeet.html')
        self.assertEqual(self.command('command=1'), 'Error Creating results.')
        self.assertEqual(os.path.exists('/Results'), root_before)
        self.assertFalse(os.path.exists(os.path.join(self.srv.dir, 'Results')))

    def test_statistics_pages(self):
        folder = self.open(scored_meet())
        resultsmeet.post_results(self.srv)
        self.assertGolden('/Stats.html', 'stats.html')
        # The same counts again: the entries added on the first view are held.
        self.assertGolden('/Stats.html', 'stats.html')
        top = self.assertGolden('/TopAthlete.html', 'topathlete.html')
        self.assertTrue(top.startswith('<html>\n<body>\n<table>'))
        breakdown = self.assertGolden('/ScoreBreakdown.html', 'scorebreakdown.html')
        self.assertIn('<td>(Error)&nbsp;</td>', breakdown)
        # Kept answers stay right after the meet changes.
        self.assertEqual(self.srv.post('/EditScoring.html', 'type=2').status, 200)
        self.assertEqual(self.get('/ScoreBreakdown.html'), breakdown)

        saved = self.saved_meet(folder)
        entered = {a['id']: [e['event'] for e in a['entries']] for a in saved['athletes']}
        self.assertEqual(entered[resultsmeet.A], [resultsmeet.E1, resultsmeet.E200])
        self.assertEqual(entered[resultsmeet.G], [resultsmeet.GIRLS])


if __name__ == '__main__':
    unittest.main()
