"""Black-box tests of the registration data feeds ("/RegAthletes.json",
"/RegTeams.json", "/RegDivisions.json") and the two client-side
registration pages, on meets written by tests/tools/lvm.py."""
from meetcase import MeetTestCase

DAY = (2026, 5, 2, 0, 0, 0)
DASH, FURLONG = 1, 2
STMARY, U12, LONGDIV = 12, 40, 41
ZED, PAT, SCRIPT, ZOE = 31, 30, 32, 33


def feeds_meet():
    """Athletes stored out of name order: Zed Young (two entries, one
    scratched), Pat O'Neil without a team, a girl whose last name is
    "</script>" and Zoë Ångström whose team id names no team; the team
    "St. Mary's 2"; the division "U 12" and one with a 300-quote name."""
    def event(eid, name, code):
        return {'id': eid, 'name': name, 'code': code, 'gender': 2, 'type': 4, 'nrounds': 1,
                'rounds': [{'id': 100 + eid}]}

    return {
        'name': 'Feeds Meet', 'first_day': DAY, 'last_day': DAY, 'age_date': DAY, 'maxid': 50,
        'round_counter': 200,
        'events': [event(DASH, '100 Meters', '100'), event(FURLONG, '200 Meters', '200')],
        'teams': [{'id': 0, 'name': 'Unattached', 'abbr': 'UNAT'},
                  {'id': STMARY, 'name': "St. Mary's 2", 'abbr': 'SM2'}],
        'athletes': [
            {'id': ZED, 'gender': 2, 'first': 'Zed', 'last': 'Young', 'team': STMARY, 'division': U12,
             'entries': [{'event': DASH, 'seed': (0, 0), 'owner': ZED},
                         {'event': FURLONG, 'seed': (0, 0), 'owner': ZED, 'scratched': 1}]},
            {'id': PAT, 'gender': 2, 'first': 'Pat', 'last': "O'Neil", 'team': 0},
            {'id': SCRIPT, 'gender': 1, 'first': 'Al', 'last': '</script>', 'team': STMARY},
            {'id': ZOE, 'gender': 1, 'first': 'Zo\xeb', 'last': '\xc5ngstr\xf6m', 'team': 999},
        ],
        'divisions': [{'id': U12, 'name': 'U 12', 'min': 0, 'max': 12},
                      {'id': LONGDIV, 'name': "'" * 300, 'min': 0, 'max': 0}],
    }


