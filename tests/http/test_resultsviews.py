"""Black-box tests of the results pages (/Results.html, /ViewNormalResults.html,
/ViewResultsold.html, /AllResults.html) and the team tables
(/ViewTeamResults.html) against the real program, on the meet of
resultsmeet.py (scoring by gender)."""
import os
import shutil
import unittest

from harness import LorvaneServer
from meetcase import MeetTestCase
import resultsmeet
from resultsmeet import E1, LJ

NOT_FOUND = 'content="0;url=Error.html?error=Event+Not+Found."'


class ResultsViewsTest(MeetTestCase):
    def setUp(self):
        self.open(resultsmeet.results_meet())
        self.assertEqual(resultsmeet.post_results(self.srv), ['OK'] * len(resultsmeet.POSTS))

    def page(self, path):
        r = self.srv.get(path)
        self.assertEqual(r.status, 200, path)
        return r.text

    def test_unknown_or_missing_event_redirects_to_the_error_page(self):
        for path in ('/Results.html?eventid=99999', '/Results.html', '/Results.html?eventid=0',
                     '/Results.html?eventid=%d&roundid=5' % E1, '/ViewNormalResults.html?eventid=99999&roundid=0',
                     '/ViewResultsold.html?eventid=%d' % E1):
            self.assertIn(NOT_FOUND, self.page(path), path)

    def test_results_page_of_the_team_scores_and_of_a_round(self):
        for value in ('teamresults', 'TeamResults'):
            text = self.page('/Results.html?eventid=' + value)
            self.assertNotIn('myJD()', text)
            for box in ('O', 'H', 'FS', 'DNS', 'TS'):
                self.assertRegex(text, r'<input type="checkbox" id="%s"' % box)
            self.assertIn('<iframe name="printFrame" id="printFrame" width="750px" height="80%">', text)
            self.assertIn('var nEventId = -1;', text)
        text = self.page('/Results.html?eventid=%d&roundid=0' % E1)
        self.assertIn('onclick="myJD()"', text)
        self.assertIn('JD.html?eventid=%d&roundid=0' % E1, text)
        self.assertIn('id="O" checked', text)
        self.assertIn('id="H" onclick', text)
        self.assertLess(text.index('src="ajax.js"'), text.index('src="ViewResults.js"'))
        # The page's scripts and style sheet are there to load.
        for path in ('/ViewResults.js', '/PrintResults.css', '/ajax.js'):
            self.assertEqual(self.srv.get(path).status, 200, path)

    def test_normal_results_show_the_round_and_the_team_table(self):
        for path in ('/ViewNormalResults.html', '/ViewResultsold.html'):
            text = self.page('%s?eventid=%d&roundid=0' % (path, E1))
            for part in ('Overall&nbsp;', '1.&nbsp;', '&nbsp;Wind', '&nbsp;+1.2', 'DQ', 'A&amp;M',
                         '10.52', "Men's Team Scores"):
                self.assertIn(part, text, path)
            self.assertNotIn('A&M', text)
            self.assertTrue(text.startswith('<html>'))
            self.assertTrue(text.rstrip().endswith('</html>'))
            # Winner, runner-up, then the rows without a place (DNS, then DQ).
            names = [text.index(n) for n in ('Al Ames', 'Bo Bell', 'Cy Cole')]
            self.assertEqual(names, sorted(names))
        jump = self.page('/ViewNormalResults.html?eventid=%d&roundid=0' % LJ)
        self.assertIn('<td align="right">English</td><td align="right">Metric</td>', jump)
        self.assertIn('class="fieldSeries"', jump)
        self.assertIn('&nbsp;Ed O&#39;Neil', jump)

    def test_all_results_lists_rounds_with_results_then_the_team_tables(self):
        text = self.page('/AllResults.html')
        boys, girls, jump = (text.index("Boy&#39;s 100 Meters"), text.index("Girl&#39;s 100 Meters"),
                             text.index("Boy&#39;s Long Jump"))
        self.assertLess(boys, jump)
        self.assertLess(girls, jump)
        self.assertNotIn('200 Meters', text)
        self.assertEqual(text.count('<table width="800" align="center" border="1">'), 3)
        self.assertLess(jump, text.index("Women's Team Scores"))
        self.assertNotIn('A&M', text)
        # No maker's site is configured: no counter image, so no outside request.
        self.assertNotIn('tolvo.Count', text)

    def test_team_tables_after_the_rounds_are_viewed(self):
        self.page('/AllResults.html')
        text = self.page('/ViewTeamResults.html')
        women, men, both = (text.index("Women's Team Scores"), text.index("Men's Team Scores"),
                            text.index("Men & Women's Team Scores"))
        self.assertIn('After 1 Event<', text[women:men])
        self.assertIn('After 2 Events<', text[men:both])
        self.assertIn('After 3 Events<', text[both:])
        self.assertRegex(text[men:both], r'1\.&nbsp;</td><td class="break">&nbsp;</td><td>Lee Prep</td>')
        self.assertIn('<td>A&amp;M</td>', text)

    def test_rows_without_a_heat_wind_leave_the_saved_heat_winds_alone(self):
        meet = resultsmeet.results_meet()
        for athlete, heat in ((resultsmeet.H, -1), (resultsmeet.G, 3)):
            meet['events'][0]['rounds'][0]['rows'].append({'athlete': athlete, 'heat': heat, 'lane': 1,
                                                           'mark': resultsmeet.time_mark(1100 + heat)})
        folder = self.open(meet)
        self.assertEqual(resultsmeet.post_results(self.srv)[0], 'OK')
        text = self.page('/ViewNormalResults.html?eventid=%d&roundid=0' % E1)
        self.assertIn('Hal Hunt', text)
        self.assertIn('Gia Gold', text)
        self.assertEqual(text.count('&nbsp;+1.2</td>'), 2)
        self.page('/AllResults.html')
        saved = self.saved_meet(folder)
        dash = [e for e in saved['events'] if e['id'] == E1][0]
        self.assertEqual(len(dash['rounds'][0]['heat_winds']), 1)


class CounterImageTest(unittest.TestCase):
    def test_all_results_carry_the_site_counter_when_a_site_is_set(self):
        old = os.environ.get('LORVANE_MAKER_HOST')
        os.environ['LORVANE_MAKER_HOST'] = '127.0.0.1:9'  # nothing listens: the program's own checks fail fast
        try:
            with LorvaneServer() as srv:
                meet = resultsmeet.results_meet()
                meet['site'] = 'A&B 7'
                resultsmeet.write_results_meet(srv, 'Counter', meet)
                srv.open_meet('Counter')
                resultsmeet.post_results(srv)
                text = srv.get('/AllResults.html').text
                srv.stop()
            shutil.rmtree(srv.dir, ignore_errors=True)
        finally:
            if old is None:
                os.environ.pop('LORVANE_MAKER_HOST', None)
            else:
                os.environ['LORVANE_MAKER_HOST'] = old
        self.assertIn('<img src="http://127.0.0.1:9/e/tolvo.Count?page=A%26B+7&amp;show=yes&amp;unique=no">', text)
        self.assertLess(text.index("Men & Women's Team Scores"), text.index('tolvo.Count'))


if __name__ == '__main__':
    unittest.main()
