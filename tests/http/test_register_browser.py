"""An athlete registered in Debian's Chromium, headless: the athlete list,
the athlete editor with its lookups and seed marks, the save and the list
it returns to (tests/browser/register_athlete.mjs judges each step)."""
import json
import os
import shutil
import subprocess
import unittest

from harness import SCENARIO_HANG, screenshot_folder
from meetcase import MeetTestCase
from test_registration import DASH, GDASH, LJ, RELAY, RELAY_A, ZED, registration_meet

BROWSER = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'browser')


def browser_meet():
    """Boys' 100 m, boys' long jump, girls' 100 m, boys' 4x100 relay, two
    teams, Zed Adams and Ann Brown; divisions by event."""
    meet = registration_meet(division_type=0)
    meet['events'] = [e for e in meet['events'] if e['id'] in (DASH, LJ, GDASH, RELAY)]
    meet['athletes'] = meet['athletes'][:2]
    meet['athletes'][0]['entries'] = [e for e in meet['athletes'][0]['entries'] if e['event'] == RELAY]
    meet['relays'] = [r for r in meet['relays'] if r['id'] == RELAY_A]
    assert meet['athletes'][0]['id'] == ZED
    return meet


class RegisterInTheBrowserTest(MeetTestCase):
    def test_register_an_athlete(self):
        self.assertTrue(shutil.which('node'), 'node is needed')
        self.assertTrue(os.path.exists('/usr/bin/chromium'), 'Debian chromium is needed')
        srv = self.srv
        self.open(browser_meet())
        shots = screenshot_folder()
        env = dict(os.environ, LORVANE_SCREENSHOTS=shots)
        out = subprocess.run(['node', os.path.join(BROWSER, 'register_athlete.mjs'),
                              'http://127.0.0.1:%d' % srv.port] + [str(i) for i in (DASH, LJ, GDASH, RELAY)],
                             cwd=BROWSER, env=env, capture_output=True, text=True, timeout=SCENARIO_HANG)
        if out.returncode != 0:
            self.fail('register_athlete.mjs failed (screenshot in %s):\n%s' % (shots, out.stderr))
        seen = json.loads(out.stdout)
        self.assertEqual(seen['errors'], [])
        self.assertEqual(seen['bibStatus'], "'12a' is not a Number")
        self.assertEqual(seen['editorUrl'], '/EditAthlete.html?Id=-1&fg=3&fd=-1&ft=-1')
        self.assertEqual(seen['names'], ['Adams, Zed', 'Brown, Ann', 'Smith, John'])
        self.assertEqual(seen['ljBox'], '6.50m')
        self.assertEqual(seen['longLast'], 'Wolfeschlegelsteinhausenbergerd')


if __name__ == '__main__':
    unittest.main()
