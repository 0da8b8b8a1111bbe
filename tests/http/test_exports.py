"""The meet's exports, read by other programs field by field: the full
results, the entry and heat exports, the results-reporting CSV and the XML
results.  Byte-for-byte golden files of a meet that holds every kind of
event (tests/tools/lvm.py exports_meet, results of the 100 m and the long
jump posted as an official would), record layouts that hold for any name,
readers (csv, xmllint, ElementTree), and an export that leaves the saved
meet as it was."""
import csv
import gzip
import io
import os
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ET

from meetcase import MeetTestCase

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tools'))
import lvm  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN = os.path.join(HERE, '..', 'fixtures', 'golden')

POSTS = [
    'eventid=1&roundid=0&fields=0&ids=[20,21,23,24,]&final=[10.52t,10.61t,11.00t,DNS,]&dq=[f,t,f,f,]',
    'eventid=2&roundid=0&fields=3&ids=[26,20,]&field0=[6.12m,5.98m,]&field1=[F,F,]&field2=[6.25m,P,]'
    '&final=[6.25m,5.98m,]&dq=[f,f,]',
]

EXPORTS = ['/FullResults.txt', '/Export.txt', '/export3.txt', '/export4.txt', '/export5.txt', '/ExportStuff.txt',
           '/TFRRS.csv', '/xmlResults.xml']
ROUND_XML = '/xmlResults.xml?eventid=8&roundid=1'
GZIP = {'Accept-Encoding': 'gzip, deflate'}

# Fields of each full-results record, the record type counted.
RECORD_FIELDS = {'2': 18, 'E': 11, 'O': 21, 'T': 11, 'A': 25, 'R': 21, 'F': 8}


def first_difference(expected, actual, sep):
    """The first differing line of two texts, as numbered fields of both."""
    want = expected.split(b'\n')
    got = actual.split(b'\n')
    for n in range(max(len(want), len(got))):
        a = want[n] if n < len(want) else b'(missing)'
        b = got[n] if n < len(got) else b'(missing)'
        if a != b:
            def fields(line):
                return '\n'.join('    %2d: %r' % (i, f) for i, f in enumerate(line.split(sep)))
            return 'line %d differs\n  expected:\n%s\n  got:\n%s' % (n + 1, fields(a), fields(b))
    return 'the texts differ'


def export_meet():
    return lvm.exports_meet()


