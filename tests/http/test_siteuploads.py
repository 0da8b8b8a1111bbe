"""Uploads to the maker's site from the real program, against a stand-in site
(scriptedsite.py) named by LORVANE_MAKER_HOST / LORVANE_MAKER_UPLOAD_HOST:
the meet archive and the upload status page."""
import io
import os
import re
import unittest
import zipfile

from harness import LorvaneServer, redirect_target, wait_until
from meetcase import open_new_meet
from scriptedsite import ScriptedSite, ok

NOT_FOUND = b'HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n'


class SiteServer(LorvaneServer):
    def __init__(self, web=None, upload=None, **kw):
        self.web = web
        self.upload = upload
        super().__init__(**kw)

    def environment(self):
        env = super().environment()
        for name, value in (('LORVANE_MAKER_HOST', self.web), ('LORVANE_MAKER_UPLOAD_HOST', self.upload)):
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        return env


def site_answer(req):
    if req.method == 'POST':
        return [ok(b'thanks')]
    return [NOT_FOUND]


DAY = (2026, 5, 2, 0, 0, 0)


def small_meet(name):
    """A running event and a field event, so both timing folders get files."""
    return {
        'name': name, 'first_day': DAY, 'last_day': DAY, 'age_date': DAY, 'maxid': 2, 'round_counter': 20,
        'events': [{'id': 1, 'name': '100 Meter Dash', 'code': '100', 'gender': 1, 'type': 4, 'nrounds': 1,
                    'rounds': [{'id': 11}]},
                   {'id': 2, 'name': 'Long Jump', 'code': 'LJ', 'gender': 1, 'type': 1, 'nrounds': 1,
                    'rounds': [{'id': 12}]}],
        'teams': [{'id': 0, 'name': 'Unattached'}], 'athletes': [],
    }


class MeetZipUploadTest(unittest.TestCase):
    MEET = small_meet('Spring Relays #2')

    def multipart_file(self, req):
        """The file part's head lines and bytes of a multipart POST."""
        boundary = re.search(r'boundary=(\S+)', req.header('Content-Type')).group(1).encode()
        first = req.body.index(b'\r\n\r\n')
        part_head = req.body[:first].decode('latin-1')
        tail = b'\r\n--' + boundary + b'--\r\n'
        self.assertTrue(req.body.startswith(b'--' + boundary + b'\r\n'))
        self.assertTrue(req.body.endswith(tail))
        return part_head, req.body[first + 4:-len(tail)]

    def test_the_meet_and_timing_folders_go_up_as_one_zip(self):
        with ScriptedSite(site_answer) as site, SiteServer(upload='127.0.0.1:%d' % site.port) as srv:
            folder = open_new_meet(srv, 'spring', self.MEET)
            self.assertTrue(wait_until(lambda: os.path.exists(os.path.join(folder, 'Lynx', 'Running Events', 'lynx.evt'))))
            r = srv.get('/UploadMeet.html')
            self.assertEqual(redirect_target(r.text), '/events.html')
            posts = [q for q in site.requests if q.method == 'POST']
            self.assertEqual(len(posts), 1)
            req = posts[0]
            self.assertEqual(req.path, '/upload_file.php')
            self.assertEqual(int(req.header('Content-Length')), len(req.body))
            self.assertEqual([k for k, _ in req.headers],
                             ['Accept', 'Accept-Language', 'Accept-Encoding', 'Content-Type', 'Host',
                              'Content-Length', 'Connection'])
            part_head, data = self.multipart_file(req)
            self.assertIn('filename="Spring Relays _2.zip"', part_head)
            self.assertIn('Content-Type: image/gif', part_head)
            self.assertIn('Content-Transfer-Encoding: binary', part_head)
            # The zip writer stores the folder separators as the zip format's '/'.
            names = zipfile.ZipFile(io.BytesIO(data)).namelist()
            for name in ('MeetData.LVM', 'Lynx/Running Events/lynx.evt', 'Lynx/Field Events/lynx.evt'):
                self.assertIn(name, names)
            self.assertNotIn('upload.zip', names)
            self.assertFalse(any(n.endswith('/') or n == 'Lynx' for n in names), names)
            self.assertFalse(os.path.exists(os.path.join(folder, 'upload.zip')))

    def test_a_missing_upload_host_keeps_the_archive_and_answers_the_same(self):
        with ScriptedSite(site_answer) as site:
            port = site.port
        # Nothing listens on the port any more.
        with SiteServer(upload='127.0.0.1:%d' % port) as srv:
            folder = open_new_meet(srv, 'spring', self.MEET)
            r = srv.get('/UploadMeet.html')
            self.assertEqual(redirect_target(r.text), '/events.html')
            self.assertTrue(os.path.exists(os.path.join(folder, 'upload.zip')))

    def test_without_an_upload_host_nothing_is_made_or_sent(self):
        with SiteServer() as srv:
            folder = open_new_meet(srv, 'spring', self.MEET)
            r = srv.get('/UploadMeet.html')
            self.assertEqual(redirect_target(r.text), '/events.html')
            self.assertFalse(os.path.exists(os.path.join(folder, 'upload.zip')))


class UploadStatusTest(unittest.TestCase):
    def test_inactive_before_any_run(self):
        with SiteServer() as srv:
            for query in ('', '?update=true', '?update=TRUE'):
                r = srv.get('/GetUploadStatus.html' + query)
                self.assertEqual(r.body, b'Inactive')


if __name__ == '__main__':
    unittest.main()
