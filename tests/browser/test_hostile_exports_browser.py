"""Every export opened in Debian's Chromium, headless, with stored names
that are script (an athlete named <svg onload=...>, another <script>...,
a team and an event of the same kind): the browser shows the export as
text or saves it as a file, and no script of a name runs, also when the
address carries a query and when the answer is the one kept from before."""
import json
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'http'))

from harness import LorvaneServer  # noqa: E402
from meetcase import open_new_meet  # noqa: E402
from test_accented_names_browser import DASH, TEAM, names_meet  # noqa: E402

SVG, SCRIPT, IMG = '<svg onload=alert(1)>', '<script>alert(2)</script>', '<img src=x onerror=alert(3)>'
TEAM_NAME, EVENT_NAME = '<svg onload=alert(4)>', '<svg onload=alert(5)>'

# Each export, as text shown ('text/plain', 'text/xml') or as a file saved.
EXPORTS = [
    ('/FullResults.txt', 'text/plain'), ('/FullResults.txt?eventid=1', 'text/plain'),
    ('/export3.txt', 'text/plain'), ('/export4.txt', 'text/plain'), ('/export5.txt', 'text/plain'),
    ('/ExportStuff.txt', 'text/plain'), ('/ExportStuff.txt?x=%3Cb%3E', 'text/plain'),
    ('/xmlResults.xml', 'text/xml'), ('/xmlResults.xml?eventid=%d&roundid=0' % DASH, 'text/xml'),
    ('/Export.txt', 'Export.csv'), ('/Export.txt?eventid=1', 'Export.csv'),
    ('/TFRRS.csv', 'TFRRS.csv'), ('/TFRRS.csv?eventid=1', 'TFRRS.csv'),
]


def hostile_meet():
    meet = names_meet()
    athletes = {a['id']: a for a in meet['athletes']}
    athletes[10].update(first=SVG, last=SCRIPT)
    athletes[11].update(first=IMG)
    [team] = [t for t in meet['teams'] if t['id'] == TEAM]
    team.update(name=TEAM_NAME, abbr='<b>')
    [dash] = [e for e in meet['events'] if e['id'] == DASH]
    dash['name'] = EVENT_NAME
    return meet


class HostileExportsBrowserTest(unittest.TestCase):
    def test_no_stored_script_runs_in_an_export(self):
        with LorvaneServer() as srv:
            open_new_meet(srv, 'Hostile', hostile_meet())
            out = subprocess.run(['node', os.path.join(HERE, 'hostile_exports.mjs'), 'http://127.0.0.1:%d' % srv.port]
                                 + [path for path, _ in EXPORTS], cwd=HERE, capture_output=True, text=True,
                                 timeout=240)
            self.assertEqual(out.returncode, 0, out.stderr)
            seen = json.loads(out.stdout)

        self.assertEqual(seen['dialogs'], [])
        self.assertEqual(seen['errors'], [])
        for path, shown in EXPORTS:
            for time in range(2):
                with self.subTest(path=path, time=time):
                    opened = seen['opened']['%s#%d' % (path, time)]
                    if shown.endswith('.csv'):
                        self.assertEqual(opened, {'file': shown})
                    else:
                        self.assertEqual(opened['type'], shown)
        # The names are in the exports, shown as the text they are.
        full = seen['opened']['/FullResults.txt#0']['text']
        for name in (SVG, SCRIPT, IMG, TEAM_NAME, EVENT_NAME):
            self.assertIn(name, full)
        self.assertIn(SVG, seen['opened']['/xmlResults.xml#0']['text'])


if __name__ == '__main__':
    unittest.main()
