"""Printing from the browser (Debian's Chromium, headless) onto a private
print service: the events page's heat sheet through the preview and the
printer choice, the default printer, the heat-sheet chooser, and a printer
that has gone since the choice was drawn."""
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
from test_pdfsheets import RUNNING, sheet_meet  # noqa: E402


class PrintingBrowserTest(unittest.TestCase):
    def test_heat_sheet_print_direct_default_printer_and_chooser(self):
        with PrintService(['TestPDF', 'Second']) as cups, LorvaneServer(env=cups.environment()) as srv:
            open_new_meet(srv, 'Printing', sheet_meet())
            out = subprocess.run(['node', os.path.join(HERE, 'printing.mjs'), 'http://127.0.0.1:%d' % srv.port,
                                  str(RUNNING), 'TestPDF', 'Second'],
                                 cwd=HERE, capture_output=True, text=True, timeout=SCENARIO_HANG)
            if out.returncode != 0:
                raise AssertionError('printing.mjs failed: %s' % out.stderr)
            seen = json.loads(out.stdout)

            self.assertEqual(seen['errors'], [])
            self.assertIn('Heat Sheet', seen['choiceTitle'])
            self.assertEqual(seen['printers'], ['Second', 'TestPDF'])
            self.assertEqual(seen['afterPrint'], '/events.html')
            self.assertEqual(seen['savedAnswer'], 'this return is ignored.\n')
            self.assertEqual(seen['selectedAfterReload'], 'Second')
            boxes = {b['name']: b for b in seen['ticked']}
            self.assertEqual({n for n, b in boxes.items() if b['checked']}, {'event%dround0' % RUNNING})
            self.assertTrue(all(b['disabled'] for n, b in boxes.items() if not b['checked']), boxes)
            self.assertGreater(len(boxes), 1)
            self.assertEqual(seen['afterChooser'], '/events.html')

            # The job for a printer gone meanwhile went to the meet's default.
            self.assertEqual(seen['goneReport'], '"Heat Sheets" was printed on "Second", the meet\'s default '
                                                 'printer: the printer "Gone" no longer exists.')
            self.assertEqual(seen['afterGone'].lower(), '/printerlist.html')
            self.assertEqual(seen['afterContinue'].lower(), '/events.html')

            jobs = cups.wait_for_jobs(4)
            titles = [title for _, title, _ in jobs]
            self.assertEqual(len(titles), 4, titles)
            self.assertTrue(all(t.startswith('Field Sheet: ') and '100 Meter Dash' in t for t in titles[:2]), titles)
            self.assertEqual(titles[2:], ['Heat Sheets', 'Heat Sheets'])
            printers = cups.printers()
            self.assertEqual([printers[job] for job, _, _ in jobs], ['TestPDF', 'TestPDF', 'TestPDF', 'Second'])


if __name__ == '__main__':
    unittest.main()
