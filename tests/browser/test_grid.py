"""The results-entry grid in Debian's Chromium, headless: typing into time,
wind, English and height cells, what is posted and what the cells show
(tests/browser/grid.mjs); typing over a cell that holds a mark, and what
the program then stores (tests/browser/grid_overtype.mjs)."""
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'http'))

from harness import LorvaneServer, SCENARIO_HANG  # noqa: E402
from test_grid_entry import open_grid_meet  # noqa: E402


class BrowserGridTest(unittest.TestCase):
    def test_typing_into_the_grid(self):
        with LorvaneServer() as srv:
            open_grid_meet(srv)
            out = subprocess.run(['node', os.path.join(HERE, 'grid.mjs'), 'http://127.0.0.1:%d' % srv.port],
                                 cwd=HERE, capture_output=True, text=True, timeout=SCENARIO_HANG)
        self.assertEqual(out.returncode, 0, out.stderr + out.stdout)

    def test_typing_over_a_filled_cell(self):
        with LorvaneServer() as srv:
            open_grid_meet(srv)
            out = subprocess.run(['node', os.path.join(HERE, 'grid_overtype.mjs'), 'http://127.0.0.1:%d' % srv.port],
                                 cwd=HERE, capture_output=True, text=True, timeout=SCENARIO_HANG)
        self.assertEqual(out.returncode, 0, out.stderr + out.stdout)


if __name__ == '__main__':
    unittest.main()
