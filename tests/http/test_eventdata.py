"""Black-box tests of the data that page scripts read (/EventList.json,
/GetEvent.json, /GetTeamScores.json, the lookups), the order-of-events submit
and the round-status endpoint, against the real program.  The meets are
written at test time by tests/tools/lvm.py, which sets marks straight into
the rounds."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

from meetcase import MeetTestCase

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tools'))
import lvm  # noqa: E402

NO_EVENT = 'content="0;url=Error.html?error=Unable+to+find+event."'
DAY = (2026, 5, 2, 0, 0, 0)

# Ids of the data meet.
DASH, HJ, RELAY, HEP, LJ = 1, 2, 3, 4, 5
TEAM, OTHER_TEAM = 10, 11
ANN, BO, CY, DI = 20, 21, 22, 23
RELAY_A, RELAY_B = 30, 31
VARSITY, JV = 40, 41


def time_mark(hundredths):
    return (hundredths * 100, 3, 2)


def data_meet(scoring_type=1):
    """A one-heat 100 m with marks (no wind flag), a high jump without marks,
    a relay with teams A and B, a heptathlon with parts 1 to 3 complete and a
    two-round long jump."""
    dash_rows = [
        {'athlete': ANN, 'heat': 0, 'lane': 2, 'mark': time_mark(1280), 'note': 'PR "fast" </script>'},
        {'athlete': BO, 'heat': 0, 'lane': 3, 'mark': time_mark(1250)},
        {'athlete': CY, 'heat': 0, 'lane': 4, 'mark': time_mark(1310)},
    ]
    hep_parts = ['100H', 'HJ', 'SP', '200', 'LJ', 'JT', '800']
    hep_types = [4, 2, 1, 4, 1, 1, 4]
    hep_marks = [time_mark(1385), (180, 2), (1707, 2)]
    hep_rounds = []
    for i, code in enumerate(hep_parts):
        rd = {'id': 100 + i, 'part': code, 'part_type': hep_types[i], 'name': code}
        if i < 3:
            rd['status'] = 1 | 8
            rd['rows'] = [{'athlete': a, 'heat': 0, 'lane': n, 'mark': hep_marks[i]}
                          for n, a in enumerate((ANN, CY))]
        hep_rounds.append(rd)
    return {
        'name': 'Data "Meet" & Co', 'title': "O'Brien Field", 'first_day': DAY, 'last_day': DAY, 'age_date': DAY,
        'scoring_type': scoring_type, 'maxid': 41, 'round_counter': 200,
        'events': [
            {'id': DASH, 'name': '100 Meter Dash', 'code': '100', 'gender': 1, 'type': 4, 'nrounds': 1,
             'division': VARSITY, 'rounds': [{'id': 11, 'status': 1, 'rows': dash_rows}]},
            {'id': HJ, 'name': 'High Jump', 'code': 'HJ', 'gender': 2, 'type': 2, 'nrounds': 1,
             'rounds': [{'id': 12, 'status': 1, 'rows': [{'athlete': DI, 'heat': 0, 'lane': 0}]}]},
            {'id': RELAY, 'name': '4x100 Meter Relay', 'code': '4x100', 'gender': 1, 'type': 8, 'nrounds': 1,
             'legs': 4, 'rounds': [{'id': 13}]},
            {'id': HEP, 'name': 'Heptathlon', 'code': 'HEP', 'gender': 1, 'type': 16, 'nrounds': 7,
             'rounds': hep_rounds},
            {'id': LJ, 'name': 'Long Jump', 'code': 'LJ', 'gender': 2, 'type': 1, 'nrounds': 2,
             'rounds': [{'id': 14}, {'id': 15}]},
        ],
        'teams': [
            {'id': 0, 'name': 'Unattached'},
            {'id': TEAM, 'name': 'O\'Brien "A&M"', 'abbr': 'OBA', 'scores': [(ANN, DASH, 0, 10.0)]},
            {'id': OTHER_TEAM, 'name': 'Lee Prep', 'abbr': 'LP', 'scores': [(DI, HJ, 0, 6.5)]},
        ],
        'athletes': [
            {'id': ANN, 'gender': 1, 'first': 'Ann', 'last': "O'Brien", 'grade': 'Jr', 'team': TEAM,
             'entries': [{'event': DASH, 'seed': time_mark(1300), 'owner': ANN}]},
            {'id': BO, 'gender': 1, 'first': 'Bo', 'last': 'Ray', 'team': 0},
            {'id': CY, 'gender': 1, 'first': 'Cy', 'last': 'Ox', 'team': OTHER_TEAM},
            {'id': DI, 'gender': 2, 'first': 'Di', 'last': 'Ng', 'team': OTHER_TEAM},
        ],
        'divisions': [{'id': VARSITY, 'name': 'Varsity'}, {'id': JV, 'name': 'JV'}],
        'relays': [
            {'id': RELAY_A, 'team': TEAM, 'event': RELAY, 'members': [ANN] + [0] * 31, 'letter': 'A', 'round': 0,
             'entry': {'event': RELAY, 'seed': (0, 0), 'owner': RELAY_A, 'relay': RELAY_A}},
            {'id': RELAY_B, 'team': TEAM, 'event': RELAY, 'members': [0] * 32, 'letter': 'B', 'round': 0,
             'entry': {'event': RELAY, 'seed': (0, 0), 'owner': RELAY_B, 'relay': RELAY_B}},
        ],
    }


def empty_meet():
    return {'name': 'Empty Meet', 'title': '', 'maxid': 0, 'round_counter': 0, 'events': [],
            'teams': [{'id': 0, 'name': 'Unattached'}], 'athletes': [], 'divisions': [], 'relays': []}


def event_list(text):
    """The event list read as JSON once its one unquoted key is quoted."""
    assert ' aEvents: [' in text, text
    return json.loads(text.replace(' aEvents: [', ' "aEvents": [', 1))


class EventDataTest(MeetTestCase):
    def assert_json_tool(self, body):
        with tempfile.NamedTemporaryFile(suffix='.json') as f:
            f.write(body)
            f.flush()
            done = subprocess.run([sys.executable, '-m', 'json.tool', f.name], capture_output=True)
        self.assertEqual(done.returncode, 0, done.stderr.decode())

    # ---- event list, order and round status ---------------------------------

    def test_event_list_of_a_meet_without_events(self):
        self.open(empty_meet())
        r = self.srv.get('/EventList.json?meetid=3')
        self.assertEqual(r.status, 200)
        self.assertEqual(r.headers['content-type'], 'text/html; charset=ISO-8859-1')
        self.assertTrue(r.text.startswith('{"sTitle": "Empty Meet", "sLocation": "", "sCityState": ", ", '
                                          '"sDate": "", "MeetId": 0, "bScoring": true, aEvents: ['), r.text)
        self.assertTrue(r.text.endswith('aEvents: []}'), r.text)

    def test_event_order_submit_and_list(self):
        self.open(data_meet())
        for body, answer in [('count=0', 'Invalid Count'), ('', 'Invalid Count'),
                             ('count=2&eventid0=%d&roundid0=0&eventid1=999&roundid1=0' % LJ, 'Error on line 1')]:
            with self.subTest(body=body):
                self.assertEqual(self.srv.post('/EventOrder.html', body).text, answer)
        # The first pair of the failed post is already numbered 1.
        first = event_list(self.srv.get('/EventList.json').text)['aEvents'][0]
        self.assertEqual((first['iEventId'], first['iRoundId']), (LJ, 1))

        order = [(LJ, 1), (LJ, 0), (DASH, 0), (HJ, 0), (RELAY, 0)] + [(HEP, i) for i in range(7)]
        body = 'count=%d' % len(order) + ''.join(
            '&eventid%d=%d&roundid%d=%d' % (i, e, i, r) for i, (e, r) in enumerate(order))
        self.assertEqual(self.srv.post('/EventOrder.html', body).text, 'OK')
        listed = event_list(self.srv.get('/EventList.json').text)
        self.assertEqual([(x['iEventId'], x['iRoundId'] - 1) for x in listed['aEvents']], order)
        self.assertEqual(listed['sTitle'], 'Data "Meet" & Co')
        self.assertEqual(listed['sDate'], 'May 2, 2026 - May 2, 2026')
        titles = [x['sTitle'] for x in listed['aEvents']]
        self.assertEqual(titles[:3], ["Boy's Long Jump Finals", "Boy's Long Jump Trials",
                                      "Girl's 100 Meter Dash Timed Finals"])
        done = {(x['iEventId'], x['iRoundId']): x['bDone'] for x in listed['aEvents']}
        self.assertTrue(done[(DASH, 1)])
        self.assertFalse(done[(HJ, 1)])
        self.assertTrue(done[(HEP, 1)])
        self.assertFalse(done[(HEP, 4)])

        page = self.srv.get('/EventOrder.html').text
        self.assertIn('CreateEventItem("Girl\\\'s", "Heptathlon", "SP", %d, 2);' % HEP, page)
        self.assertIn('src="kp_dragdrop.js"', page)
        self.assertEqual(self.srv.get('/ajax.js').status, 200)
        self.assertIn('function ajaxFunction(', self.srv.get('/ajax.js').text)

    def test_update_round_stat(self):
        folder = self.open(data_meet())
        r = self.srv.get('/UpdateRoundStat.html?eventid=%d&roundid=0&status=512' % DASH)
        self.assertEqual(r.text, 'the return is ignored.\n')
        self.assertEqual(self.srv.get('/UpdateRoundStat.html').text, 'the return is ignored.\n')
        meet = self.saved_meet(folder)
        status = [e for e in meet['events'] if e['id'] == DASH][0]['rounds'][0]['status']
        self.assertTrue(status & 512, status)

    # ---- round results ---------------------------------------------------

    def test_get_event_of_a_one_heat_dash(self):
        self.open(data_meet())
        r = self.srv.get('/GetEvent.json?eventid=%d&roundid=1' % DASH)
        body = r.body
        self.assertTrue(body.startswith(b'{"sTitle": "'), body)
        self.assertIn(b'"iHeatCount":1', body)
        self.assertIn(b'"bDisplayWind": false,  "bDisplayFVert"', body)
        self.assertTrue(body.endswith(b']}'), body)
        self.assertNotIn(b'</script>', body)
        self.assert_json_tool(body)
        data = json.loads(body)
        self.assertEqual([row['sFName'] for row in data['aResults']], ['Bo', 'Ann', 'Cy'])
        ann = data['aResults'][1]
        self.assertEqual(ann['sTeamName'], 'O\'Brien "A&M"')
        self.assertEqual(ann['sLName'], "O'Brien")
        self.assertEqual(ann['sNote'], 'PR "fast" </script>')
        self.assertEqual(ann['sTimeMark'], '12.80')
        self.assertEqual(ann['iTeamId'], -TEAM)
        self.assertEqual((ann['iOverallPlace'], ann['iHeat'], ann['iLane']), (2, 1, 3))
        self.assertEqual(data['aResults'][0]['sScore'], '10.000')
        self.assertEqual(data['sHeatTitle'], 'Section')

    def test_get_event_without_marks(self):
        self.open(data_meet())
        body = self.srv.get('/GetEvent.json?eventid=%d&roundid=1' % HJ).body
        self.assertTrue(body.endswith(b'"aResults": []}'), body)
        self.assert_json_tool(body)

    def test_get_event_errors(self):
        self.open(data_meet())
        for path in ['/GetEvent.json?eventid=999&roundid=1', '/GetEvent.json?eventid=%d&roundid=2' % DASH,
                     '/GetEvent.json?eventid=%d&roundid=3' % LJ, '/GetEvent.json?eventid=%d' % DASH,
                     '/GetEvent.json']:
            with self.subTest(path=path):
                r = self.srv.get(path)
                self.assertEqual(r.status, 200)
                self.assertIn(NO_EVENT, r.text)
        # The server goes on serving.
        self.assertIn(b'"iHeatCount":1', self.srv.get('/GetEvent.json?eventid=%d&roundid=1' % DASH).body)

    def test_combined_standings(self):
        self.open(data_meet())
        body = self.srv.get('/GetEvent.json?eventid=%d&roundid=8' % HEP).body
        self.assert_json_tool(body)
        data = json.loads(body)
        self.assertTrue(data['bMulti'])
        self.assertEqual(data['sResultsHeader'], 'After 3 Events')
        self.assertEqual([(x['sFName'], x['iOverallPlace']) for x in data['aResults']], [('Ann', 1), ('Cy', 1)])
        self.assertEqual(data['aResults'][0]['sScore'], '2978.000')

    # ---- lookups and team scores -------------------------------------------

    def test_lookups(self):
        self.open(data_meet())
        cases = [
            ('/GetAthlete.html?athleteid=999999', '(Invalid)'),
            ('/GetAthlete.html?athleteid=%d' % ANN, "Ann O'Brien"),
            ('/GetAthleteSeed.html?athleteid=%d&eventid=%d&roundid=0' % (ANN, DASH), '13.00'),
            ('/GetAthleteSeed.html?athleteid=%d&eventid=%d&roundid=0' % (BO, DASH), ''),
            ('/GetAthleteTeamAbb.html?athleteid=%d' % BO, 'UNAT'),
            ('/GetRelayTeamAbb.html?rteamid=%d' % RELAY_B, 'OBA'),
            ('/GetRelayTeamName.html?rteamid=%d' % RELAY_A, 'O\'Brien "A&M" A'),
            ('/GetRelayTeamName.html?rteamid=-%d&eventid=%d' % (TEAM, RELAY), 'O\'Brien "A&M" C'),
        ]
        for path, answer in cases:
            with self.subTest(path=path):
                self.assertEqual(self.srv.get(path).text, answer)

    def test_team_scores(self):
        self.open(data_meet(scoring_type=0))
        self.assertEqual(self.srv.get('/GetTeamScores.json').body, b'')

        self.open(data_meet(scoring_type=1))
        self.assertIn('content="0;url=Error.html?error=Division+field+is+requred+with+the+Gender+field."',
                      self.srv.get('/GetTeamScores.json?gender=F').text)
        # The women's standings follow the dash's marks (Bo unattached first,
        # Ann second, Cy third), whatever lines the meet file held.
        one = json.loads(self.srv.get('/GetTeamScores.json?eventid=%d' % DASH).body)
        self.assertEqual(one['sTitle'], "Women's Team Scores")
        self.assertEqual(one['aScores'], [{'iPlace': 1, 'sTeamName': 'Unattached', 'sTeamScore': '10.000'},
                                          {'iPlace': 2, 'sTeamName': 'O\'Brien "A&M"', 'sTeamScore': '8.000'},
                                          {'iPlace': 3, 'sTeamName': 'Lee Prep', 'sTeamScore': '6.000'}])

        self.open(data_meet(scoring_type=3))
        body = self.srv.get('/GetTeamScores.json').body
        self.assert_json_tool(body)
        objects = json.loads(body)
        self.assertEqual([(o['iDivision'], o['iAlign'], o['iGender']) for o in objects],
                         [(JV, 1, 1), (JV, 2, 2), (JV, 3, 0), (VARSITY, 1, 1), (VARSITY, 2, 2), (VARSITY, 3, 0)])
        self.assertEqual(objects[3]['sTitle'], "Women's Varsity Team Scores")
        self.assertEqual(objects[3]['aScores'][0]['sTeamScore'], '10.000')
        self.assertIn('content="0;url=Error.html?error=Unable+to+find+division."',
                      self.srv.get('/GetTeamScores.json?division=' + 'x' * 400).text)


if __name__ == '__main__':
    unittest.main()
