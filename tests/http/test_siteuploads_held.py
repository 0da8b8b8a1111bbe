"""An upload of results to a site that trickles its answer is cut off at
the answer's deadline, and a later upload runs at once.  This waits out that
bound (30 s)."""
import unittest

from harness import wait_until
from makerhost import Answer, SiteServer
from test_siteuploads import DONE, LINK, ResultsUploadCase


class HeldUploadTest(ResultsUploadCase, unittest.TestCase):
    def test_a_trickling_site_is_cut_off_and_a_later_upload_is_not_held(self):
        head = b'HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n'
        # A progress line every 2 s, for far longer than an upload may take.
        trickle = Answer(script=[head] + [piece for n in range(100) for piece in (b'%d\n' % n, 2.0)])
        with self.site(trickle) as site, SiteServer(site) as srv:
            self.start(srv)
            self.assertTrue(wait_until(lambda: self.status(srv).startswith('Processing Results: ')), self.status(srv))
            # Asked again meanwhile: nothing starts, and both the answer and
            # the status say why.
            self.assertEqual(srv.post('/ResultsOptions.html', 'command=0').text,
                             'An upload is running already; post again when it has ended.')
            self.assertIn('<br>Not started again: an upload is running. Post again when it has ended.',
                          self.status(srv))
            self.assertTrue(wait_until(lambda: self.status(srv) == 'Inactive'), self.status(srv))
            self.assertEqual(self.status(srv, update=True), 'Error: The upload to Lorvane Server timed out.')
            self.assertNotIn(LINK, site.requests)
            # The next upload runs at once.
            site.answers['/up/r'] = Answer(script=[head, b'100\n'])
            self.assertEqual(srv.post('/ResultsOptions.html', 'command=0').text, 'Results has been posted.')
            self.assertTrue(wait_until(lambda: self.status(srv) == 'Inactive'))
            self.assertRegex(self.status(srv, update=True), DONE)
            self.assertIn(LINK, site.requests)


if __name__ == '__main__':
    unittest.main()
