"""Accented names typed into the athlete, team and relay editors, the
division manager and the grid in Debian's Chromium, headless, read back the
same on every page and file that shows names: the pages that load them by
script (the announcer's view pane, the older announcer's panes, the browser
scoreboard, the client-side registration list), the TCP scoreboard's bytes
on a real listening socket, the PDF sheets (pdftotext), the exports and the
saved meet file.  A character the meet's Latin-1 cannot hold shows as '?'."""
import html
import json
import os
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'http'))
sys.path.insert(0, os.path.join(HERE, '..', 'tools'))

from harness import HOST, LorvaneServer  # noqa: E402
from meetcase import open_new_meet  # noqa: E402
from test_scoreboard import Listener  # noqa: E402
import lvm  # noqa: E402

DASH, JUMP, RELAY, OPEN200, TEAM, RELAY_TEAM = 1, 2, 3, 4, 5, 20
JOSE, ZOE, DVORAK = ('Jos\u00e9', 'N\u00fa\u00f1ez'), ('Zo\u00eb', '\u00c5ngstr\u00f6m'), ('Anton\u00edn', 'Dvo?\u00e1k')
CLUB, CLUB_ABBR, DIVISION = '\u00c5ngstr\u00f6m Club', '\u00c5NG', '\u00d1and\u00fa ?'
# Each export and the names it holds.
EXPORTS = {
    '/FullResults.txt': [JOSE[1], ZOE[0], CLUB],
    '/Export.txt': [JOSE[1], ZOE[0], CLUB],
    '/export3.txt': [JOSE[1], ZOE[0], CLUB_ABBR],
    '/export4.txt': [JOSE[1], ZOE[0], CLUB_ABBR],
    '/export5.txt': [JOSE[1], ZOE[0], CLUB],
    '/ExportStuff.txt': [CLUB],
    '/TFRRS.csv': [JOSE[1], ZOE[0], CLUB],
    '/xmlResults.xml': [JOSE[1], ZOE[0], CLUB],
}


def names_meet():
    def t(hundredths):
        return (hundredths * 100, 3, 2)

    def athlete(aid, first, last, events):
        return {'id': aid, 'gender': 2, 'first': first, 'last': last, 'team': TEAM, 'grade': 'Jr', 'bib': str(aid),
                'entries': [{'event': e, 'seed': (0, 0), 'owner': aid} for e in events]}

    return {
        'name': 'Names Meet', 'title': '', 'maxid': 60, 'round_counter': 4, 'gender_wording': 0,
        'events': [
            {'id': DASH, 'name': '100 Meters', 'code': '100', 'gender': 2, 'type': 4, 'nrounds': 1,
             'rounds': [{'id': 1, 'status': 1, 'rows': [{'athlete': 10, 'heat': 0, 'lane': 4, 'mark': t(1100)},
                                                        {'athlete': 11, 'heat': 0, 'lane': 5, 'mark': t(1120)}]}]},
            {'id': JUMP, 'name': 'Long Jump', 'code': 'LJ', 'gender': 2, 'type': 1, 'nrounds': 1, 'measure': 2,
             'rounds': [{'id': 2, 'status': 1, 'attempts': 3, 'rows': [{'athlete': 10, 'heat': 0, 'lane': 0},
                                                                       {'athlete': 11, 'heat': 0, 'lane': 1}]}]},
            {'id': RELAY, 'name': '4x100 Relay', 'code': '4x100', 'gender': 2, 'type': 8, 'nrounds': 1, 'legs': 4,
             'rounds': [{'id': 3, 'status': 1, 'rows': [{'relay': RELAY_TEAM, 'heat': 0, 'lane': 3,
                                                         'mark': t(4500)}]}]},
            {'id': OPEN200, 'name': '200 Meters', 'code': '200', 'gender': 2, 'type': 4, 'nrounds': 1,
             'rounds': [{'id': 4}]},
        ],
        'teams': [{'id': 0, 'name': 'Unattached'}, {'id': TEAM, 'name': 'Club', 'abbr': 'CLB'}],
        'athletes': [athlete(10, 'Al', 'Ames', [DASH, JUMP, OPEN200]), athlete(11, 'Bo', 'Bell', [DASH, JUMP, OPEN200]),
                     athlete(12, 'Cy', 'Cole', [])],
        'divisions': [{'id': 50, 'name': 'Open'}],
        'relays': [{'id': RELAY_TEAM, 'team': TEAM, 'event': RELAY, 'members': [10, 11] + [0] * 30, 'letter': 'A',
                    'round': -1, 'entry': {'event': RELAY, 'seed': t(4600), 'owner': RELAY_TEAM,
                                           'relay': RELAY_TEAM}}],
    }


def latin1(text):
    return text.encode('latin-1')


