"""Restart safety on a generated meet: a change made through a page reaches
MeetData.LVM with the auto-save, so a program killed with SIGKILL after it
loses nothing; the killed program starts again and the meet opens with the
change."""
import os
import signal
import sys
import tempfile
import time
import unittest

from harness import HANG, LorvaneServer, wait_until

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tools'))
import genmeet  # noqa: E402
import lvm  # noqa: E402


def round_ids(path):
    """(event id, round index) -> round id, as the file holds them."""
    with open(path, 'rb') as f:
        meet = lvm.read_meet(f.read())
    return {(ev['id'], i): rd['id'] for ev in meet['events'] for i, rd in enumerate(ev['rounds'])}


class RestartTest(unittest.TestCase):
    def test_killed_after_sixteen_seconds_loses_nothing(self):
        with tempfile.TemporaryDirectory() as tmp, LorvaneServer() as srv:
            genmeet.write('small', 3, tmp)
            folder = srv.add_meet('Small', os.path.join(tmp, 'MeetData.LVM'))
            path = os.path.join(folder, 'MeetData.LVM')
            self.assertEqual(srv.open_meet('Small').status, 200)
            before = round_ids(path)
            last = max(before, key=lambda k: before[k])

            # The last round of the schedule moves to the front.
            changed_at = time.monotonic()
            answer = srv.post('/EventOrder.html', 'count=1&eventid0=%d&roundid0=%d' % last)
            self.assertEqual(answer.text, 'OK')
            self.assertNotEqual(before[last], 1)
            # The auto-save comes every 15 s (bench/run.py measures how
            # soon); the kill comes once it has written the change and no
            # sooner than sixteen seconds after the change.
            self.assertTrue(wait_until(lambda: round_ids(path)[last] == 1), 'the change was never saved')
            time.sleep(max(0.0, 16.0 - (time.monotonic() - changed_at)))
            srv.process.send_signal(signal.SIGKILL)
            srv.process.wait(HANG)

            self.assertEqual(round_ids(path)[last], 1)
            self.assertFalse([n for n in os.listdir(folder) if n.endswith('.tmp')])

            srv.start()
            self.assertEqual(srv.open_meet('Small').status, 200)
            self.assertIn(', %d, %d);' % last, srv.get('/EventOrder.html').text)
            srv.stop()
            self.assertEqual(round_ids(path)[last], 1)


if __name__ == '__main__':
    unittest.main()
