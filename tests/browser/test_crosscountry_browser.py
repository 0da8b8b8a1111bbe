"""The cross-country entry page and the race's results page in Debian's
Chromium, headless: 25 bibs typed in finish order (no times), each line's
team place, and the race's team scores drawn under the lines as they
change, on the race's results page, on the team-scores page and, sent
from the older announcer, on the browser board.  The
race is that of tests/http/test_crosscountry_scores.py."""
import json
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'http'))

from harness import LorvaneServer, SCENARIO_HANG  # noqa: E402
from meetcase import open_new_meet  # noqa: E402
from test_crosscountry_scores import RACE, RUNNERS, TEAM_PLACES, race_meet  # noqa: E402

# The race's table as drawn: title, heads, then place, team, score, team
# places; Dale, with four runners, last without place or score.
RACE_ROWS = [["Women's 5000 Meters Team Scores"], ['Place', 'Team', 'Score', 'Runners'],
             ['1.', 'Birch', '28', '2 4 6 7 9 (12)'], ['2.', 'Alpha', '28', '1 3 5 8 11 (14) (16)'],
             ['3.', 'Cedar', '73', '10 13 15 17 18'], ['', 'Dale', '', 'incomplete: 4 of 5 runners']]


class CrossCountryBrowserTest(unittest.TestCase):
    def test_typing_a_race(self):
        with LorvaneServer() as srv:
            open_new_meet(srv, 'Race', race_meet())
            out = subprocess.run(['node', os.path.join(HERE, 'crosscountry.mjs'), 'http://127.0.0.1:%d' % srv.port,
                                  str(RACE)] + [str(bib) for bib in RUNNERS],
                                 cwd=HERE, capture_output=True, text=True, timeout=SCENARIO_HANG)
            self.assertEqual(out.returncode, 0, out.stderr)
            seen = json.loads(out.stdout)

        self.assertEqual(seen['errors'], [])
        self.assertEqual(seen['tableBefore'], '')
        self.assertEqual(seen['scores'], [str(p) if p else '--' for p in TEAM_PLACES])
        self.assertEqual(seen['table'], RACE_ROWS)
        self.assertEqual(seen['results']['teams'], RACE_ROWS)
        self.assertEqual(seen['teamResults']['teams'][-len(RACE_ROWS):], RACE_ROWS)
        # The older announcer sends the race's team scores to the board.
        self.assertEqual(seen['sendButtons'], ['sendTeamScores(1, 0)', 'sendTeamScores(2, 0)',
                                               'sendTeamScores(0, 0)', 'sendTeamScores(1, 0, %d)' % RACE])
        self.assertIn('Birch', seen['board'][seen['board'].index("Women's 5000 Meters Team Scores"):])
        # The results page lists every finisher, untimed, in finish order.
        text = seen['results']['text']
        self.assertLess(text.index('Runner01'), text.index('Runner25'))
        self.assertIn('Runner25', text)


if __name__ == '__main__':
    unittest.main()
