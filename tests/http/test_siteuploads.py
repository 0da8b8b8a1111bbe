"""Uploads to the maker's site from the real program, against the stand-in
site (makerhost.py) named by LORVANE_MAKER_HOST / LORVANE_MAKER_UPLOAD_HOST:
the meet archive, the results upload with its status page, and the results
folder upload of the reports menu's command 2."""
import io
import os
import re
import threading
import unittest
import zipfile

from harness import redirect_target, wait_until
from makerhost import Answer, MakerHost, SiteServer
from meetcase import open_new_meet

DAY = (2026, 5, 2, 0, 0, 0)
INFO = 'Lorvane Track & Field Results Upload Information\nurl:  HTTP://127.0.0.1/up/r\nPORT: %d\nLINK: x%%s\n'
DONE = re.compile(r'^Results has been uploaded\. \([0-9]+:[0-9]{2}:[0-9]{2}\)\n$')
LINK = '/e/tolvo.Director?goto=results&id=77&saveme=please&meet=4455&ltype=url&lfile=0&lurl=x4455&manualResultsOverride=1'


def small_meet(name, **more):
    """A running event and a field event, so both timing folders get files."""
    return dict({
        'name': name, 'first_day': DAY, 'last_day': DAY, 'age_date': DAY, 'maxid': 2, 'round_counter': 20,
        'events': [{'id': 1, 'name': '100 Meter Dash', 'code': '100', 'gender': 1, 'type': 4, 'nrounds': 1,
                    'rounds': [{'id': 11}]},
                   {'id': 2, 'name': 'Long Jump', 'code': 'LJ', 'gender': 1, 'type': 1, 'nrounds': 1,
                    'rounds': [{'id': 12}]}],
        'teams': [{'id': 0, 'name': 'Unattached'}], 'athletes': [],
    }, **more)


def header(request, name):
    for line in request.headers:
        key, _, value = line.partition(': ')
        if key.lower() == name.lower():
            return value
    return None


def file_part(request):
    """The first part's head and the bytes of the file part of a multipart
    POST whose only part is the file."""
    boundary = re.search(r'boundary=(\S+)', header(request, 'Content-Type')).group(1).encode()
    tail = b'\r\n--' + boundary + b'--\r\n'
    assert request.body.startswith(b'--' + boundary + b'\r\n') and request.body.endswith(tail)
    first = request.body.index(b'\r\n\r\n')
    return request.body[:first].decode('latin-1'), request.body[first + 4:-len(tail)]


class MeetZipUploadTest(unittest.TestCase):
    MEET = small_meet('Spring Relays #2')

    def test_the_meet_and_timing_folders_go_up_as_one_zip(self):
        with MakerHost({'/upload_file.php': Answer(b'thanks')}) as site, \
                SiteServer(None, upload='127.0.0.1:%d' % site.port) as srv:
            folder = open_new_meet(srv, 'spring', self.MEET)
            self.assertTrue(wait_until(lambda: os.path.exists(os.path.join(folder, 'Lynx', 'Running Events', 'lynx.evt'))))
            r = srv.get('/UploadMeet.html')
            self.assertEqual(redirect_target(r.text), '/events.html')
            self.assertEqual(len(site.received), 1)
            req = site.received[0]
            self.assertEqual((req.method, req.path), ('POST', '/upload_file.php'))
            self.assertEqual(int(header(req, 'Content-Length')), len(req.body))
            self.assertEqual([line.split(':')[0] for line in req.headers],
                             ['Accept', 'Accept-Language', 'Accept-Encoding', 'Content-Type', 'Host',
                              'Content-Length', 'Connection'])
            part_head, data = file_part(req)
            self.assertIn('filename="Spring Relays _2.zip"', part_head)
            self.assertIn('Content-Type: image/gif', part_head)
            self.assertIn('Content-Transfer-Encoding: binary', part_head)
            # The zip writer stores the folder separators as the zip format's '/'.
            names = zipfile.ZipFile(io.BytesIO(data)).namelist()
            for name in ('MeetData.LVM', 'Lynx/Running Events/lynx.evt', 'Lynx/Field Events/lynx.evt'):
                self.assertIn(name, names)
            self.assertNotIn('upload.zip', names)
            self.assertFalse([n for n in names if n.endswith('/')], names)
            self.assertFalse(os.path.exists(os.path.join(folder, 'upload.zip')))

    def test_a_missing_upload_host_keeps_the_archive_and_answers_the_same(self):
        with MakerHost() as site:
            port = site.port
        # Nothing listens on the port any more.
        with SiteServer(None, upload='127.0.0.1:%d' % port) as srv:
            folder = open_new_meet(srv, 'spring', self.MEET)
            self.assertEqual(redirect_target(srv.get('/UploadMeet.html').text), '/events.html')
            self.assertTrue(os.path.exists(os.path.join(folder, 'upload.zip')))

    def test_without_an_upload_host_nothing_is_made_or_sent(self):
        with SiteServer(None) as srv:
            folder = open_new_meet(srv, 'spring', self.MEET)
            self.assertEqual(redirect_target(srv.get('/UploadMeet.html').text), '/events.html')
            self.assertFalse(os.path.exists(os.path.join(folder, 'upload.zip')))


class ResultsUploadCase:
    """The reports menu's "Post All Results to Web" (command 0) runs the
    upload in the background; /GetUploadStatus.html follows it.  The case
    that waits out the answer's deadline is in test_siteuploads_held.py, so
    the two files run side by side."""
    MEET = small_meet('Spring Relays', site='77', number='4455')

    def status(self, srv, update=False):
        return srv.get('/GetUploadStatus.html' + ('?update=true' if update else '')).text

    def start(self, srv):
        open_new_meet(srv, 'spring', self.MEET)
        self.assertEqual(srv.post('/ResultsOptions.html', 'command=0').text, 'Results has been posted.')

    def site(self, upload_answer):
        site = MakerHost({'/up/r': upload_answer, LINK: Answer(b'linked')})
        site.answers['/ResultsUpload.txt'] = lambda request: Answer((INFO % site.port).encode())
        return site


