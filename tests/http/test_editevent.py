"""Black-box tests of the event editor, the events setup list, the setup menu
and the event merge against the real program.  The meets are written at test
time by tests/tools/lvm.py and read back from the saved file."""
import re
import unittest
import urllib.parse

from harness import redirect_target
from meetcase import MeetTestCase

DAY = (2026, 5, 2, 0, 0, 0)
DASH, RELAY, LJ = 1, 2, 3


def event(eid, name, code, gender, etype, nrounds=1, **extra):
    ev = {'id': eid, 'name': name, 'code': code, 'gender': gender, 'type': etype, 'nrounds': nrounds,
          'rounds': [{'id': 100 + 10 * eid + r} for r in range(nrounds)]}
    ev.update(extra)
    return ev


def setup_meet(events=()):
    return {
        'name': 'Setup Meet', 'title': 'Harbor & Hills', 'first_day': DAY, 'last_day': DAY, 'age_date': DAY,
        'maxid': 10, 'round_counter': 200, 'gender_wording': 1,
        'events': list(events), 'teams': [{'id': 0, 'name': 'Unattached', 'abbr': 'UNAT'}], 'athletes': [],
    }


def three_kinds_meet():
    """Boys' 100 m (one round), boys' 4x100 relay (two rounds) and girls' long
    jump (three rounds)."""
    return setup_meet([event(DASH, '100 Meters', '100', 2, 4),
                       event(RELAY, '4x100 Relay', '4x100', 2, 8, 2, legs=4),
                       event(LJ, 'Long Jump', 'LJ', 1, 1, 3)])


def edit_ids(page):
    return [int(x) for x in re.findall(r'EditEvent\((\d+)\)', page)]


NEW_100 = ('eventid=-1&name=100+Meters&code=100&gender=2&type=4&lanes=8&rounds=4&hto=3&hin=1'
           '&qfqual=3&sfqual=2&fqual=1')


