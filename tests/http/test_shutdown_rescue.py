"""Shut-down when the meet cannot be saved: the meet's disk is a small
tmpfs filled to the brim; SIGTERM must not lose the last change.  Needs the
right to mount a tmpfs (root), else the test is skipped."""
import os
import re
import subprocess
import sys
import unittest
import urllib.parse

from harness import LorvaneServer, redirect_target
from meetcase import write_meet

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tools'))
import lvm  # noqa: E402
from test_hardening import RUNNING, hostile_meet  # noqa: E402


def mount_tmpfs(folder, size):
    return subprocess.run(['mount', '-t', 'tmpfs', '-o', 'size=%s' % size, 'tmpfs', folder],
                          capture_output=True).returncode == 0


def fill(folder):
    """Writes a file until the disk is full."""
    with open(os.path.join(folder, 'filler'), 'wb', buffering=0) as f:
        try:
            while True:
                f.write(b'\0' * 4096)
        except OSError:
            pass
    with open(os.path.join(folder, 'filler'), 'ab', buffering=0) as f:
        try:
            while True:
                f.write(b'\0')
        except OSError:
            pass


class ShutdownRescueTest(unittest.TestCase):
    def test_full_disk_at_sigterm_leaves_a_rescue_file(self):
        srv = LorvaneServer(autostart=False)
        if os.geteuid() != 0 or not mount_tmpfs(srv.data_dir, '1m'):
            self.skipTest('cannot mount a tmpfs here')
        try:
            folder = write_meet(srv, 'Full', hostile_meet())
            meet_file = os.path.join(folder, 'MeetData.LVM')
            with open(meet_file, 'rb') as f:
                before = f.read()
            srv.start()
            self.assertEqual(redirect_target(srv.open_meet('Full').text), 'Events.html')
            fill(srv.data_dir)
            form = {'eventid': str(RUNNING), 'name': 'Renamed Dash', 'code': '100', 'gender': '2', 'type': '4',
                    'lanes': '8', 'rounds': '1', 'tfto': '1', 'tfin': '1'}
            srv.post('/EditEvent.html', urllib.parse.urlencode(form))
            self.assertNotEqual(srv.stop(), 0)
            err = srv.stderr_text()
            found = re.search(r'rescue file (.+?\.LVM)', err)
            self.assertIsNotNone(found, err)
            rescue = found.group(1)
            self.assertTrue(rescue.startswith(srv.app_dir + os.sep), rescue)
            with open(rescue, 'rb') as f:
                saved = lvm.read_meet(f.read())
            self.assertEqual([e['name'] for e in saved['events'] if e['id'] == RUNNING], ['Renamed Dash'])
            with open(meet_file, 'rb') as f:
                self.assertEqual(f.read(), before)
            # The rescue file opens as the meet.
            os.remove(os.path.join(srv.data_dir, 'filler'))
            os.makedirs(srv.meet_dir('Again'))
            with open(rescue, 'rb') as f, open(os.path.join(srv.meet_dir('Again'), 'MeetData.LVM'), 'wb') as g:
                g.write(f.read())
            srv.start()
            self.assertEqual(redirect_target(srv.open_meet('Again').text), 'Events.html')
            self.assertIn('Renamed Dash', srv.get('/SetupEvents.html').text)
            self.assertEqual(srv.stop(), 0)
        finally:
            srv.stop()
            subprocess.run(['umount', srv.data_dir], capture_output=True)
            subprocess.run(['rm', '-rf', srv.dir], capture_output=True)


if __name__ == '__main__':
    unittest.main()
