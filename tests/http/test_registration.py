"""Black-box tests of registration against the real program: the lookups
that the registration scripts call, the athlete editor and its save, the bib
check, the athlete list and a team's relays page.  The meets are written at
test time by tests/tools/lvm.py and read back from the saved file."""
import html
import re
import unittest
import urllib.parse

from harness import redirect_target
from meetcase import MeetTestCase


DAY = (2026, 5, 2, 0, 0, 0)

# Ids of the registration meet.
DASH, LJ, GDASH, RELAY, GRELAY, HOST = 1, 2, 3, 4, 5, 6
LEE, OBRIEN = 10, 11
ZED, ANN, JANE = 20, 21, 22
RELAY_A, GRELAY_A = 30, 31
TEN_TWELVE, ELEVEN_FOURTEEN = 40, 41


def registration_meet(gender_wording=1, division_type=0):
    """Boys' 100 m, boys' long jump, girls' 100 m, a boys' and a girls' 4x100
    relay, a running event that hosts a combined seeding; two teams besides
    the unattached one; Zed Adams (entered in the boys' relay and the host),
    Ann Brown and Jane Doe (leg 1 of her team's girls' relay A)."""
    def event(eid, name, code, gender, etype, **extra):
        ev = {'id': eid, 'name': name, 'code': code, 'gender': gender, 'type': etype, 'nrounds': 1,
              'rounds': [{'id': 100 + eid}]}
        ev.update(extra)
        return ev

    return {
        'name': 'Registration Meet', 'title': 'Harbor & Hills', 'first_day': DAY, 'last_day': DAY,
        'age_date': DAY, 'maxid': 41, 'round_counter': 200, 'gender_wording': gender_wording,
        'division_type': division_type,
        'events': [
            event(DASH, '100 Meters', '100', 2, 4),
            event(LJ, 'Long Jump', 'LJ', 2, 1),
            event(GDASH, '100 Meters', '100', 1, 4),
            event(RELAY, '4x100 Relay', '4x100', 2, 8, legs=4),
            event(GRELAY, '4x100 Relay', '4x100', 1, 8, legs=4),
            event(HOST, '200 Meters', '200', 2, 4, hosted_round=0),
        ],
        'teams': [
            {'id': 0, 'name': 'Unattached', 'abbr': 'UNAT'},
            {'id': LEE, 'name': 'Lee Prep', 'abbr': 'LP'},
            {'id': OBRIEN, 'name': 'O\'Brien "A&M"', 'abbr': 'OBA'},
        ],
        'athletes': [
            {'id': ZED, 'gender': 2, 'first': 'Zed', 'last': 'Adams', 'team': LEE,
             'entries': [{'event': RELAY, 'seed': (0, 0), 'owner': ZED},
                         {'event': HOST, 'seed': (231000, 3), 'owner': ZED}]},
            {'id': ANN, 'gender': 1, 'first': 'Ann', 'last': 'Brown', 'team': OBRIEN},
            {'id': JANE, 'gender': 1, 'first': 'Jane', 'last': 'Doe', 'team': LEE},
        ],
        'divisions': [{'id': TEN_TWELVE, 'name': '10-12', 'min': 10, 'max': 12},
                      {'id': ELEVEN_FOURTEEN, 'name': '11-14', 'min': 11, 'max': 14}],
        'relays': [
            {'id': RELAY_A, 'team': LEE, 'event': RELAY, 'members': [ZED] + [0] * 31, 'letter': 'A', 'round': -1,
             'entry': {'event': RELAY, 'seed': (0, 0), 'owner': RELAY_A, 'relay': RELAY_A}},
            {'id': GRELAY_A, 'team': LEE, 'event': GRELAY, 'members': [JANE] + [0] * 31, 'letter': 'A',
             'round': -1, 'entry': {'event': GRELAY, 'seed': (485000, 3, 2), 'owner': GRELAY_A,
                                    'relay': GRELAY_A}},
        ],
    }


