"""Black-box tests of the scoring tables editor, the division manager, the
bib numbers page and the team fees against the real program: what each
post stores (read back from the pages and from the saved meet file), the
errors, the exact answers page scripts rely on, and that every change
survives a kill after the auto-save."""
import re
import struct
import unittest
import urllib.parse

from harness import redirect_target
from meetcase import MeetTestCase

DAY = (2026, 5, 2, 0, 0, 0)
DASH, JUMP, RELAY = 1, 2, 3
HARBOR = 10
DIV_A, DIV_B = 20, 21
FIRST_ATHLETE = 30

# Offsets in the meet settings block of the file.
PLACE_POINTS, RELAY_POINTS, TEAM_COST = 2320, 2960, 3588


def setup_meet(athletes=(), divisions=(), gender_wording=1, division_type=0, bibs='', relays=()):
    """A 100 m, a long jump and a 4x100 relay, the unattached team and
    Harbor "A&M"; the athletes, divisions and relay teams given."""
    def event(eid, name, code, etype, **extra):
        ev = {'id': eid, 'name': name, 'code': code, 'gender': 2, 'type': etype, 'nrounds': 1,
              'rounds': [{'id': 100 + eid}]}
        ev.update(extra)
        return ev

    return {
        'name': 'Setup Meet', 'title': '', 'first_day': DAY, 'last_day': DAY, 'age_date': DAY,
        'maxid': 99, 'round_counter': 200, 'gender_wording': gender_wording, 'division_type': division_type,
        'bibs': bibs,
        'events': [event(DASH, '100 Meters', '100', 4), event(JUMP, 'Long Jump', 'LJ', 1),
                   event(RELAY, '4x100 Relay', '4x100', 8, legs=4)],
        'teams': [{'id': 0, 'name': 'Unattached', 'abbr': 'UNAT'},
                  {'id': HARBOR, 'name': 'Harbor "A&M"', 'abbr': 'HAM'}],
        'athletes': list(athletes),
        'divisions': list(divisions),
        'relays': list(relays),
    }


def athlete(aid, first, gender=2, team=HARBOR, entries=(), division=0, bib='', born=(0,) * 6):
    return {'id': aid, 'gender': gender, 'first': first, 'last': 'Runner', 'team': team, 'division': division,
            'bib': bib, 'born': born,
            'entries': [{'event': e, 'seed': (0, 0), 'owner': aid, 'scratched': s} for e, s in entries]}


def floats(settings, offset, count):
    return list(struct.unpack_from('<%df' % count, settings, offset))


def form_values(page, prefix):
    """name -> value of the text inputs whose name starts with prefix."""
    return {m.group(1): m.group(2)
            for m in re.finditer(r'name="(%s\d+)" id="place\d+" value="([^"]*)"' % prefix, page)}


