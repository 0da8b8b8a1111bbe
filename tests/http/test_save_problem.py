"""A meet that cannot be saved: the meet folder is a small tmpfs filled to
the brim under the open meet.  Every page with the meet header says so
until a save succeeds again, and nothing typed is lost.

The tmpfs is mounted in a mount namespace of the program's own (unshare,
which needs no privilege where user namespaces are allowed), else here as
root; the test is skipped only where neither works."""
import os
import shlex
import shutil
import subprocess
import tempfile
import unittest
import urllib.parse

from harness import LorvaneServer, redirect_target, wait_until
from meetcase import write_meet
from test_hardening import RUNNING, hostile_meet
from test_shutdown_rescue import fill, mount_tmpfs

import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tools'))
import lvm  # noqa: E402

# A folder name that must be escaped wherever a page shows it.
FOLDER = 'A&M <b>Relays'
DISK_SIZE = '1m'
LINE = '<div class="saveProblem"'


def namespaces_work():
    """Whether this process may mount a tmpfs in a user and mount namespace
    of its own."""
    folder = tempfile.mkdtemp(prefix='lv-ns-')
    try:
        return subprocess.run(['unshare', '--user', '--map-root-user', '--mount', 'mount', '-t', 'tmpfs', 'tmpfs',
                               folder], capture_output=True).returncode == 0
    except OSError:
        return False
    finally:
        os.rmdir(folder)


def start_on_small_disk(srv, folder):
    """Starts srv with the meet folder on a tmpfs of DISK_SIZE that holds the
    folder's files; returns the folder's path as this process sees it, or
    None when no tmpfs can be mounted."""
    stage = os.path.join(srv.dir, 'stage')
    os.makedirs(stage)
    if namespaces_work():
        # The program runs in the namespace; its mounts are seen here through
        # /proc/<pid>/root, and go when it ends.
        wrapper = os.path.join(srv.dir, 'on-small-disk')
        with open(wrapper, 'w') as f:
            f.write('#!/bin/sh\nexec unshare --user --map-root-user --mount sh -c %s %s %s %s\n' % (
                shlex.quote('cp -a "$0"/. "$1"/ && mount -t tmpfs -o size=%s tmpfs "$0" && cp -a "$1"/. "$0"/ '
                            '&& exec "$2"' % DISK_SIZE),
                shlex.quote(folder), shlex.quote(stage), shlex.quote(srv.program)))
        os.chmod(wrapper, 0o755)
        srv.program = wrapper
        srv.start()
        return '/proc/%d/root%s' % (srv.process.pid, folder)
    if os.geteuid() != 0:
        return None
    subprocess.run(['cp', '-a', folder + '/.', stage], check=True)
    if not mount_tmpfs(folder, DISK_SIZE):
        return None
    srv.mounted = folder
    subprocess.run(['cp', '-a', stage + '/.', folder], check=True)
    srv.start()
    return folder


class SaveProblemTest(unittest.TestCase):
    def test_a_full_disk_shows_on_every_page_until_a_save_succeeds(self):
        srv = LorvaneServer(autostart=False)
        srv.mounted = None
        try:
            folder = write_meet(srv, FOLDER, hostile_meet())
            disk = start_on_small_disk(srv, folder)
            if disk is None:
                self.skipTest('no tmpfs can be mounted here: neither a user namespace nor root is available')
            self.assertEqual(redirect_target(srv.open_meet(FOLDER).text), 'Events.html')
            self.assertNotIn(LINE, srv.get('/events.html').text)
            fill(disk)
            form = {'eventid': str(RUNNING), 'name': 'Renamed Dash', 'code': '100', 'gender': '2', 'type': '4',
                    'lanes': '8', 'rounds': '1', 'tfto': '1', 'tfin': '1'}
            srv.post('/EditEvent.html', urllib.parse.urlencode(form))

            # The auto-save fails; the events hub and the menu pages say so,
            # naming the file with its folder escaped.
            self.assertTrue(wait_until(lambda: LINE in srv.get('/events.html').text))
            escaped = srv.meet_dir(FOLDER).replace('&', '&amp;').replace('<', '&lt;').replace('>', '&gt;')
            want = ('<div class="saveProblem" style="background-color: #FFE0E0; color: #C00000; font-weight: bold; '
                    'padding: 4px;">Unable to save the meet! The meet file %s/MeetData.LVM could not be written: '
                    'No space left on device. The changes are not on disk yet; saving is tried again every 15 '
                    'seconds.</div>' % escaped)
            for path in ('/events.html', '/SetupMeet.html', '/athletelist.html', '/ResultsOptions.html',
                         '/Announcer.html'):
                with self.subTest(path=path):
                    page = srv.get(path).text
                    self.assertIn(want, page)
                    self.assertNotIn('<b>Relays', page)

            # Closing cannot write the meet either: it stays open, still said.
            self.assertEqual(redirect_target(srv.get('/CloseMeet.html').text),
                             'error.html?error=Unable+to+save+the+meet!')
            self.assertIn(want, srv.get('/events.html').text)
            self.assertIn('Renamed Dash', srv.get('/SetupEvents.html').text)

            # Room again: the next pass saves, and the line goes.
            os.remove(os.path.join(disk, 'filler'))
            self.assertTrue(wait_until(lambda: LINE not in srv.get('/events.html').text))
            self.assertNotIn(LINE, srv.get('/SetupMeet.html').text)
            with open(os.path.join(disk, 'MeetData.LVM'), 'rb') as f:
                saved = lvm.read_meet(f.read())
            self.assertEqual([e['name'] for e in saved['events'] if e['id'] == RUNNING], ['Renamed Dash'])
            self.assertEqual(srv.stop(), 0)
        finally:
            srv.stop()
            if srv.mounted:
                subprocess.run(['umount', srv.mounted], capture_output=True)
            shutil.rmtree(srv.dir, ignore_errors=True)


if __name__ == '__main__':
    unittest.main()