class AccentedNamesBrowserTest(unittest.TestCase):
    def test_names_typed_in_the_editors_read_the_same_everywhere(self):
        board = Listener()
        self.addCleanup(board.close)
        settings = {'Enable ScoreBoard': 'TRUE', 'ScoreBoard IP': HOST, 'ScoreBoard Port': str(board.port),
                    'ScoreBoard Lines': '2', 'ScoreBoard Page': '1', 'ScoreBoard Auto Resend': 'TRUE'}
        with LorvaneServer(settings=settings) as srv:
            folder = open_new_meet(srv, 'Names', names_meet())
            out = subprocess.run(['node', os.path.join(HERE, 'accented_names.mjs'), 'http://127.0.0.1:%d' % srv.port],
                                 cwd=HERE, capture_output=True, text=True, timeout=240)
            self.assertEqual(out.returncode, 0, out.stderr)
            seen = json.loads(out.stdout)
            mark = board.mark()
            board_line = latin1('%-40s' % ('%s, %s' % (JOSE[1], JOSE[0])))
            board_sent = board.wait_for(mark, board_line, 20)
            pdfs = {query: self.pdf_text(srv, query) for query in ('eventid=%d&roundid=0' % e
                                                                  for e in (DASH, JUMP, RELAY))}
            exports = {path: srv.get(path).body for path in EXPORTS}
            results = html.unescape(srv.get('/AllResults.html').text)
            srv.get('/CloseMeet.html')
            with open(os.path.join(folder, 'MeetData.LVM'), 'rb') as f:
                saved = lvm.read_meet(f.read())

        self.assertEqual(seen['errors'], [])
        jose, zoe, dvorak = (' '.join(n) for n in (JOSE, ZOE, DVORAK))
        jose_listed, zoe_listed = ('%s, %s' % (n[1], n[0]) for n in (JOSE, ZOE))
        shown = [
            ('relay editor heading', seen['relayHeading'], [CLUB]),
            ('relay editor runners', '\n'.join(seen['relayOptions']), [jose_listed, zoe_listed]),
            ("the team's relays", seen['teamRelays'], ['1) ' + zoe, '2) ' + jose]),
            ('grid', seen['grid'], [JOSE[1], ZOE[1]]),
            ('athlete list', seen['athleteList'], [JOSE[1], ZOE[1], DVORAK[1], CLUB]),
            ('registration list', seen['registration'], [jose_listed, zoe_listed, CLUB]),
            ('announcer, dash', seen['announcer%d' % DASH], [JOSE[1], JOSE[0], ZOE[1]]),
            ('announcer, relay', seen['announcer%d' % RELAY], [CLUB]),
            ('older announcer', seen['announcerOld'], [JOSE[1], ZOE[1]]),
            ('older announcer, teams', seen['announcerOldTeams'], [CLUB]),
            ('browser scoreboard', '\n'.join(seen['board']), [jose_listed, zoe_listed]),
            ('results pages', results, [JOSE[1], ZOE[1], CLUB]),
        ]
        shown += [('PDF sheet ' + query, text, [JOSE[1], ZOE[1]]) for query, text in pdfs.items()]
        for where, text, names in shown:
            for name in names:
                with self.subTest(where=where, name=name):
                    self.assertIn(name, text)
        self.assertNotIn('Error', seen['gridAnswer'])
        self.assertTrue(board_sent, 'the TCP scoreboard never sent %r' % board_line)

        for path, body in exports.items():
            for name in EXPORTS[path]:
                with self.subTest(export=path, name=name):
                    self.assertIn(latin1(name), body)
        # The XML stays well-formed with them.
        subprocess.run(['xmllint', '--noout', '-'], input=exports['/xmlResults.xml'], check=True)
        xml_text = ET.tostring(ET.fromstring(exports['/xmlResults.xml']), encoding='unicode')
        self.assertIn(JOSE[1], xml_text)

        athletes = {a['id']: (a['first'], a['last']) for a in saved['athletes']}
        self.assertEqual([athletes[10], athletes[11], athletes[12]], [JOSE, ZOE, DVORAK])
        team = [t for t in saved['teams'] if t['id'] == TEAM][0]
        self.assertEqual((team['name'], team['abbr']), (CLUB, CLUB_ABBR))
        self.assertEqual([d['name'] for d in saved['divisions']], [DIVISION])

    def pdf_text(self, srv, query):
        response = srv.get('/PdfHeatSheet.pdf?' + query)
        self.assertEqual(response.headers['content-type'], 'application/pdf', query)
        with tempfile.NamedTemporaryFile(suffix='.pdf') as f:
            f.write(response.body)
            f.flush()
            return subprocess.run(['pdftotext', '-layout', f.name, '-'], capture_output=True, text=True,
                                  check=True).stdout


if __name__ == '__main__':
    unittest.main()
