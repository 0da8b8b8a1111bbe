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


INFO = 'Lorvane Track & Field Results Upload Information\nurl:  HTTP://127.0.0.1/up/r\nPORT: %d\nLINK: x%%s\n'
DONE = re.compile(r'^Results has been uploaded\. \([0-9]+:[0-9]{2}:[0-9]{2}\)\n$')


class ResultsUploadTest(unittest.TestCase):
    """The reports menu's "Post All Results to Web" (command 0) runs the
    upload in the background; /GetUploadStatus.html follows it."""
    MEET = dict(small_meet('Spring Relays'), site='77', number='4455')

    def status(self, srv, update=False):
        return srv.get('/GetUploadStatus.html' + ('?update=true' if update else '')).text

    def test_upload_reports_progress_and_links_the_results(self):
        def answer(req):
            if req.path == '/ResultsUpload.txt':
                return [ok((INFO % answer.port).encode())]
            if req.path == '/up/r':
                return [b'HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n10\n57\n', 2.0]
            if req.path.startswith('/e/tolvo.Director'):
                return [ok(b'linked')]
            return [NOT_FOUND]

        with ScriptedSite(answer) as site:
            answer.port = site.port
            with SiteServer(web='127.0.0.1:%d' % site.port) as srv:
                open_new_meet(srv, 'spring', self.MEET)
                r = srv.post('/ResultsOptions.html', 'command=0')
                self.assertIn('Results has been posted.', r.text)
                self.assertTrue(wait_until(lambda: self.status(srv) == 'Processing Results: 57%', timeout=15),
                                self.status(srv))
                self.assertTrue(wait_until(lambda: self.status(srv) == 'Inactive', timeout=15))
                final = self.status(srv, update=True)
                self.assertRegex(final, DONE)
                export = srv.get('/FullResults.txt').body
            paths = [q.path for q in site.requests if q.path != '/lorvanecurver.txt' and 'help' not in q.path]
            self.assertEqual(paths[0], '/ResultsUpload.txt')
            self.assertEqual(paths[1], '/up/r')
            post = [q for q in site.requests if q.path == '/up/r'][0]
            self.assertEqual(int(post.header('Content-Length')), len(post.body))
            self.assertIn(b'filename="results.txt"', post.body)
            part = post.body[post.body.index(b'\r\n\r\n') + 4:post.body.rindex(b'\r\n--')]
            self.assertEqual(part, export)
            self.assertTrue(paths[2].startswith('/e/tolvo.Director?goto=results&id=77&saveme=please&meet=4455'), paths[2])
            self.assertTrue(paths[2].endswith('&ltype=url&lfile=0&lurl=x4455&manualResultsOverride=1'), paths[2])

    def test_failures_end_the_job_with_their_status(self):
        def no_info(req):
            return [NOT_FOUND]

        def host_only(req):
            if req.path == '/ResultsUpload.txt':
                return [ok(b'Lorvane Track & Field Results Upload Information\nURL: HTTP://hostonly\nPORT: 80\nLINK: x\n')]
            return [NOT_FOUND]

        for answer, status in ((no_info, 'Error: Unable to connect to Lorvane Server.'),
                               (host_only, 'Error: Unable to read from Lorvane Server.')):
            with self.subTest(status=status), ScriptedSite(answer) as site, \
                    SiteServer(web='127.0.0.1:%d' % site.port) as srv:
                open_new_meet(srv, 'spring', self.MEET)
                srv.post('/ResultsOptions.html', 'command=0')
                self.assertTrue(wait_until(lambda: self.status(srv) == 'Inactive', timeout=15))
                self.assertEqual(self.status(srv, update=True), status)
                self.assertFalse([q for q in site.requests if q.method == 'POST'])

    def test_a_silent_upload_endpoint_does_not_hold_the_job(self):
        def answer(req):
            if req.path == '/ResultsUpload.txt':
                return [ok((INFO % answer.port).encode())]
            if req.path == '/up/r':
                return None   # takes the upload and never answers
            if req.path.startswith('/e/tolvo.Director'):
                return [ok(b'linked')]
            return [NOT_FOUND]

        with ScriptedSite(answer) as site, SiteServer(web='127.0.0.1:%d' % site.port) as srv:
            answer.port = site.port
            open_new_meet(srv, 'spring', self.MEET)
            srv.post('/ResultsOptions.html', 'command=0')
            self.assertTrue(wait_until(lambda: self.status(srv) == 'Uploading Results', timeout=10))
            # The site's silence ends the read after 10 s; then the link step.
            self.assertTrue(wait_until(lambda: self.status(srv) == 'Inactive', timeout=25))
            self.assertRegex(self.status(srv, update=True), DONE)

    def test_without_a_site_nothing_leaves_the_computer(self):
        with SiteServer() as srv:
            open_new_meet(srv, 'spring', self.MEET)
            srv.post('/ResultsOptions.html', 'command=0')
            self.assertTrue(wait_until(lambda: self.status(srv, update=True) ==
                                       'Error: Unable to connect to Lorvane Server.', timeout=5))