class SetupTablesTest(MeetTestCase):
    def post(self, path, body):
        r = self.srv.post(path, body)
        self.assertEqual(r.status, 200, path)
        return r.text

    def get(self, path):
        r = self.srv.get(path)
        self.assertEqual(r.status, 200, path)
        return r.text

    # ---- scoring tables ------------------------------------------------------

    def test_scoring_table_ends_at_its_first_zero(self):
        folder = self.open(setup_meet())
        answer = self.post('/EditScoring.html', 'type=2&place0=10&place1=8&place2=0&place3=5'
                           '&relayPlace0=7&relayPlace1=0&userelayscores=ON&iScoringIndiPerTeam=3')
        self.assertEqual(redirect_target(answer), '/SetupMeet.html')
        page = self.get('/EditScoring.html')
        places = form_values(page, 'place')
        self.assertEqual([places['place%d' % i] for i in range(5)], ['10', '8', '0', '0', '0'])
        self.assertEqual(form_values(page, 'relayPlace')['relayPlace1'], '0')
        self.assertIn('document.mainForm.type[2].checked = true;', page)
        self.assertIn('checkValue(0, 2);', page)
        self.assertIn('checkRelayValue(0, 1);', page)
        self.assertRegex(page, r'id="UseTeamScores" checked')
        self.assertIn('<option value="3" selected>3</option>', page)

        # Posting only the type keeps the tables but clears the relay flag;
        # a place is read as a whole number.
        self.post('/EditScoring.html', 'type=4&place0=2.7')
        page = self.get('/EditScoring.html')
        self.assertEqual(form_values(page, 'place')['place0'], '2')
        self.assertEqual(form_values(page, 'place')['place1'], '8')
        self.assertNotRegex(page, r'id="UseTeamScores" checked')

        saved = self.saved_meet(folder)
        self.assertEqual(saved['scoring_type'], 4)
        self.assertEqual(floats(saved['settings'], PLACE_POINTS, 4), [2.0, 8.0, 0.0, 0.0])
        self.assertEqual(floats(saved['settings'], RELAY_POINTS, 2), [7.0, 0.0])

    def test_scoring_type_outside_the_choices_checks_no_button(self):
        self.open(setup_meet())
        self.post('/EditScoring.html', 'type=9&gendertype=0')
        page = self.get('/EditScoring.html')
        self.assertNotIn('document.mainForm.type[', page)
        self.assertIn('document.mainForm.gendertype[0].checked = true;', page)

    # ---- divisions -----------------------------------------------------------

    def division_meet(self):
        return setup_meet(
            athletes=[athlete(FIRST_ATHLETE, 'Bo', division=DIV_B)],
            divisions=[{'id': DIV_A, 'name': 'A', 'min': 10, 'max': 12},
                       {'id': DIV_B, 'name': 'B', 'min': 13, 'max': 14}])

    def test_division_errors(self):
        folder = self.open(self.division_meet())
        for body, answer in [
            ('lines=0', 'Invalid Count.'),
            ('', 'Invalid Count.'),
            ('lines=1&id0=0', 'Invalid Name on line 0.'),
            ('lines=1&id0=-3&name0=X', 'Invalid Id on line 0.'),
            ('lines=1&id0=%d&name0=X' % DASH, 'Invalid Id on line 0.'),   # an event's id
            ('lines=1&id0=0&name0=', 'Invalid Name on line 0.'),          # refused names
            ('lines=1&id0=0&name0=-Masters', 'Invalid Name on line 0.'),
            ('lines=2&id0=%d&name0=A&id1=0' % DIV_A, 'Invalid Name on line 1.'),
        ]:
            with self.subTest(body=body):
                self.assertEqual(self.post('/DivisionMan.html', body), answer)
        saved = self.saved_meet(folder)
        self.assertEqual(sorted(d['name'] for d in saved['divisions']), ['A', 'B'])
        self.assertEqual(saved['athletes'][0]['division'], DIV_B)

    def test_divisions_rename_add_combine_and_delete(self):
        folder = self.open(self.division_meet())
        self.assertEqual(self.post('/DivisionMan.html', 'lines=1&id0=0&name0=Open'), 'OK')
        # B combined into A (renamed); a new line added and deleted at once
        # is never made.
        body = ('lines=3&id0=%d&name0=%s&id1=%d&name1=B&move1=0&del1=true&id2=0&name2=&move2=-1&del2=true'
                % (DIV_A, urllib.parse.quote_plus("O'Brien A&M"), DIV_B))
        self.assertEqual(self.post('/DivisionMan.html', body), 'OK')
        saved = self.saved_meet(folder)
        names = {d['id']: d['name'] for d in saved['divisions']}
        self.assertEqual(sorted(names.values()), ["O'Brien A&M", 'Open'])
        self.assertEqual(saved['athletes'][0]['division'], DIV_A)

        # Deleting a division leaves its athletes without one.
        self.srv.open_meet(folder)
        self.assertEqual(self.post('/DivisionMan.html', 'lines=1&id0=%d&name0=A&del0=True' % DIV_A), 'OK')
        self.assertEqual(self.saved_meet(folder)['athletes'][0]['division'], 0)

    def test_division_page_lists_escaped_names_and_age_fields(self):
        name = 'O\'Brien "A&M" </script>'
        meet = setup_meet(divisions=[{'id': DIV_A, 'name': name, 'min': 10, 'max': 12},
                                     {'id': DIV_B, 'name': 'Boys', 'min': 13, 'max': 14}], division_type=2)
        self.open(meet)
        page = self.get('/DivisionMan.html')
        self.assertEqual(re.findall(r'^newLine\("(.*)", (\d+), (\d+), (\d+)\);$', page, re.M),
                         [('Boys', str(DIV_B), '13', '14'),
                          ('O\\\'Brien \\"A&M\\" \\x3C/script>', str(DIV_A), '10', '12')])
        self.assertNotIn('</script>"', page)
        self.assertIn('id="CalcDate" size="10" value="05/02/2026"', page)

        # Without age divisions there is no age block.
        self.post('/EditScoring.html', 'divisiontype=1')
        self.assertNotIn('id="CalcDate"', self.get('/DivisionMan.html'))

    def test_age_date_and_recount(self):
        meet = setup_meet(athletes=[athlete(FIRST_ATHLETE, 'Bo', born=(2013, 6, 1, 0, 0, 0))],
                          divisions=[{'id': DIV_A, 'name': '10-12', 'min': 10, 'max': 12},
                                     {'id': DIV_B, 'name': '13-14', 'min': 13, 'max': 14}], division_type=2)
        folder = self.open(meet)
        body = ('lines=2&id0=%d&name0=10-12&start0=10&end0=12&id1=%d&name1=13-14&start1=13&end1=14'
                '&calcdate=%s&calcagecheck=on&calcdivcheck=on' % (DIV_A, DIV_B, urllib.parse.quote('07/01/2026')))
        self.assertEqual(self.post('/DivisionMan.html', body), 'OK')
        self.assertIn('value="07/01/2026"', self.get('/DivisionMan.html'))
        self.assertEqual(self.saved_meet(folder)['athletes'][0]['division'], DIV_B)

    # ---- bibs ----------------------------------------------------------------

    def test_bad_range_leaves_no_table(self):
        folder = self.open(setup_meet(athletes=[athlete(FIRST_ATHLETE, 'Bo', bib='7')], bibs='1-100'))
        self.assertEqual(self.get('/VerifyBib.html?bib=5'), "<font color='green'>Bib #5 Available</font>")
        answer = self.post('/Bibs.html', 'bibrange=abc')
        self.assertEqual(redirect_target(answer), 'bibs.html?error=Invalid+bib+number+range.')
        for bib in ('1', '5', '99'):
            self.assertIn('not Available', self.get('/VerifyBib.html?bib=' + bib))
        page = self.get('/Bibs.html?error=' + urllib.parse.quote_plus('Invalid bib <b>range</b>'))
        self.assertIn('Invalid bib &lt;b&gt;range&lt;/b&gt;', page)
        self.assertIn('name="bibrange" value="abc"', page)

        # Deleting every number works without a table too.
        self.assertEqual(self.post('/bibs.html', 'deletebibs=TRUE'), 'All bib numbers have been reset.')
        saved = self.saved_meet(folder)
        self.assertEqual(saved['bibs'], 'abc')
        self.assertEqual(saved['athletes'][0]['bib'], '')
        # Still no table after loading the meet again.
        self.srv.open_meet(folder)
        self.assertIn('not Available', self.get('/VerifyBib.html?bib=5'))

    def test_assign_counts_who_got_none(self):
        entered = [athlete(FIRST_ATHLETE + i, 'A%d' % i, entries=[(DASH, 0)]) for i in range(6)]
        idle = athlete(FIRST_ATHLETE + 6, 'Idle')
        folder = self.open(setup_meet(athletes=entered + [idle]))
        answer = self.post('/Bibs.html', 'bibrange=1-5&assign=yes')
        self.assertEqual(answer, "<html><body><script language='JavaScript' type='text/javascript'>"
                                 "alert('4 bib numbers have been assigned.\\n2 bib numbers have NOT been "
                                 "assigned.');window.location.href='events.html';</script></body></html>")
        saved = self.saved_meet(folder)
        bibs = sorted(a['bib'] for a in saved['athletes'] if a['bib'])
        self.assertEqual(bibs, ['1', '2', '3', '4'])
        self.assertEqual([a['bib'] for a in saved['athletes'] if a['first'] == 'Idle'], [''])

        # With everyone included and room for all, the idle athlete gets one.
        self.srv.open_meet(folder)
        answer = self.post('/Bibs.html', 'bibrange=1-100&assign=yes&assignall=yes')
        self.assertIn("alert('3 bib numbers have been assigned.');", answer)
        self.assertEqual(redirect_target(self.post('/Bibs.html', 'bibrange=1-100')), 'events.html')

    # ---- team fees -----------------------------------------------------------

    def test_fee_report_of_a_fresh_meet(self):
        self.open(setup_meet())
        self.assertEqual(self.get('/Costs.html'),
                         'Team\tAthletes @ $0.00\tParticipations @ $0.00\tRelays @ $0.00\tTotal\r\nTotal:\t$0.00')

    def test_fee_form_shows_money(self):
        self.open(setup_meet())
        answer = self.post('/TeamCostSetup.html', 'base=1.999&athlete=12.5&indi=-1.5&relay=nan&min=1e30'
                                                  '&max=abc&skip-scratched=Y')
        self.assertEqual(redirect_target(answer), '/events.html')
        page = self.get('/TeamCostSetup.html')
        values = dict(re.findall(r'size="5" name="(\w+)" value="([^"]*)"', page))
        self.assertEqual(values, {'base': '1.00', 'athlete': '12.50', 'indi': '-1.50', 'relay': '0.00',
                                  'min': '0.00', 'max': '0.00'})
        self.assertIn('name="skip-scratched" value="y" checked', page)
        # An absent fee keeps its value; the flag clears.
        self.post('/TeamCostSetup.html', 'athlete=3')
        page = self.get('/TeamCostSetup.html')
        self.assertIn('name="base" value="1.00"', page)
        self.assertNotIn('checked', page)

    def test_fee_report_lines(self):
        bo = athlete(FIRST_ATHLETE, 'Bo', entries=[(DASH, 1), (JUMP, 1)])
        self.open(setup_meet(athletes=[bo], gender_wording=0))
        self.post('/TeamCostSetup.html', 'athlete=5&indi=1')
        self.assertEqual(self.get('/Costs.html'),
                         'Team\tAthletes @ $5.00\tParticipations @ $1.00\tRelays @ $0.00\tTotal\r\n'
                         'Harbor "A&amp;M"\t1 (0 Womens and 1 Men)\t2 (0 Womens and 2 Mens)\t0 in 0 Relays\t'
                         '$7.00\r\nTotal:\t$7.00')

        for body, fee, column in [('base=40&athlete=0&indi=0&min=50', '$50.00', '(Min Applied)'),
                                  ('base=40&athlete=0&indi=0&min=0&max=30', '$30.00', '(Max Applied)'),
                                  ('base=40&athlete=0&indi=0&min=50&max=30', '$30.00', '(Max Applied)')]:
            with self.subTest(body=body):
                self.post('/TeamCostSetup.html', body)
                report = self.get('/Costs.html')
                lines = report.split('\r\n')
                harbor = [line for line in lines if line.startswith('Harbor')]
                self.assertEqual(len(harbor), 1, report)
                self.assertIn('\t%s\t' % column, harbor[0] + '\t')
                self.assertTrue(harbor[0].endswith('\t' + fee), harbor[0])
                # The unattached team owes the base fee (and the limits) too.
                self.assertTrue(lines[-1].startswith('Total:\t$'))

    def test_fee_report_with_scratched_entries_not_charged(self):
        bo = athlete(FIRST_ATHLETE, 'Bo', entries=[(DASH, 1)])
        ann = athlete(FIRST_ATHLETE + 1, 'Ann', gender=1)
        relays = [{'id': 40 + i, 'team': HARBOR, 'event': RELAY, 'members': [ann['id']] + [0] * 31,
                   'letter': 'A', 'round': r, 'entry': {'event': RELAY, 'seed': (0, 0), 'owner': 40 + i,
                                                        'relay': 40 + i}}
                  for i, r in enumerate((0, 1))]
        self.open(setup_meet(athletes=[bo, ann], relays=relays))
        self.post('/TeamCostSetup.html', 'athlete=5&indi=1&relay=10&skip-scratched=y')
        self.assertEqual(self.get('/Costs.html').split('\r\n')[1],
                         'Harbor "A&amp;M"\t2 (1 Girl and 1 Boy)\t1 (0 Girls and 1 Boy)\t1 in 1 Relay\t$15.00')

    # ---- restart -------------------------------------------------------------

    def test_settings_survive_a_kill_after_the_autosave(self):
        folder = self.open(self.division_meet())
        self.post('/EditScoring.html', 'place0=12&place1=0')
        self.assertEqual(self.post('/DivisionMan.html', 'lines=1&id0=%d&name0=Renamed' % DIV_A), 'OK')
        self.post('/Bibs.html', 'bibrange=500-600')
        self.post('/TeamCostSetup.html', 'base=25')

        def saved(meet):
            names = [d['name'] for d in meet['divisions']]
            return ('Renamed' in names and meet['bibs'] == '500-600'
                    and floats(meet['settings'], PLACE_POINTS, 1) == [12.0]
                    and floats(meet['settings'], TEAM_COST, 1) == [25.0])

        self.kill_after_autosave(folder, saved)
        self.assertIn('newLine("Renamed"', self.get('/DivisionMan.html'))
        self.assertIn('name="bibrange" value="500-600"', self.get('/Bibs.html'))
        self.assertEqual(form_values(self.get('/EditScoring.html'), 'place')['place0'], '12')
        self.assertIn('name="base" value="25.00"', self.get('/TeamCostSetup.html'))


if __name__ == '__main__':
    unittest.main()
