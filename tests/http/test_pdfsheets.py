"""The PDF heat and flight sheets, over HTTP against
the real program, the PDFs read back with poppler (pdfinfo, pdffonts,
pdftotext)."""
import html
import os
import re
import subprocess
import sys
import tempfile
import unittest
import urllib.parse

from harness import LorvaneServer, redirect_target

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tools'))
import lvm  # noqa: E402

MEET_NAME = "O'Brien & A&M Invitational"
RUNNING = 2      # E1: a running event, 8 lanes, 2 heats
FIELD = 3        # E2: a horizontal field event, 8 lanes, one flight of 3
LONG_FIELD = 4   # a horizontal field event with a competitor at position 20
DAY = (2026, 5, 2, 0, 0, 0)


def sheet_meet():
    athletes = [
        {'id': 10, 'gender': 2, 'first': 'First', 'last': 'Last', 'team': 1, 'bib': '101'},
        {'id': 11, 'gender': 2, 'first': 'Jos\u00e9', 'last': "O'Brien", 'team': 1},
        {'id': 12, 'gender': 1, 'first': 'Ann', 'last': 'Lee', 'team': 1},
        {'id': 13, 'gender': 1, 'first': 'Bea', 'last': 'Ray', 'team': 0},
        {'id': 14, 'gender': 1, 'first': 'Cy', 'last': 'Day', 'team': 1},
    ]
    running = [{'athlete': 10, 'heat': 0, 'lane': 0, 'seed': (125000, 3, 2)},
               {'athlete': 11, 'heat': 1, 'lane': 4}]
    field = [{'athlete': a, 'heat': 0, 'lane': i, 'seed': (520, 2)} for i, a in enumerate((12, 13, 14))]
    far = [{'athlete': 12, 'heat': 0, 'lane': 0}, {'athlete': 13, 'heat': 0, 'lane': 20}]
    return {
        'name': MEET_NAME, 'title': 'Harbor Field', 'first_day': DAY, 'last_day': DAY, 'age_date': DAY,
        'maxid': 20, 'round_counter': 3,
        'events': [
            {'id': RUNNING, 'name': '100 Meter Dash', 'code': '100', 'gender': 2, 'type': 4, 'nrounds': 1,
             'lanes': 8, 'rounds': [{'id': 1, 'status': 1, 'rows': running}]},
            {'id': FIELD, 'name': 'Long Jump', 'code': 'LJ', 'gender': 1, 'type': 1, 'nrounds': 1,
             'lanes': 8, 'rounds': [{'id': 2, 'status': 1, 'attempts': 6, 'rows': field}]},
            {'id': LONG_FIELD, 'name': 'Triple Jump', 'code': 'TJ', 'gender': 1, 'type': 1, 'nrounds': 1,
             'lanes': 8, 'rounds': [{'id': 3, 'status': 1, 'attempts': 6, 'rows': far}]},
        ],
        'teams': [{'id': 0, 'name': 'Unattached', 'abbr': 'UNAT'},
                  {'id': 1, 'name': 'A&M Prep', 'abbr': 'A&M'}],
        'athletes': athletes,
    }


class SheetMeetTest(unittest.TestCase):
    """One server for the class, with the sheet meet open."""
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        path = os.path.join(cls.tmp.name, 'MeetData.LVM')
        data, _ = lvm.write_meet(sheet_meet(), lvm.WRITTEN_VERSION)
        with open(path, 'wb') as f:
            f.write(data)
        cls.srv = LorvaneServer()
        cls.srv.__enter__()
        cls.srv.add_meet('Sheets', path)
        cls.srv.open_meet('Sheets')

    @classmethod
    def tearDownClass(cls):
        cls.srv.__exit__(None, None, None)
        cls.tmp.cleanup()


