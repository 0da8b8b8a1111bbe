"""The seeding page and the classic results entry page in Debian's Chromium,
headless: tests/browser/seed_and_enter.mjs drives them against the real
program with the seed-v12.lvm meet open and must end with exit 0."""
import json
import os
import subprocess
import tempfile
import unittest

from harness import LorvaneServer
from test_widgets import open_fixture

BROWSER = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'browser')


def screenshot_folder():
    """Beside ctest's log when run from the build, else a temporary folder."""
    program = os.environ.get('LORVANE_BIN', '')
    folder = os.path.join(os.path.dirname(program), '..', 'Testing', 'Temporary') if program else ''
    return folder if folder and os.path.isdir(folder) else tempfile.gettempdir()


class SeedAndEnterBrowserTest(unittest.TestCase):
    def test_seed_then_enter_results(self):
        with LorvaneServer() as srv:
            open_fixture(srv, 'seed-v12.lvm', 'Seed Meet')
            env = dict(os.environ, LORVANE_SCREENSHOTS=screenshot_folder())
            out = subprocess.run(['node', os.path.join(BROWSER, 'seed_and_enter.mjs'), 'http://127.0.0.1:%d' % srv.port],
                                 cwd=BROWSER, env=env, capture_output=True, text=True, timeout=240)
            self.assertEqual(out.returncode, 0, out.stderr + out.stdout)
            seen = json.loads(out.stdout)
            self.assertTrue(seen['afterNext'].endswith('AdjustSeeding.html?eventid=2&roundid=0'))
            # The seeding stayed: the seeded rows are on the entry page of a fresh load.
            page = srv.get('/EnterResults.html?eventid=2&roundid=0').text
            self.assertEqual(page.count('\ncreateAthleteLine('), 10)


if __name__ == '__main__':
    unittest.main()
