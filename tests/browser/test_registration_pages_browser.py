"""The client-side registration pages in Debian's Chromium, headless: the
lists rendered from the feeds show names with quotes, "</script>" and
Latin-1 letters as their text; team and gender filters, type-ahead and the
Down key work; "Add New Athlete" on the bare frame opens the editor."""
import json
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'http'))

from harness import LorvaneServer, SCENARIO_HANG  # noqa: E402
from meetcase import open_new_meet  # noqa: E402
from test_registration_feeds import STMARY, feeds_meet  # noqa: E402


class RegistrationPagesBrowserTest(unittest.TestCase):
    def test_client_side_registration_pages(self):
        with LorvaneServer() as srv:
            open_new_meet(srv, 'Feeds', feeds_meet())
            out = subprocess.run(['node', os.path.join(HERE, 'registration_pages.mjs'),
                                  'http://127.0.0.1:%d' % srv.port, str(STMARY)],
                                 cwd=HERE, capture_output=True, text=True, timeout=SCENARIO_HANG)
            self.assertEqual(out.returncode, 0, out.stderr)
            seen = json.loads(out.stdout)

        self.assertEqual(seen['errors'], [])
        self.assertEqual([t.strip() for t in seen['teams']], ['All Teams', 'Unattached', "St. Mary's 2"])
        self.assertEqual(seen['athletes'], ['Young, Zed', "O'Neil, Pat", '</script>, Al', '\xc5ngstr\xf6m, Zo\xeb'])
        self.assertEqual([d.strip() for d in seen['divisions']], ['All Divisions', '(None)', 'U 12', "'" * 300])
        self.assertEqual(seen['countAll'], '4')
        self.assertEqual(seen['teamOnly'], ['Young, Zed', '</script>, Al'])
        self.assertEqual(seen['teamFemale'], ['</script>, Al'])
        # "o'" comes first at O'Neil (second row); Down goes to the third.
        self.assertEqual(seen['typedCount'], '2 / 4')
        self.assertEqual(seen['afterDown'], '</script>, Al')
        self.assertEqual(seen['downCount'], '3 / 4')
        self.assertEqual(seen['urlAfterEnter'], '/AthleteListNew.html')
        self.assertEqual(seen['addAthlete'], '/EditAthlete.html?Id=-1')


if __name__ == '__main__':
    unittest.main()
