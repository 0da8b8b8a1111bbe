"""Printing on the server's print service: the printer choice, the default
printer, the single-round heat sheet job, the multi-report chooser and its
heat sheets job.  Jobs go to a private cupsd (printservice.py); their PDFs
are read back with poppler."""
import os
import re
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse

from harness import HANG, LorvaneServer, redirect_target, wait_until
from printservice import PrintService, SilentService, TrickleService
from test_pdfsheets import FIELD, RUNNING, sheet_meet

# A long jump result typed into the classic results entry.
RESULT = ('eventid=%d&roundid=0&fields=1&header=[,]&ids=[12,]&field0=[5.21m,]&wind0=[i,]&final=[5.21m,]'
          '&finalwind=[i,]&dq=[f,]' % FIELD)

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tools'))
import lvm  # noqa: E402


def tool(*args, data=None):
    return subprocess.run(args, input=data, capture_output=True, check=True).stdout.decode('latin-1')


def pdf_facts(data):
    """(pdfinfo text, pdftotext -layout text) of a PDF's bytes."""
    with tempfile.NamedTemporaryFile(suffix='.pdf') as f:
        f.write(data)
        f.flush()
        return tool('pdfinfo', f.name), tool('pdftotext', '-layout', f.name, '-')


def page_count(info):
    for line in info.splitlines():
        if line.startswith('Pages:'):
            return int(line.split()[1])
    return 0


def open_sheet_meet(srv, folder):
    path = os.path.join(folder, 'MeetData.LVM')
    data, _ = lvm.write_meet(sheet_meet(), lvm.WRITTEN_VERSION)
    with open(path, 'wb') as f:
        f.write(data)
    srv.add_meet('Sheets', path)
    srv.open_meet('Sheets')


class NoService:
    """A print service socket that does not exist."""

    def __init__(self, folder):
        self.socket = os.path.join(folder, 'none.sock')

    def environment(self):
        return {'CUPS_SERVER': self.socket}

    def stop(self):
        pass


class SheetServerTest(unittest.TestCase):
    """One print service and one server with the sheet meet open per class."""

    @classmethod
    def make_service(cls, folder):
        raise NotImplementedError

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.cups = cls.make_service(cls.tmp.name)
        cls.srv = LorvaneServer(env=cls.cups.environment())
        cls.srv.start()
        open_sheet_meet(cls.srv, cls.tmp.name)

    @classmethod
    def tearDownClass(cls):
        cls.srv.stop()
        cls.cups.stop()
        cls.tmp.cleanup()