class PdfSheetTest(SheetMeetTest):

    def pdf(self, query):
        """Fetches a sheet; returns (response, path of the saved PDF)."""
        response = self.srv.get('/PdfHeatSheet.pdf?' + query)
        self.assertEqual(response.status, 200)
        path = os.path.join(self.tmp.name, 'sheet-%d.pdf' % abs(hash(query)))
        with open(path, 'wb') as f:
            f.write(response.body)
        return response, path

    @staticmethod
    def tool(*args):
        return subprocess.run(args, capture_output=True, check=True).stdout.decode('utf-8')

    def text(self, path):
        return self.tool('pdftotext', '-layout', path, '-')

    def test_track_heat_sheet_file(self):
        response, path = self.pdf('eventid=%d&roundid=0' % RUNNING)
        self.assertEqual(response.headers['content-type'], 'application/pdf')
        body = response.body
        self.assertTrue(body.startswith(b'%PDF-1.3\n'))
        self.assertTrue(body.endswith(b'%%EOF\n'))
        self.assertEqual(int(response.headers['content-length']), len(body))
        self.assertIn('Page size:       612 x 792 pts (letter)', self.tool('pdfinfo', path))
        fonts = self.tool('pdffonts', path).splitlines()[2:]
        names = {line.split()[0] for line in fonts}
        self.assertTrue({'Helvetica-Bold', 'Times-Roman', 'Times-Bold'} <= names, names)
        for line in fonts:
            # name, type, encoding, then "emb sub uni": the first is "no"
            self.assertRegex(line, r'\bType 1\s+WinAnsi\s+no\b', line)
        text = self.text(path)
        for want in ('Heat 1 of 2', 'Heat 2 of 2', '1) First Last', "5) Jos\u00e9 O'Brien", MEET_NAME, 'A&M',
                     '12.50', '100 Meter Dash Timed Finals'):
            self.assertIn(want, text)

    def test_meet_name_centred_and_footer_at_the_bottom(self):
        _, path = self.pdf('eventid=%d' % RUNNING)  # roundid defaults to 0
        page = self.tool('pdftotext', '-bbox', path, '-')
        words = [(html.unescape(m.group(5)), float(m.group(1)), float(m.group(2)), float(m.group(3)))
                 for m in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">'
                                      r'([^<]*)</word>', page)]
        title = [w for w in words if abs(w[2] - words[0][2]) < 1]  # the first line
        self.assertEqual(' '.join(w[0] for w in title), MEET_NAME)
        centre = (min(w[1] for w in title) + max(w[3] for w in title)) / 2
        self.assertAlmostEqual(centre, 306, delta=2)
        footer = [w for w in words if w[2] > 700]
        self.assertTrue(footer)
        for w in footer:
            self.assertTrue(750 <= w[2] <= 756, w)

    def test_flight_sheet(self):
        _, path = self.pdf('eventid=%d&roundid=0' % FIELD)
        text = self.text(path)
        for want in ('EVENT #%d' % FIELD, 'Flight 1 of 1', 'Attempt 1', 'Attempt 2', 'Attempt 3', 'Attempt 4',
                     'Attempt 5', 'Attempt 6', 'Best', 'Place', "Official's Name", "Official's Signature",
                     'Completed', 'Time Event', '1) Ann Lee', '2) Bea Ray', '3) Cy Day', 'UNAT', '5.20',
                     '4)', '5)', '6)', '7)', '8)'):
            self.assertIn(want, text)
        self.assertNotIn('9)', text)
        self.assertNotIn('(Page', text)

    def test_competitor_at_position_twenty_gives_two_pages(self):
        _, path = self.pdf('eventid=%d&roundid=0' % LONG_FIELD)
        self.assertRegex(self.tool('pdfinfo', path), r'Pages:\s+2\n')
        text = self.text(path)
        self.assertIn('Flight 1 of 1 (Page 1 of 2)', text)
        self.assertIn('Flight 1 of 1 (Page 2 of 2)', text)
        self.assertIn('21) Bea Ray', text)

    def test_bad_ids(self):
        for query in ('eventid=0', '', 'eventid=-4&roundid=0', 'eventid=%d&roundid=-1' % RUNNING, 'eventid=abc'):
            response = self.srv.get('/PdfHeatSheet.pdf?' + query)
            self.assertEqual(redirect_target(response.text), 'Error.html?error=Event+Not+Found.', query)
        # An id that passes the test but names nothing: a PDF without pages.
        # One beyond the int range names nothing either, not the event it
        # would name cut down to 32 bits.
        for query in ('eventid=99999', 'eventid=%d&roundid=1' % RUNNING, 'eventid=1&roundid=0',
                      'eventid=%d&roundid=0' % (RUNNING + 2 ** 32)):
            response = self.srv.get('/PdfHeatSheet.pdf?' + query)
            self.assertEqual(response.headers['content-type'], 'application/pdf', query)
            self.assertTrue(response.body.startswith(b'%PDF-1.3\n'))
            self.assertIn(b'/Count 0', response.body)
        # The server goes on serving.
        response, _ = self.pdf('eventid=%d&roundid=0' % RUNNING)
        self.assertTrue(response.body.startswith(b'%PDF'))


