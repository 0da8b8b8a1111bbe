"""The seeding page and the classic results entry page in Debian's Chromium,
headless: tests/browser/seed_and_enter.mjs drives them against the real
program with the seed-v12.lvm meet open and must end with exit 0."""
import json
import os
import subprocess
import unittest

from harness import LorvaneServer, SCENARIO_HANG, screenshot_folder
from test_widgets import open_fixture

BROWSER = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'browser')


class SeedAndEnterBrowserTest(unittest.TestCase):
    def test_seed_then_enter_results(self):
        with LorvaneServer() as srv:
            open_fixture(srv, 'seed-v12.lvm', 'Seed Meet')
            env = dict(os.environ, LORVANE_SCREENSHOTS=screenshot_folder())
            out = subprocess.run(['node', os.path.join(BROWSER, 'seed_and_enter.mjs'), 'http://127.0.0.1:%d' % srv.port],
                                 cwd=BROWSER, env=env, capture_output=True, text=True, timeout=SCENARIO_HANG)
            self.assertEqual(out.returncode, 0, out.stderr + out.stdout)
            seen = json.loads(out.stdout)
            self.assertTrue(seen['afterNext'].endswith('AdjustSeeding.html?eventid=2&roundid=0'))
            # The seeding stayed: the seeded rows are on the entry page of a fresh load.
            page = srv.get('/EnterResults.html?eventid=2&roundid=0').text
            self.assertEqual(page.count('\ncreateAthleteLine('), 10)

            # The saved race: every runner placed by the typed times, 25 disqualified.
            results = json.loads(srv.get('/GetEvent.json?eventid=2&roundid=1').text)['aResults']
            by_id = {r['iAthleteId']: r for r in results}
            self.assertEqual(sorted(by_id), list(range(20, 30)))
            self.assertEqual(by_id[25]['sMetricMark'], 'DQ')
            for aid in (20, 21, 22, 23, 24, 26, 27, 28, 29):
                self.assertEqual(by_id[aid]['sTimeMark'], '%.2f' % (12 + aid / 100), aid)
            # Places follow the times within each heat (three in heat 2, the rest in heat 1).
            self.assertEqual([by_id[a]['iHeatPlace'] for a in (20, 21, 22)], [1, 2, 3])
            self.assertEqual([by_id[a]['iHeatPlace'] for a in (23, 24, 26, 27, 28, 29)], [1, 2, 3, 4, 5, 6])
            self.assertEqual([by_id[a]['iOverallPlace'] for a in (20, 23, 29)], [1, 4, 9])

            # The saved long jump: athlete 12's best is 5.40 m.
            results = json.loads(srv.get('/GetEvent.json?eventid=1&roundid=1').text)['aResults']
            jump = {r['iAthleteId']: r for r in results}
            self.assertEqual(jump[12]['sMetricMark'], '5.40')


if __name__ == '__main__':
    unittest.main()
