"""Qualifiers by the rules of the sport, entered through the program's own
results submit: a judge's place in the heats and a tie at the last time
place, read back from /GetEvent.json and the results page; then the final
of nine qualifiers for eight lanes seeded from its seeding page and printed."""
import html
import json
import re
import unittest
import xml.etree.ElementTree as ET

from meetcase import MeetTestCase
from test_concurrent_pages import pdf_text

HURDLES = 2
TIMES = [[13.50, 13.60, 13.70, 14.50], [13.55, 13.65, 13.75, 14.60], [13.52, 13.62, 13.75, 14.70]]
JUDGED = 12        # heat 1's third, placed 5th overall by the judge


def heats_meet():
    athletes, rows = [], []
    for h in range(3):
        for i in range(4):
            aid = 10 + 4 * h + i
            entry = {'event': HURDLES, 'seed': (0, 0), 'owner': aid}
            athletes.append({'id': aid, 'gender': 2, 'first': 'R%d' % aid, 'last': 'Hurdler', 'team': 0,
                             'entries': [entry]})
            rows.append({'athlete': aid, 'heat': h, 'lane': i, 'entry': entry})
    day = (2026, 5, 2, 0, 0, 0)
    return {'name': 'Qualifying', 'title': 'Field', 'first_day': day, 'last_day': day, 'age_date': day,
            'maxid': 40, 'round_counter': 3,
            'events': [{'id': HURDLES, 'name': '110 Meter Hurdles', 'code': '110H', 'gender': 2, 'type': 4,
                        'nrounds': 2, 'lanes': 8,
                        'rounds': [{'id': 1, 'status': 1, 'qual_place': 2, 'rows': rows},
                                   {'id': 2, 'qual': 1}]}],
            'teams': [{'id': 0, 'name': 'Unattached', 'abbr': 'UNAT'}], 'athletes': athletes}


class QualifyingTest(MeetTestCase):
    def test_judges_place_and_tie_at_the_line(self):
        self.open(heats_meet())
        ids = [10 + k for k in range(12)]
        finals = ['%.2ft' % t for heat in TIMES for t in heat]
        body = 'eventid=%d&roundid=0&fields=0&ids=[%s]&final=[%s]' % (
            HURDLES, ''.join('%d,' % i for i in ids), ''.join(f + ',' for f in finals))
        self.assertEqual(self.srv.post('/enterresults.html', body).text, 'OK')
        self.srv.post('/JD.html', 'eventid=%d&roundid=0&jd%d=5' % (HURDLES, JUDGED))

        data = json.loads(self.srv.get('/GetEvent.json?eventid=%d&roundid=1' % HURDLES).text)
        flags = {row['iAthleteId']: row['sFlag'] for row in data['aResults']}
        places = {row['iAthleteId']: (row['iOverallPlace'], row['iHeatPlace']) for row in data['aResults']}
        self.assertEqual(places[JUDGED], (5, 3))
        # Heat 1: the two ahead of the judged runner are Q, he is q.
        self.assertEqual((flags.get(10), flags.get(11), flags.get(JUDGED), flags.get(13)), ('Q', 'Q', 'q', ''))
        # The tie at the last time place: both go through, none for its id.
        self.assertEqual((flags.get(16), flags.get(20)), ('q', 'q'))
        self.assertEqual(sorted(flags.values()).count('Q'), 6)
        self.assertEqual(sorted(flags.values()).count('q'), 3)
        page = self.srv.get('/ViewNormalResults.html?eventid=%d&roundid=0' % HURDLES).text
        self.assertEqual(page.count('align="left">Q</td>'), 6)
        self.assertEqual(page.count('align="left">q</td>'), 3)
        self.assertIn('referee', page)

        self.assertEqual(sorted(aid for aid, flag in flags.items() if flag), NINE)


# The nine through to the final of eight lanes, and the two tied at 13.75 for
# the last place by time.
NINE = [10, 11, 12, 14, 15, 16, 18, 19, 20]
TIED = [16, 20]


