"""A test class that shares one real program among its tests: each test
writes its meet (a tests/tools/lvm.py dict) into a folder of its own, opens
it, and can read back what the program saved."""
import os
import shutil
import sys
import unittest

from harness import LorvaneServer

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tools'))
import lvm  # noqa: E402


class MeetTestCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.srv = LorvaneServer()
        cls.srv.start()
        cls.count = 0

    @classmethod
    def tearDownClass(cls):
        cls.srv.stop()
        shutil.rmtree(cls.srv.dir, ignore_errors=True)

    def open(self, meet):
        """Writes the meet into a folder of its own and opens it; returns the folder."""
        type(self).count += 1
        name = 'meet%d' % self.count
        folder = self.srv.meet_dir(name)
        os.makedirs(folder)
        with open(os.path.join(folder, 'MeetData.LVM'), 'wb') as f:
            f.write(lvm.write_meet(meet, 12)[0])
        r = self.srv.open_meet(name)
        self.assertIn('Events.html', r.text)
        return folder

    def saved_meet(self, folder):
        """Closes the meet (which saves it) and reads its file back."""
        self.srv.get('/CloseMeet.html')
        with open(os.path.join(folder, 'MeetData.LVM'), 'rb') as f:
            return lvm.read_meet(f.read())
