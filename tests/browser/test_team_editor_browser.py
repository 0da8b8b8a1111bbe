"""The team and relay team editors in Debian's Chromium, headless: a team
added from the athlete list, a twin team combined, two relay legs swapped
and saved, and a relay team deleted from the team's relays page."""
import json
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'http'))

from harness import LorvaneServer, SCENARIO_HANG  # noqa: E402
from meetcase import open_new_meet  # noqa: E402
from test_team_editor import ALPHA, BO, RELAY_A, ZED, team_meet  # noqa: E402


class TeamEditorBrowserTest(unittest.TestCase):
    def test_team_and_relay_editors(self):
        with LorvaneServer() as srv:
            open_new_meet(srv, 'Teams', team_meet())
            out = subprocess.run(['node', os.path.join(HERE, 'team_editor.mjs'), 'http://127.0.0.1:%d' % srv.port,
                                  str(ALPHA), str(RELAY_A)],
                                 cwd=HERE, capture_output=True, text=True, timeout=SCENARIO_HANG)
            self.assertEqual(out.returncode, 0, out.stderr)
            seen = json.loads(out.stdout)

        self.assertEqual(seen['errors'], [])
        self.assertEqual(seen['afterAdd'], '/AthleteList.html?fg=3&fd=-1&ft=0')
        self.assertIn('Gamma & Sons', seen['teamsAfterAdd'])
        # The twin was combined into Alpha High: one team of that name.
        self.assertEqual([t for t in seen['teamsAfterTwin'] if t.lower() == 'alpha high'], ['Alpha High'])
        self.assertEqual(seen['legsBefore'], [str(ZED), str(BO)])
        self.assertEqual(seen['legsAfterMove'], [str(BO), str(ZED)])
        self.assertIn('1) Bo Cole', seen['relaysAfterSave'])
        self.assertIn('2) Zed Adams', seen['relaysAfterSave'])
        self.assertEqual((seen['deleteButtons'], seen['deleteButtonsAfter']), (2, 1))
        self.assertEqual(seen['dialogs'], [
            'There is a duplicated team\n"alpha high" (alp)\nWould you like to combine these two teams?',
            'Are you sure you want to delete this team?'])


if __name__ == '__main__':
    unittest.main()
