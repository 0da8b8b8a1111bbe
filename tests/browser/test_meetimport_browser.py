"""The README's trial path in Debian's Chromium, headless: the start page's
import form brings the shipped sample export from a copy of the program
that serves it, the browser lands on the events hub of the new meet, and
the first heat sheet is seeded with the sample's settings and printed onto
a print queue of a private print service."""
import json
import os
import re
import shutil
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'http'))

from harness import LorvaneServer, SCENARIO_HANG  # noqa: E402
from printservice import PrintService  # noqa: E402

FIXTURE = os.path.join(HERE, '..', 'fixtures', 'mwexport.exp')


def walk(srv, computer, port, *printer):
    out = subprocess.run(['node', os.path.join(HERE, 'meetimport.mjs'), 'http://127.0.0.1:%d' % srv.port,
                          computer, str(port)] + list(printer), cwd=HERE, capture_output=True, text=True,
                         timeout=SCENARIO_HANG)
    if out.returncode != 0:
        raise AssertionError('meetimport.mjs failed: %s' % out.stderr)
    return json.loads(out.stdout)


class MeetImportBrowserTest(unittest.TestCase):
    def test_import_from_the_start_page(self):
        with LorvaneServer() as source, LorvaneServer() as srv:
            shutil.copyfile(FIXTURE, os.path.join(source.root, 'mwexport.exp'))
            seen = walk(srv, '127.0.0.1', source.port)
            self.assertTrue(os.path.exists(os.path.join(srv.data_dir, 'Lorvane Spring Invitational', 'MeetData.LVM')))
        self.assertEqual(seen['errors'], [])
        self.assertTrue(seen['url'].endswith('/Events.html'), seen['url'])
        self.assertIn('Lorvane Spring Invitational', seen['text'])
        self.assertIn('Decathlon', seen['text'])

    def test_the_readme_trial_from_import_to_a_printed_heat_sheet(self):
        # As the README says: the export in the program's own document
        # root, imported from its own address and Port, printed on a PDF
        # queue of the print service.
        with PrintService(['PDF']) as cups, LorvaneServer(env=cups.environment()) as srv:
            shutil.copyfile(FIXTURE, os.path.join(srv.root, 'mwexport.exp'))
            seen = walk(srv, '127.0.0.1', srv.port, 'PDF')
            jobs = cups.wait_for_jobs(1)
        self.assertEqual(seen['errors'], [])
        # The sample's settings for the heats: serpentine, best athlete first.
        self.assertEqual(seen['seedOrders'], ['Serpentine', 'Fast To Slow', 'Lanes'])
        self.assertEqual(seen['printers'], ['PDF'])
        self.assertEqual(seen['afterPrint'], '/events.html')
        self.assertEqual([title for _, title, _ in jobs], ["Field Sheet: Girl's 100 Meter Dash Heats"])
        text = subprocess.run(['pdftotext', '-layout', '-', '-'], input=jobs[0][2], capture_output=True,
                              check=True).stdout.decode('utf-8', 'replace')
        # Ten girls in two heats of five; in each the best seed runs in the
        # middle lane (4), the next best beside her (5).
        heats = re.split(r'Heat \d of 2', text)[1:]
        self.assertEqual(len(heats), 2, text)
        for heat in heats:
            lanes = {int(lane): float(seed) for lane, seed in re.findall(r'(\d)\) [^\n]+\n[^\n]*?(\d+\.\d\d)', heat)}
            self.assertEqual(len(lanes), 5, heat)
            by_seed = sorted(lanes, key=lanes.get)
            self.assertEqual(by_seed[:2], [4, 5], heat)


if __name__ == '__main__':
    unittest.main()
