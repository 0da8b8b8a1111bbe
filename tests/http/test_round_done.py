"""A round's complete state is the same on every view at once: after each
change that can alter it, the first page read, the events page, colours
the round's "Enter Results" button by it ("d" done, "t" not yet), and the
round's results data (/GetEvent.json) and the event list
(/EventList.json) say the same; so does the meet closed and opened again.

The changes: a time pushed by the timing system and a mark stored by the
grid (each the last one the round waited for), the event's kind changed
(a time is no mark of a field event), a relay team deleted with its
untimed row, and, in a cross-country race, a runner's bib taken away, a
runner's entry in the race dropped, a new athlete registered with the
bib a finish line names, and the Bibs page clearing every bib."""
import json
import re
import unittest
import urllib.parse

from meetcase import MeetTestCase

DASH, RELAY, XC = 1, 2, 3
AM = 11
ANN, BEA, CY = 101, 102, 103
RELAY_A, RELAY_B = 301, 302


def done_meet():
    """Girls' 100 m seeded in one heat, Ann and Bea timed and Cy not yet; a
    4x100 relay seeded with team A timed and team B not yet; a 3000 m
    cross-country race with no finish lines.  Ann, Bea and Cy of A&M wear
    the bibs 101 to 103 and are entered in the 100 m and the race."""
    def runner(aid, first, last):
        return {'id': aid, 'gender': 1, 'first': first, 'last': last, 'grade': '10', 'team': AM, 'bib': str(aid),
                'entries': [{'event': DASH, 'seed': (0, 0), 'owner': aid},
                            {'event': XC, 'seed': (0, 0), 'owner': aid}]}

    def row(aid, lane, time=None):
        r = {'athlete': aid, 'heat': 0, 'lane': lane, 'entry': {'event': DASH, 'seed': (0, 0), 'owner': aid}}
        if time:
            r['mark'] = (time, 3, 2)
        return r

    def relay(rid, letter):
        return {'id': rid, 'team': AM, 'event': RELAY, 'members': [ANN, BEA, CY] + [0] * 29, 'letter': letter,
                'round': -1, 'entry': {'event': RELAY, 'seed': (0, 0), 'owner': rid, 'relay': rid}}

    def relay_row(rid, lane, time=None):
        r = {'relay': rid, 'heat': 0, 'lane': lane,
             'entry': {'event': RELAY, 'seed': (0, 0), 'owner': rid, 'relay': rid}}
        if time:
            r['mark'] = (time, 3, 2)
        return r

    return {
        'name': 'Done Meet', 'title': '', 'maxid': 400, 'round_counter': 3, 'scoring_type': 1, 'gender_wording': 0,
        'bibs': '100-199',
        'events': [
            {'id': DASH, 'name': '100 Meters', 'code': '100', 'gender': 1, 'type': 4, 'nrounds': 1, 'lanes': 4,
             'lane_type': 1, 'rounds': [{'id': 1, 'status': 1, 'rows': [
                 row(ANN, 0, 120000), row(BEA, 1, 125000), row(CY, 2)]}]},
            {'id': RELAY, 'name': '4x100 Relay', 'code': '4x100', 'gender': 1, 'type': 8, 'nrounds': 1,
             'lanes': 4, 'lane_type': 1, 'legs': 4, 'rounds': [{'id': 2, 'status': 1, 'rows': [
                 relay_row(RELAY_A, 0, 500000), relay_row(RELAY_B, 1)]}]},
            {'id': XC, 'name': '3000 Meters', 'code': 'XC', 'gender': 1, 'type': 128, 'nrounds': 1,
             'rounds': [{'id': 3}]},
        ],
        'teams': [{'id': 0, 'name': 'Unattached', 'abbr': 'UNAT', 'non_scoring': 1},
                  {'id': AM, 'name': 'A&M', 'abbr': 'AM'}],
        'athletes': [runner(ANN, 'Ann', "O'Brien"), runner(BEA, 'Bea', 'Ng'), runner(CY, 'Cy', 'Lee')],
        'relays': [relay(RELAY_A, 'A'), relay(RELAY_B, 'B')],
    }


def get(path):
    return ('GET', path, None)


def post(path, fields):
    return ('POST', path, urllib.parse.urlencode(fields))


def line(row, bib):
    return get('/UpdateCCResults.html?eventid=%d&rowid=%d&bib=%s' % (XC, row, bib))


def athlete_form(aid, first, last, bib, races=True):
    """The athlete editor's save of one of the meet's runners: her 100 m
    entry kept, her race entry kept or dropped."""
    fields = {'id': aid, 'fname': first, 'lname': last, 'gender': 1, 'team': AM, 'bib': bib,
              'listed': '%d,%d' % (DASH, XC), 'check%d' % DASH: 'on'}
    if races:
        fields['check%d' % XC] = 'on'
    return post('/EditAthlete.html', fields)


DASH_AS_FIELD_EVENT = post('/EditEvent.html', {
    'eventid': DASH, 'name': '100 Meters', 'code': '100', 'gender': 1, 'type': 1, 'lanes': 4, 'relayrunners': 1,
    'measure': 2, 'lanetype': 1, 'rounds': 1, 'division': 0, 'tfto': 3, 'tfin': 3, 'tfqual': 0})
