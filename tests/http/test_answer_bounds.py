# runs-against: webharness
"""The bounds on what readers that stopped reading may hold, over real
sockets: past the bound on answers going out at once, or on the memory
they hold, the answer whose reader has been stalled longest is reset
first, and the later ones go on whole.  (The program's own bounds with
stalled readers of the large meet: test_stalled_readers.py.)"""
import time
import unittest

from harness import WebHarness, answers_begun, read_until_close, stalled_request, tcp_state, wait_until

TCP_ESTABLISHED, TCP_CLOSE = 1, 7
# How long the first readers stall before the later ones come: longer than
# twice the server's look at its readers' progress (once a second), so that
# any byte acknowledged after a first reader's answer was handed over has
# been seen before the later readers come.
AGE = 3.0


class AnswerBoundsTest(unittest.TestCase):
    def test_the_reader_stalled_longest_is_reset_first(self):
        cases = [
            # (case, bounds (answers, MB), megabytes of each page, first readers, later readers)
            ('past the answers going out at once', (3, 1024), 8, 3, 2),
            ('past the memory held', (100, 40), 16, 2, 2),
        ]
        for name, bounds, megabytes, first_count, later_count in cases:
            with self.subTest(case=name), WebHarness(bounds=bounds) as srv:
                page = srv.get('/big.html?mb=%d' % megabytes).body
                self.assertGreater(len(page), megabytes << 20)
                readers = []
                try:
                    first = [stalled_request(srv.port, '/big.html?mb=%d&n=%d' % (megabytes, i))
                             for i in range(first_count)]
                    readers += first
                    self.assertTrue(wait_until(lambda: answers_begun(first)))
                    time.sleep(AGE)
                    self.assertEqual([tcp_state(s) for s in first], [TCP_ESTABLISHED] * first_count)
                    later = [stalled_request(srv.port, '/big.html?mb=%d&n=%d' % (megabytes, first_count + i))
                             for i in range(later_count)]
                    readers += later
                    self.assertTrue(wait_until(lambda: answers_begun(later)))
                    # Each later reader took the place of a first one.
                    self.assertTrue(wait_until(
                        lambda: sum(tcp_state(s) == TCP_CLOSE for s in first) >= later_count))
                    self.assertEqual(sum(tcp_state(s) == TCP_CLOSE for s in first), later_count)
                    self.assertEqual([tcp_state(s) for s in later], [TCP_ESTABLISHED] * later_count)
                    # A reset reader got part of its answer and no clean end.
                    cut = [s for s in first if tcp_state(s) == TCP_CLOSE][0]
                    with self.assertRaises(ConnectionResetError):
                        while cut.recv(1 << 20):
                            pass
                    # The later readers go on whole once they read.
                    answer = read_until_close(later[-1])
                    self.assertTrue(answer.endswith(page), 'the last reader got %d bytes' % len(answer))
                finally:
                    for s in readers:
                        s.close()
                self.assertIn(b'Harness main page', srv.get('/main.html').body)


if __name__ == '__main__':
    unittest.main()