class RegistrationTest(MeetTestCase):
    def text(self, path):
        r = self.srv.get(path)
        self.assertEqual(r.status, 200, path)
        return r.text

    # ---- lookups -------------------------------------------------------------

    def test_lookups(self):
        self.open(registration_meet())
        for path, want in [
            ('/AutoCap.html?text=o%27neil', "O'neil"),
            ('/AutoCap.html?text=JOHN+MCDONALD', 'John McDonald'),
            ('/AutoCap.html', ''),
            ('/CheckDate.html?Date=3-5-2009', '03/05/2009'),
            ('/CheckDate.html?date=3/5/09', '03/05/2009'),
            ('/CheckDate.html?date=13/1/2009', ''),
            ('/CheckDate.html?date=', ''),
            ('/ValidateBirthday.html?birthday=5/2/2014', '05/02/2014'),
            ('/CalcAge.html?date=5/2/2014', '12'),
            ('/CalculateAge.html?birthday=5/3/2014', '11'),
            ('/CalcAge.html?date=nonsense', ''),
            ('/CalcDivision.html?age=11', str(TEN_TWELVE)),
            ('/CalcDivision.html?AGE=13', str(ELEVEN_FOURTEEN)),
            ('/CalcDivision.html?age=99', '0'),
            ('/CalcDivision.html', ''),
        ]:
            with self.subTest(path=path):
                self.assertEqual(self.text(path), want)

    # ---- athlete editor ------------------------------------------------------

    def seed(self, athlete, event):
        return self.text('/GetAthleteSeed.html?athleteid=%d&eventid=%d&roundid=0' % (athlete, event))

    def save(self, body):
        r = self.srv.post('/EditAthlete.html', body)
        self.assertEqual(r.status, 200)
        return redirect_target(r.text)

    def test_saving_a_new_athlete_with_entries(self):
        folder = self.open(registration_meet())
        target = self.save('id=-1&fname=john&lname=smith&gender=2&team=0&fg=3&fd=-1&ft=-1'
                           '&check%d=on&seed%d=10.52&check%d=on&seed%d=6.50m' % (DASH, DASH, LJ, LJ))
        found = re.fullmatch(r'/AthleteList\.html\?fg=3&fd=-1&ft=-1&fa=(\d+)', target)
        self.assertTrue(found, target)
        new = int(found.group(1))
        self.assertEqual(self.seed(new, DASH), '10.52')
        self.assertEqual(self.seed(new, LJ), '6.50')
        # The editor shows both ticked; the distance keeps its unit letter so that a re-save reads it back.
        page = self.text('/EditAthlete.html?id=%d&fg=3&fd=-1&ft=-1' % new)
        self.assertIn('name="check%d" id="check%d" checked' % (DASH, DASH), page)
        self.assertIn('name="seed%d" id="seed%d" size="10" value="10.52"' % (DASH, DASH), page)
        self.assertIn('name="seed%d" id="seed%d" size="10" value="6.50m"' % (LJ, LJ), page)
        self.assertIn("/athletelist.html?fg=3&fd=-1&ft=-1&fa=%d" % new, page)
        self.assertEqual(self.save('id=%d&check%d=on&seed%d=6.50m&check%d=on&seed%d=10.52'
                                   % (new, LJ, LJ, DASH, DASH)), '/AthleteList.html')
        self.assertEqual(self.seed(new, LJ), '6.50')
        # Without its tick the entry goes; with fd empty the list comes back without filters.
        self.assertEqual(self.save('id=%d&fg=3&fd=&ft=-1&check%d=on' % (new, LJ)), '/AthleteList.html')
        self.assertEqual(self.seed(new, DASH), '')
        self.assertEqual(self.seed(new, LJ), '6.50')  # ticked without a seed box: kept, its mark as it was
        saved = self.saved_meet(folder)
        smith = [a for a in saved['athletes'] if a['id'] == new][0]
        self.assertEqual((smith['first'], smith['last'], smith['gender'], smith['team']), ('john', 'smith', 2, 0))
        self.assertEqual([e['event'] for e in smith['entries']], [LJ])
        self.assertEqual(smith['entries'][0]['owner'], new)

    def test_save_keeps_entries_the_form_never_showed(self):
        folder = self.open(registration_meet())
        # Zed's relay and combined-seeding host entries have no checkbox on the form.
        self.assertEqual(self.save('id=%d&fname=Zed&check%d=on&seed%d=11.0' % (ZED, DASH, DASH)),
                         '/AthleteList.html')
        # The older form names its events: a save from it touches only those.
        self.assertEqual(self.save('id=%d&listed=%d&check%d=on&seed%d=7.01m' % (ZED, LJ, LJ, LJ)),
                         '/AthleteList.html')
        self.assertEqual(self.seed(ZED, DASH), '11.0')
        self.assertEqual(self.seed(ZED, LJ), '7.01')
        self.assertEqual(self.save('id=%d&listed=%d,%d' % (ZED, DASH, GDASH)), '/AthleteList.html')
        self.assertEqual(self.seed(ZED, LJ), '7.01')
        zed = [a for a in self.saved_meet(folder)['athletes'] if a['id'] == ZED][0]
        self.assertEqual(sorted(e['event'] for e in zed['entries']), [LJ, RELAY, HOST])
        self.assertEqual([e['seed'] for e in zed['entries'] if e['event'] == HOST], [(231000, 3)])

    def test_editor_errors(self):
        self.open(registration_meet())
        for body in ['id=999999', '', 'fname=Nobody&gender=2']:
            with self.subTest(body=body):
                self.assertEqual(self.save(body), '/error.html?error=Athlete+ID+Not+Found.')
        self.assertNotIn('Nobody', self.text('/athletelist.html'))
        self.assertEqual(redirect_target(self.text('/OldEditAthlete.html?id=999999')),
                         '/error.html?error=Athlete+not+found.')
        self.assertEqual(redirect_target(self.text('/OldEditAthlete.html')), '/error.html?error=Athlete+not+found.')
        # An unknown athlete on the editor: the frame and buttons only.
        page = self.text('/EditAthlete.html?id=999999')
        self.assertIn('value="Save"', page)
        self.assertNotIn('name="fname"', page)

    def test_texts_longer_than_the_athlete_holds_are_cut_and_told(self):
        folder = self.open(registration_meet())
        surname = 'Wolfeschlegelsteinhausenbergerdorff-Featherstonehau'  # 51 characters
        fields = {'id': ZED, 'fname': 'Zed', 'lname': surname + 'gh', 'year': 'Senior, second year',
                  'email': 'zed.adams.of.the.harbor.and.hills.track.club@registration.example.org',
                  'bib': '12345678901234567890', 'city': 'Llanfairpwllgwyngyllgogerychwyrndrobwll',
                  'state': 'OR', 'fg': 3, 'fd': -1, 'ft': -1}
        r = self.srv.post('/EditAthlete.html', urllib.parse.urlencode(fields))
        self.assertIsNone(redirect_target(r.text))
        self.assertIn('Saved. The meet file does not hold these texts whole:', r.text)
        self.assertEqual([html.unescape(i) for i in re.findall(r'<li>(.*?)</li>', r.text)], [
            'Last: kept as "%s" (31 of 53 characters)' % surname[:31],
            'Year in School: kept as "Senior, second " (15 of 19 characters)',
            'e-Mail: kept as "%s" (63 of 69 characters)' % fields['email'][:63],
            'Bib: kept as "123456789012345" (15 of 20 characters)',
            'City: kept as "Llanfairpwllgwyngyllgogerychwyr" (31 of 39 characters)',
        ])
        self.assertIn('<a href="/AthleteList.html?fg=3&amp;fd=-1&amp;ft=-1&amp;fa=%d">Continue</a>' % ZED, r.text)
        # A name a page script sends in UTF-8 is a Latin-1 name of the meet:
        # cut by its characters.
        r = self.srv.post('/EditAthlete.html', 'id=%d&lname=%s' % (ZED, urllib.parse.quote('\u00d1' * 40)))
        self.assertEqual([html.unescape(i) for i in re.findall(r'<li>(.*?)</li>', r.text)],
                         ['Last: kept as "%s" (31 of 40 characters)' % ('\u00d1' * 31)])
        self.assertIn('<a href="/AthleteList.html">Continue</a>', r.text)
        # Nothing longer than the file holds is typed into the boxes.
        for path in ('/EditAthlete.html?id=%d' % ZED, '/OldEditAthlete.html?id=%d' % ZED):
            page = self.text(path)
            for name, width in (('fname', 31), ('lname', 31), ('year', 15), ('email', 63), ('bib', 15),
                                ('city', 31), ('state', 7)):
                self.assertRegex(page, r'<input type="text" name="%s"[^>]* maxlength="%d"' % (name, width), path)
        zed = [a for a in self.saved_meet(folder)['athletes'] if a['id'] == ZED][0]
        self.assertEqual((zed['first'], zed['last'], zed['grade'], zed['bib']),
                         ('Zed', '\u00d1' * 31, 'Senior, second ', '123456789012345'))

    def test_editor_form(self):
        self.open(registration_meet(division_type=1))
        page = self.text('/EditAthlete.html?id=%d&fg=%s&fd=-1&ft=-1' % (ZED, urllib.parse.quote('3"><b>')))
        self.assertIn('<input type="hidden" name="fg" value="3" />', page)
        self.assertIn("/athletelist.html?fg=3&fd=-1&ft=-1&fa=%d" % ZED, page)
        self.assertNotIn('"><b>', page)
        self.assertIn('var bDivisionByAthlete = true;', page)
        self.assertIn('name="fname" id="fname" value="Zed"', page)
        self.assertIn('id="male" checked', page)
        # Teams by name with the unattached team last and no "(None)"; divisions by id after "(None)".
        teams = re.search(r'<select name="team" id="team">(.*?)</select>', page).group(1)
        self.assertEqual(re.findall(r'value="(\d+)"', teams), [str(LEE), str(OBRIEN), '0'])
        self.assertIn('value="%d" selected>Lee Prep' % LEE, teams)
        divisions = re.search(r'<select name="division".*?>(.*?)</select>', page).group(1)
        self.assertEqual(re.findall(r'value="(\d+)"', divisions), ['0', str(TEN_TWELVE), str(ELEVEN_FOURTEEN)])
        self.assertIn('Special Field 5', page)
        # Lines: the relays without a checkbox, the combined-seeding host not at all.
        for eid in (DASH, LJ, GDASH):
            self.assertIn('name="check%d"' % eid, page)
        for eid in (RELAY, GRELAY):
            self.assertIn('id="event%d"' % eid, page)
            self.assertNotIn('name="check%d"' % eid, page)
        self.assertNotIn('id="event%d"' % HOST, page)
        self.assertIn("Boy's 100 Meters", page)
        self.assertIn("Girl's 100 Meters", page)
        self.assertIn('Runner 1 on Relay-Team A', page)
        self.assertIn('iEventIds = [%d,%d,%d,%d,%d];' % (DASH, GDASH, RELAY, GRELAY, LJ), page)
        self.assertIn('Running Events Registration', page)
        self.assertIn('Field Events Registration', page)
        self.assertNotIn('Road Race Registration', page)
        old = self.text('/OldEditAthlete.html?id=%d' % ZED)
        self.assertIn('<title>Adams,&nbsp;Zed</title>', old)
        self.assertIn('name="listed" value="%d,%d,%d"' % (DASH, GDASH, LJ), old)
        self.assertIn('name="check%d" id="event%04d"' % (LJ, LJ), old)
        self.assertIn('name="seed%d" id="seed%04d"' % (LJ, LJ), old)
        self.assertIn('src="Str2Query.js"', old)
        self.assertIn('function StringToQuery(', self.text('/Str2Query.js'))

    def test_bibs(self):
        meet = registration_meet()
        meet['bibs'] = '1-51'
        meet['athletes'][1]['bib'] = '12'
        folder = self.open(meet)

        def verify(bib, athlete=ZED):
            return self.text('/VerifyBib.html?bib=%s&athleteid=%d' % (urllib.parse.quote(bib), athlete))

        taken = "<font color='red'>Bib #%d is already assigned to %s.</font>"
        for bib, athlete, want in [
            ('', ZED, ''),
            ('12a', ZED, "<font color='red'>'12a' is not a Number</font>"),
            ('<b>', ZED, "<font color='red'>'&lt;b&gt;' is not a Number</font>"),
            ('12', ZED, taken % (12, 'Ann Brown')),
            ('12', ANN, "<font color='green'>Bib #12 Available</font>"),
            ('12', -1, taken % (12, 'Ann Brown')),  # a new athlete is told who wears it too
            ('13', -1, "<font color='green'>Bib #13 Available</font>"),
            ('60', ZED, "<font color='red'>Bib #60 not Available</font>"),  # outside the ranges
        ]:
            with self.subTest(bib=bib, athlete=athlete):
                self.assertEqual(verify(bib, athlete), want)
        # Ann moves from 12 to 13: 12 is free again.
        self.save('id=%d&bib=13' % ANN)
        self.assertEqual(verify('12'), "<font color='green'>Bib #12 Available</font>")
        self.assertEqual(verify('13'), taken % (13, 'Ann Brown'))
        # Zed asks for Ann's number: refused, naming her; nothing of the form is kept.
        r = self.srv.post('/EditAthlete.html', 'id=%d&fname=Zak&bib=013' % ZED)
        self.assertIn('Bib #13 is already assigned to Ann Brown. Nothing was saved.', r.text)
        self.assertEqual(verify('13'), taken % (13, 'Ann Brown'))
        # A new athlete's number is held by the id it got.
        new = int(re.search(r'fa=(\d+)', self.save('id=-1&fname=Kim&lname=Lo&bib=20&fg=3&fd=-1&ft=-1')).group(1))
        self.assertEqual(verify('20'), taken % (20, 'Kim Lo'))
        self.assertEqual(verify('20', new), "<font color='green'>Bib #20 Available</font>")
        # A number outside the ranges is taken by the save all the same.
        self.save('id=%d&bib=60' % JANE)
        self.assertEqual(verify('60'), taken % (60, 'Jane Doe'))
        saved = {a['id']: (a['first'], a['bib']) for a in self.saved_meet(folder)['athletes']}
        self.assertEqual((saved[ANN], saved[ZED], saved[new], saved[JANE]),
                         (('Ann', '13'), ('Zed', ''), ('Kim', '20'), ('Jane', '60')))

    def test_without_bib_ranges_every_number_is_free(self):
        self.open(registration_meet())
        self.assertEqual(self.text('/VerifyBib.html?bib=650'), "<font color='green'>Bib #650 Available</font>")
        self.assertEqual(self.text('/VerifyBib.html?bib=100001'), "<font color='red'>Bib #100001 not Available</font>")
        self.assertEqual(self.text('/VerifyBib.html?bib=0'), "<font color='red'>Bib #0 not Available</font>")

    # ---- athlete list --------------------------------------------------------

    def test_athlete_list(self):
        meet = registration_meet()
        # A name that would break the script or the page if written raw; an athlete whose team is gone.
        meet['athletes'].append({'id': 23, 'gender': 2, 'first': 'Al </script>', 'last': 'O\'Hara "Q"',
                                 'team': 999, 'division': TEN_TWELVE,
                                 'entries': [{'event': DASH, 'seed': (0, 0), 'owner': 23, 'scratched': 1}]})
        self.open(meet)
        page = self.text('/athletelist.html')
        for want in ['<title>Lorvane Track &amp; Field - Athlete List</title>', 'Select a Team',
                     'SetDivisionFilter(-1, 0, true)', 'SetTeamFilter(-1, 0, true)',
                     'SetDivisionFilter(0, 1, true)', 'value="Add New Athlete"', 'value="Add New Team"',
                     'help.html#Registration Page']:
            self.assertIn(want, page)
        self.assertNotIn('SetTeamFilter(-1, 0, false)', page)
        self.assertNotIn('\nBuildAthleteList();', page)
        # Athletes in last-name order with their team and entry count (scratched ones count).
        calls = re.findall(r'aRows\.push\(AddAthlete\((.*)\)\);', page)
        self.assertEqual(calls, [
            '"Adams, Zed", "LP", "2", %d, %d, 0, 2' % (ZED, LEE),
            '"Brown, Ann", "OBA", "0", %d, %d, 0, 1' % (ANN, OBRIEN),
            '"Doe, Jane", "LP", "0", %d, %d, 0, 1' % (JANE, LEE),
            '"O\\\'Hara \\"Q\\", Al \\x3C/script>", "UNAT", "1", 23, 999, %d, 2' % TEN_TWELVE,
        ])
        # Divisions by name from row 2, teams by name with the unattached team last, counted.
        self.assertIn('SetDivisionFilter(%d, 2, true);"><td>10-12</td>' % TEN_TWELVE, page)
        self.assertIn('SetDivisionFilter(%d, 3, true);"><td>11-14</td>' % ELEVEN_FOURTEEN, page)
        self.assertIn('SetTeamFilter(%d, 1, true);"><td>&nbsp;Lee Prep</td><td>&nbsp;LP</td><td>&nbsp;2</td>'
                      % LEE, page)
        self.assertIn('SetTeamFilter(%d, 2, true);"><td>&nbsp;O&#39;Brien &quot;A&amp;M&quot;</td>' % OBRIEN, page)
        self.assertIn('SetTeamFilter(0, 3, true);"><td>&nbsp;Unattached</td>', page)

        # Back from the editor: filters kept, the list built, the athlete named in the lookup box.
        page = self.text('/AthleteList.html?fg=1&fd=%d&ft=-1&fa=%d' % (ELEVEN_FOURTEEN, ANN))
        self.assertIn('document.getElementById("AthleteText").value = "Brown, Ann";', page)
        self.assertIn('SetGenderFilter(1, false);\nSetDivisionFilter(%d, 3, false);\n'
                      'SetTeamFilter(-1, 0, false);\nBuildAthleteList();' % ELEVEN_FOURTEEN, page)
        # A team filter alone builds the list; an unknown team keeps its value with row 0 painted.
        self.assertIn('SetTeamFilter(%d, 2, false);\nBuildAthleteList();' % OBRIEN,
                      self.text('/AthleteList.html?ft=%d' % OBRIEN))
        page = self.text('/AthleteList.html?fg=x&fd=&ft=777&fa=999999')
        self.assertIn('SetGenderFilter(0, false);\nSetDivisionFilter(-1, 0, false);\n'
                      'SetTeamFilter(777, 0, false);', page)
        self.assertIn('document.getElementById("AthleteText").value = "";', page)

        # The variant: blocks by gender, division and team in the pane, a rule per class, no list in the script.
        page = self.text('/AthleteList2.html')
        self.assertIn('<div class="Gender2"><div class="Division0"><div class="Team%d"><table><tr><td>Adams</td>'
                      '<td>Zed</td><td>LP</td><td>2</td><td>%d</td><td>%d</td><td>0</td><td>2</td></tr></table>'
                      '</div></div></div>' % (LEE, ZED, LEE), page)
        self.assertIn('<td>O&#39;Hara &quot;Q&quot;</td><td>Al &lt;/script&gt;</td><td>UNAT</td>', page)
        for rule in ['div.Division%d {' % TEN_TWELVE, 'div.Team0 {', 'div.Team%d {' % LEE, 'div.Gender0 {',
                     'div.Gender2 {']:
            self.assertIn(rule, page)
        self.assertNotIn('AddAthlete("', page)
        self.assertIn('SetTeamFilter(-1, 0, false);\nBuildAthleteList();', page)

    # ---- team relays ---------------------------------------------------------

    def test_team_relays(self):
        self.open(registration_meet(gender_wording=0))
        self.assertEqual(redirect_target(self.text('/TeamRelays.html?teamid=999999')),
                         'Error.html?error=Unable+to+find+Team')
        page = self.text('/TeamRelays.html?teamid=%d&fg=3&fd=-1&ft=-1' % LEE)
        self.assertIn('<title>Lorvane Track &amp; Field</title>', page)
        self.assertIn("Female's 4x100 Relay", page)
        self.assertIn("Male's 4x100 Relay", page)
        self.assertIn('1) Jane Doe', page)
        self.assertIn('2) </div>', page)
        self.assertIn('Seed Mark:&nbsp;<b>48.50</b>', page)
        self.assertIn('EditRelayTeam.html?relayteamid=%d&return=TeamRelays.html%%3fteamid=%d' % (GRELAY_A, LEE),
                      page)
        self.assertIn('Are you sure you want to delete this team?', page)
        # The other team has no relay teams: its page has the two columns' new-team buttons only.
        other = self.text('/TeamRelays.html?teamid=%d' % OBRIEN)
        self.assertIn('O&#39;Brien &quot;A&amp;M&quot;', other)
        self.assertEqual(other.count('value="New Relay Team"'), 2)
        self.assertNotIn('Seed Mark', other)

    # ---- a restart ----------------------------------------------------------

    def test_a_saved_athlete_survives_a_restart(self):
        """The save marks the meet modified: the auto-save writes it, and a
        program killed after that loses nothing."""
        folder = self.open(registration_meet())
        new = int(re.search(r'fa=(\d+)', self.save('id=-1&fname=Kim&lname=Lo&gender=1&team=%d&fg=3&fd=-1&ft=-1'
                                                    '&check%d=on&seed%d=12.34' % (LEE, GDASH, GDASH))).group(1))
        self.kill_after_autosave(folder, lambda meet: new in [a['id'] for a in meet['athletes']])
        self.assertEqual(self.text('/GetAthlete.html?athleteid=%d' % new), 'Kim Lo')
        self.assertEqual(self.seed(new, GDASH), '12.34')


if __name__ == '__main__':
    unittest.main()