CY_TIMED_BY_THE_GRID = post('/enterResultsSubmit.json', {
    'eventid': DASH, 'roundid': 0, 'heat': 0, 'id': CY, 'mark': '12.80', 'precision': 2, 'col': -1, 'type': 3,
    'view': 2})

# (case, the changes made, the event, whether its round is then complete);
# the steps before the last bring the round to the state the last alters,
# read by its results data (which brings a stale state up to date).
CASES = [
    ('a time from the timing system', [
        get('/SubmitLynxResult.html?' + urllib.parse.urlencode([
            ('eventid', DASH), ('roundid', 1), ('heat', 1), ('lane0', 3), ('name0', 'Cy Lee'), ('team0', 'AM'),
            ('mark0', '12.80'), ('place0', 3), ('user10', '')]))], DASH, True),
    ('a mark stored by the grid', [CY_TIMED_BY_THE_GRID], DASH, True),
    ("the event's kind: a time is no mark of a field event",
     [CY_TIMED_BY_THE_GRID, get('/GetEvent.json?eventid=%d&roundid=1' % DASH), DASH_AS_FIELD_EVENT], DASH, False),
    ('a relay team deleted with its untimed row',
     [get('/DeleteRelayTeam.html?relayteamid=%d' % RELAY_B)], RELAY, True),
    ("a finish line's runner's bib taken away",
     [line(0, ANN), line(1, BEA), get('/GetEvent.json?eventid=%d&roundid=1' % XC),
      athlete_form(BEA, 'Bea', 'Ng', '')], XC, False),
    ("a finish line's runner's entry in the race dropped",
     [line(0, ANN), line(1, BEA), get('/GetEvent.json?eventid=%d&roundid=1' % XC),
      athlete_form(BEA, 'Bea', 'Ng', str(BEA), races=False)], XC, False),
    ('a new athlete registered with the bib a finish line names',
     [line(0, ANN), line(1, 150), get('/GetEvent.json?eventid=%d&roundid=1' % XC),
      post('/EditAthlete.html', {'id': -1, 'fname': 'Dee', 'lname': 'Dunn', 'gender': 1, 'team': AM, 'bib': 150,
                                 'check%d' % XC: 'on', 'seed%d' % XC: ''})], XC, True),
    ('every bib cleared on the Bibs page',
     [line(0, ANN), get('/GetEvent.json?eventid=%d&roundid=1' % XC), post('/Bibs.html', {'deletebibs': 'true'})],
     XC, False),
]


class RoundDoneTest(MeetTestCase):
    def enter_results_button(self, event):
        """The style letter of the event's "Enter Results" button on the
        events page."""
        page = self.srv.get('/events.html').text
        link = ('/ccEnterResults.html?eventid=%d' % event if event == XC
                else '/enterresults.html?eventid=%d&amp;roundid=0' % event)
        found = re.search(r"location.href='%s'[^>]*>\s*<td class=\"button-(\w)l\"" % re.escape(link), page)
        self.assertIsNotNone(found, page)
        return found.group(1)

    def views(self, event):
        """The round's complete state as the events page, its results data
        and the event list show it, read in that order."""
        button = self.enter_results_button(event)
        data = json.loads(self.srv.get('/GetEvent.json?eventid=%d&roundid=1' % event).text)
        listed = [e for e in json.loads(re.sub(r'\baEvents:', '"aEvents":',
                                               self.srv.get('/EventList.json').text))['aEvents']
                  if e['iEventId'] == event]
        return {'events page': button, 'results data': data['bDone'], 'event list': listed[0]['bDone']}

    def test_every_view_shows_the_state_at_once(self):
        for case, steps, event, done in CASES:
            with self.subTest(case):
                folder = self.open(done_meet())
                for method, path, body in steps:
                    r = self.srv.get(path) if method == 'GET' else self.srv.post(path, body)
                    self.assertLess(r.status, 400, (path, r.text[:200]))
                want = {'events page': 'd' if done else 't', 'results data': done, 'event list': done}
                self.assertEqual(self.views(event), want)
                self.saved_meet(folder)
                self.srv.open_meet(folder.rsplit('/', 1)[-1])
                self.assertEqual(self.views(event), want, 'opened again')

    def test_reading_a_complete_round_keeps_its_printed_heat_sheets(self):
        # The 100 m complete, its heat sheets printed since (seeded, sheets
        # changed and done, complete): reading its results and the pages
        # that work its state out again leaves the print standing.
        meet = done_meet()
        dash = meet['events'][0]['rounds'][0]
        dash['rows'][2]['mark'] = (128000, 3, 2)
        dash['status'] = 1 | 2 | 4 | 8
        folder = self.open(meet)
        for path in ('/GetEvent.json?eventid=%d&roundid=1' % DASH, '/EventList.json', '/events.html',
                     '/FullResults.txt', '/xmlResults.xml'):
            self.assertEqual(self.srv.get(path).status, 200, path)
        status = self.saved_meet(folder)['events'][0]['rounds'][0]['status']
        self.assertEqual(status & (2 | 4 | 8), 2 | 4 | 8)


if __name__ == '__main__':
    unittest.main()
