"""The update check and the help fetch of the real program, against a
stand-in maker's site (makerhost.py) named by LORVANE_MAKER_HOST."""
import os
import time
import unittest

from harness import LorvaneServer, wait_until
from makerhost import Answer, MakerHost, SiteServer

INFO_PATH = '/lorvanecurver.txt'
HELP_PATH = '/jsp/lorvanehelp.jsp'
QUESTION = 'There is a new version avalable for Lorvane Track & Field.'
# How long the program waits for the site's answer before it gives up.
ANSWER_TIMEOUT = 30.0


class ProgramUpdateTest(unittest.TestCase):
    def help_file(self, srv):
        path = os.path.join(srv.root, 'help.html')
        if not os.path.exists(path):
            return None
        with open(path, 'rb') as f:
            return f.read()

    def test_help_page_lands_byte_for_byte_and_is_served(self):
        body = b'<html><body><h1>Help</h1>O\'Brien &amp; A&amp;M \xc3\xa9\r\n</body></html>'
        for chunked in (False, True):
            with self.subTest(chunked=chunked), \
                    MakerHost({HELP_PATH: Answer(body, chunked=chunked)}) as site, SiteServer(site) as srv:
                self.assertTrue(wait_until(lambda: self.help_file(srv) == body), self.help_file(srv))
                r = srv.get('/help.html')
                self.assertEqual(r.body, body)
                self.assertIn('text/html', r.headers.get('content-type', ''))
                self.assertEqual([n for n in os.listdir(srv.root) if n.startswith('help.html')], ['help.html'])

    def test_error_answer_keeps_the_shipped_help_page(self):
        with MakerHost({HELP_PATH: Answer(b'<html>gone</html>', status=404)}) as site, \
                SiteServer(site, autostart=False) as srv:
            with open(os.path.join(srv.root, 'help.html'), 'wb') as f:
                f.write(b'shipped help')
            srv.start()
            self.assertTrue(wait_until(lambda: HELP_PATH in site.requests))
            time.sleep(0.3)
            self.assertEqual(self.help_file(srv), b'shipped help')

    def test_newer_version_is_announced_and_nothing_downloaded(self):
        cases = [('Lorvane Track & Field Update Information\r\n99.0.0\r\n/x.msi\r\n', True),
                 ('Lorvane Track & Field Update Information\r\n0.0.1\r\n/x.msi\r\n', False)]
        for info, announced in cases:
            with self.subTest(info=info), MakerHost({INFO_PATH: Answer(info, content_type='text/plain'),
                                                     '/x.msi': Answer(b'installer')}) as site, \
                    SiteServer(site) as srv:
                self.assertTrue(wait_until(lambda: INFO_PATH in site.requests and HELP_PATH in site.requests))
                if announced:
                    self.assertTrue(wait_until(lambda: QUESTION in srv.stderr_text()), srv.stderr_text())
                else:
                    time.sleep(0.5)
                self.assertEqual(srv.stop(), 0)
                lines = [l for l in srv.stderr_text().splitlines() if QUESTION in l]
                self.assertEqual(len(lines), 1 if announced else 0, srv.stderr_text())
                self.assertNotIn('/x.msi', site.requests)
                self.assertFalse(os.path.exists(os.path.join(srv.app_dir, 'x.msi')))
                self.assertFalse(os.path.exists(os.path.join(srv.app_dir, 'Setup.Ini')))

    def test_silent_site_neither_slows_pages_nor_shut_down(self):
        with MakerHost(silent=True) as site, SiteServer(site) as srv:
            # Both start-up fetches (update check and help) now wait on the
            # site, which never answers: they give up only after 30 s, so a
            # page or a stop that waited for them would take that long.
            self.assertTrue(wait_until(lambda: site.held >= 2), site.held)
            held_since = time.monotonic()
            self.assertEqual(srv.get('/help.html').status, 200)
            self.assertEqual(srv.stop(), 0)
            self.assertLess(time.monotonic() - held_since, ANSWER_TIMEOUT)

    def test_no_site_no_connection(self):
        with MakerHost({}) as site:
            with LorvaneServer() as srv:
                os.environ.pop('LORVANE_MAKER_HOST', None)
                time.sleep(0.5)
                self.assertEqual(srv.stop(), 0)
            self.assertEqual(site.requests, [])


if __name__ == '__main__':
    unittest.main()