class ExportsTest(MeetTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.folder = cls.srv.add_meet('Exports', os.path.join(HERE, '..', 'fixtures', 'lvm', 'exports-v12.lvm'))
        assert 'Events.html' in cls.srv.open_meet('Exports').text
        cls.before = {path: cls.srv.get(path).body for path in ('/Export.txt', '/export4.txt')}
        cls.posted = [cls.srv.post('/enterresults.html', body.encode()).text for body in POSTS]
        cls.answers = {path: cls.srv.get(path) for path in EXPORTS + [ROUND_XML]}

    def body(self, path):
        return self.answers[path].body

    def test_results_were_posted(self):
        self.assertEqual(self.posted, ['OK', 'OK'])

    def test_golden_files(self):
        cases = [(path, path.strip('/'), b'|' if 'Full' in path else b'\t' if 'export' in path or 'xml' in path
                  else b',') for path in EXPORTS]
        cases.append((ROUND_XML, 'xmlResults-round.xml', b'\t'))
        for path, name, sep in cases:
            with self.subTest(name=name):
                with open(os.path.join(GOLDEN, name), 'rb') as f:
                    expected = f.read()
                actual = self.body(path)
                if actual != expected:
                    self.fail(first_difference(expected, actual, sep))

    def test_answer_kinds(self):
        """Every export goes out as a type that no browser runs as a page,
        naming the charset of its bytes, with nosniff, and the CSV files as
        attachments: whatever the query, and also when the answer is the
        one kept from before (asked for twice) or compressed."""
        plain, csv_type = 'text/plain; charset=ISO-8859-1', 'text/csv; charset=ISO-8859-1'
        cases = [
            ('/FullResults.txt', plain, None),
            ('/FullResults.txt?eventid=1', plain, None),
            ('/export3.txt', plain, None),
            ('/export4.txt?x=%3Cb%3E', plain, None),
            ('/export5.txt', plain, None),
            ('/ExportStuff.txt?eventid=1', plain, None),
            ('/Export.txt', csv_type, 'attachment; filename=Export.csv'),
            ('/Export.txt?eventid=1', csv_type, 'attachment; filename=Export.csv'),
            ('/EXPORT.TXT?a=1&b=2', csv_type, 'attachment; filename=Export.csv'),
            ('/TFRRS.csv?eventid=1', csv_type, 'attachment; filename=TFRRS.csv'),
            ('/xmlResults.xml', 'text/xml; charset=ISO-8859-1', None),
            (ROUND_XML, 'text/xml; charset=ISO-8859-1', None),
        ]
        for path, kind, disposition in cases:
            for headers in ({}, GZIP, {}):
                with self.subTest(path=path, headers=headers):
                    answer = self.srv.get(path, headers=headers)
                    self.assertEqual(answer.status, 200)
                    self.assertEqual(answer.headers['content-type'], kind)
                    self.assertEqual(answer.headers.get('x-content-type-options'), 'nosniff')
                    self.assertEqual(answer.headers.get('content-disposition'), disposition)
                    body = answer.body
                    if answer.headers.get('content-encoding') == 'gzip':
                        body = gzip.decompress(body)
                    if path in self.answers:
                        self.assertEqual(body, self.body(path))

    def test_full_results_records_keep_their_fields(self):
        lines = self.body('/FullResults.txt').split(b'\r\n')
        self.assertEqual(lines[-1], b'')
        for line in lines[:-1]:
            self.assertNotIn(b'\n', line)
            fields = line.split(b'|')
            kind = fields[0].decode()
            if kind == 'L':
                # 6 fields and one per leg, each runner closed by "|".
                self.assertEqual(len(fields), 8 + int(fields[6]), line)
            else:
                self.assertEqual(len(fields), RECORD_FIELDS[kind], line)

    def test_full_results_lines(self):
        lines = self.body('/FullResults.txt').decode('latin-1').split('\r\n')
        for line in [
                'E|4|-1|100 Meters|100||Boys|8|1|0|0',
                'O|-1|1|False|False|True|True|False|False|True|True|True|True|2|0||Timed Finals|1|true|Section|False',
                # A time has no metres and no feet: empty fields.
                'R|-20|-10||-1|1|1|1|1|4|||10.52|105200|3|+1.2||False||10.000000|0',
                # The DQ row and the DNS row of heat 2, which has no wind.
                'R|7001|5001||-1|1|0|0|1|5|DQ|DQ|DQ|-6|3|+1.2||False||0.000000|0',
                'R|-24|-13||-1|1|0|0|2|5|DNS|DNS|DNS|-8|0|||False||0.000000|0',
                'F|2|FOUL|FOUL|FOUL|||',
                'T|Unattached||||||||0|',
                # A name with the separator and one with a line break.
                'T|Bay Club, "West"|unat9|||||||-13|',
                'A|Lin||BreakName|-25|-10|Jr|0000-00-00|0||106||||||||||||||MALE',
                'L|41|5001|A|-4|2|4|7001|0|-26|-29|',
                'E|16|-6|Triathlon|TRI||Boys|8|4|0|0']:
            self.assertIn(line, lines)
        # The long jump (no bar heights) has 6 attempt columns.
        self.assertIn('O|-2|1|True|True|False|False|True|False|True|True|True|False|1|6||Finals|2|true|Flight|False',
                      lines)
        # A relay team for all rounds gets one "L" per round.
        self.assertEqual([line.split('|')[5] for line in lines if line.startswith('L|40|')], ['1', '2', '3'])
        # The tie of the combined standing: places 1, 1, 3 with unit 6.
        standing = [line.split('|') for line in lines if line.startswith('R|') and line.split('|')[5] == '4'
                    and line.split('|')[4] == '-6']
        self.assertEqual([(f[6], f[7], f[9], f[14]) for f in standing],
                         [('1', '1', '1', '6'), ('1', '1', '1', '6'), ('3', '3', '3', '6')])

    def test_export_csv_reads_as_columns(self):
        rows = list(csv.reader(io.StringIO(self.body('/Export.txt').decode('latin-1'), newline='')))
        # The header's 17 names end with a comma; every row has one column
        # per name (heat and lane written as one "%d,%d" or ",").
        self.assertEqual(rows[0][-1], '')
        self.assertEqual(len(rows[0]), 18)
        for row in rows[1:]:
            self.assertEqual(len(row), 17, row)
        unseeded = self.before['/Export.txt'].split(b'\r\n')
        self.assertIn(b"101,Al,Ames,SF2-AMES,Jr,Lee Prep,LP,Boy's 200 Meters,22.50,22.50,-20,20,M,,,,", unseeded)
        self.assertIn(b"101,Al,Ames,SF2-AMES,Jr,Lee Prep,LP,Boy's 100 Meters Timed Finals,10.50,10.50,-20,20,M,,,1,4",
                      unseeded)

    def test_tab_exports_keep_their_columns(self):
        for path, columns in [('/export3.txt', 6), ('/export4.txt', 4)]:
            lines = [line for line in self.body(path).split(b'\r\n') if b'\t' in line]
            self.assertTrue(lines, path)
            for line in lines:
                self.assertEqual(len(line.split(b'\t')), columns, (path, line))


    def tfrrs_rows(self):
        return list(csv.reader(io.StringIO(self.body('/TFRRS.csv').decode('latin-1'), newline='')))

    def test_tfrrs_lines(self):
        answer = self.answers['/TFRRS.csv']
        self.assertTrue(answer.headers['content-type'].startswith('text/csv'))
        self.assertEqual(answer.headers['content-disposition'], 'attachment; filename=TFRRS.csv')
        self.assertTrue(self.body('/TFRRS.csv').endswith(b'\r\n'))
        rows = self.tfrrs_rows()
        for row in rows:
            self.assertEqual(len(row), 50, row)
        # The three-round 400 m: heats "P" (preliminaries), semi-final "S",
        # final "F".
        self.assertEqual([r[22] for r in rows if r[9] == '400' and r[0] == '20'], ['P', 'S', 'F'])
        # A team named "Unattached": no team, the athlete id as reporting id
        # although Special Field 2 is filled.
        pat = [r for r in rows if r[0] == '23'][0]
        self.assertEqual((pat[1], pat[2], pat[3]), ('23', '', ''))
        # Special Field 2, else the reporting-id text, else the id.
        self.assertEqual({r[0]: r[1] for r in rows if r[0] in ('20', '26', '27')},
                         {'20': 'SF2-AMES', '26': 'TF-EEL', '27': '27'})
        # A four-leg relay of both genders fills 27-42 and leaves 43-50 empty.
        relay = [r for r in rows if r[25] == 'A' and r[2] == 'Lee Prep' and r[22] == 'P'][0]
        self.assertEqual(relay[6], 'c')
        self.assertEqual(relay[26:30], ['Al', 'Ames', '20', 'SF2-AMES'])
        self.assertTrue(all(relay[26:42]))
        self.assertEqual(relay[42:], [''] * 8)
        # An "nwi" heat wind is left out; the final's wind is written.
        self.assertEqual([r[24] for r in rows if r[9] == '400' and r[0] == '20'], ['', '', '+1.5'])
        # The combined standing: places 1, 1, 3.
        standing = [r for r in rows if r[9] == 'tri' and r[22] == 'F' and r[20] == '']
        self.assertEqual([(r[15], r[18]) for r in standing], [('1558', '1'), ('1558', '1'), ('1238', '3')])

    def xml(self, path):
        return ET.fromstring(self.body(path))

    def test_xml_reads_back(self):
        root = self.xml('/xmlResults.xml')
        self.assertEqual(root.find('title').text, 'Lorvane Invitational')
        teams = {r.find('team').text for r in root.iter('result')}
        self.assertIn('A&M', teams)
        names = {r.find('l_name').text for r in root.iter('result')}
        self.assertIn('<b>Bold</b>', names)
        self.assertIn('CtlByte', names)  # the control byte is left out
        self.assertIn('Zo\xeb', {r.find('f_name').text for r in root.iter('result')})
        # Running and relay rounds first, then field rounds; no relay rows.
        codes = [e.find('event_code').text for e in root.iter('event')]
        self.assertEqual(codes, ['100', '4x1', '4x1', '4x1', '4x4', '200', '400', '400', '400', 'LJ', 'HJ', 'SP'])
        self.assertEqual(sum(1 for e in root.iter('event') if e.find('event_code').text.startswith('4x')
                             for _ in e.iter('result')), 0)
        self.assertIn(b'\t\t\t<overall_place>DQ</overall_place>\n', self.body('/xmlResults.xml'))
        self.assertIn(b'\t\t\t<overall_place>DNS</overall_place>\n', self.body('/xmlResults.xml'))
        for path in ['/xmlResults.xml', ROUND_XML]:
            subprocess.run(['xmllint', '--noout', '-'], input=self.body(path), check=True)

    def test_xml_requests(self):
        one = self.body(ROUND_XML)
        self.assertEqual(one.count(b'\t<event>\n'), 1)
        self.assertIn(b'\t\t<round_id>1</round_id>\n', one)
        self.assertEqual(self.srv.get('/xmlResults.xml?eventid=8&roundid=99').body, b'Error: Round Not Found.')
        self.assertEqual(self.srv.get('/xmlResults.xml?eventid=8&roundid=99', headers=GZIP).body,
                         b'Error: Round Not Found.')
        header_only = self.srv.get('/xmlResults.xml?eventid=999').body
        self.assertTrue(header_only.endswith(b'</meet_id>\n</meet>\n'), header_only)
        self.assertNotIn(b'<event>', header_only)

    def test_xml_compressed(self):
        plain = self.srv.get('/xmlResults.xml').body
        for _ in range(2):  # written, then from the kept bytes
            answer = self.srv.get('/xmlResults.xml', headers=GZIP)
            self.assertEqual(answer.headers.get('content-encoding'), 'gzip')
            body = gzip.decompress(answer.body)
            self.assertTrue(body.startswith(b"<?xml version='1.0' encoding='ISO-8859-1'?>\n<meet>\n\t<title>"))
            self.assertEqual(body, plain)
        subprocess.run(['xmllint', '--noout', '-'], input=body, check=True)


class EmptyAndUnchangedTest(MeetTestCase):
    def test_empty_meet(self):
        self.open({'name': 'Empty', 'title': '', 'maxid': 0, 'round_counter': 0, 'events': [], 'athletes': [],
                   'teams': [{'id': 0, 'name': 'Unattached'}], 'divisions': []})
        full = self.srv.get('/FullResults.txt').body
        lines = full.split(b'\r\n')
        self.assertEqual(len(lines), 3, full)
        # An unset date prints its stored numbers; scoring type 1.
        self.assertEqual(lines[0], b'2|||Empty||||0000-00-00|0000-00-00|Indoor||True|True|True|True|True|True|False')
        self.assertEqual(lines[1:], [b'T|Unattached||||||||0|', b''])
        self.assertEqual(self.srv.get('/Export.txt').body,
                         b'Bib,First,Last,TFRRS,Year,Team,Abbr,Event,English,Metric,Id,Int Id,Gender,Relay Squad,'
                         b'Relay Leg,Heat,Lane,\r\n')
        for path in ['/export3.txt', '/export4.txt', '/export5.txt', '/ExportStuff.txt', '/TFRRS.csv']:
            self.assertEqual(self.srv.get(path).body, b'', path)

    def test_seeding_moves_an_entry_into_its_heat(self):
        meet = {'name': 'Seed', 'title': '', 'maxid': 30, 'round_counter': 5, 'divisions': [],
                'teams': [{'id': 0, 'name': 'Unattached'}],
                'events': [{'id': 7, 'name': '200 Meters', 'code': '200', 'gender': 2, 'type': 4, 'nrounds': 1,
                            'rounds': [{'id': 1}]}],
                'athletes': [{'id': 20, 'gender': 2, 'first': 'Al', 'last': 'Ames', 'bib': '101',
                              'entries': [{'event': 7, 'seed': (225000, 3, 2), 'owner': 20}]}]}
        self.open(meet)
        # Before seeding the first round: heat and lane empty.
        self.assertTrue(self.srv.get('/Export.txt').body.endswith(b"Boy's 200 Meters,22.50,22.50,-20,20,M,,,,\r\n"))
        self.assertEqual(self.srv.get('/export4.txt').body, b"\r\nBoy's 200 Meters\r\n\r\n101\tAl Ames \t\t22.50\r\n")
        self.assertEqual(self.srv.get('/export3.txt').body, b'')
        r = self.srv.post('/SeedEvent.html', 'eventid=7&roundid=0&to=3&break=[0]&athleteids=[20]')
        self.assertEqual(r.text, 'OK')
        self.assertEqual(self.srv.get('/Export.txt').body.split(b'\r\n')[1:],
                         [b"101,Al,Ames,,,Unattached,,Boy's 200 Meters Timed Finals,22.50,22.50,-20,20,M,,,1,1", b''])
        self.assertEqual(self.srv.get('/export4.txt').body, b'')
        self.assertEqual(self.srv.get('/export3.txt').body,
                         b"\r\nBoy's 200 Meters Timed Finals\r\n\r\n1\t1\t101\tAl Ames \t\t22.50\r\n")

    def test_exports_leave_the_saved_lists_alone(self):
        # A row in a heat past the heat-wind list and attempts beyond their
        # winds: reading them must not grow the lists.
        meet = export_meet()
        rows = meet['events'][0]['rounds'][0]['rows']
        rows.append({'athlete': 25, 'heat': 4, 'lane': 1, 'mark': (115000, 3, 2)})
        meet['events'][1]['wind'] = 1  # the jump measured with wind: its attempts show theirs
        jump = meet['events'][1]['rounds'][0]['rows'][0]
        jump.update({'mark': (610, 2), 'attempts': [(600, 2), (610, 2)], 'attempt_winds': [(1005, 5)]})
        # A relay team not yet given its letter.
        meet['relays'].append(dict(meet['relays'][2], id=44, letter='\x00'))
        meet['maxid'] = 60
        folder = self.open(meet)
        self.assertNotIn(b'\x00', self.srv.get('/FullResults.txt').body)
        self.assertIn(b'\r\nL|44|-10||-5|1|4|-22|-27|-30|-32|\r\n', self.srv.get('/FullResults.txt').body)
        for path in EXPORTS:
            self.assertEqual(self.srv.get(path).status, 200)
        lines = self.srv.get('/FullResults.txt').body.split(b'\r\n')
        self.assertIn(b'F|1||19-08.00|6.00|+0.5||', lines)
        self.assertIn(b'F|2||20-00.00|6.10|||', lines)
        # Heat 5 has no heat wind: an empty field.
        row = [line for line in lines if line.startswith(b'R|-25|')][0].split(b'|')
        self.assertEqual((row[8], row[12], row[15]), (b'5', b'11.50', b''))
        saved = self.saved_meet(folder)
        for ev_saved, ev in zip(saved['events'], meet['events']):
            for rd_saved, rd in zip(ev_saved['rounds'], ev['rounds']):
                self.assertEqual(len(rd_saved['heat_winds']), len(rd.get('heat_winds', [])), ev['name'])
                self.assertEqual(len(rd_saved['mark_lists']), len(rd.get('mark_lists', [])), ev['name'])
                for row_saved, row in zip(rd_saved['rows'], rd.get('rows', [])):
                    self.assertEqual(len(row_saved['attempt_winds']), len(row.get('attempt_winds', [])))


if __name__ == '__main__':
    unittest.main()
