"""/Results.html in Debian's Chromium, headless: the print frame filled from
the event data answers (overall order, DQ, the DNS and Heats switches, the
team table below), Print marking the round's results printed, the team
scores laid out women | men over both, and an unreadable answer shown as an
error instead of a blank frame."""
import json
import os
import subprocess
import sys
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'http'))

from harness import LorvaneServer, SCENARIO_HANG  # noqa: E402
import resultsmeet  # noqa: E402
from resultsmeet import E1  # noqa: E402

# Where the screenshot is kept for a look (LORVANE_SCREENSHOTS, else the server's folder).
SHOTS = os.environ.get('LORVANE_SCREENSHOTS')


def run_view(base, event_id, shot):
    out = subprocess.run(['node', os.path.join(HERE, 'resultsview.mjs'), base, str(event_id), shot], cwd=HERE,
                         capture_output=True, text=True, timeout=SCENARIO_HANG)
    if out.returncode != 0:
        raise AssertionError('resultsview.mjs failed: %s' % out.stderr)
    return json.loads(out.stdout)


class ResultsViewBrowserTest(unittest.TestCase):
    def test_results_page_in_the_browser(self):
        with LorvaneServer() as srv:
            resultsmeet.write_results_meet(srv, 'Results')
            srv.open_meet('Results')
            self.assertEqual(resultsmeet.post_results(srv), ['OK'] * len(resultsmeet.POSTS))
            srv.get('/AllResults.html')  # scores every round, so every team table has events
            folder = SHOTS or srv.dir
            os.makedirs(folder, exist_ok=True)
            shot = os.path.join(folder, 'results-teams.png')
            seen = run_view('http://127.0.0.1:%d' % srv.port, E1, shot)
            with open(shot, 'rb') as f:
                self.assertEqual(f.read(8), b'\x89PNG\r\n\x1a\n')

        self.assertEqual(seen['errors'], [])
        first = seen['first']
        self.assertEqual(first['styleSheet'], ['PrintResults.css'])
        text = first['text']
        for name in ('Al Ames', 'Bo Bell', 'Cy Cole', 'Dan Dee'):
            self.assertIn(name, text)
        self.assertLess(text.index('Al Ames'), text.index('Bo Bell'))
        self.assertLess(text.index('Bo Bell'), text.index('Cy Cole'))
        self.assertIn('10.52', text[text.index('Al Ames'):text.index('Bo Bell')])
        self.assertIn('DQ', text[text.index('Cy Cole'):])
        self.assertIn("Men's Team Scores", text)
        self.assertLess(text.index('Cy Cole'), text.index("Men's Team Scores"))
        self.assertIn('A&amp;M', first['html'])
        self.assertNotIn('A&M', first['html'])
        self.assertIn('Results "Meet" & Co', text)  # the meet title from the event list
        self.assertEqual(first['tables'], ['Overall'])

        self.assertNotIn('Dan Dee', seen['withoutDns']['text'])
        self.assertIn('Al Ames', seen['withoutDns']['text'])
        self.assertEqual(seen['withHeats']['tables'], ['Overall', 'Section 1', 'Section 2'])

        self.assertIsNotNone(seen['statusRequest'], 'no round-status request after Print')
        query = urllib.parse.parse_qs(urllib.parse.urlsplit(seen['statusRequest']).query)
        self.assertEqual(query, {'eventid': [str(E1)], 'roundid': ['0'], 'status': ['512']})
        self.assertEqual(seen['prints'], 1)

        teams = seen['teams']
        self.assertEqual(seen['jdButtons'], 0)
        self.assertIn("Women's Team Scores", teams['left']['text'])
        self.assertIn("Men's Team Scores", teams['right']['text'])
        self.assertTrue(teams['both']['text'].startswith('Team Scores\nAfter 3 Events'), teams['both']['text'])
        self.assertLess(teams['left']['x'] + teams['left']['width'], teams['right']['x'] + 1)
        self.assertAlmostEqual(teams['left']['y'], teams['right']['y'], delta=2)
        self.assertGreater(teams['both']['y'], teams['left']['y'] + teams['left']['height'] - 1)
        self.assertIn('After 2 Events', teams['right']['text'])

        shapes = seen['teamShapes']
        self.assertEqual(shapes['empty'], '')
        self.assertEqual(shapes['none'], '')
        self.assertEqual(shapes['unscored'], '')
        self.assertIn('<td colspan="2" class="teamBoth">', shapes['single'])  # no iAlign: below, on its own
        self.assertIn('&lt;b&gt;A&amp;M&lt;/b&gt;', shapes['single'])
        self.assertIn('<td class="num">2</td><td class="frac">.5</td>', shapes['single'])
        listed = shapes['list']
        self.assertLess(listed.index('class="teamLeft"'), listed.index('Women'))
        self.assertLess(listed.index('Women'), listed.index('class="teamRight"'))
        self.assertLess(listed.index('class="teamRight"'), listed.index('Men'))
        self.assertLess(listed.index('Men'), listed.index('class="teamBoth"'))
        self.assertLess(listed.index('class="teamBoth"'), listed.index('Both'))
        self.assertEqual([(p['sInteger'], p['sFraction']) for p in shapes['points']],
                         [('X', ''), ('', ''), ('10', ''), ('2', '.5'), ('0', '.333'), ('7', '.1')])

        self.assertTrue(seen['afterClose']['text'].startswith('error: '), seen['afterClose']['text'])


if __name__ == '__main__':
    unittest.main()
