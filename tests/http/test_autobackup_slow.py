"""The automatic backup of the real program: the first backup of an open
meet comes five minutes after start, not before.  (Slow: over five minutes.)"""
import os
import re
import time
import unittest
import zipfile

from harness import LorvaneServer, fixture_path

BACKUP = re.compile(r'^AutoBackup [0-9]{1,2}-[0-9]{1,2}-[0-9]{2} [0-9]{1,2}\.[0-9]{2}\.[0-9]{2}\.1\.zip$')


class AutoBackupTest(unittest.TestCase):
    def test_first_backup_after_five_minutes(self):
        with LorvaneServer() as srv:
            started = time.monotonic()
            folder = srv.add_meet('F', fixture_path('tiny-v12.lvm'))
            r = srv.open_meet('F')
            self.assertIn(b'Events.html', r.body)

            def backups():
                return [n for n in os.listdir(folder) if BACKUP.match(n)]

            while time.monotonic() - started < 290:
                self.assertEqual(backups(), [], 'a backup before five minutes')
                time.sleep(5)
            while not backups() and time.monotonic() - started < 330:
                time.sleep(0.5)
            found = backups()
            self.assertEqual(len(found), 1, os.listdir(folder))
            self.assertGreaterEqual(time.monotonic() - started, 299)
            with zipfile.ZipFile(os.path.join(folder, found[0])) as z:
                self.assertIsNone(z.testzip())
                self.assertEqual(z.namelist(), ['MeetData.LVM'])
                self.assertEqual(z.read('MeetData.LVM')[:4], b'\x0c\x00\x00\x00')
            self.assertFalse(os.path.exists(os.path.join(folder, 'Backup.LVM')))
            self.assertEqual(srv.stop(), 0)


if __name__ == '__main__':
    unittest.main()
