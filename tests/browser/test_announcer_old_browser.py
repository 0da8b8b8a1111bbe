"""/AnnouncerOld.html in Debian's Chromium, headless: the event lists it
opens on, a round's event view, a combined standing built from the event
data, the team scores laid out women | men over both with a scoreboard
button each, an answer that does not evaluate, the teams and athletes
lists, and the results pane's send button following the scoreboard
setting."""
import json
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'http'))

from harness import LorvaneServer, SCENARIO_HANG  # noqa: E402
import announcermeet  # noqa: E402
from announcermeet import DASH, HEP, H_NAME  # noqa: E402

SHOTS = os.environ.get('LORVANE_SCREENSHOTS')
OVERVIEW = 4  # the heptathlon's three parts + 1, one-based


def start(srv, name):
    announcermeet.write_announcer_meet(srv, name)
    srv.open_meet(name)
    assert announcermeet.post_results(srv) == ['OK'] * 5
    srv.get('/AllResults.html')  # scores every round, so the team tables have events


def drive(srv, *args):
    out = subprocess.run(['node', os.path.join(HERE, 'announcer_old.mjs'), 'http://127.0.0.1:%d' % srv.port]
                         + [str(a) for a in args], cwd=HERE, capture_output=True, text=True, timeout=SCENARIO_HANG)
    if out.returncode != 0:
        raise AssertionError('announcer_old.mjs failed: %s' % out.stderr)
    return json.loads(out.stdout)


class AnnouncerOldBrowserTest(unittest.TestCase):
    def test_older_announcer_page_in_the_browser(self):
        with LorvaneServer() as srv:
            start(srv, 'Old')
            folder = SHOTS or srv.dir
            os.makedirs(folder, exist_ok=True)
            shot = os.path.join(folder, 'announcer-old-teams.png')
            seen = drive(srv, DASH, HEP, OVERVIEW, shot)
            with open(shot, 'rb') as f:
                self.assertEqual(f.read(8), b'\x89PNG\r\n\x1a\n')

        self.assertEqual(seen['errors'], [])
        self.assertIn('Field Events Results', seen['list'])
        self.assertIn("Boy's 100 Meters", seen['event']['text'])
        self.assertIn('Lane', seen['event']['text'])

        overview = seen['overview']
        typed = ' '.join(H_NAME)
        self.assertIn(typed, overview['text'])
        self.assertLess(overview['text'].index('Gia'), overview['text'].index("Kay"))
        self.assertIn('O\'Hara', overview['text'])
        self.assertEqual(overview['sendButtons'], 0)  # the scoreboard is off

        teams = seen['teams']
        self.assertEqual(len(teams['cells']), 2)
        left, right = teams['cells']
        self.assertIn("Women's Team Scores", left['text'])
        self.assertIn("Men's Team Scores", right['text'])
        self.assertAlmostEqual(left['y'], right['y'], delta=2)
        self.assertLess(left['x'] + left['width'], right['x'] + 1)
        both = [t for t in teams['tables'] if t['text'].startswith('Team Scores')]
        self.assertEqual(len(both), 1)
        self.assertGreater(both[0]['y'], max(left['y'] + left['height'], right['y'] + right['height']) - 1)
        self.assertEqual(teams['buttons'], ['sendTeamScores(1, 0)', 'sendTeamScores(2, 0)', 'sendTeamScores(0, 0)'])

        self.assertTrue(seen['broken']['text'].startswith('error: '), seen['broken']['text'])
        self.assertIn('EventId: 999999', seen['broken']['text'])
        self.assertIn('RoundId: 1', seen['broken']['text'])

        self.assertIn('Unattached', seen['teamList'])
        self.assertIn('A&M', seen['teamList'])
        self.assertIn('This page is under', seen['athletes'])

    def test_results_pane_has_a_send_button_with_the_scoreboard_enabled(self):
        with LorvaneServer(settings={'Enable ScoreBoard': 'True'}) as srv:
            start(srv, 'Board')
            seen = drive(srv, DASH, HEP, OVERVIEW)
        self.assertEqual(seen['errors'], [])
        self.assertIn(' '.join(H_NAME), seen['text'])
        self.assertEqual(seen['sendButtons'], 1)
        self.assertIn('onclick="SendScoreBoard(%d, %d)"' % (HEP, OVERVIEW), seen['html'])


if __name__ == '__main__':
    unittest.main()
