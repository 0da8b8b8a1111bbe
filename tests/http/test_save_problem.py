"""A meet that cannot be saved: the meet folder is a small tmpfs filled to
the brim under the open meet.  Every page says so (the pages officials
type into, seed on and read results from too, and kept ones) until a save
succeeds again, and nothing typed is lost.

The tmpfs is mounted in a mount namespace of the program's own (unshare,
which needs no privilege where user namespaces are allowed), else here as
root; the test is skipped only where neither works."""
import os
import re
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
ROUND = 'eventid=%d&roundid=0' % RUNNING
# The pages officials work on besides the hub and the menu pages: entry,
# seeding, the setup editors and the results.
OFFICIALS_PAGES = (
    '/EnterResults.html?' + ROUND, '/newenterresults.html?' + ROUND, '/JD.html?' + ROUND,
    '/SeedEvent.html?' + ROUND, '/AdjustSeeding.html?' + ROUND, '/AthleteSeedList.html?' + ROUND,
    '/SetupEvents.html', '/EditEvent.html?eventid=%d' % RUNNING, '/EditAthlete.html?id=10', '/EditTeam.html?id=1',
    '/EventOrder.html', '/Bibs.html', '/DivisionMan.html', '/EditScoring.html', '/TeamRelays.html?teamid=1',
    '/AllResults.html', '/ViewNormalResults.html?' + ROUND, '/Results.html?' + ROUND, '/ViewTeamResults.html',
    '/MultiResults.html?eventid=%d' % RUNNING)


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
            # Kept before the save fails: the kept answer must show it all the same.
            kept = srv.get('/AllResults.html').body
            self.assertEqual(srv.get('/AllResults.html').body, kept)
            self.assertNotIn(LINE.encode(), kept)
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
                         '/Announcer.html') + OFFICIALS_PAGES:
                with self.subTest(path=path):
                    page = srv.get(path).text
                    self.assertEqual(page.count(LINE), 1)
                    self.assertIn(want, page)
                    self.assertNotIn('<b>Relays', page)
                    # At the top of the page's body, where it is seen first.
                    self.assertRegex(page, r'(?i)<body[^>]*>\n' + re.escape(LINE))
            # What page scripts load into their pages, and what is no page, carries none.
            for path in ('/GetAthlete.html?athleteid=10', '/GetEvent.json?eventid=%d&roundid=1' % RUNNING,
                         '/AnnouncerEventView.html?eventid=%d&roundid=0' % RUNNING, '/xmlResults.xml',
                         '/FullResults.txt'):
                with self.subTest(path=path):
                    self.assertNotIn(LINE, srv.get(path).text)

            # Closing cannot write the meet either: it stays open, still said.
            self.assertEqual(redirect_target(srv.get('/CloseMeet.html').text),
                             'error.html?error=Unable+to+save+the+meet!')
            self.assertIn(want, srv.get('/events.html').text)
            self.assertIn('Renamed Dash', srv.get('/SetupEvents.html').text)

            # Room again: the next pass saves, and the line goes.
            os.remove(os.path.join(disk, 'filler'))
            self.assertTrue(wait_until(lambda: LINE not in srv.get('/events.html').text))
            for path in ('/SetupMeet.html',) + OFFICIALS_PAGES:
                self.assertNotIn(LINE, srv.get(path).text, path)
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
