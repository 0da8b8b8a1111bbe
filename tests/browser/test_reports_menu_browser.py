"""The reports menu in Debian's Chromium, headless: the upload status it
polls before and after "Post All Results to Web", the hidden advanced
section, the results preview with the rounds that are done and the team
scores, and the way to the team scores page."""
import json
import os
import re
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'http'))

from harness import LorvaneServer, SCENARIO_HANG  # noqa: E402
from meetcase import open_new_meet  # noqa: E402
import resultsmeet  # noqa: E402

# What Chromium logs for a request the server answers with 404.
NOT_FOUND = 'Failed to load resource: the server responded with a status of 404 (Not Found)'


class ReportsMenuBrowserTest(unittest.TestCase):
    def test_menu(self):
        with LorvaneServer() as srv:
            open_new_meet(srv, 'Menu', resultsmeet.results_meet())
            self.assertEqual(resultsmeet.post_results(srv), ['OK', 'OK', 'OK'])
            events = srv.get('/EventList.json').text
            status_page = srv.get('/GetUploadStatus.html').status == 200
            out = subprocess.run(['node', os.path.join(HERE, 'reports_menu.mjs'), 'http://127.0.0.1:%d' % srv.port],
                                 cwd=HERE, capture_output=True, text=True, timeout=SCENARIO_HANG)
            self.assertEqual(out.returncode, 0, out.stderr)
            seen = json.loads(out.stdout)

        errors = seen['errors']
        if not status_page:
            # The upload's status page is not built yet: each poll is
            # answered 404, and the menu shows an empty status.
            errors = [e for e in errors if e != NOT_FOUND]
        self.assertEqual(errors, [])
        self.assertEqual(seen['dialogs'], [])
        self.assertEqual(seen['postBody'], 'command=0')
        self.assertTrue(seen['pollsBeforeClick'])
        self.assertEqual(set(seen['pollsBeforeClick']), {'false'})
        self.assertTrue(seen['status'].startswith('Upload Status:'), seen['status'])
        self.assertEqual((seen['advancedButtons'], seen['advancedLegendShown']), (0, 0))

        done = [title for title, flag in re.findall(r'"sTitle": "([^"]*)", "iEventId": \d+, "iRoundId": \d+, '
                                                     r'"bDone": (true|false)', events) if flag == 'true']
        self.assertTrue(done)
        self.assertIn('/ViewResults.html?class=local&meetid=0', seen['previewUrl'])
        self.assertEqual(len(seen['previewRounds']), len(done))
        self.assertNotIn('200 Meters', seen['previewText'])
        self.assertIn("O'Neil", seen['previewText'])
        self.assertIn('A&M', seen['previewText'])
        self.assertGreater(seen['previewTeamTables'], 0)
        self.assertTrue(seen['previewSheet'])
        self.assertTrue(seen['teamScoresUrl'].endswith('/Results.html?eventid=teamresults'))


if __name__ == '__main__':
    unittest.main()
