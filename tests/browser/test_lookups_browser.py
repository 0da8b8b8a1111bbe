"""The lookup endpoints in Debian's Chromium, headless: a hostile request
value or stored name never runs as script, and the pages that call the
lookups show "O'Brien", "A&M" and "</script>" as typed."""
import json
import os
import shutil
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'http'))

from harness import LorvaneServer, SCENARIO_HANG  # noqa: E402
from meetcase import open_new_meet  # noqa: E402
from test_hardening import RELAY, RUNNING, hostile_meet  # noqa: E402

HOSTILE_ATHLETE = 12
RELAY_TEAM = 20


class LookupsBrowserTest(unittest.TestCase):
    def test_hostile_names_show_as_typed(self):
        with LorvaneServer() as srv:
            try:
                open_new_meet(srv, 'lookups', hostile_meet())
                out = subprocess.run(['node', os.path.join(HERE, 'lookups.mjs'), 'http://127.0.0.1:%d' % srv.port,
                                      str(HOSTILE_ATHLETE), str(RELAY_TEAM), str(RUNNING), str(RELAY)],
                                     cwd=HERE, capture_output=True, text=True, timeout=SCENARIO_HANG)
            finally:
                srv.stop()
                shutil.rmtree(srv.dir, ignore_errors=True)
        self.assertEqual(out.returncode, 0, out.stderr)
        seen = json.loads(out.stdout)
        self.assertEqual(seen['errors'], [])
        self.assertEqual(seen['dialogs'], [])
        self.assertEqual(seen['autoCapText'], '<svg/onload=alert(1)>')
        self.assertEqual(seen['athleteText'], '</script><b> A&M')
        self.assertEqual(seen['athleteBox'], {'name': '</script><b> A&M', 'abbr': 'A&M'})
        self.assertEqual(seen['relayBox'], {'name': "A&M <Prep> O'Hara A", 'abbr': 'A&M'})
        self.assertEqual(seen['autoCapped'], "O'brien A&M </script>")


if __name__ == '__main__':
    unittest.main()
