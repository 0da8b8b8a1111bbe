"""The seeding page of a final that a tie at the last qualifying place sent
nine to for its eight lanes, in Debian's Chromium, headless
(tests/browser/seed_tie.mjs): "Next" is refused with the officials'
choices, "Seed Another Heat" then "Next" seeds two heats with no lane
holding two."""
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
from test_qualifying import HURDLES, NINE, TIMES, heats_meet  # noqa: E402


class SeedTieBrowserTest(unittest.TestCase):
    def test_refused_then_another_heat(self):
        with LorvaneServer() as srv:
            try:
                folder = open_new_meet(srv, 'tie', heats_meet())
                body = 'eventid=%d&roundid=0&fields=0&ids=[%s]&final=[%s]' % (
                    HURDLES, ''.join('%d,' % (10 + k) for k in range(12)),
                    ''.join('%.2ft,' % t for heat in TIMES for t in heat))
                self.assertEqual(srv.post('/enterresults.html', body).text, 'OK')
                out = subprocess.run(['node', os.path.join(HERE, 'seed_tie.mjs'), 'http://127.0.0.1:%d' % srv.port,
                                      str(HURDLES)], cwd=HERE, capture_output=True, text=True, timeout=SCENARIO_HANG)
                self.assertEqual(out.returncode, 0, out.stderr)
                seen = json.loads(out.stdout)
                srv.get('/CloseMeet.html')
                with open(os.path.join(folder, 'MeetData.LVM'), 'rb') as f:
                    saved = lvm.read_meet(f.read())
            finally:
                srv.stop()
                shutil.rmtree(srv.dir, ignore_errors=True)
        self.assertEqual(seen['errors'], [])
        self.assertIn('9 qualifiers for 8 lanes', seen['notice'])
        self.assertTrue(seen['listBelow'])
        self.assertEqual(seen['dialogs'], ["Submit Error: 9 qualifiers for 8 lanes: take one out after the "
                                           "referee's draw, or seed another heat."])
        self.assertEqual(len(seen['breaks']), 1)
        rows = [e for e in saved['events'] if e['id'] == HURDLES][0]['rounds'][1]['rows']
        self.assertEqual(sorted(r['athlete'] for r in rows), NINE)
        seats = [(r['heat'], r['lane']) for r in rows]
        self.assertEqual(len(set(seats)), 9, seats)
        self.assertEqual(sorted({h for h, _ in seats}), [0, 1])


if __name__ == '__main__':
    unittest.main()