class EditEventTest(MeetTestCase):
    def text(self, path):
        r = self.srv.get(path)
        self.assertEqual(r.status, 200, path)
        return r.text

    def post(self, body):
        r = self.srv.post('/EditEvent.html', body)
        self.assertEqual(r.status, 200, body)
        return r.text

    def test_new_event_duplicate_and_merge(self):
        folder = self.open(setup_meet())
        self.assertEqual(redirect_target(self.post(NEW_100)), 'SetupEvents.html')
        page = self.text('/SetupEvents.html')
        self.assertIn('<title>Lorvane Track &amp; Field</title>', page)
        self.assertIn('Running Events', page)
        self.assertIn("Boy&#39;s 100 Meters", page)
        self.assertIn('Heats / Quarter-Finals / Semi-Finals / Final', page)
        [old] = edit_ids(page)
        form = self.text('/EditEvent.html?eventid=%d' % old)
        self.assertIn('SetRounds(4);', form)
        self.assertIn('E("name").value = "100 Meters";', form)
        self.assertIn('E("hto").selectedIndex = 0;', form)

        prompt = self.post(NEW_100.replace('100+Meters', '100+METERS'))
        self.assertIn('There is a duplicated event', prompt)
        ids = edit_ids(self.text('/SetupEvents.html'))
        self.assertEqual(len(ids), 2)
        new = max(ids)
        target = 'CombineEvents.html?event2=%d&event1=%d' % (new, old)
        self.assertIn(target, prompt)
        self.assertEqual(self.text('/' + target), 'the return is ignored\r\n')
        self.assertEqual(edit_ids(self.text('/SetupEvents.html')), [old])
        # Without arguments, or with events that are not twins, nothing happens.
        self.assertEqual(self.text('/CombineEvents.html'), 'the return is ignored\r\n')
        self.post(NEW_100.replace('code=100', 'code=100H'))
        self.assertEqual(self.text('/CombineEvents.html?event1=%d&event2=%d' % (old, old + 1)),
                         'the return is ignored\r\n')
        self.assertEqual(len(edit_ids(self.text('/SetupEvents.html'))), 2)

        saved = self.saved_meet(folder)
        kept = [e for e in saved['events'] if e['id'] == old][0]
        self.assertEqual((kept['name'], kept['nrounds'], kept['lanes']), ('100 Meters', 4, 8))
        # The rounds as posted, their unposted orders set to random by the form.
        orders = [(r['heat_order'], r['in_heat_order'], r['qual']) for r in kept['rounds'][:4]]
        self.assertEqual(orders, [(3, 1, 0), (1, 1, 3), (1, 1, 2), (1, 1, 1)])
        self.assertTrue(all(r['id'] > 200 for r in kept['rounds'][:4]))

    def test_errors_refusals_and_delete(self):
        folder = self.open(three_kinds_meet())
        self.assertEqual(redirect_target(self.text('/EditEvent.html?eventid=999999')),
                         'error.html?error=Unable+to+find+event+id.')
        self.assertEqual(redirect_target(self.post('eventid=999999&rounds=1')),
                         '/error.html?error=Unable+to+find+event.')
        self.assertEqual(redirect_target(self.post('eventid=%d&name=Dash&rounds=7' % DASH)),
                         'Error.html?error=Invalid+Number+Of+Rounds.')
        self.assertIn('E("name").value = "Dash";', self.text('/EditEvent.html?eventid=%d' % DASH))
        self.assertEqual(self.post('eventid=%d&delete=true' % RELAY), 'Event has been deleted.')
        self.assertEqual(self.post('eventid=%d&delete=true' % RELAY), 'There was an error deleting the event.')
        self.assertEqual(self.post('eventid=-1&delete=true'), 'There was an error deleting the event.')
        saved = self.saved_meet(folder)
        self.assertEqual(sorted(e['id'] for e in saved['events']), [DASH, LJ])
        self.assertEqual([e['nrounds'] for e in saved['events'] if e['id'] == DASH], [1])

    def test_sections_and_setup_menu(self):
        self.open(three_kinds_meet())
        page = self.text('/SetupEvents.html')
        for title in ('Running Events', 'Field Events'):
            self.assertIn(title, page)
        for title in ('Combined Events', 'Cross Country Events', 'Road Race Events'):
            self.assertNotIn(title, page)
        self.assertEqual(edit_ids(page), [DASH, RELAY, LJ])
        self.assertLess(page.index('4x100 Relay'), page.index('Field Events'))
        self.assertIn('Heats / Final', page)
        self.assertIn('Qualifying / Trials / Finals', page)
        self.assertIn('Setup Events- Field Events', page)
        self.assertIn('value="Add New Event"', page)

        menu = self.text('/SetupMeet.html')
        for target in ('SetupEvents.html', 'EventOrder.html', 'CloseMeet.html', 'Bibs.html', 'EditScoring.html',
                       'DivisionMan.html', 'UpdateMeet.html', 'UploadMeet.html', 'TeamCostSetup.html',
                       'ScoreBoardSetup.html', 'ATS.html'):
            self.assertIn('"%s"' % target, menu)
        self.assertEqual(menu.count('<fieldset>'), 11)
        self.assertEqual(menu.count('/help16x16.png'), 11)

    def test_road_race_and_awkward_names(self):
        folder = self.open(setup_meet())
        name = 'O\'Brien "A&M" </script>'
        body = 'eventid=-1&name=%s&code=RR&gender=1&type=64&rounds=1&ccscoringplaces=0' % urllib.parse.quote_plus(
            name)
        self.assertEqual(redirect_target(self.post(body)), 'SetupEvents.html')
        page = self.text('/SetupEvents.html')
        self.assertIn('Road Race Events', page)
        self.assertIn("Girl&#39;s O&#39;Brien &quot;A&amp;M&quot; &lt;/script&gt;", page)
        [rid] = edit_ids(page)
        form = self.text('/EditEvent.html?eventid=%d' % rid)
        self.assertIn('bRoadRace = true', form)
        self.assertIn('E("type").selectedIndex = 6;', form)
        self.assertIn('E("name").value = "O\\\'Brien \\"A&M\\" \\x3C/script>";', form)
        self.assertEqual(form.count('</script>'), 3)  # the three script blocks of the page
        saved = self.saved_meet(folder)
        self.assertEqual([(e['type'], e['name']) for e in saved['events']], [(64, name)])

    def test_delete_survives_a_crash(self):
        """A delete marks the meet modified: the auto-save writes it within
        15 s, so it survives a kill that skips the closing save."""
        folder = self.open(three_kinds_meet())
        self.assertEqual(self.post('eventid=%d&delete=true' % RELAY), 'Event has been deleted.')
        self.kill_after_autosave(folder, lambda meet: RELAY not in [e['id'] for e in meet['events']])
        self.assertEqual(edit_ids(self.text('/SetupEvents.html')), [DASH, LJ])

if __name__ == '__main__':
    unittest.main()