class RegistrationFeedsTest(MeetTestCase):
    def test_feeds_of_a_meet(self):
        self.open(feeds_meet())
        athletes = self.srv.get('/RegAthletes.json').text
        # Array order; the comma before each closing brace; digits, quotes,
        # "<" and Latin-1 letters as references of the unsigned byte.
        self.assertEqual(athletes, ','.join([
            "{iAthleteId: 31,sAthleteGender: 'M',sAthleteName: 'Young, Zed',sTeamAbb: 'SM&#50;',iTeamId: 12,"
            "iEventCount: 2,iAthleteDivision: 40,}",
            "{iAthleteId: 30,sAthleteGender: 'M',sAthleteName: 'O&#39;Neil, Pat',sTeamAbb: 'UNAT',iTeamId: 0,"
            "iEventCount: 0,iAthleteDivision: 0,}",
            "{iAthleteId: 32,sAthleteGender: 'F',sAthleteName: '&#60;&#47;script&#62;, Al',sTeamAbb: 'SM&#50;',"
            "iTeamId: 12,iEventCount: 0,iAthleteDivision: 0,}",
            "{iAthleteId: 33,sAthleteGender: 'F',sAthleteName: '&#197;ngstr&#246;m, Zo&#235;',sTeamAbb: 'UNAT',"
            "iTeamId: 999,iEventCount: 0,iAthleteDivision: 0,}"]))

        teams = self.srv.get('/RegTeams.json').text
        self.assertTrue(teams.startswith("{iTeamId: -1,sTeamName: 'All Teams',sTeamAbb: '',iAthleteCount: 0},"
                                         "{iTeamId: 0,sTeamName: 'Unattached',sTeamAbb: 'UNAT',iAthleteCount: "),
                        teams)
        self.assertIn(",{iTeamId: 12,sTeamName: 'St&#46; Mary&#39;s &#50;',sTeamAbb: 'SM&#50;',iAthleteCount: ",
                      teams)
        # The count is the last recount's: the athlete list recounts.
        self.srv.get('/AthleteList.html')
        self.assertTrue(self.srv.get('/RegTeams.json').text.endswith(
            ",{iTeamId: 12,sTeamName: 'St&#46; Mary&#39;s &#50;',sTeamAbb: 'SM&#50;',iAthleteCount: 2}"))

        # A kept answer goes as soon as the meet changes.
        self.srv.post('/EditAthlete.html', 'id=-1&fname=New&lname=Kid&gender=1&team=12')
        self.assertTrue(self.srv.get('/RegAthletes.json').text.endswith(
            ",{iAthleteId: 51,sAthleteGender: 'F',sAthleteName: 'Kid, New',sTeamAbb: 'SM&#50;',iTeamId: 12,"
            "iEventCount: 0,iAthleteDivision: 0,}"))

        divisions = self.srv.get('/RegDivisions.json').text
        self.assertEqual(divisions, "{iDivisionId: -1,sDivisionName: 'All Divisions'},"
                                    "{iDivisionId: 0,sDivisionName: '(None)'},"
                                    "{iDivisionId: 40,sDivisionName: 'U &#49;&#50;'},"
                                    "{iDivisionId: 41,sDivisionName: '%s'}" % ('&#39;' * 300))

    def test_athlete_list_is_kept_until_the_meet_changes(self):
        self.open(feeds_meet())
        first = self.srv.get('/AthleteList.html?ft=12').text
        self.assertEqual(self.srv.get('/AthleteList.html?ft=12').text, first)
        # Name order ignoring case, Latin-1 last names by their bytes.
        rows = [first.index('AddAthlete("%s"' % n) for n in
                ('\\x3C/script>, Al', "O\\'Neil, Pat", 'Young, Zed', '\\xC5ngstr\\xF6m, Zo\\xEB')]
        self.assertEqual(rows, sorted(rows))
        # The arguments are part of what is kept.
        picked = self.srv.get('/AthleteList.html?ft=12&fa=31').text
        self.assertIn('document.getElementById("AthleteText").value = "Young, Zed";', picked)
        self.assertNotIn('value = "Young, Zed";', first)
        # An edit shows at once on the kept page and its variant.
        self.srv.get('/AthleteList2.html')
        self.srv.post('/EditAthlete.html', 'id=-1&fname=New&lname=Kid&gender=1&team=12')
        self.assertIn('AddAthlete("Kid, New", "SM2", "0", 51,', self.srv.get('/AthleteList.html?ft=12').text)
        self.assertIn('<td>Kid</td><td>New</td>', self.srv.get('/AthleteList2.html').text)

    def test_feeds_of_an_empty_meet(self):
        meet = feeds_meet()
        meet.update(teams=[], athletes=[], divisions=[])
        self.open(meet)
        self.assertEqual(self.srv.get('/RegAthletes.json').body, b'')
        self.assertEqual(self.srv.get('/RegTeams.json').text,
                         "{iTeamId: -1,sTeamName: 'All Teams',sTeamAbb: '',iAthleteCount: 0}")
        self.assertEqual(self.srv.get('/RegDivisions.json').text,
                         "{iDivisionId: -1,sDivisionName: 'All Divisions'},{iDivisionId: 0,sDivisionName: '(None)'}")

    def test_client_side_pages_and_their_scripts(self):
        self.open(feeds_meet())
        page = self.srv.get('/AthleteListNew.html').text
        self.assertTrue(page.startswith('<!DOCTYPE html>'))
        for script in ('jquery-1.7.1.min.js', 'jquery.tmpl.min.js'):
            self.assertIn('<script type="text/javascript" src="%s"></script>' % script, page)
            answer = self.srv.get('/' + script)
            self.assertEqual(answer.status, 200, script)
            self.assertGreater(len(answer.body), 1000, script)
        for template in ('TeamTemplate', 'AthleteTemplate', 'DivisionTemplate'):
            self.assertIn('<script id="%s" type="text/x-jquery-tmpl">' % template, page)
        # No meet data in either page beyond the header.
        registration = self.srv.get('/Registration.html').text
        for text in (page, registration):
            self.assertNotIn('Young', text)
            self.assertNotIn('U 12', text)
        self.assertIn('SetDivisionFilter(0, 1, true);', registration)
        self.assertIn('window.location.href = "/EditAthlete.html?Id=-1";', registration)


if __name__ == '__main__':
    import unittest
    unittest.main()