class TieAtTheLineSeedingTest(MeetTestCase):
    """A tie at the last place by time sends nine through to an eight-lane
    final: the seeding page says so and offers the officials' choices,
    seeding never puts two in one lane and no sheet leaves one out."""

    def qualified(self):
        folder = self.open(heats_meet())
        body = 'eventid=%d&roundid=0&fields=0&ids=[%s]&final=[%s]' % (
            HURDLES, ''.join('%d,' % (10 + k) for k in range(12)),
            ''.join('%.2ft,' % t for heat in TIMES for t in heat))
        self.assertEqual(self.srv.post('/enterresults.html', body).text, 'OK')
        return folder

    def seeding_page(self, path='/SeedEvent.html?eventid=%d&roundid=1' % HURDLES):
        """The page's text (tags dropped, blanks made single), its HTML and
        the competitor ids its script posts."""
        page = self.srv.get(path).text
        ids = re.search(r'var szIds = "\[([0-9,]*)\]";', page).group(1)
        text = ' '.join(html.unescape(re.sub(r'<[^>]*>', '', page)).split())
        return text, page, [int(i) for i in ids.split(',') if i]

    def seed(self, ids, breaks=None):
        """Posts the page's submit as its script does; returns the answer."""
        return self.srv.post('/SeedEvent.html', 'eventid=%d&roundid=1&to=3&in=3&lanetype=1&lanes=8&maxfast=false'
                             '&break=[%s]&athleteids=[%s]' % (HURDLES, ','.join(map(str, breaks or [0] * len(ids))),
                                                              ','.join(map(str, ids)))).text

    def sheet_names(self, event=HURDLES, round_index=1):
        """The sheet's numbered lines: [(number, athlete id)]."""
        body = self.srv.get('/PdfHeatSheet.pdf?eventid=%d&roundid=%d' % (event, round_index)).body
        return [(int(n), int(a)) for n, a in re.findall(r'(\d+)\) R(\d+) Hurdler', pdf_text(body).decode())]

    def final_rows(self, folder):
        """The final's rows as stored: {athlete: (heat, lane)}, both from 0."""
        return {r['athlete']: (r['heat'], r['lane'])
                for r in [e for e in self.saved_meet(folder)['events'] if e['id'] == HURDLES][0]['rounds'][1]['rows']}

    def test_the_page_names_the_tied_and_nothing_is_seeded_wrong(self):
        folder = self.qualified()
        text, page, listed = self.seeding_page()
        self.assertEqual(sorted(listed), NINE)
        self.assertIn("9 qualifiers for 8 lanes: take one out after the referee's draw, or seed another heat.", text)
        tied = re.search(r'Tied at the last qualifying place of the round before: R(\d+) Hurdler UNAT and '
                         r'R(\d+) Hurdler UNAT\.', text)
        self.assertTrue(tied, text)
        self.assertEqual(sorted(int(a) for a in tied.groups()), TIED)
        takeouts = re.findall(r'<a class="takeOut" href="([^"]*)">Take out R(\d+) Hurdler</a>', page)
        self.assertEqual(sorted(int(a) for _, a in takeouts), TIED)
        self.assertIn('value="Seed Another Heat" onclick="seedAnotherHeat()"', page)
        # "Next" as the page stands seeds nothing and says why.
        self.assertEqual(self.seed(listed), "9 qualifiers for 8 lanes: take one out after the referee's draw, "
                                            "or seed another heat.")
        self.assertEqual(self.sheet_names(), [])
        self.assertEqual(self.final_rows(folder), {})

    def test_one_taken_out_after_the_draw(self):
        folder = self.qualified()
        _, page, _ = self.seeding_page()
        link = html.unescape(dict((int(a), href) for href, a in re.findall(
            r'<a class="takeOut" href="([^"]*)">Take out R(\d+) Hurdler</a>', page))[20])
        text, page, listed = self.seeding_page(link)
        self.assertEqual(sorted(listed), [a for a in NINE if a != 20])
        self.assertIn("Taken out after the referee's draw: R20 Hurdler UNAT (put back)", text)
        self.assertNotIn('qualifiers for', text)
        back = html.unescape(re.search(r'<a class="putBack" href="([^"]*)">', page).group(1))
        self.assertEqual(sorted(self.seeding_page(back)[2]), NINE)
        # Seeded: one heat of eight lanes, each once, all on the sheet.
        self.assertEqual(self.seed(listed), 'OK')
        self.assertEqual(sorted(a for _, a in self.sheet_names()), sorted(listed))
        rows = self.final_rows(folder)
        self.assertEqual(sorted(rows), sorted(listed))
        self.assertEqual(sorted(rows.values()), [(0, lane) for lane in range(8)])

    def test_another_heat(self):
        folder = self.qualified()
        _, _, listed = self.seeding_page()
        # The officials' own heat break after the fifth, as "Seed Another
        # Heat" sets it.
        self.assertEqual(self.seed(listed, [0, 0, 0, 0, 2, 0, 0, 0, 0]), 'OK')
        self.assertEqual(sorted(a for _, a in self.sheet_names()), NINE)
        rows = self.final_rows(folder)
        self.assertEqual(sorted(rows), NINE)
        self.assertEqual(len(set(rows.values())), 9, rows)
        self.assertEqual(sorted({heat for heat, _ in rows.values()}), [0, 1])
        self.assertTrue(all(0 <= lane < 8 for _, lane in rows.values()), rows)

    def test_sheets_list_two_rows_of_one_lane(self):
        # A final seeded before, nine in eight lanes, and a long jump flight
        # with two at its first position: every row prints, with its own
        # lane or position.
        meet = heats_meet()
        event = meet['events'][0]
        event['rounds'][1]['rows'] = [{'athlete': a, 'heat': 0, 'lane': i % 8} for i, a in enumerate(NINE)]
        event['rounds'][1]['status'] = 1
        meet['events'].append({'id': 3, 'name': 'Long Jump', 'code': 'LJ', 'gender': 2, 'type': 1, 'nrounds': 1,
                               'lanes': 8, 'rounds': [{'id': 3, 'status': 1, 'rows': [
                                   {'athlete': a, 'heat': 0, 'lane': lane} for a, lane in ((10, 0), (11, 0), (12, 1))]}]})
        self.open(meet)
        self.assertEqual(sorted(self.sheet_names()), sorted((i % 8 + 1, a) for i, a in enumerate(NINE)))
        self.assertEqual(self.sheet_names(3, 0), [(1, 10), (1, 11), (2, 12)])


