"""Qualifiers by the rules of the sport, entered through the program's own
results submit: a judge's place in the heats and a tie at the last time
place, read back from /GetEvent.json and the results page."""
import json
import unittest

from meetcase import MeetTestCase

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
        folder = self.open(heats_meet())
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

        # The seeding page says so, and the final stays one final of nine.
        self.assertIn("referee's decision", self.srv.get('/SeedEvent.html?eventid=%d&roundid=1' % HURDLES).text)
        through = [aid for aid, flag in flags.items() if flag]
        r = self.srv.post('/SeedEvent.html', 'eventid=%d&roundid=1&to=3&break=[%s]&athleteids=[%s]' % (
            HURDLES, ','.join('0' * len(through)), ','.join('%d' % a for a in through)))
        self.assertEqual(r.text, 'OK')
        event = [e for e in self.saved_meet(folder)['events'] if e['id'] == HURDLES][0]
        final = event['rounds'][1]['rows']
        self.assertEqual(sorted(row['athlete'] for row in final), sorted(through))
        self.assertEqual({row['heat'] for row in final}, {0})

if __name__ == '__main__':
    unittest.main()
