"""The generator's large meet (3,000 athletes, 90 events) opened in the real
program: every main page answers on it (bench/run.py times them), and the
names that need escaping come back as they were typed."""
import csv
import io
import json
import os
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

from harness import LorvaneServer

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tools'))
import genmeet  # noqa: E402
import lvm  # noqa: E402

SEED = 7
EXPORTS = ['/FullResults.txt', '/Export.txt', '/export3.txt', '/export4.txt', '/export5.txt', '/ExportStuff.txt',
           '/TFRRS.csv', '/xmlResults.xml']


def largest_round(meet):
    """(event id, round index, rows) of the track or field round with the
    most rows (a cross-country race has no heat sheet)."""
    return max(((ev['id'], i, len(rd['rows'])) for ev in meet['events'] for i, rd in enumerate(ev['rounds'])
                if not ev['type'] & 128), key=lambda t: t[2])


def main_pages(meet):
    """The hub, and every page of a meet director's main road."""
    event, index, _ = largest_round(meet)
    athlete = meet['athletes'][0]['id']
    round_query = 'eventid=%d&roundid=%d' % (event, index)
    return ['/events.html', '/events2.html', '/EventsOverview.html', '/EventList.json', '/Main.html',
            '/Header.html', '/GetTeamScores.json?eventid=', '/EventOrder.html',
            '/GetEvent.json?eventid=%d&roundid=%d' % (event, index + 1),
            '/PdfHeatSheet.pdf?' + round_query, '/PDFPreview.html?' + round_query,
            '/SetupMeet.html', '/SetupEvents.html', '/EditEvent.html?eventid=%d' % event,
            '/AthleteList.html', '/EditAthlete.html?id=%d' % athlete, '/SeedEvent.html?' + round_query,
            '/EnterResults.html?' + round_query, '/newenterresults.html?' + round_query,
            '/ViewNormalResults.html?' + round_query, '/Results.html?' + round_query, '/AllResults.html',
            '/ViewTeamResults.html', '/ATS.html']


def round_data_pages(meet):
    """Every round's data, as the entry pages ask for it."""
    return ['/GetEvent.json?eventid=%d&roundid=%d' % (ev['id'], index + 1)
            for ev in meet['events'] for index in range(len(ev['rounds']))]


class LargeMeetTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        folder = os.path.join(cls.tmp.name, 'gen')
        cls.data = genmeet.write('large', SEED, folder)
        cls.meet = lvm.read_meet(cls.data)
        cls.srv = LorvaneServer()
        cls.srv.__enter__()
        cls.srv.add_meet('Large', os.path.join(folder, 'MeetData.LVM'))
        cls.opened = cls.srv.open_meet('Large')

    @classmethod
    def tearDownClass(cls):
        cls.srv.__exit__(None, None, None)
        cls.tmp.cleanup()

    def test_generator_is_deterministic_and_of_full_size(self):
        with tempfile.TemporaryDirectory() as other:
            self.assertEqual(genmeet.write('large', SEED, other), self.data)
        self.assertEqual(len(self.meet['athletes']), 3000)
        self.assertEqual(len(self.meet['events']), 90)
        self.assertEqual(len([t for t in self.meet['teams'] if t['id']]), 60)
        types = {ev['type'] for ev in self.meet['events']}
        self.assertTrue({1, 2, 4, 8, 16, 128} <= types, types)
        with tempfile.TemporaryDirectory() as other:
            self.assertNotEqual(genmeet.write('large', SEED + 1, other), self.data)

    def test_meet_opens(self):
        self.assertEqual(self.opened.status, 200)

    def test_main_pages_answer(self):
        for path in main_pages(self.meet):
            with self.subTest(path=path):
                response = self.srv.get(path)
                self.assertEqual(response.status, 200)
                self.assertNotIn(b'Critical Error', response.body)
                self.assertNotIn(b'url=error.html', response.body[:400].lower())

    def test_exports_of_the_whole_meet(self):
        full_fields = {'2': 18, 'E': 11, 'O': 21, 'T': 11, 'A': 25, 'R': 21, 'F': 8}
        for path in EXPORTS:
            with self.subTest(path=path):
                response = self.srv.get(path)
                self.assertEqual(response.status, 200)
                if path == '/FullResults.txt':
                    for line in response.body.split(b'\r\n')[:-1]:
                        fields = line.split(b'|')
                        kind = fields[0].decode('latin-1')
                        want = 8 + int(fields[6]) if kind == 'L' else full_fields[kind]
                        self.assertEqual(len(fields), want, line)
                elif path == '/TFRRS.csv':
                    rows = list(csv.reader(io.StringIO(response.body.decode('latin-1'), newline='')))
                    self.assertGreater(len(rows), 0)
                    self.assertEqual({len(row) for row in rows}, {50})
                elif path == '/xmlResults.xml':
                    root = ET.fromstring(response.body)
                    self.assertGreater(len(root.findall('event')), 0)
                elif path == '/Export.txt':
                    rows = list(csv.reader(io.StringIO(response.body.decode('latin-1'), newline='')))
                    self.assertGreater(len(rows), 1)
                    self.assertEqual({len(row) for row in rows[1:]}, {17})

    def test_every_round_answers_its_data(self):
        for path in round_data_pages(self.meet):
            response = self.srv.get(path)
            self.assertEqual(response.status, 200, path)
            json.loads(response.body.decode('latin-1'))

    def test_names_round_trip(self):
        names = {}
        for a in self.meet['athletes'][:4]:
            names[a['id']] = (a['first'], a['last'])
        for aid, (first, last) in names.items():
            response = self.srv.get('/GetAthlete.html?athleteid=%d' % aid)
            self.assertEqual(response.body.decode('latin-1'), '%s %s' % (first, last))
        # The scored rounds' data carries the names as JSON strings.
        seen = set()
        for ev in self.meet['events']:
            if not ev['rounds'][0]['rows'] or ev['type'] & 8:
                continue
            body = self.srv.get('/GetEvent.json?eventid=%d&roundid=1' % ev['id']).body.decode('latin-1')
            data = json.dumps(json.loads(body), ensure_ascii=False)
            for first, last in names.values():
                if last in data:
                    seen.add(last)
        self.assertIn("O'Brien", seen)

    def test_heat_sheet_of_the_largest_round(self):
        event, index, rows = largest_round(self.meet)
        response = self.srv.get('/PdfHeatSheet.pdf?eventid=%d&roundid=%d' % (event, index))
        self.assertEqual(response.status, 200)
        path = os.path.join(self.tmp.name, 'largest.pdf')
        with open(path, 'wb') as f:
            f.write(response.body)
        text = subprocess.run(['pdftotext', '-layout', path, '-'], capture_output=True, check=True).stdout
        self.assertGreater(len(text), rows * 10)


if __name__ == '__main__':
    unittest.main()
