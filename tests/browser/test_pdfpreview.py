"""The PDF preview page in Debian's Chromium, headless: it loads the round's
PDF into its frame without script errors, "Print" sends the round-status
request that marks the heat sheet printed, and "Print Direct" goes to the
printer choice exactly as given, quotes and "</script>" included."""
import json
import os
import subprocess
import sys
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'http'))

from harness import LorvaneServer, SCENARIO_HANG  # noqa: E402
from meetcase import lvm, open_new_meet  # noqa: E402
from test_pdfsheets import RUNNING, sheet_meet  # noqa: E402

HEAT_SHEET_PRINTED = 2


def run_preview(base, path):
    out = subprocess.run(['node', os.path.join(HERE, 'pdfpreview.mjs'), base, path], cwd=HERE, capture_output=True,
                         text=True, timeout=SCENARIO_HANG)
    if out.returncode != 0:
        raise AssertionError('pdfpreview.mjs failed: %s' % out.stderr)
    return json.loads(out.stdout)


class PdfPreviewBrowserTest(unittest.TestCase):
    def test_print_marks_the_round_and_print_direct_goes_to_the_printer_choice(self):
        with LorvaneServer() as srv:
            folder = open_new_meet(srv, 'Preview', sheet_meet())
            direct = 'printerlist.html?title=O\'Brien "A&M" </script>&url=heatsheet.html'
            path = ('/PDFPreview.html?preview=PdfHeatSheet.pdf%%3feventid=%d%%26roundid=0%%23toolbar=0'
                    '&eventid=%d&roundid=0&statusbit=%d&printdirect=%s'
                    % (RUNNING, RUNNING, HEAT_SHEET_PRINTED, urllib.parse.quote(direct, safe='')))
            seen = run_preview('http://127.0.0.1:%d' % srv.port, path)

            self.assertEqual(seen['errors'], [])
            self.assertEqual(seen['frameSrc'], 'PdfHeatSheet.pdf?eventid=%d&roundid=0#toolbar=0' % RUNNING)
            self.assertTrue(seen['pdfRequested'])
            self.assertIn('Print', seen['buttons'])
            self.assertIn('Print Direct', seen['buttons'])
            self.assertIs(seen['printStubbed'], True)
            self.assertIs(seen['printed'], True, 'Print did not print the frame')
            self.assertIsNotNone(seen['statusRequest'], 'no round-status request after Print')
            self.assertEqual(seen['statusRequest']['status'], 200)
            query = urllib.parse.parse_qs(urllib.parse.urlsplit(seen['statusRequest']['url']).query)
            self.assertEqual(query, {'eventid': [str(RUNNING)], 'roundid': ['0'],
                                     'status': [str(HEAT_SHEET_PRINTED)]})
            went = urllib.parse.urlsplit(seen['printDirect'])
            self.assertEqual(went.path, '/printerlist.html')
            self.assertEqual(urllib.parse.unquote(went.query), direct.split('?', 1)[1])

            srv.get('/CloseMeet.html')
            with open(os.path.join(folder, 'MeetData.LVM'), 'rb') as f:
                meet = lvm.read_meet(f.read())
            event = [e for e in meet['events'] if e['id'] == RUNNING][0]
            self.assertTrue(event['rounds'][0]['status'] & HEAT_SHEET_PRINTED, event['rounds'][0]['status'])


if __name__ == '__main__':
    unittest.main()
