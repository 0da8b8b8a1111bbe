"""A cross-country race or a road race typed on its entry page is a round
with results on every view and export that lists a meet's results: the
race's results page, the announcer's view of it, FullResults.txt,
xmlResults.xml, TFRRS.csv and the printed Meet Results list the same
runners in the same order, with the same places and times, and the events
page shows the race done once every line counts a runner.  Beside each
runner a cross-country race shows its team place; a road race shows its
place points (the meet's table 10, 8, 6, 5, 4, 3, 2, 1 in finish order,
"X" for a runner of no scoring team), as points, and the printed Meet
Results none, as for every event.  The road race's points, and never the
cross-country race's team places, go into the team standings.

The race is that of test_crosscountry_scores.py, and the same as a road
race: 25 runners, bibs 101 to 125 in finish order.  Two lines in three
carry a time; the others were typed without one, as officials type bibs
at the finish and times later.  A bib nobody holds is typed on the
thirteenth line, which keeps the race waiting, then cleared: the empty
line holds nobody and waits for nothing.
"""
import csv
import io
import json
import re
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ET

from boardcase import BoardAndPrinterCase
from harness import redirect_target
from test_crosscountry_scores import RACE, RUNNERS, TEAM_PLACES, race_meet, standings
from test_printing import pdf_facts
from test_standings_current import html_text
from test_writers_agree import Cells

WRONG_LINE = 12
WRONG_BIB = 999
CROSS_COUNTRY, ROAD_RACE = 128, 64
# A road race's place points, in finish order (ABAUBDABGB...): the
# unattached runner (4th) and the Guests' (9th) score for no team and take
# no place's points; the table's eight places are paid by the 10th runner.
ROAD_POINTS = ['10', '8', '6', 'X', '5', '4', '3', '2', 'X', '1'] + [''] * (len(TEAM_PLACES) - 10)
# Each kind of race: its event type, its round's name, what its runners
# show beside their times.
KINDS = [(CROSS_COUNTRY, b'Cross Country', [str(p) if p else '' for p in TEAM_PLACES]),
         (ROAD_RACE, b'Road Race', ROAD_POINTS)]
# The women's standings of each kind once the race is complete: (count,
# [(place, team, points)]), Alpha 10 + 6 + 3, Birch 8 + 5 + 2 + 1, Dale 4.
STANDINGS = {CROSS_COUNTRY: (0, []), ROAD_RACE: (1, [(1, 'Alpha', 19.0), (2, 'Birch', 16.0), (3, 'Dale', 4.0)])}


def race_time(i):
    """The time typed for the ith runner, '' for none."""
    return '15:%02d.50' % (i + 1) if i % 3 != 1 else ''


# The race's finish lines: (bib, time).
RACE_LINES = [(bib, race_time(i)) for i, bib in enumerate(RUNNERS)]


def typed_lines():
    """The finish lines as typed, the wrong bib among them."""
    return RACE_LINES[:WRONG_LINE] + [(WRONG_BIB, '')] + RACE_LINES[WRONG_LINE:]


def expected(shown):
    """What every view lists: each runner's last name, place, time and what
    it shows beside it (team place or points, '' for none), in finish
    order."""
    return [('Runner%02d' % (i + 1), i + 1, race_time(i), s) for i, s in enumerate(shown)]


def shown_in(view, kind, shown):
    """What a view shows beside each runner: TFRRS.csv writes a runner of
    no scoring team 0 points, and the printed Meet Results print no road
    race's points, as no event's."""
    if view == 'Meet Results' and kind == ROAD_RACE:
        return [''] * len(shown)
    if view == 'TFRRS.csv':
        return ['' if s == 'X' else s for s in shown]
    return shown


