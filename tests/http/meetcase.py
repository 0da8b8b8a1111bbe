"""A test class that shares one real program among its tests: each test
writes its meet (a tests/tools/lvm.py dict) into a folder of its own, opens
it, and can read back what the program saved."""
import os
import shutil
import sys
import unittest

from harness import LorvaneServer, wait_until

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tools'))
import lvm  # noqa: E402


def write_meet(srv, name, meet):
    """Writes the meet (a tests/tools/lvm.py dict) as the file of the meet
    folder <data>/<name>; returns the folder."""
    folder = srv.meet_dir(name)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, 'MeetData.LVM'), 'wb') as f:
        f.write(lvm.write_meet(meet, 12)[0])
    return folder


def open_new_meet(srv, name, meet):
    """Writes the meet as write_meet does and opens it as the start page
    does; returns the folder."""
    folder = write_meet(srv, name, meet)
    r = srv.open_meet(name)
    assert 'Events.html' in r.text, r.text
    return folder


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
        return open_new_meet(self.srv, name, meet)

    def saved_meet(self, folder):
        """Closes the meet (which saves it) and reads its file back."""
        self.srv.get('/CloseMeet.html')
        with open(os.path.join(folder, 'MeetData.LVM'), 'rb') as f:
            return lvm.read_meet(f.read())

    def wait_for_autosave(self, folder, saved):
        """Waits until the auto-save has written the meet's file with the
        change: saved(meet) holds for what the file holds (a pass comes at
        least every 15 s; the file is replaced whole)."""
        def written():
            with open(os.path.join(folder, 'MeetData.LVM'), 'rb') as f:
                return saved(lvm.read_meet(f.read()))
        self.assertTrue(wait_until(written), 'the auto-save never wrote the change')

    def kill_after_autosave(self, folder, saved):
        """Waits for the auto-save as wait_for_autosave does, kills the
        program, which then makes no closing save, starts it again and
        opens the meet."""
        self.wait_for_autosave(folder, saved)
        self.srv.process.kill()
        self.srv.process.wait()
        self.srv.start()
        self.assertIn('Events.html', self.srv.open_meet(os.path.basename(folder)).text)


class ImportTestCase(MeetTestCase):
    """A meet test case with a second running program beside the first
    (`source`), whose exports the first imports over loopback."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.source = LorvaneServer()
        cls.source.start()

    @classmethod
    def tearDownClass(cls):
        try:
            cls.source.stop()
            shutil.rmtree(cls.source.dir, ignore_errors=True)
        finally:
            super().tearDownClass()