class ResultsFolderUploadTest(unittest.TestCase):
    """Command 2 posts every file of the meet's Results folder to the site's
    uploader, then links the index page."""

    def test_every_file_goes_up_and_the_index_page_is_linked(self):
        def answer(req):
            if req.method == 'POST' and req.path == '/e/tolvo.Uploader':
                return [ok(b'')]
            if req.path == '/e/tolvo.Director?goto=results&id=77&meet=4455':
                return [ok(b'<select><option value="5">old.html</option><option value="123">Spring Relays.html</option></select>')]
            if req.path.startswith('/e/tolvo.Director'):
                return [ok(b'linked')]
            return [NOT_FOUND]

        with ScriptedSite(answer) as site, SiteServer(web='127.0.0.1:%d' % site.port) as srv:
            folder = open_new_meet(srv, 'spring', ResultsUploadTest.MEET)
            results = os.path.join(folder, 'Results')
            os.makedirs(results)
            for name, data in (('Spring Relays.html', b'<html>results</html>'), ('a.css', b'body {}'),
                               ('b.gif', b'GIF89a\x00\x01')):
                with open(os.path.join(results, name), 'wb') as f:
                    f.write(data)
            r = srv.post('/ResultsOptions.html', 'command=2')
            self.assertIn('Results has been posted.', r.text)
            posts = [q for q in site.requests if q.method == 'POST']
            self.assertEqual(len(posts), 3)
            types = {}
            for q in posts:
                self.assertEqual(q.path, '/e/tolvo.Uploader')
                self.assertEqual(int(q.header('Content-Length')), len(q.body))
                name = re.search(rb'filename="[^"]*/([^"/]*)"', q.body).group(1).decode()
                types[name] = (re.search(rb'name="file1".*\r\nContent-Type: ([^\r]*)', q.body).group(1).decode(),
                               b'Content-Transfer-Encoding: binary' in q.body)
                for field, value in ((b'userid', b'77'), (b'filemeetid', b'4455'), (b'type', b'Result'),
                                     (b'overwrite', b'true')):
                    self.assertIn(b'name="%s"\r\n\r\n%s\r\n' % (field, value), q.body)
            self.assertEqual(types, {'Spring Relays.html': ('text/html', False), 'a.css': ('text/css', False),
                                     'b.gif': ('image/gif', True)})
            gets = [q.path for q in site.requests if q.path.startswith('/e/tolvo.Director')]
            self.assertEqual(gets, ['/e/tolvo.Director?goto=results&id=77&meet=4455',
                                    '/e/tolvo.Director?goto=results&id=77&saveme=please&meet=4455&lurl=&ltype=local&lfile=123'])


class UploadStatusTest(unittest.TestCase):
    def test_inactive_before_any_run(self):
        with SiteServer() as srv:
            for query in ('', '?update=true', '?update=TRUE'):
                r = srv.get('/GetUploadStatus.html' + query)
                self.assertEqual(r.body, b'Inactive')


if __name__ == '__main__':
    unittest.main()