def seconds_as_time(text):
    """TFRRS.csv writes a time in seconds ("901.50"): as "15:01.50"."""
    if not text:
        return ''
    seconds, hundredths = text.split('.')
    return '%d:%02d.%s' % (int(seconds) // 60, int(seconds) % 60, hundredths)


def points_text(points):
    """A points field ("3.000000", "0.000000", "-1.000000") as the pages
    show it."""
    return 'X' if float(points) == -1 else str(int(float(points))) if float(points) >= 1 else ''


def hub_buttons(page):
    """The style letters and captions of the race's results buttons on the
    events page."""
    row = page.split('<td class="eventsPageEventNumber">%d-1</td>' % RACE)[1].split('</tr>\n\t</table>')[0]
    row = row.split('\n\t<tr>')[0]
    return [b for b in re.findall(r'<td NOWRAP class="button-(.)c">([^<]*)</td>', row) if b[1] != 'labels']


class CrossCountryResultsTest(BoardAndPrinterCase):

    def type_race(self, kind):
        """Opens the meet afresh and types the race, the wrong bib left in."""
        meet = race_meet()
        meet['events'][0]['type'] = kind
        self.open(meet)
        for row, (bib, time) in enumerate(typed_lines()):
            r = self.srv.get('/UpdateCCResults.html?eventid=%d&rowid=%d&bib=%d' % (RACE, row, bib))
            self.assertTrue(r.text.startswith('[{'), r.text)
            if time:
                self.srv.get('/UpdateCCResults.html?eventid=%d&rowid=%d&time=%s' % (RACE, row, time))

    def clear_wrong_line(self):
        r = self.srv.get('/UpdateCCResults.html?eventid=%d&rowid=%d&bib=' % (RACE, WRONG_LINE))
        self.assertEqual(r.text.count("szPlace: ''"), 2, r.text)  # the cleared line and the blank one

    def views(self):
        """Each view's list of (last name, place, time, team place or points)."""
        got = {}
        rows = Cells(self.srv.get('/ViewNormalResults.html?eventid=%d&roundid=0' % RACE).text).rows
        got['results page'] = [(r[2].split()[-1], int(r[0].rstrip('.')), r[6], r[8]) for r in rows
                               if len(r) > 8 and re.fullmatch(r'\d+\.', r[0])]
        rows = Cells(self.srv.get('/AnnouncerEventView.html?eventid=%d&roundid=0' % RACE).text).rows
        got['announcer'] = [(r[4].split()[-1], int(r[0]), r[10], r[14]) for r in rows
                            if len(r) > 14 and r[0].isdigit()]
        got['FullResults.txt'] = [
            ('Runner%02d' % (-int(r[1]) - 100), int(r[6]), r[12], points_text(r[19]))
            for r in (line.split('|') for line in self.srv.get('/FullResults.txt').text.split('\r\n'))
            if r[0] == 'R' and r[4] == str(-RACE)]
        body = self.srv.get('/xmlResults.xml').body
        with tempfile.NamedTemporaryFile(suffix='.xml') as f:
            f.write(body)
            f.flush()
            subprocess.run(['xmllint', '--noout', f.name], check=True)
        race = [e for e in ET.fromstring(body).iter('event') if e.findtext('event_id') == str(-RACE)]
        self.assertEqual(len(race), 1)
        got['xmlResults.xml'] = [(res.findtext('l_name'), int(res.findtext('overall_place').rstrip('.')),
                                  res.findtext('mark_time'), points_text(res.findtext('score')))
                                 for res in race[0].iter('result')]
        got['TFRRS.csv'] = [(line[5], int(line[18]), seconds_as_time(line[15]), points_text(line[19]))
                            for line in csv.reader(io.StringIO(self.srv.get('/TFRRS.csv').text))
                            if line[10] == '5000 Meters']
        # The printed Meet Results, the race alone: one column of lines
        # "place)  Last, First  TEAM  time  team place".
        mark = self.cups.mark()
        r = self.srv.post('/MultiReport.html', b'reporttype=4&printer=TestPDF&copies=1&event%dround0=on' % RACE)
        self.assertEqual(redirect_target(r.text), 'Events.html')
        _, text = pdf_facts(self.cups.wait_for_jobs(1, mark)[0][2])
        got['Meet Results'] = [(m[1], int(m[0]), m[2] or '', m[3] or '') for m in re.findall(
            r'^\s*(\d+)\)\s+(Runner\d\d), Rae\s+[A-Z]{3,4}(?:\s+(\d+:\d\d\.\d\d))?(?:\s+(\d+))?\s*$', text, re.M)]
        return got

    def women(self):
        """The women's standings of /GetTeamScores.json, and the lines of
        the events waiting for marks."""
        objects = json.loads(self.srv.get('/GetTeamScores.json').text)
        return standings(objects, 1), [o for o in objects if o['iGender'] == 1][0]['aWaiting']

    def test_the_race_on_every_view(self):
        for kind, _, shown in KINDS:
            with self.subTest(kind=kind):
                self.type_race(kind)
                # A line that counts nobody keeps the race waiting for its
                # results, and a road race from the standings.
                waiting = [('t', 'Enter Results'), ('n', 'Print Results')]
                self.assertEqual(hub_buttons(self.srv.get('/events.html').text), waiting)
                self.assertEqual(self.women(), ((0, []), [] if kind == CROSS_COUNTRY else
                                                ["Women's 5000 Meters: 1 row without a mark"]))
                self.clear_wrong_line()
                # Every line counts a runner: the race is done, its results
                # may be printed, and the report chooser offers it.
                done = [('d', 'Enter Results'), ('t', 'Print Results')]
                self.assertEqual(hub_buttons(self.srv.get('/events.html').text), done)
                chooser = self.srv.get('/MultiReport.html?status=8&reporttype=4&action=PrinterList.html'
                                       '&url=MultiReport.html&round=-1').text
                self.assertIn('<input type="checkbox" name="event%dround0" id="event%dround0" value="on" />'
                              % (RACE, RACE), chooser)

                for view, rows in self.views().items():
                    with self.subTest(view=view):
                        self.assertEqual(rows, expected(shown_in(view, kind, shown)))
                self.assertEqual(self.women(), (STANDINGS[kind], []))
                after = 'After %d Event' % STANDINGS[kind][0]
                page = html_text(self.srv.get('/ViewTeamResults.html').text)
                self.assertEqual(after in page, kind == ROAD_RACE, page)

    def test_the_scoreboard_controller(self):
        # The race sent to the board: its finishers from the first, each
        # with place, time and team place or points (the unattached fourth
        # runner's "X" on the second page); the title no longer "Ongoing".
        for kind, round_name, shown in KINDS:
            with self.subTest(kind=kind):
                self.type_race(kind)
                self.clear_wrong_line()
                mark = self.listener.mark()
                self.assertEqual(self.srv.get('/ScoreBoardSend.html?command=eventresults&eventid=%d&roundid=0'
                                              % RACE).status, 200)
                header = b"\r10120    1%5.5d00001Women's 5000 Meters                     %s" % (RACE, round_name)
                self.assertEqual(self.board_lines(mark, header, pages=2),
                                 [(b'%d' % place, b'%s, Rae' % last.encode(), team, time.encode(), points.encode())
                                  for (last, place, time, points), team
                                  in zip(expected(shown), (b'ALP', b'BIR', b'ALP', b'UNAT'))])


if __name__ == '__main__':
    unittest.main()
