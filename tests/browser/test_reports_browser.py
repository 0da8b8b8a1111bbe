"""Each printed report ordered from its chooser in the browser (Debian's
Chromium, headless): "Check All", the printer choice, "Print", back on the
events page, and one job of the report's title on the print service."""
import json
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'http'))

from harness import LorvaneServer, SCENARIO_HANG  # noqa: E402
from meetcase import open_new_meet  # noqa: E402
from printservice import PrintService  # noqa: E402
from test_printed_reports import report_meet  # noqa: E402

REPORTS = [('1', 'Meet Program'), ('2', 'Check in Sheets'), ('4', 'Meet Results'), ('5', 'Team Rosters')]


class ReportsBrowserTest(unittest.TestCase):
    def test_every_report_from_its_chooser(self):
        with PrintService(['TestPDF']) as cups, LorvaneServer(env=cups.environment()) as srv:
            open_new_meet(srv, 'Reports', report_meet())
            out = subprocess.run(['node', os.path.join(HERE, 'reports.mjs'), 'http://127.0.0.1:%d' % srv.port,
                                  'TestPDF'] + [t for t, _ in REPORTS],
                                 cwd=HERE, capture_output=True, text=True, timeout=SCENARIO_HANG)
            if out.returncode != 0:
                raise AssertionError('reports.mjs failed: %s' % out.stderr)
            seen = json.loads(out.stdout)
            self.assertEqual(seen['errors'], [])
            jobs = cups.wait_for_jobs(len(REPORTS))
            self.assertEqual([t for _, t, _ in jobs], [title for _, title in REPORTS])
            for (kind, _), report in zip(REPORTS, seen['reports']):
                with self.subTest(report=kind):
                    self.assertEqual(report['type'], kind)
                    self.assertGreater(report['ticked'], 0)
                    self.assertEqual(report['landed'], '/events.html')


if __name__ == '__main__':
    unittest.main()
