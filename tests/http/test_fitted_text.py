"""Long names and titles on paper: every printed report (on a private
cupsd, printservice.py) and the PDF sheets of a meet whose surname, team
name and event names are as long as a meet holds, read back with
`pdftotext -bbox`.  A text wider than its box is set smaller and then cut
at its end with an ellipsis: no word runs into the next one or off the
page, a cut text is marked, the start of every name and heading stays (the
gender word of a heading, a relay's letter and a round's name too)."""
import html
import os
import re
import subprocess
import sys
import tempfile
import unittest

from harness import LorvaneServer, redirect_target
from printservice import PrintService

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tools'))
import lvm  # noqa: E402

# The longest texts a meet holds: 31 characters of surname, 63 of event and
# team name, 127 of meet name.
SURNAME = 'Wolfeschlegelsteinhausenbergerd'
TEAM = 'Wolfeschlegelsteinhausenbergerdorff Track and Field Club of Ohi'
RUN_NAME = 'Wolfeschlegelsteinhausenbergerdorff Memorial 3000 Meter Steeple'
JUMP_NAME = 'Wolfeschlegelsteinhausenbergerdorff Memorial Standing Long Jump'
RELAY_NAME = 'Wolfeschlegelsteinhausenbergerdorff Memorial 4x400 Meter Relays'
MEET_NAME = ('The Wolfeschlegelsteinhausenbergerdorff Memorial Invitational and Qualifying Championships '
             'of the Great Lakes Conference')
START = 'Wolfeschlegel'  # how every one of them begins
ELLIPSIS = '\u2026'

RUNNING, FIELD, RELAY, UNSEEDED = 2, 3, 4, 5
LONG, SHORT = 20, 21
DAY = (2026, 5, 2, 0, 0, 0)


def long_meet():
    def entry(event, owner, seed=(0, 0), relay=0):
        return {'event': event, 'seed': seed, 'owner': owner, 'scratched': 0, 'relay': relay}

    athletes = [
        {'id': 10, 'gender': 1, 'first': 'Huberta', 'last': SURNAME, 'team': LONG, 'bib': '1234', 'grade': '10',
         'entries': [entry(RUNNING, 10, (5400000, 3, 2)), entry(UNSEEDED, 10, (150, 2))]},
        {'id': 11, 'gender': 1, 'first': 'Ann', 'last': 'Lee', 'team': SHORT, 'grade': '9',
         'entries': [entry(RUNNING, 11), entry(UNSEEDED, 11)]},
        {'id': 12, 'gender': 2, 'first': 'Hubert', 'last': SURNAME, 'team': LONG, 'bib': '1235', 'grade': '12',
         'entries': [entry(FIELD, 12, (300, 2))]},
        {'id': 13, 'gender': 2, 'first': 'Bo', 'last': 'Ray', 'team': SHORT, 'grade': '11',
         'entries': [entry(FIELD, 13)]},
    ]
    relay_a = entry(RELAY, 30, (2400000, 3, 2), relay=30)
    relay_b = entry(RELAY, 31, (2500000, 3, 2), relay=31)
    return {
        'name': MEET_NAME, 'title': 'Harbor Field', 'first_day': DAY, 'last_day': DAY, 'age_date': DAY,
        'maxid': 40, 'round_counter': 5, 'scoring_type': 1, 'gender_wording': 0,
        'team_cost': (0.0, 0.0, 0.0, 0.0, 50.0, 0.0, 1),
        'events': [
            {'id': RUNNING, 'name': RUN_NAME, 'code': 'ST', 'gender': 1, 'type': 4, 'nrounds': 1, 'lanes': 8,
             'rounds': [{'id': 1, 'status': 1 | 8, 'rows': [
                 {'athlete': 10, 'heat': 0, 'lane': 0, 'seed': (5400000, 3, 2), 'mark': (5300000, 3, 2)},
                 {'athlete': 11, 'heat': 0, 'lane': 1, 'mark': (5500000, 3, 2)}]}]},
            {'id': FIELD, 'name': JUMP_NAME, 'code': 'SLJ', 'gender': 2, 'type': 1, 'nrounds': 1, 'lanes': 8,
             'rounds': [{'id': 2, 'status': 1 | 8, 'attempts': 3, 'rows': [
                 {'athlete': 12, 'heat': 0, 'lane': 0, 'seed': (300, 2), 'mark': (310, 2)},
                 {'athlete': 13, 'heat': 0, 'lane': 1, 'mark': (290, 2)}]}]},
            {'id': RELAY, 'name': RELAY_NAME, 'code': '4x4', 'gender': 1, 'type': 8, 'nrounds': 1, 'legs': 4,
             'lanes': 8, 'rounds': [{'id': 3, 'status': 1 | 8, 'rows': [
                 {'relay': 30, 'heat': 0, 'lane': 2, 'entry': relay_a, 'mark': (2350000, 3, 2)},
                 {'relay': 31, 'heat': 0, 'lane': 3, 'entry': relay_b, 'mark': (2450000, 3, 2)}]}]},
            {'id': UNSEEDED, 'name': 'High Jump', 'code': 'HJ', 'gender': 1, 'type': 2, 'nrounds': 1, 'lanes': 8,
             'rounds': [{'id': 4, 'status': 0}]},
        ],
        'teams': [{'id': 0, 'name': 'Unattached', 'abbr': 'UNAT'},
                  {'id': LONG, 'name': TEAM, 'abbr': 'WOLFETC'},
                  {'id': SHORT, 'name': 'Bay City', 'abbr': 'BAY'}],
        'athletes': athletes,
        'relays': [{'id': 30, 'team': LONG, 'event': RELAY, 'members': [10, 11] + [0] * 30, 'letter': 'A',
                    'round': -1, 'entry': relay_a},
                   {'id': 31, 'team': LONG, 'event': RELAY, 'members': [11, 10] + [0] * 30, 'letter': 'B',
                    'round': -1, 'entry': relay_b}],
    }


