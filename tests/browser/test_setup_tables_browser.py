"""The scoring editor and the division manager in Debian's Chromium,
headless: the rows each points table shows as values are typed, and lines
combined and deleted in the division manager, then saved."""
import json
import os
import struct
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'http'))
sys.path.insert(0, os.path.join(HERE, '..', 'tools'))

from harness import LorvaneServer, SCENARIO_HANG  # noqa: E402
from meetcase import open_new_meet  # noqa: E402
from test_setup_tables import DIV_A, DIV_B, PLACE_POINTS, athlete, setup_meet  # noqa: E402
import lvm  # noqa: E402

DIV_C = 22
FIRST, SECOND = 30, 31


def browser_meet():
    return setup_meet(athletes=[athlete(FIRST, 'Bo', division=DIV_C), athlete(SECOND, 'Cy', division=DIV_B)],
                      divisions=[{'id': DIV_A, 'name': 'A'}, {'id': DIV_B, 'name': 'B'},
                                 {'id': DIV_C, 'name': 'C'}])


class SetupTablesBrowserTest(unittest.TestCase):
    def test_scoring_rows_and_division_combine(self):
        with LorvaneServer() as srv:
            folder = open_new_meet(srv, 'Tables', browser_meet())
            out = subprocess.run(['node', os.path.join(HERE, 'setup_tables.mjs'), 'http://127.0.0.1:%d' % srv.port],
                                 cwd=HERE, capture_output=True, text=True, timeout=SCENARIO_HANG)
            self.assertEqual(out.returncode, 0, out.stderr)
            seen = json.loads(out.stdout)
            srv.get('/CloseMeet.html')
            with open(os.path.join(folder, 'MeetData.LVM'), 'rb') as f:
                saved = lvm.read_meet(f.read())

        self.assertEqual(seen['errors'], [])
        self.assertEqual(seen['dialogs'], [])
        # The default table has eight places: they and one empty row show.
        self.assertEqual(seen['openRows'], list(range(9)))
        self.assertEqual(seen['openRelayRows'], list(range(9)))
        self.assertEqual(seen['afterZero'], [0, 1, 2, 3])
        self.assertEqual(seen['relayAfterZero'], list(range(9)))
        self.assertEqual(seen['afterSeven'], [0, 1, 2, 3, 4])
        self.assertEqual((seen['newRowValue'], seen['focused']), ('', 'place4'))
        self.assertEqual(seen['keptRowValue'], '6')
        self.assertEqual(seen['relayAfterZero2'], [0, 1])
        self.assertEqual(seen['rowsAfterRelayZero'], [0, 1, 2, 3, 4])
        self.assertEqual(seen['relayAfterFive'], [0, 1, 2])
        self.assertEqual(seen['newRelayValue'], '')
        self.assertEqual(seen['savedPlaces'], ['10', '9', '6', '7', '0'])
        self.assertEqual(seen['savedRows'], [0, 1, 2, 3, 4])
        self.assertEqual(list(struct.unpack_from('<5f', saved['settings'], PLACE_POINTS)), [10, 9, 6, 7, 0])

        self.assertEqual(seen['names'], ['A', 'B', 'C'])
        self.assertEqual((seen['deleteEnabled'], seen['combineEnabledWithOne']), (True, False))
        self.assertFalse(seen['newLineShown'])
        self.assertTrue(seen['combineEnabled'])
        self.assertEqual(seen['combinedShown'], [True, True, False])
        self.assertEqual(sorted(d['name'] for d in saved['divisions']), ['A', 'B'])
        self.assertEqual({a['id']: a['division'] for a in saved['athletes']}, {FIRST: DIV_A, SECOND: DIV_B})


if __name__ == '__main__':
    unittest.main()
