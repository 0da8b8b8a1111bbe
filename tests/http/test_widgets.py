"""Black-box tests of the shared small pages, the generated button images,
the document root's files and the events hub, against the real program."""
import os
import shutil
import threading
import unittest

from harness import LorvaneServer, fixture_path

DEBIAN_JQUERY = '/usr/share/javascript/jquery/jquery.min.js'
HTML = 'text/html; charset=ISO-8859-1'


def open_fixture(srv, fixture, folder):
    """Puts a fixture meet into its own folder under the data path and opens it."""
    srv.add_meet(folder, fixture_path(fixture))
    r = srv.open_meet(folder)
    assert 'Events.html' in r.text, r.text


class SmallPagesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.srv = LorvaneServer()
        cls.srv.start()

    @classmethod
    def tearDownClass(cls):
        cls.srv.stop()
        shutil.rmtree(cls.srv.dir, ignore_errors=True)

    def test_error_page_texts(self):
        cases = [
            ('/error.html', 'This page returned an unknown error.'),
            ('/error.html?error=', ''),
            ('/error.html?error=Event+Not+Found.', 'Event Not Found.'),
            ('/error.html?error=%3Cb%3Ex', '&lt;b&gt;x'),
            ('/error.html#error=O%27Brien+%22A%26M%22', 'O&#39;Brien &quot;A&amp;M&quot;'),
        ]
        for path, message in cases:
            with self.subTest(path=path):
                r = self.srv.get(path)
                self.assertEqual(r.status, 200)
                self.assertEqual(r.headers['content-type'], 'text/html; charset=ISO-8859-1')
                self.assertEqual(
                    r.text,
                    '<html>\n<head>\n<title>Error - Lorvane Track & Field</title>\n</head>\n<body>\n<h1>\nError\n'
                    '</h1>\n<h3>\n%s\n</h3>\n</body>\n</html>\n' % message)

    def test_frame_page_without_a_meet(self):
        for path in ('/', '/MAIN.HTML', '/Main.html'):
            with self.subTest(path=path):
                self.assertIn('src="BlankMeet.html"', self.srv.get(path).text)

    def test_concurrent_throw_pages_both_fail_and_the_server_goes_on(self):
        answers = []

        def fetch():
            answers.append(self.srv.get('/throw.html').text)

        threads = [threading.Thread(target=fetch) for _ in range(2)]
        for t in threads:
            t.start()
        for t in threads:
            t.join(15)
        self.assertEqual(len(answers), 2)
        for text in answers:
            self.assertIn('The system has hit a critical error', text)
        self.assertIn('This page returned an unknown error.', self.srv.get('/error.html').text)

    def test_content_types_of_the_tree_and_small_pages(self):
        cases = [
            ('/tree.css', 'text/css; charset=ISO-8859-1', 'span.minus'),
            ('/tree.js', HTML, 'function dotClick(pThis, id)'),
            ('/eventCount.html', HTML, ''),
            ('/Test.html', HTML, '2999 Row - 2 Col'),
            ('/TestEnterResults.html', HTML, 'function CreateAthleteLine()'),
            ('/RelayRegistration.html', HTML, 'CreateEventDiv(1, "Women\'s 4 X 400", 4, 1);'),
            ('/Header.html', HTML, 'value="Registration"'),
        ]
        for path, kind, text in cases:
            with self.subTest(path=path):
                r = self.srv.get(path)
                self.assertEqual(r.headers['content-type'], kind)
                self.assertIn(text, r.text)
        self.assertEqual(self.srv.get('/eventCount.html').headers['content-length'], '0')

    def test_document_root_files(self):
        r = self.srv.get('/jquery-1.7.1.min.js')
        with open(DEBIAN_JQUERY, 'rb') as f:
            self.assertEqual(r.body, f.read())
        for path, kind in (('/main.css', 'text/css; charset=ISO-8859-1'),
                           ('/kp_dragdrop.js', 'text/plain; charset=ISO-8859-1'),
                           ('/Images/b_tl.GIF', 'image/gif'), ('/images/WARNING.jpg', 'image/jpeg'),
                           ('/help.html', 'text/html; charset=ISO-8859-1')):
            with self.subTest(path=path):
                r = self.srv.get(path)
                self.assertEqual(r.headers['content-type'], kind)
                self.assertGreater(len(r.body), 0)
        self.assertIn('<a name="Assign Bibs"></a>', self.srv.get('/help.html').text)

