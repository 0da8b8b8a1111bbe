"""The start page's import form in Debian's Chromium, headless: the meet
comes from a second copy of the program that serves the shipped export, and
the browser lands on the events hub of the new meet."""
import json
import os
import shutil
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'http'))

from harness import LorvaneServer, SCENARIO_HANG  # noqa: E402

FIXTURE = os.path.join(HERE, '..', 'fixtures', 'mwexport.exp')


class MeetImportBrowserTest(unittest.TestCase):
    def test_import_from_the_start_page(self):
        with LorvaneServer() as source, LorvaneServer() as srv:
            shutil.copyfile(FIXTURE, os.path.join(source.root, 'mwexport.exp'))
            out = subprocess.run(['node', os.path.join(HERE, 'meetimport.mjs'), 'http://127.0.0.1:%d' % srv.port,
                                  '127.0.0.1', str(source.port)], cwd=HERE, capture_output=True, text=True,
                                 timeout=SCENARIO_HANG)
            self.assertEqual(out.returncode, 0, out.stderr)
            seen = json.loads(out.stdout)
            self.assertTrue(os.path.exists(os.path.join(srv.data_dir, 'Lorvane Spring Invitational', 'MeetData.LVM')))
        self.assertEqual(seen['errors'], [])
        self.assertTrue(seen['url'].endswith('/Events.html'), seen['url'])
        self.assertIn('Lorvane Spring Invitational', seen['text'])
        self.assertIn('Decathlon', seen['text'])


if __name__ == '__main__':
    unittest.main()