class PrintingTest(SheetServerTest):
    """Printers TestPDF and Second, no default."""

    @classmethod
    def make_service(cls, folder):
        cups = PrintService(['TestPDF', 'Second'])
        cups.start()
        return cups

    def redirect(self, path):
        return redirect_target(self.srv.get(path).text)

    def enabled_rounds(self, status):
        """The round boxes the chooser enables for a status mask."""
        page = self.srv.get('/MultiReport.html?status=%d&reporttype=3&action=a&url=b' % status).text
        return {line.split('name="')[1].split('"')[0] for line in page.splitlines()
                if 'type="checkbox"' in line and ' Disabled' not in line}

    def test_printer_choice_and_default(self):
        r = self.srv.get('/setPrinterDef.html?printer=TestPDF')
        self.assertEqual(r.body, b'this return is ignored.\n')
        page = self.srv.get('/PrinterList.html?url=heatsheet.html&title=X&eventid=2').text
        for want in ('<title>X</title>', '<h1><font>X</font></h1>', 'name="copies"', 'Number of copies',
                     'Set Printer as Default', '<option value="TestPDF" selected>TestPDF</option>',
                     '<option value="Second">Second</option>',
                     '\tbody += "eventid=2&";', 'document.location.href = "heatsheet.html?" + body;'):
            self.assertIn(want, page)
        self.assertNotIn('url=', page.split('<script type="text/javascript">\n')[1].split('</script>')[0])
        # The other default is kept for the next page.
        self.srv.get('/setPrinterDef.html?printer=Second')
        page = self.srv.get('/PrinterList.html?url=x.html').text
        self.assertIn('<option value="Second" selected>', page)
        self.assertNotIn('<option value="TestPDF" selected>', page)

    def test_printer_choice_escapes_what_it_is_given(self):
        title = '</title><script>alert(1)</script> A&M'
        query = urllib.parse.urlencode({'url': 'a.html";alert(2);"', 'title': title, 'x y': "O'Brien & \"Co\""})
        page = self.srv.get('/PrinterList.html?' + query).text
        self.assertIn('<title>&lt;/title&gt;&lt;script&gt;alert(1)&lt;/script&gt; A&amp;M</title>', page)
        self.assertNotIn('<script>alert', page)
        # Script strings: the target escaped, each argument URL-encoded once.
        self.assertIn('"a.html\\";alert(2);\\"?" + body', page)
        self.assertIn('body += "x+y=O%27Brien+%26+%22Co%22&";', page)
        # A long value goes on whole: no escape is cut in two.
        long_value = '\u00e9' * 400 + '&end'
        page = self.srv.get('/PrinterList.html?url=a.html&v=' + urllib.parse.quote(long_value, encoding='latin-1')).text
        self.assertIn('body += "v=%s%%26end&";' % ('%e9' * 400), page)
        # POST form: posts to the target and goes back to the events page.
        r = self.srv.post('/PrinterList.html', 'url=MultiReport.html&reporttype=3')
        self.assertIn('ajaxFunction("POST", "MultiReport.html", body, PostReturn);', r.text)
        self.assertIn('document.location.href = "/events.html";', r.text)
        self.assertEqual(self.redirect('/PrinterList.html?title=X'), '/error.html?error=URL+is+required.')

    def test_heat_sheet_job_per_copy(self):
        mark = self.cups.mark()
        self.assertEqual(self.redirect('/heatsheet.html?printer=TestPDF&eventid=%d&roundid=0&copies=2'
                                       '&return=events.html' % RUNNING), 'events.html')
        jobs = self.cups.wait_for_jobs(2, mark)
        self.assertEqual(len(jobs), 2)
        for _, title, data in jobs:
            self.assertTrue(title.startswith('Field Sheet: '), title)
            self.assertIn('100 Meter Dash', title)
            info, text = pdf_facts(data)
            self.assertIn('Page size:       612 x 792 pts (letter)', info)
            self.assertIn('Title:           %s\n' % title, info)
            for want in ('Heat 1 of 2', 'Heat 2 of 2', '1) First Last', 'A&M'):
                self.assertIn(want, text)
        self.assertIn('event%dround0' % RUNNING, self.enabled_rounds(2))

    def test_a_printer_that_no_longer_exists(self):
        """The job goes to the meet's default printer when that exists, else
        nowhere; the page says which printer was used, or that none was
        found."""
        sheet = "\"Field Sheet: Boy's 100 Meter Dash Timed Finals\""
        cases = [
            ('Second', 'Second', sheet + ' was printed on "Second", the meet\'s default printer: the printer '
                                         '"Doomed" no longer exists.'),
            ('Old', None, sheet + ' was not printed: the printer "Doomed" no longer exists, nor does the meet\'s '
                                  'default printer "Old".'),
            ('', None, sheet + ' was not printed: the printer "Doomed" no longer exists and the meet has no other '
                               'default printer.'),
        ]
        for default, printer, note in cases:
            with self.subTest(default=default):
                # A queue the printer choice offered, gone since.
                self.cups.add_queue('Doomed')
                self.cups.remove_queue('Doomed')
                self.srv.get('/setPrinterDef.html?printer=' + default)
                mark = self.cups.mark()
                r = self.srv.get('/heatsheet.html?printer=Doomed&eventid=%d&roundid=0&return=events.html' % RUNNING)
                self.assertIn('<div id="printReport">\n<p>%s</p>' % note, r.text)
                self.assertIn('<a href="events.html">Continue</a>', r.text)
                jobs = self.cups.wait_for_jobs(1, mark, timeout=HANG if printer else 1)
                self.assertEqual([self.cups.printers()[job] for job, _, _ in jobs], [printer] if printer else [])
        # The chooser's report goes the same way; its page shows the note.
        self.srv.get('/setPrinterDef.html?printer=TestPDF')
        mark = self.cups.mark()
        r = self.srv.post('/MultiReport.html', 'reporttype=3&printer=Doomed&copies=1&event%dround0=on' % RUNNING)
        self.assertIn('<p>"Heat Sheets" was printed on "TestPDF", the meet\'s default printer: the printer '
                      '"Doomed" no longer exists.</p>', r.text)
        self.assertIn('<a href="Events.html">Continue</a>', r.text)
        self.assertEqual([self.cups.printers()[job] for job, _, _ in self.cups.wait_for_jobs(1, mark)], ['TestPDF'])

    def test_results_count_as_printed_once_their_job_was_sent(self):
        """The chooser's results report marks its rounds printed (the events
        page's Print Results button turns "d") only when the job went out."""
        def button():
            page = self.srv.get('/events.html').text
            link = re.escape("location.href='/Results.html?eventid=%d&amp;roundid=0'" % RUNNING)
            return re.search(link + r'[^\n]*\n\t*<td class="button-(.)l">', page).group(1)

        self.srv.get('/setPrinterDef.html?printer=')
        self.cups.add_queue('Doomed')
        self.cups.remove_queue('Doomed')
        body = 'reporttype=4&printer=%s&copies=1&event' + str(RUNNING) + 'round0=on'
        self.assertIn('was not printed', self.srv.post('/MultiReport.html', body % 'Doomed').text)
        self.assertNotEqual(button(), 'd')
        mark = self.cups.mark()
        self.assertEqual(redirect_target(self.srv.post('/MultiReport.html', body % 'TestPDF').text), 'Events.html')
        self.cups.wait_for_jobs(1, mark)
        self.assertEqual(button(), 'd')

    def test_heat_sheet_arguments(self):
        cases = [
            ('printer=TestPDF&roundid=0&return=events.html', '/error.html?error=Event+Id+not+found.'),
            ('printer=TestPDF&eventid=%d&return=events.html' % FIELD, '/error.html?error=Round+Id+not+found.'),
            ('printer=TestPDF&eventid=%d&roundid=0&copies=0' % FIELD,
             'error.html?error=No+return+location+defined.'),
            # Only a page of this server is gone on to.
            ('printer=TestPDF&eventid=%d&roundid=0&copies=0&return=javascript:alert(1)' % FIELD, 'Events.html'),
        ]
        mark = self.cups.mark()
        for query, target in cases:
            with self.subTest(query=query):
                self.assertEqual(self.redirect('/heatsheet.html?' + query), target)
        # No copy printed, yet the field round counts as printed.
        self.assertIn('event%dround0' % FIELD, self.enabled_rounds(2))
        time.sleep(0.5)
        self.assertEqual(self.cups.jobs_since(mark), [])

    def test_heat_sheets_of_ticked_rounds_in_one_job(self):
        mark = self.cups.mark()
        body = 'reporttype=3&printer=TestPDF&copies=1&event%dround0=on&event%dround0=ON&event4round0=off' % (
            RUNNING, FIELD)
        self.assertEqual(redirect_target(self.srv.post('/MultiReport.html', body).text), 'Events.html')
        jobs = self.cups.wait_for_jobs(1, mark)
        self.assertEqual([title for _, title, _ in jobs], ['Heat Sheets'])
        info, text = pdf_facts(jobs[0][2])
        self.assertEqual(page_count(info), 2)
        self.assertIn('Title:           Heat Sheets\n', info)
        pages = text.split('\f')
        # No heading page: the first page is the running sheet itself.
        self.assertIn('Heat 1 of 2', pages[0])
        self.assertIn('Flight 1 of 1', pages[1])
        self.assertNotIn('Triple Jump', text)

    def test_nothing_ticked_prints_nothing(self):
        mark = self.cups.mark()
        for body in ('reporttype=3&printer=TestPDF&copies=2', 'printer=TestPDF&event%dround0=on' % RUNNING):
            with self.subTest(body=body):
                self.assertEqual(redirect_target(self.srv.post('/MultiReport.html', body).text), 'Events.html')
        time.sleep(0.5)
        self.assertEqual(self.cups.jobs_since(mark), [])

    def test_chooser(self):
        page = self.srv.get('/MultiReport.html?status=0&reporttype=5&action=PrinterList.html&url=MultiReport.html'
                            '&round=-1').text
        self.assertIn('\t<h4>Select which teams to include in the Team Rosters.</h4>\n', page)
        self.assertIn('<form name="multiEvent" action="PrinterList.html" method="post">', page)
        self.assertIn('<input type="hidden" name="reportType" value="5" />', page)
        # A&M Prep first, the unattached team last.
        self.assertLess(page.index('name="team1"'), page.index('name="team0"'))
        self.assertIn('A&amp;M Prep', page)
        page = self.srv.get('/MultiReport.html?reporttype=3&round=0&action=a').text
        self.assertIn('\t<h4>Select which events to include in the Heat Sheets.</h4>\n', page)
        self.assertEqual(page.count('type="checkbox"'), 3)
        self.assertNotIn(' Disabled', page)
        r = self.srv.post('/PrintCheckInSheets.html', 'a=b')
        self.assertEqual(r.status, 200)
        self.assertEqual(r.body, b'')