WORD = re.compile(r'<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]*)</word>')


def pdf_pages(data):
    """Each page's words as (text, xMin, yMin, xMax, yMax), by pdftotext -bbox."""
    with tempfile.NamedTemporaryFile(suffix='.pdf') as f:
        f.write(data)
        f.flush()
        out = subprocess.run(['pdftotext', '-bbox', f.name, '-'], capture_output=True, check=True).stdout
    pages = []
    for page in out.decode('utf-8').split('<page ')[1:]:
        pages.append([(html.unescape(m.group(5)), float(m.group(1)), float(m.group(2)), float(m.group(3)),
                       float(m.group(4))) for m in WORD.finditer(page)])
    return pages


def lines_of(words):
    """The words grouped into lines (words whose boxes overlap in height),
    each line left to right."""
    lines = []
    for w in sorted(words, key=lambda w: (w[2] + w[4]) / 2):
        for line in lines:
            top, bottom = min(x[2] for x in line), max(x[4] for x in line)
            if min(bottom, w[4]) - max(top, w[2]) > 0.5 * min(bottom - top, w[4] - w[2]):
                line.append(w)
                break
        else:
            lines.append([w])
    return [sorted(line, key=lambda w: w[1]) for line in lines]


class FittedTextTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.cups = PrintService(['TestPDF'], default='TestPDF')
        cls.cups.start()
        cls.srv = LorvaneServer(env=cls.cups.environment())
        cls.srv.start()
        path = os.path.join(cls.tmp.name, 'MeetData.LVM')
        with open(path, 'wb') as f:
            f.write(lvm.write_meet(long_meet(), lvm.WRITTEN_VERSION)[0])
        cls.srv.add_meet('Long', path)
        assert 'Events.html' in cls.srv.open_meet('Long').text

    @classmethod
    def tearDownClass(cls):
        cls.srv.stop()
        cls.cups.stop()
        cls.tmp.cleanup()

    def printed(self, title, post=None, get=None):
        """The pages of the one job a report order prints."""
        mark = self.cups.mark()
        if post is not None:
            r = self.srv.post('/MultiReport.html', post)
            self.assertEqual(redirect_target(r.text), 'Events.html')
        else:
            self.srv.get(get)
        jobs = self.cups.wait_for_jobs(1, mark)
        self.assertEqual([t for _, t, _ in jobs], [title])
        return pdf_pages(jobs[0][2])

    def check_fitted(self, what, pages):
        """Every word within the page and clear of its neighbours on the
        line; every name or heading begins as it should, and one that is not
        whole ends in the mark.  Returns the lines of all pages."""
        all_lines = []
        for n, words in enumerate(pages, 1):
            for w in words:
                self.assertTrue(0 <= w[1] and w[3] <= 612, '%s page %d: %r runs off the page' % (what, n, w))
            for line in lines_of(words):
                for left, right in zip(line, line[1:]):
                    self.assertLessEqual(left[3], right[1] + 0.5, '%s page %d: %r runs into %r in %r' % (
                        what, n, left[0], right[0], ' '.join(w[0] for w in line)))
                all_lines.append(' '.join(w[0] for w in line))
        for line in all_lines:
            for word in line.split():
                # Never cut at the start: no piece of a long name without its
                # beginning.
                if 'schlegel' in word:
                    self.assertIn(START, word, '%s: %r lost its start in %r' % (what, word, line))
                # A long name that is not whole ends in the mark.
                if START in word:
                    rest = word[word.index(START):].rstrip(',')
                    whole = rest.startswith(SURNAME) or rest.startswith('Wolfeschlegelsteinhausenbergerdorff')
                    self.assertTrue(whole or rest.endswith(ELLIPSIS), '%s: a cut without its mark in %r' % (
                        what, line))
        return all_lines

    def assert_line(self, lines, pattern, what):
        self.assertTrue(any(re.search(pattern, line) for line in lines), '%s: no line matches %r in\n%s' % (
            what, pattern, '\n'.join(lines)))

    def test_check_in_sheets(self):
        pages = self.printed('Check in Sheets', 'reporttype=2&printer=TestPDF&copies=1&event%dround0=on'
                             '&event%dround0=on' % (RUNNING, RELAY))
        lines = self.check_fitted('check-in', pages)
        # The heading keeps its gender word and its round; boys' and girls',
        # prelims' and finals' sheets stay apart.
        self.assert_line(lines, r"^Women's Wolfeschlegel\S*" + ELLIPSIS + r".* Finals$", 'check-in heading')
        self.assert_line(lines, '^Wolfeschlegel\\S*%s$' % ELLIPSIS, 'check-in athlete')
        for letter in 'AB':
            self.assert_line(lines, r'^Wolfeschlegel.*%s %s$' % (ELLIPSIS, letter), 'check-in relay ' + letter)

    def test_meet_results(self):
        pages = self.printed('Meet Results', 'reporttype=4&printer=TestPDF&copies=1&event%dround0=on'
                             '&event%dround0=on&event%dround0=on' % (RUNNING, FIELD, RELAY))
        lines = self.check_fitted('meet results', pages)
        self.assert_line(lines, r"^Women's Wolfeschlegel\S*" + ELLIPSIS + r".* Finals$", 'results heading')
        self.assert_line(lines, r'^1\) Wolfeschlegel\S*%s WOLFETC \d:\d\d\.\d\d$' % ELLIPSIS, 'results athlete')
        self.assert_line(lines, r'^1\) Wolfeschlegel\S*%s \d+$' % ELLIPSIS, 'team scores')
        for letter in 'AB':
            self.assert_line(lines, r'\) Wolfeschlegel.*%s %s\b' % (ELLIPSIS, letter), 'results relay ' + letter)

    def test_meet_programs(self):
        for title, order in (('Meet Program', dict(post='reporttype=1&printer=TestPDF&copies=1&event%dround0=on'
                                                   '&event%dround0=on&event%dround0=on' % (RUNNING, RELAY, UNSEEDED))),
                             ('Full Meet Program', dict(get='/MeetProgram.html?printer=TestPDF&copies=1'
                                                        '&return=events.html'))):
            with self.subTest(title):
                lines = self.check_fitted(title, self.printed(title, **order))
                # The name stops short of the grade: "...Wolfeschlegelst... 10".
                self.assert_line(lines, r'^1\) Huberta Wolfeschlegel\S*%s 10 WOLF' % ELLIPSIS, 'heat row')
                self.assert_line(lines, r'\) Wolfeschlegel.*%s A' % ELLIPSIS, 'relay A')
                if title == 'Meet Program':
                    self.assert_line(lines, r'^1234\. Huberta Wolfeschlegel\S*%s 10 WOLF' % ELLIPSIS, 'entry')

    def test_team_roster(self):
        lines = self.check_fitted('roster', self.printed(
            'Team Rosters', 'reporttype=5&printer=TestPDF&copies=1&team%d=on' % LONG))
        self.assert_line(lines, r'^Wolfeschlegel.* Team Roster$', 'roster title')
        self.assert_line(lines, r'\b1234 Wolfeschlegel\S*%s' % ELLIPSIS, 'roster athlete')
        self.assert_line(lines, r'^A1-Wolfeschlegel\S*%s' % ELLIPSIS, 'roster relay entry')

    def test_heat_sheets_printed_and_as_pdf(self):
        printed = self.printed('Heat Sheets', 'reporttype=3&printer=TestPDF&copies=1&event%dround0=on'
                               '&event%dround0=on&event%dround0=on' % (RUNNING, FIELD, RELAY))
        for what, pages in [('printed heat sheets', printed)] + [
                ('PDF sheet %d' % e, pdf_pages(self.srv.get('/PdfHeatSheet.pdf?eventid=%d&roundid=0' % e).body))
                for e in (RUNNING, FIELD, RELAY)]:
            with self.subTest(what):
                lines = self.check_fitted(what, pages)
                self.assertTrue(any(line.startswith(MEET_NAME[:20]) for line in lines), lines)
                self.assert_line(lines, r"^(Women|Men)'s Wolfeschlegel.* Finals$", what + ' title')


if __name__ == '__main__':
    unittest.main()