class AdvanceNoteInExportsTest(MeetTestCase):
    """The exports write each round's advancement note as the round's
    scoring now stands, on the first read after a change and on every kept
    answer after it."""

    # Nine through for eight lanes (TIED): the note says the referee draws.
    NOTE = 'Tie at the last qualifying place: referee to draw.'

    EXPORTS = ['/FullResults.txt', '/xmlResults.xml', '/xmlResults.xml?eventid=%d&roundid=0' % HURDLES]

    def note(self, path):
        """The heats' note in the full results' round record, or in the XML
        results (whole, or of the round alone)."""
        if path == '/FullResults.txt':
            records = [line.split('|') for line in self.srv.get(path).text.split('\r\n')]
            heats = [f for f in records if f[0] == 'O' and f[1] == str(-HURDLES) and f[2] == '1']
            self.assertEqual(len(heats), 1)
            return heats[0][15]
        root = ET.fromstring(self.srv.get(path).body)
        events = [e for e in root.iter('event')
                  if e.findtext('event_id') == str(-HURDLES) and e.findtext('round_id') == '0']
        self.assertEqual(len(events), 1, path)
        return events[0].findtext('results_header') or ''

    def test_the_note_follows_the_rounds_of_the_event(self):
        body = 'eventid=%d&roundid=0&fields=0&ids=[%s]&final=[%s]' % (
            HURDLES, ''.join('%d,' % (10 + k) for k in range(12)),
            ''.join('%.2ft,' % t for heat in TIMES for t in heat))
        stages = [
            # The first read after the heats' marks, and a kept answer.
            ('heats entered', None, self.NOTE),
            ('read again', None, self.NOTE),
            # The event loses its final: the heats are its last round, which
            # advances nobody.
            ('final taken away', 'rounds=1', ''),
            ('read again', None, ''),
            ('final given back', 'rounds=2&fqual=1', self.NOTE),
            # A time cleared: the heats wait for it, their note as it was;
            # the last round, complete or not, advances nobody.
            ('a time cleared', 'clear', self.NOTE),
            ('final taken away while a time is missing', 'rounds=1', ''),
        ]
        # Each export read first after each change, before the others could
        # score the round for it.
        for first in self.EXPORTS:
            self.open(heats_meet())
            self.assertEqual(self.srv.post('/enterresults.html', body).text, 'OK')
            for stage, edit, note in stages:
                with self.subTest(first=first, stage=stage):
                    if edit == 'clear':
                        cleared = body.replace('13.50t', 'i').encode()
                        self.assertEqual(self.srv.post('/enterresults.html', cleared).text, 'OK')
                    elif edit:
                        r = self.srv.post('/EditEvent.html', 'eventid=%d&name=110+Meter+Hurdles&code=110H'
                                                             '&gender=2&type=4&lanes=8&%s' % (HURDLES, edit))
                        self.assertEqual(r.status, 200)
                    for path in [first] + [p for p in self.EXPORTS if p != first]:
                        self.assertEqual(self.note(path), note, path)

if __name__ == '__main__':
    unittest.main()