class ResultsUploadTest(ResultsUploadCase, unittest.TestCase):
    def test_upload_reports_progress_and_links_the_results(self):
        # The site holds its answer after 57 until the test has seen it.
        seen = threading.Event()
        answer = Answer(script=[b'HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n10\n57\n', seen])
        with self.site(answer) as site, SiteServer(site) as srv:
            self.start(srv)
            self.assertTrue(wait_until(lambda: self.status(srv) == 'Processing Results: 57%'), self.status(srv))
            seen.set()
            self.assertTrue(wait_until(lambda: self.status(srv) == 'Inactive'))
            self.assertRegex(self.status(srv, update=True), DONE)
            export = srv.get('/FullResults.txt').body
            upload = [q for q in site.received if q.path in ('/ResultsUpload.txt', '/up/r', LINK)]
            self.assertEqual([q.path for q in upload], ['/ResultsUpload.txt', '/up/r', LINK])
            post = upload[1]
            self.assertEqual(int(header(post, 'Content-Length')), len(post.body))
            part_head, data = file_part(post)
            self.assertIn('filename="results.txt"', part_head)
            self.assertEqual(data, export)

    def test_a_silent_upload_endpoint_does_not_hold_the_job(self):
        with self.site(Answer(silent=True)) as site, SiteServer(site) as srv:
            self.start(srv)
            self.assertTrue(wait_until(lambda: self.status(srv) == 'Uploading Results'))
            # The site's silence ends the read after 10 s; then the link step.
            self.assertTrue(wait_until(lambda: self.status(srv) == 'Inactive'))
            self.assertRegex(self.status(srv, update=True), DONE)

    def test_failures_end_the_job_with_their_status(self):
        host_only = Answer(b'Lorvane Track & Field Results Upload Information\nURL: HTTP://hostonly\nPORT: 80\nLINK: x\n')
        for answers, status in (({}, 'Error: Unable to connect to Lorvane Server.'),
                                ({'/ResultsUpload.txt': host_only}, 'Error: Unable to read from Lorvane Server.')):
            with self.subTest(status=status), MakerHost(answers) as site, SiteServer(site) as srv:
                self.start(srv)
                self.assertTrue(wait_until(lambda: self.status(srv) == 'Inactive'))
                self.assertEqual(self.status(srv, update=True), status)
                self.assertFalse([q for q in site.received if q.method == 'POST'])

    def test_without_a_site_nothing_leaves_the_computer(self):
        with SiteServer(None) as srv:
            self.start(srv)
            self.assertTrue(wait_until(lambda: self.status(srv, update=True) ==
                                       'Error: Unable to connect to Lorvane Server.'))


class ResultsFolderUploadTest(unittest.TestCase):
    """Command 2 posts every file of the meet's Results folder to the site's
    uploader, then links the index page."""
    LIST = '/e/tolvo.Director?goto=results&id=77&meet=4455'
    LINKED = LIST.replace('&meet=', '&saveme=please&meet=') + '&lurl=&ltype=local&lfile=123'

    def test_every_file_goes_up_and_the_index_page_is_linked(self):
        page = b'<select><option value="5">old.html</option><option value="123">Spring Relays.html</option></select>'
        with MakerHost({'/e/tolvo.Uploader': Answer(b''), self.LIST: Answer(page),
                        self.LINKED: Answer(b'linked')}) as site, SiteServer(site) as srv:
            folder = open_new_meet(srv, 'spring', ResultsUploadTest.MEET)
            results = os.path.join(folder, 'Results')
            os.makedirs(results)
            for name, data in (('Spring Relays.html', b'<html>results</html>'), ('a.css', b'body {}'),
                               ('b.gif', b'GIF89a\x00\x01')):
                with open(os.path.join(results, name), 'wb') as f:
                    f.write(data)
            self.assertEqual(srv.post('/ResultsOptions.html', 'command=2').text, 'Results has been posted.')
            posts = [q for q in site.received if q.method == 'POST']
            self.assertEqual(len(posts), 3)
            types = {}
            for q in posts:
                self.assertEqual(q.path, '/e/tolvo.Uploader')
                self.assertEqual(int(header(q, 'Content-Length')), len(q.body))
                name = re.search(rb'filename="[^"]*/([^"/]*)"', q.body).group(1).decode()
                types[name] = (re.search(rb'name="file1".*\r\nContent-Type: ([^\r]*)', q.body).group(1).decode(),
                               b'Content-Transfer-Encoding: binary' in q.body)
                for field, value in ((b'userid', b'77'), (b'filemeetid', b'4455'), (b'type', b'Result'),
                                     (b'overwrite', b'true')):
                    self.assertIn(b'name="%s"\r\n\r\n%s\r\n' % (field, value), q.body)
            self.assertEqual(types, {'Spring Relays.html': ('text/html', False), 'a.css': ('text/css', False),
                                     'b.gif': ('image/gif', True)})
            gets = [q.path for q in site.received if q.path.startswith('/e/tolvo.Director')]
            self.assertEqual(gets, [self.LIST, self.LINKED])


class UploadStatusTest(unittest.TestCase):
    def test_inactive_before_any_run(self):
        with SiteServer(None) as srv:
            for query in ('', '?update=true', '?update=TRUE'):
                self.assertEqual(srv.get('/GetUploadStatus.html' + query).body, b'Inactive')


if __name__ == '__main__':
    unittest.main()
