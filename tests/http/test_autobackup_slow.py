"""The automatic backup of the real program: the first backup of an open
meet comes five minutes after start, not before.  (Slow: over five minutes.)"""
import os
import re
import time
import unittest
import zipfile

from harness import LorvaneServer, fixture_path, wait_until

BACKUP = re.compile(r'^AutoBackup [0-9]{1,2}-[0-9]{1,2}-[0-9]{2} [0-9]{1,2}\.[0-9]{2}\.[0-9]{2}\.1\.zip$')


class AutoBackupTest(unittest.TestCase):
    def test_first_backup_after_five_minutes(self):
        with LorvaneServer(autostart=False) as srv:
            # The five minutes run from the program's start, which is later.
            started = time.monotonic()
            srv.start()
            folder = srv.add_meet('F', fixture_path('tiny-v12.lvm'))
            r = srv.open_meet('F')
            self.assertIn(b'Events.html', r.body)

            def backups():
                return [n for n in os.listdir(folder) if BACKUP.match(n)]

            def whole(name):
                # The archive is written under its own name: read it once
                # it is complete.
                try:
                    with zipfile.ZipFile(os.path.join(folder, name)) as z:
                        return z.testzip() is None
                except (zipfile.BadZipFile, EOFError, OSError):
                    return False

            while time.monotonic() - started < 299:
                self.assertEqual(backups(), [], 'a backup before five minutes')
                time.sleep(1)
            self.assertTrue(wait_until(lambda: backups() and whole(backups()[0])), os.listdir(folder))
            found = backups()
            self.assertEqual(len(found), 1, os.listdir(folder))
            with zipfile.ZipFile(os.path.join(folder, found[0])) as z:
                self.assertEqual(z.namelist(), ['MeetData.LVM'])
                self.assertEqual(z.read('MeetData.LVM')[:4], b'\x0c\x00\x00\x00')
            self.assertFalse(os.path.exists(os.path.join(folder, 'Backup.LVM')))
            self.assertEqual(srv.stop(), 0)


if __name__ == '__main__':
    unittest.main()
