"""The automatic backup of the real program, on the short interval the tests
give it (LORVANE_AUTOBACKUP_SECONDS; the unit tests check that the program's
own interval is five minutes): nothing before the interval has passed since
the start, then one zip of the meet file per interval, and the meet folder
keeps the newest five."""
import os
import re
import time
import unittest
import zipfile

from harness import HANG, LorvaneServer, fixture_path, wait_until

INTERVAL = 2   # seconds
GENERATIONS = 5
# "AutoBackup M-D-YY H.MM.SS.<generation>.zip": the stem is the time of the backup.
BACKUP = re.compile(r'^(AutoBackup [0-9]{1,2}-[0-9]{1,2}-[0-9]{2} [0-9]{1,2}\.[0-9]{2}\.[0-9]{2})\.([0-9]+)\.zip$')


class AutoBackupTest(unittest.TestCase):
    def test_a_backup_each_interval_from_the_start_and_the_newest_five_kept(self):
        fixture = fixture_path('tiny-v12.lvm')
        with LorvaneServer(autostart=False, env={'LORVANE_AUTOBACKUP_SECONDS': str(INTERVAL)}) as srv:
            # The interval runs from the program's start, which is later.
            started = time.monotonic()
            srv.start()
            folder = srv.add_meet('F', fixture)
            self.assertIn(b'Events.html', srv.open_meet('F').body)
            made = set()   # the stems of every backup seen so far

            def backups():
                """{name: (stem, generation)} of the backups in the folder.
                Each look checks that no more backups have been made than
                whole intervals have passed since before the start."""
                found = {}
                for name in os.listdir(folder):
                    m = BACKUP.match(name)
                    if m:
                        found[name] = (m.group(1), int(m.group(2)))
                made.update(stem for stem, _ in found.values())
                elapsed = time.monotonic() - started
                self.assertLessEqual(len(made), elapsed // INTERVAL,
                                     'more backups than intervals after %.1f s: %s' % (elapsed, sorted(made)))
                return found

            # Nothing before the interval (each look checks it).
            while time.monotonic() - started < INTERVAL:
                backups()
                time.sleep(0.05)

            self.assertTrue(wait_until(backups), os.listdir(folder))
            first = next(iter(made))

            # Five backups later that one is gone, and the folder holds
            # generations 1 to 5, each of a backup of its own.
            def newest_five_kept():
                found = backups()
                if first in (stem for stem, _ in found.values()):
                    return False
                return (sorted(generation for _, generation in found.values()) == list(range(1, GENERATIONS + 1))
                        and len({stem for stem, _ in found.values()}) == GENERATIONS)

            self.assertTrue(wait_until(newest_five_kept, HANG + (GENERATIONS + 1) * INTERVAL),
                            sorted(os.listdir(folder)))
            # A stop waits for a backup in progress, and saves the meet: then
            # every archive holds just what the meet file holds, and the
            # temporary meet file is gone.
            self.assertEqual(srv.stop(), 0)
            with open(os.path.join(folder, 'MeetData.LVM'), 'rb') as f:
                saved = f.read()
            for name in backups():
                with zipfile.ZipFile(os.path.join(folder, name)) as z:
                    self.assertEqual(z.namelist(), ['MeetData.LVM'], name)
                    self.assertEqual(z.getinfo('MeetData.LVM').compress_type, zipfile.ZIP_DEFLATED, name)
                    self.assertEqual(z.read('MeetData.LVM'), saved, name)
            self.assertFalse(os.path.exists(os.path.join(folder, 'Backup.LVM')))


if __name__ == '__main__':
    unittest.main()
