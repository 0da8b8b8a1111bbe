"""Pages of the generator's large meet at four times its teams and athletes
(12,000 athletes, 240 teams) written fresh, each request with an argument of
its own so that no kept answer serves it: each answers well within a
generous bound.  A page that walks the whole meet once per row (every
athlete for each team, every relay team for each athlete) takes seconds
at this size and fails here."""
import os
import sys
import tempfile
import time
import unittest

from harness import TIME_FACTOR, LorvaneServer

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tools'))
import genmeet  # noqa: E402

# (page, bound in ms): a few times what the page takes when written in one
# pass, far below what a quadratic step costs at this size.
PAGES = [
    ('/Costs.html', 400),
]


class ScaledMeetPagesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        folder = os.path.join(cls.tmp.name, 'gen')
        genmeet.write('large', 7, folder, scale=4)
        cls.srv = LorvaneServer(settings={'Auto Share': 'FALSE'})
        cls.srv.__enter__()
        cls.srv.add_meet('Scaled', os.path.join(folder, 'MeetData.LVM'))
        assert 'Events.html' in cls.srv.open_meet('Scaled').text
        cls.count = 0

    @classmethod
    def tearDownClass(cls):
        cls.srv.__exit__(None, None, None)
        cls.tmp.cleanup()

    def fresh_ms(self, path):
        """The best of three fresh writings of the page, in ms."""
        best = None
        for _ in range(3):
            type(self).count += 1
            started = time.monotonic()
            response = self.srv.get('%s%snocache=%d' % (path, '&' if '?' in path else '?', self.count), timeout=60)
            took = (time.monotonic() - started) * 1000
            self.assertEqual(response.status, 200, path)
            best = took if best is None else min(best, took)
        return best

    def test_pages_written_fresh_answer_within_bounds(self):
        for path, bound in PAGES:
            with self.subTest(path=path):
                self.assertLess(self.fresh_ms(path), bound * TIME_FACTOR)


if __name__ == '__main__':
    unittest.main()