def heat_sheet_printed(srv):
    """Whether the running round counts as printed (the chooser enables it
    for the status mask 2)."""
    page = srv.get('/MultiReport.html?status=2&reporttype=3&action=a&url=b').text
    return 'name="event%dround0" id="event%dround0" value="on" />' % (RUNNING, RUNNING) in page


class NoPrintServiceTest(SheetServerTest):
    make_service = classmethod(lambda cls, folder: NoService(folder))

    def test_pages_say_that_the_service_cannot_be_reached(self):
        r = self.srv.get('/heatsheet.html?eventid=%d&roundid=0&return=events.html' % RUNNING)
        self.assertIn('<div id="printReport">\n<p>"Field Sheet: Boy\'s 100 Meter Dash Timed Finals" was not printed: the '
                      'print service cannot be reached.</p>', r.text)
        self.assertIn('<a href="events.html">Continue</a>', r.text)
        self.assertFalse(heat_sheet_printed(self.srv))
        page = self.srv.get('/PrinterList.html?url=heatsheet.html&title=T').text
        self.assertIn('<p class="printProblem">No printer can be chosen: the print service cannot be reached.</p>',
                      page)
        self.assertIn('<select name="printer">\n</select>', page)


class StalledPrintServiceTest:
    """A print service that takes the program's connections and then stalls:
    the printing pages wait for it with no meet lock held, while other
    officials read the events page and enter results; then they say that the
    print could not be sent, and why."""
    make_service = None
    PRINTS = [
        ('GET', '/heatsheet.html?printer=TestPDF&eventid=%d&roundid=0&return=events.html' % RUNNING, None),
        ('GET', '/MeetProgram.html?printer=TestPDF&copies=2&return=events.html', None),
        ('POST', '/MultiReport.html', 'reporttype=3&printer=TestPDF&copies=1&event%dround0=on' % RUNNING),
        ('GET', '/PrinterList.html?url=heatsheet.html&title=T', None),
    ]

    def test_pages_answer_while_a_print_waits_and_the_print_says_why_it_failed(self):
        answers = {}

        def fetch(method, path, body):
            answers[path] = self.srv.post(path, body) if body else self.srv.get(path)

        threads = [threading.Thread(target=fetch, args=job) for job in self.PRINTS]
        for t in threads:
            t.start()
        try:
            # Every print now waits on the service.
            self.assertTrue(wait_until(lambda: self.cups.open_connections() >= len(self.PRINTS)),
                            self.cups.open_connections())
            events = self.srv.get('/events.html')
            self.assertEqual(events.status, 200)
            self.assertIn('Long Jump', events.text)
            entered = self.srv.post('/enterresults.html', RESULT.encode('ascii'))
            self.assertEqual(entered.text, 'OK')
            # Both answered while the prints were still waiting on the service.
            self.assertGreaterEqual(self.cups.open_connections(), len(self.PRINTS))
            self.assertEqual(answers, {})
        finally:
            for t in threads:
                t.join(HANG)
        why = 'the print service did not answer within 15 seconds.'
        for path, title in ((self.PRINTS[0][1], 'Field Sheet: Boy\'s 100 Meter Dash Timed Finals'),
                            (self.PRINTS[1][1], 'Full Meet Program'), (self.PRINTS[2][1], 'Heat Sheets')):
            self.assertIn('<p>"%s" was not printed: %s</p>' % (title, why), answers[path].text)
        self.assertIn('<a href="Events.html">Continue</a>', answers['/MultiReport.html'].text)
        self.assertIn('<p class="printProblem">No printer can be chosen: %s</p>' % why,
                      answers[self.PRINTS[3][1]].text)
        # The program gave up: it holds no connection of the service.
        self.assertTrue(wait_until(lambda: self.cups.open_connections() == 0))
        self.assertFalse(heat_sheet_printed(self.srv))
        self.assertIn('5.21', self.srv.get('/GetEvent.json?meetid=0&eventid=%d&roundid=1' % FIELD).text)


class SilentPrintServiceTest(StalledPrintServiceTest, SheetServerTest):
    make_service = classmethod(lambda cls, folder: SilentService())


class TricklingPrintServiceTest(StalledPrintServiceTest, SheetServerTest):
    make_service = classmethod(lambda cls, folder: TrickleService())


if __name__ == '__main__':
    unittest.main()