class PdfPreviewTest(SheetMeetTest):
    """The preview page as the events page links it, and with hostile values."""
    IFRAME = ('<iframe name="printFrame" id="printFrame" src ="PdfHeatSheet.pdf?eventid=5&roundid=0#toolbar=0" '
              'width="750px" height="80%"></iframe>')
    PREVIEW = 'preview=PdfHeatSheet.pdf%3feventid=5%26roundid=0%23toolbar=0'

    def page(self, query):
        response = self.srv.get('/PDFPreview.html?' + query)
        self.assertEqual(response.status, 200)
        self.assertEqual(response.headers['content-type'], 'text/html; charset=ISO-8859-1')
        return response.text

    def test_heat_sheet_preview(self):
        text = self.page(self.PREVIEW + '&eventid=5&roundid=0&statusbit=2')
        self.assertIn(self.IFRAME, text)
        self.assertRegex(text, r'updateRoundStatus\(\s*5\s*,\s*0\s*,\s*2\s*\)')
        self.assertNotIn('Print Direct', text)
        self.assertIn('value="Print"', text)
        self.assertIn('<title>Lorvane Track & Field</title>', text)
        self.assertIn('src="ajax.js"', text)
        # The meet header, its name escaped.
        self.assertIn('<b>O&#39;Brien &amp; A&amp;M Invitational</b>', text)

    def test_status_bit_zero_or_missing_leaves_the_round_alone(self):
        for query in ('&eventid=5&roundid=0&statusbit=0', '&eventid=5&roundid=0', '&statusbit=-2'):
            text = self.page(self.PREVIEW + query)
            self.assertNotIn('updateRoundStatus(', text, query)
            self.assertIn(self.IFRAME, text)

    def test_print_direct_is_a_script_string(self):
        direct = 'printerlist.html?title=O\'Brien "A&M" </script><b>&url=heatsheet.html'
        text = self.page(self.PREVIEW + '&printdirect=' + urllib.parse.quote(direct, safe=''))
        self.assertIn('value="Print Direct"', text)
        self.assertIn('document.location.href = "printerlist.html?title=O\\\'Brien \\"A&M\\" \\x3C/script>\\x3Cb>'
                      '&url=heatsheet.html";', text)
        self.assertEqual(text.count('</script>'), 2)  # ajax.js and the page's own block
        self.assertNotIn('Print Direct', self.page(self.PREVIEW + '&printdirect='))

    def test_preview_cannot_leave_its_attribute(self):
        hostile = 'x.pdf?a=1&b=2" onload="alert(1)"><script>alert(2)</script>'
        text = self.page('preview=' + urllib.parse.quote(hostile, safe=''))
        self.assertIn('src ="x.pdf?a=1&b=2&quot; onload=&quot;alert(1)&quot;&gt;&lt;script&gt;alert(2)&lt;/script&gt;"',
                      text)
        self.assertNotIn('<script>alert', text)
        # The address is cut at 1024 characters.
        text = self.page('preview=' + 'a' * 3000)
        self.assertIn('src ="%s"' % ('a' * 1024), text)


if __name__ == '__main__':
    unittest.main()
