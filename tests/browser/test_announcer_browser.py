"""/Announcer.html in Debian's Chromium, headless: tree entries open tabs
(new ones first, one per round), the close button, folding a kind, and a
name with quotes and markup shown as typed."""
import json
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'http'))

from harness import LorvaneServer, SCENARIO_HANG  # noqa: E402
import announcermeet  # noqa: E402
from announcermeet import DASH, ODD, ODD_NAME  # noqa: E402

SHOTS = os.environ.get('LORVANE_SCREENSHOTS')


class AnnouncerBrowserTest(unittest.TestCase):
    def test_announcer_page_in_the_browser(self):
        with LorvaneServer() as srv:
            announcermeet.write_announcer_meet(srv, 'Announcer')
            srv.open_meet('Announcer')
            folder = SHOTS or srv.dir
            os.makedirs(folder, exist_ok=True)
            shot = os.path.join(folder, 'announcer.png')
            out = subprocess.run(['node', os.path.join(HERE, 'announcer.mjs'), 'http://127.0.0.1:%d' % srv.port,
                                  str(DASH), str(ODD), shot], cwd=HERE, capture_output=True, text=True, timeout=SCENARIO_HANG)
            self.assertEqual(out.returncode, 0, out.stderr)
            seen = json.loads(out.stdout)
            with open(shot, 'rb') as f:
                self.assertEqual(f.read(8), b'\x89PNG\r\n\x1a\n')

        self.assertEqual(seen['errors'], [])
        first = seen['afterFirst']
        self.assertEqual(len(first), 1)
        self.assertEqual(first[0]['cls'], 'tabSelected')
        self.assertIn('100 Meters (T)', first[0]['text'])
        self.assertIn("Boy's 100 Meters", seen['viewHeading'])
        self.assertEqual(seen['afterSecond'], first)

        odd = seen['afterOdd']
        self.assertEqual([t['cls'] for t in odd], ['tabSelected', 'tab'])
        self.assertIn(ODD_NAME + ' (T)', odd[0]['text'])
        self.assertIn('100 Meters (T)', odd[1]['text'])
        self.assertIn(ODD_NAME, seen['oddHeading'])

        self.assertEqual(len(seen['afterClose']), 1)
        self.assertIn('100 Meters (T)', seen['afterClose'][0]['text'])
        self.assertTrue(seen['viewKept'])
        self.assertEqual(seen['foldedClass'], 'plus')
        self.assertEqual(seen['unfoldedClass'], 'minus')


if __name__ == '__main__':
    unittest.main()