class EventsHubTest(unittest.TestCase):
    def test_events_page_buttons_and_escaping(self):
        with LorvaneServer() as srv:
            open_fixture(srv, 'hub-v12.lvm', 'Spring Meet')
            text = srv.get('/events.html').text
            # Sections with rounds only; the legend.
            for title in ('Running Events', 'Field Events', 'Cross Country'):
                self.assertIn('&nbsp;&nbsp;%s</td>' % title, text)
            for title in ('Combined Events', 'Road Race'):
                self.assertNotIn('&nbsp;&nbsp;%s</td>' % title, text)
            self.assertIn('T: Timed Finals', text)
            # The timed final of event 1 is ready to seed.
            self.assertIn("location.href='/SeedEvent.html?eventid=1&amp;roundid=0'", text)
            self.assertIn('button-tl', text)
            # Event 2's heats are seeded; its final waits for them.
            self.assertIn("location.href='/AdjustSeeding.html?eventid=2&amp;roundid=0'", text)
            self.assertIn('button-dl', text)
            final = text[text.index('>2-2</td>'):]
            final = final[:final.index('</tr>')]
            self.assertIn("<tr class=\"buttonText\" onclick=\"location.href='/SeedEvent.html?eventid=2&amp;roundid=1'\"",
                          final)
            self.assertIn('button-nl', final)
            # Cross country: labels and the cross-country entry page.
            self.assertIn('labels', text)
            self.assertIn("location.href='/ccEnterResults.html?eventid=4'", text)
            # The heat sheet goes through the preview with its printer choice.
            self.assertIn('/PdfPreview.html?preview=PdfHeatSheet.pdf%3feventid=1%26roundid=0%23toolbar=0&eventid=1'
                          '&roundid=0&statusbit=2&printdirect=printerlist.html%3ftitle=', text)
            # Names are escaped.
            self.assertIn('O&#39;Brien &amp; &quot;A&lt;B&quot;', text)
            self.assertNotIn('"A<B"', text)
            self.assertIn('1 bib number has not been assigned!', text)
            self.assertIn('[Spring Meet]', text)
            self.assertIn('A&amp;M Stadium', text)
            # The same body without the shared style sheet.
            text2 = srv.get('/events2.html').text
            self.assertNotIn('/main.css', text2)
            self.assertIn('1 bib number has not been assigned!', text2)
            self.assertIn('src="events.html"', srv.get('/').text)

    def test_bib_warning_in_the_plural(self):
        with LorvaneServer() as srv:
            open_fixture(srv, 'hub-bibs3-v12.lvm', 'Three')
            text = srv.get('/events.html').text
            self.assertIn('3 bib numbers have not been assigned!', text)
            self.assertIn('Images/warning.jpg', text)
            self.assertIn("location.href='Bibs.html'", text)

    def test_competitor_overview(self):
        with LorvaneServer() as srv:
            open_fixture(srv, 'hub-v12.lvm', 'Spring Meet')
            text = srv.get('/EventsOverview.html').text
            self.assertIn('<font size="6">Hub Meet</font>', text)
            # The seeded heats: heat and lane from 1; the unseeded first rounds by seed mark.
            self.assertIn('Bo O&#39;Brien', text)
            self.assertIn('Heat 1 / Lane 4', text)
            self.assertIn('Ann Lee', text)
            self.assertIn('A&amp;M Prep', text)
            self.assertIn('Unattached', text)
            # The long jump is not seeded: its entries by seed mark, the longer first.
            self.assertLess(text.index('Cy Ray'), text.index('Di Ox'))
            self.assertIn('5.10', text)
