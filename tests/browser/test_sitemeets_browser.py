"""The start page's site login in Debian's Chromium, headless: log in at the
stand-in maker's site, click a listed meet and land on the events hub of the
downloaded meet."""
import json
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'http'))

from harness import SCENARIO_HANG  # noqa: E402
from makerhost import Answer, MakerHost, SiteServer  # noqa: E402

FIXTURE = os.path.join(HERE, '..', 'fixtures', 'mwexport.exp')
LOGIN_PAGE = ('<html><font face="helvetica"><i>Riverside Track Club</i></font>'
              '<script>loadOpt(\'pass\',\'42\');</script>'
              '</a>&nbsp;<a href="tolvo.Director?goto=meet&id=42&meet=456">Spring Invitational</a></html>')


class SiteMeetsBrowserTest(unittest.TestCase):
    def test_login_and_download_from_the_start_page(self):
        with open(FIXTURE, 'rb') as f:
            export = f.read()
        answers = {'/e/tolvo.Login': Answer(LOGIN_PAGE),
                   '/e/tolvo.KXTQL?meetid=456&version=3': Answer(export, content_type='text/plain')}
        with MakerHost(answers) as site, SiteServer(site) as srv:
            out = subprocess.run(['node', os.path.join(HERE, 'sitemeets.mjs'), 'http://127.0.0.1:%d' % srv.port,
                                  'kim', 'pw', 'Spring Invitational'], cwd=HERE, capture_output=True, text=True,
                                 timeout=SCENARIO_HANG)
            self.assertEqual(out.returncode, 0, out.stderr)
            seen = json.loads(out.stdout)
        self.assertEqual(seen['errors'], [])
        self.assertIn('Riverside Track Club', seen['list'])
        self.assertTrue(seen['url'].endswith('/Events.html'), seen['url'])
        self.assertIn('Lorvane Spring Invitational', seen['text'])


if __name__ == '__main__':
    unittest.main()
