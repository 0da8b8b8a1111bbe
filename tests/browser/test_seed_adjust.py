"""The seeding adjustment page in Debian's Chromium, headless: dragging two
competitors of different heats onto each other, adding one through the
pop-up list, and saving changes exactly those rows."""
import json
import os
import shutil
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'http'))

from harness import LorvaneServer, SCENARIO_HANG  # noqa: E402
from meetcase import lvm, open_new_meet  # noqa: E402
from test_seedtools import A, ANN, E1, seed_meet  # noqa: E402


def run_seedtools(*args):
    out = subprocess.run(['node', os.path.join(HERE, 'seedtools.mjs')] + list(args), cwd=HERE, capture_output=True,
                         text=True, timeout=SCENARIO_HANG)
    if out.returncode != 0:
        raise AssertionError('seedtools.mjs failed: %s' % out.stderr)
    return json.loads(out.stdout)


class SeedAdjustBrowserTest(unittest.TestCase):
    def test_drag_add_and_save(self):
        meet = seed_meet()
        rows = meet['events'][0]['rounds'][0]['rows']
        rows[9]['lane'] = 9          # a10 beyond the eight lanes
        with LorvaneServer() as srv:
            try:
                folder = open_new_meet(srv, 'adjust', meet)
                seen = run_seedtools('adjust', 'http://127.0.0.1:%d' % srv.port, str(E1))
                srv.get('/CloseMeet.html')
                with open(os.path.join(folder, 'MeetData.LVM'), 'rb') as f:
                    saved = lvm.read_meet(f.read())
            finally:
                srv.stop()
                shutil.rmtree(srv.dir, ignore_errors=True)
        self.assertEqual(seen['errors'], [])
        self.assertEqual(seen['dialogs'], [])
        self.assertEqual(seen['title'], 'Lorvane Track & Field - Seeding')
        self.assertEqual(seen['first'], "A1 O'Brien")
        self.assertEqual(seen['boxes'], 17)  # 2 heats x 8 lanes and a10's own box
        self.assertTrue(seen['beyondLanes'])
        self.assertEqual(seen['beyondText'], 'A10 Runner')
        self.assertEqual((seen['afterDragFrom'], seen['afterDragTo']), ('A9 Runner', "A1 O'Brien"))
        self.assertTrue(seen['boxBack'])
        self.assertEqual(seen['popupTitle'], 'Add Athlete - Lorvane Track & Field')
        self.assertEqual(seen['listed'], ['Lee, Ann'])
        self.assertEqual((seen['added'], seen['addedAbbr']), ('Ann Lee', 'ALP'))

        event = [e for e in saved['events'] if e['id'] == E1][0]
        got = {r['athlete']: (r['heat'], r['lane']) for r in event['rounds'][0]['rows']}
        want = {a: (i // 8, i % 8) for i, a in enumerate(A)}
        want[A[0]], want[A[8]] = want[A[8]], want[A[0]]
        want[A[9]] = (1, 9)
        want[ANN] = (1, 2)
        self.assertEqual(got, want)


if __name__ == '__main__':
    unittest.main()
