"""Pages in Debian's Chromium, headless: the relay-registration page's
dragging and the events page's look."""
import json
import os
import shutil
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'http'))

from harness import LorvaneServer, SCENARIO_HANG  # noqa: E402
from test_widgets import open_fixture  # noqa: E402

# Where a screenshot of the events page is kept for a look (LORVANE_SCREENSHOTS, else a temporary folder).
SHOTS = os.environ.get('LORVANE_SCREENSHOTS')


def run_pages(*args):
    out = subprocess.run(['node', os.path.join(HERE, 'pages.js')] + list(args), cwd=HERE, capture_output=True,
                         text=True, timeout=SCENARIO_HANG)
    if out.returncode != 0:
        raise AssertionError('pages.js failed: %s' % out.stderr)
    return json.loads(out.stdout)


class BrowserPagesTest(unittest.TestCase):
    def test_relay_registration_drag_fills_a_slot(self):
        with LorvaneServer() as srv:
            seen = run_pages('relay', 'http://127.0.0.1:%d' % srv.port)
        self.assertEqual(seen['errors'], [])
        self.assertEqual(seen['athletes'], 6)
        self.assertEqual(seen['visibleAthletes'], 3)  # the women's relay is open: women only
        self.assertEqual(seen['slots'], 4)
        self.assertEqual(seen['slotText'], 'Anna Berg')
        self.assertEqual(seen['slotAthlete'], '200')
        self.assertTrue(seen['boxBack'])
        self.assertEqual(seen['filled'], 1)
        self.assertEqual(seen['teamsAfterAdd'], 2)
        self.assertEqual(seen['teamsAfterDelete'], 1)

    def test_events_page_in_the_browser(self):
        with LorvaneServer() as srv:
            open_fixture(srv, 'hub-v12.lvm', 'Spring Meet')
            folder = SHOTS or srv.dir
            os.makedirs(folder, exist_ok=True)
            shot = os.path.join(folder, 'events.png')
            seen = run_pages('screenshot', 'http://127.0.0.1:%d' % srv.port, '/events.html', shot)
            self.assertEqual(seen['errors'], [])
            self.assertGreater(seen['buttons'], 8)
            self.assertEqual(seen['hoverClass'], 'buttonTextHover')
            with open(shot, 'rb') as f:
                self.assertEqual(f.read(8), b'\x89PNG\r\n\x1a\n')


if __name__ == '__main__':
    unittest.main()
