"""Black-box tests of the team editor (save, duplicate prompt and combine,
team-wide scratch) and the relay team editor (new team letter, save, leg
moves, delete) against the real program, on a meet written by
tests/tools/lvm.py and read back from the saved file."""
import html
import re
import urllib.parse

from harness import redirect_target
from meetcase import MeetTestCase

DAY = (2026, 5, 2, 0, 0, 0)
RELAY, DASH, GDASH = 1, 2, 3
ALPHA, BETA = 10, 11
ZED, BO, AL, ANN, CY, UMA, BEN = 20, 21, 22, 23, 24, 25, 26
RELAY_A, RELAY_B = 30, 31
MAXID = 40
LONG_NAME = 'Alpha Highlands Regional Academy of Sport'  # 41 characters


def team_meet():
    """Team "Alpha High" with five athletes and three entries (a girl among
    them), its boys' 4x100 relay teams A and B, team "Beta Prep" with a boy,
    and an unattached athlete with an entry."""
    def event(eid, name, code, gender, etype, **extra):
        ev = {'id': eid, 'name': name, 'code': code, 'gender': gender, 'type': etype, 'nrounds': 1,
              'rounds': [{'id': 100 + eid}]}
        ev.update(extra)
        return ev

    def athlete(aid, first, last, gender, team, events=()):
        return {'id': aid, 'gender': gender, 'first': first, 'last': last, 'team': team,
                'entries': [{'event': e, 'seed': (0, 0), 'owner': aid} for e in events]}

    def relay(rid, letter, members, seed=(0, 0)):
        return {'id': rid, 'team': ALPHA, 'event': RELAY, 'members': members + [0] * (32 - len(members)),
                'letter': letter, 'round': -1, 'entry': {'event': RELAY, 'seed': seed, 'owner': rid, 'relay': rid}}

    return {
        'name': 'Team Meet', 'first_day': DAY, 'last_day': DAY, 'age_date': DAY, 'maxid': MAXID,
        'round_counter': 200, 'gender_wording': 1,
        'events': [event(RELAY, '4x100 Relay', '4x100', 2, 8, legs=4), event(DASH, '100 Meters', '100', 2, 4),
                   event(GDASH, '100 Meters', '100', 1, 4)],
        'teams': [{'id': 0, 'name': 'Unattached', 'abbr': 'UNAT'},
                  {'id': ALPHA, 'name': 'Alpha High', 'abbr': 'ALP'},
                  {'id': BETA, 'name': 'Beta Prep', 'abbr': 'BP'}],
        'athletes': [athlete(ZED, 'Zed', 'Adams', 2, ALPHA, [DASH]), athlete(BO, 'Bo', 'Cole', 2, ALPHA, [DASH]),
                     athlete(AL, 'Al', 'Baker', 2, ALPHA), athlete(ANN, 'Ann', 'Dee', 1, ALPHA, [GDASH]),
                     athlete(CY, 'Cy', 'Egan', 2, ALPHA), athlete(UMA, 'Uma', 'Free', 2, 0, [DASH]),
                     athlete(BEN, 'Ben', 'Gray', 2, BETA)],
        'relays': [relay(RELAY_A, 'A', [ZED, BO, AL, CY], (450000, 3, 2)), relay(RELAY_B, 'B', [])],
    }


def form(**fields):
    return urllib.parse.urlencode(fields)


def stat(page, label):
    found = re.search(re.escape(label) + r'</td><td[^>]*>(\d+)<', page)
    return int(found.group(1)) if found else None


def selected_runner(page, leg):
    select = re.search(r'<select name="runner%d"[^>]*>(.*?)</select>' % leg, page).group(1)
    found = re.search(r'<option value="(-?\d+)" selected', select)
    return int(found.group(1)) if found else None


def cut_texts(page):
    """What the answer to a save that cut texts lists, and where its
    Continue link goes; None when the answer is not that page."""
    if 'The meet file does not hold these texts whole' not in page:
        return None
    items = [html.unescape(i) for i in re.findall(r'<li>(.*?)</li>', page)]
    return items, html.unescape(re.search(r'<a href="([^"]*)">Continue</a>', page).group(1))


def scratched(meet, aid):
    return [e['scratched'] for a in meet['athletes'] if a['id'] == aid for e in a['entries']]


class TeamEditorTest(MeetTestCase):
    def post_team(self, **fields):
        return self.srv.post('/EditTeam.html', form(**fields))

    def test_missing_and_new_teams(self):
        folder = self.open(team_meet())
        self.assertEqual(redirect_target(self.srv.get('/EditTeam.html?id=999999').text),
                         '/error.html?error=Team+ID+Not+Found.')
        self.assertEqual(redirect_target(self.post_team(id=999999, name='X').text),
                         '/error.html?error=Team+ID+Not+Found.')
        # A new team's form, with the list's filters written back as numbers.
        page = self.srv.get('/EditTeam.html?Id=-1&fg=3&fd=-1&ft=%22%3E%3Cx').text
        self.assertIn('<title>Edit Team - </title>', page)
        self.assertIn('<input type="hidden" name="id" value="0" />', page)
        self.assertIn("window.location.href='/athletelist.html?fg=3&fd=-1&ft=0'", page)
        self.assertNotIn('<x', page)
        self.assertEqual(stat(page, 'Total Athletes:'), 0)  # not the unattached athletes

        r = self.post_team(id=0, name=LONG_NAME, abb='NEW', fg=3, fd=-1)
        self.assertEqual(cut_texts(r.text), (['Full Team Name: kept as "%s" (31 of 41 characters)' % LONG_NAME[:31]],
                                             '/AthleteList.html?fg=3&fd=-1&ft=0'))
        self.assertEqual(redirect_target(self.post_team(id=-1, name='Gamma', abb='GAM').text), '/AthleteList.html')
        teams = {t['id']: t for t in self.saved_meet(folder)['teams']}
        self.assertEqual(teams[MAXID + 1]['name'], LONG_NAME[:31])
        self.assertEqual(teams[MAXID + 1]['abbr'], 'NEW')
        self.assertEqual(teams[MAXID + 2]['name'], 'Gamma')

    def test_fields_and_non_scoring_flag(self):
        long_meet = team_meet()
        long_meet['teams'][2]['name'] = LONG_NAME
        folder = self.open(long_meet)
        # (posted nonscore, box ticked afterwards); absent clears it.
        for value, ticked in [('on', True), (None, False), ('ON', True), ('off', False), ('true', True),
                              ('X', True), ('yes', False)]:
            fields = {'id': BETA, 'coach': 'Coach "K"'}
            if value is not None:
                fields['nonscore'] = value
            self.assertEqual(redirect_target(self.post_team(**fields).text), '/AthleteList.html')
            page = self.srv.get('/EditTeam.html?id=%d' % BETA).text
            box = re.search(r'<input type="checkbox" name="nonscore"[^>]*>', page).group(0)
            self.assertEqual('checked' in box, ticked, value)
        self.assertIn('value="Coach &quot;K&quot;"', page)
        # An imported name longer than the box takes, posted back unchanged,
        # stays whole; a changed one is cut, and the answer says to what.
        self.assertEqual(cut_texts(self.post_team(id=BETA, name=LONG_NAME, abb='BP', short='Beta',
                                                  state='Oregonian').text),
                         (['State: kept as "Oregoni" (7 of 9 characters)'], '/AthleteList.html'))
        self.assertEqual(cut_texts(self.post_team(id=ALPHA, name=LONG_NAME + 'x', abb='ALP', fg=1, fd=0).text),
                         (['Full Team Name: kept as "%s" (31 of 42 characters)' % LONG_NAME[:31]],
                          '/AthleteList.html?fg=1&fd=0&ft=%d' % ALPHA))
        teams = {t['id']: t for t in self.saved_meet(folder)['teams']}
        self.assertEqual(teams[BETA]['name'], LONG_NAME)
        self.assertEqual(teams[BETA]['short'], 'Beta')
        self.assertEqual(teams[ALPHA]['name'], LONG_NAME[:31])

    def test_texts_longer_than_the_team_holds_are_cut_and_told(self):
        folder = self.open(team_meet())
        # Every box at once, in the order of the form; the boxes take no
        # more than the save keeps.
        r = self.post_team(id=BETA, name=LONG_NAME, short='Beta Preparatory', abb='BETAPREP', coach='Pat Rivera',
                           city='Llanfairpwllgwyngyllgogerychwyrndrobwll', state='Oregon')
        self.assertEqual(cut_texts(r.text), ([
            'Full Team Name: kept as "%s" (31 of 41 characters)' % LONG_NAME[:31],
            'Short Team Name: kept as "Beta Preparator" (15 of 16 characters)',
            'Abbreviation: kept as "BETAPRE" (7 of 8 characters)',
            'City: kept as "Llanfairpwllgwyngyllgogerychwyr" (31 of 39 characters)',
        ], '/AthleteList.html'))
        page = self.srv.get('/EditTeam.html?id=%d' % BETA).text
        for name, width in (('name', 31), ('short', 15), ('abb', 7), ('coach', 31), ('city', 31), ('state', 7)):
            self.assertRegex(page, r'<input type="text" name="%s"[^>]* maxlength="%d"' % (name, width))

        # A save that brings up the combine prompt tells of its cuts first.
        r = self.post_team(id=0, name='Alpha High', abb='ALP', state='Oregonian')
        self.assertIn('alert("Saved. The meet file does not hold these texts whole:\\nState: kept as '
                      '\\"Oregoni\\" (7 of 9 characters)");\nif (confirm(', r.text)
        team = [t for t in self.saved_meet(folder)['teams'] if t['id'] == BETA][0]
        self.assertEqual((team['name'], team['short'], team['abbr']), (LONG_NAME[:31], 'Beta Preparator', 'BETAPRE'))

    def test_duplicate_prompt_and_combine(self):
        folder = self.open(team_meet())
        r = self.post_team(id=0, name='alpha high', abb='alp', fg=2, fd=-1)
        new_id = MAXID + 1
        self.assertIn('There is a duplicated team\\n\\"alpha high\\" (alp)\\nWould you like to combine', r.text)
        self.assertIn('CombineTeams.html?team2=%d&team1=%d' % (new_id, ALPHA), r.text)
        self.assertIn('location.href = "/AthleteList.html?fg=2&fd=-1&ft=0"', r.text)

        # Combines that would lose a team or do nothing change nothing.
        for query in ['team1=%d&team2=%d' % (ALPHA, ALPHA), 'team1=999999&team2=%d' % new_id,
                      'team1=%d&team2=999999' % ALPHA, 'team1=0&team2=%d' % new_id, 'team1=%d' % ALPHA]:
            self.assertEqual(self.srv.get('/CombineTeams.html?' + query).body, b'', query)
        self.assertIn('value="alpha high"', self.srv.get('/EditTeam.html?id=%d' % new_id).text)

        r = self.srv.get('/CombineTeams.html?team2=%d&team1=%d' % (new_id, ALPHA))
        self.assertEqual(r.headers['content-length'], '0')
        # A renamed existing team is checked too, and names are escaped.
        r = self.post_team(id=BETA, name='O\'Brien "A&M" </script>', abb='OB')
        self.assertEqual(redirect_target(r.text), '/AthleteList.html')
        r = self.post_team(id=0, name='o\'brien "a&m" </script>', abb='ob')
        self.assertIn('\\"o\\\'brien \\"a&m\\" \\x3C/script>\\" (ob)', r.text)
        self.assertIn('team1=%d' % BETA, r.text)
        self.assertIn('<title>Edit Team - O\'Brien "A&amp;M" &lt;/script&gt;</title>',
                      self.srv.get('/EditTeam.html?id=%d' % BETA).text)

        teams = [t['id'] for t in self.saved_meet(folder)['teams']]
        self.assertNotIn(new_id, teams)
        self.assertIn(ALPHA, teams)

    def test_scratch_and_unscratch_the_team(self):
        folder = self.open(team_meet())
        page = self.srv.get('/EditTeam.html?id=%d' % ALPHA).text
        self.assertEqual([stat(page, label) for label in
                          ['Total Athletes:', 'Athletes Registered:', 'Participations:', 'Scratched:']], [5, 3, 3, 0])
        r = self.post_team(id=ALPHA, scratch='scratch entire team')
        self.assertEqual(redirect_target(r.text), '/athletelist.html')
        page = self.srv.get('/EditTeam.html?id=%d' % ALPHA).text
        self.assertEqual(stat(page, 'Scratched:'), stat(page, 'Participations:'))
        # The scratch buttons of a new team's form touch nobody (id 0 would
        # be the unattached athletes).
        for new_id in (0, -1):
            r = self.post_team(id=new_id, scratch='Scratch Entire Team')
            self.assertEqual(redirect_target(r.text), '/athletelist.html')
        meet = self.saved_meet(folder)
        self.assertEqual(scratched(meet, ZED) + scratched(meet, BO) + scratched(meet, ANN), [1, 1, 1])
        self.assertEqual(scratched(meet, UMA), [0])
        self.assertEqual({r['entry']['scratched'] for r in meet['relays']}, {0})
        self.assertEqual(len(meet['teams']), 3)

        self.srv.open_meet(folder)
        self.post_team(id=ALPHA, scratch='Unscratch Entire Team')
        self.assertEqual(stat(self.srv.get('/EditTeam.html?id=%d' % ALPHA).text, 'Scratched:'), 0)


class RelayEditorTest(MeetTestCase):
    def post_relay(self, **fields):
        return self.srv.post('/EditRelayTeam.html', form(**fields))

    def test_missing_and_new_relay_teams(self):
        folder = self.open(team_meet())
        for query in ['relayteamid=999999', 'relayteamid=-1', '', 'relayteamid=%d' % ZED]:
            self.assertEqual(redirect_target(self.srv.get('/EditRelayTeam.html?' + query).text),
                             'Error.html?error=Unable+to+find+relay+team.', query)
        self.assertEqual(redirect_target(self.srv.get(
            '/EditRelayTeam.html?relayteamid=0&eventid=%d&teamid=999999' % RELAY).text),
            'Error.html?error=Unable+to+find+team.')
        for event in (999999, DASH):  # none, or not a relay
            self.assertEqual(redirect_target(self.srv.get(
                '/EditRelayTeam.html?relayteamid=0&eventid=%d&teamid=%d' % (event, ALPHA)).text),
                'Error.html?error=Unable+to+find+event.')

        page = self.srv.get('/EditRelayTeam.html?relayteamid=0&eventid=%d&teamid=%d&return=TeamRelays.html%%3fteamid=%d'
                            % (RELAY, ALPHA, ALPHA)).text
        self.assertIn("Boy's 4x100 Relay<br>Alpha High C", page)
        self.assertIn('name="letter" value="C"', page)
        self.assertIn('name="return" value="TeamRelays.html?teamid=%d"' % ALPHA, page)
        # The team's boys by last name; not its girl, nor another team's boy.
        options = re.findall(r'<option value="(\d+)"[^>]*>([^<]*)<', page.split('name="runner1"')[1].split('</select>')[0])
        self.assertEqual(options, [('0', '(none)'), (str(ZED), 'Adams, Zed'), (str(AL), 'Baker, Al'),
                                   (str(BO), 'Cole, Bo'), (str(CY), 'Egan, Cy')])
        self.assertEqual(page.count('buttonDown('), 3 + 1)  # three arrows and the script
        self.assertEqual(page.count('buttonUp('), 3 + 1)

        # The save checks before it adds: no team is left behind.
        new = dict(relayteamid=0, letter='C', eventid=RELAY, teamid=ALPHA, runner0=BO, action='save')
        self.assertEqual(redirect_target(self.post_relay(**new).text), 'Error.html?error=Unable+to+read+seed+mark.')
        for event in (999999, DASH):
            self.assertEqual(redirect_target(self.post_relay(**dict(new, seedmark='', eventid=event)).text),
                             'Error.html?error=Unable+to+find+event.')
        self.assertEqual(redirect_target(self.post_relay(**dict(new, seedmark='', teamid=999999)).text),
                         'Error.html?error=Unable+to+find+team.')
        self.assertEqual(redirect_target(self.post_relay(**dict(new, seedmark='46.10')).text), 'Events.html')
        # A second page that was offered the same letter gets the next one.
        self.post_relay(**dict(new, seedmark='', runner0=0, action='none', **{'return': 'http://evil.example/'}))
        relays = {r['id']: r for r in self.saved_meet(folder)['relays']}
        self.assertEqual(sorted(relays), [RELAY_A, RELAY_B, MAXID + 1, MAXID + 2])
        self.assertEqual(relays[MAXID + 1]['letter'], 'C')
        self.assertEqual(relays[MAXID + 1]['members'][:4], [BO, 0, 0, 0])
        self.assertEqual(relays[MAXID + 1]['entry']['seed'][0], 461000)
        self.assertEqual(relays[MAXID + 2]['letter'], 'D')

    def test_moves_store_nothing_and_save_stores_runners(self):
        folder = self.open(team_meet())
        before = self.srv.get('/TeamRelays.html?teamid=%d' % ALPHA).text
        legs = dict(runner0=ZED, runner1=BO, runner2=AL, runner3=CY, seedmark='45.00', relayteamid=RELAY_A,
                    letter='A', eventid=RELAY, teamid=ALPHA)
        page = self.post_relay(action='movedown', runnerid=0, **legs).text
        self.assertEqual([selected_runner(page, i) for i in range(4)], [BO, ZED, AL, CY])
        self.assertIn('name="relayteamid" value="%d"' % RELAY_A, page)
        # Leg 0 up and the last leg down stay as they are; so does a move
        # without a leg.
        for action, leg in [('MoveUp', 0), ('movedown', 3), ('moveup', 99)]:
            page = self.post_relay(action=action, runnerid=leg, **legs).text
            self.assertEqual([selected_runner(page, i) for i in range(4)], [ZED, BO, AL, CY], action)
        page = self.post_relay(action='moveup', **legs).text
        self.assertEqual(selected_runner(page, 0), ZED)
        self.assertEqual(self.srv.get('/TeamRelays.html?teamid=%d' % ALPHA).text, before)

        # Enter in the seed box saves the stored team; letter, event and
        # team stay; a runner id that names no athlete is not taken.
        r = self.post_relay(**dict(legs, runner0=BO, runner1=ZED, runner2=RELAY_B, runner3=0, seedmark='44.5',
                                   letter='Q', eventid=DASH, teamid=BETA, action='none',
                                   **{'return': 'TeamRelays.html?teamid=%d' % ALPHA}))
        self.assertEqual(redirect_target(r.text), 'TeamRelays.html?teamid=%d' % ALPHA)
        relays = {r['id']: r for r in self.saved_meet(folder)['relays']}
        self.assertEqual(len(relays), 2)
        team = relays[RELAY_A]
        self.assertEqual((team['letter'], team['event'], team['team']), ('A', RELAY, ALPHA))
        self.assertEqual(team['members'][:4], [BO, ZED, AL, 0])
        self.assertEqual(team['entry']['seed'][0], 445000)

    def test_return_targets_and_delete(self):
        folder = self.open(team_meet())
        for ret, target in [('TeamRelays.html?teamid=%d' % ALPHA, 'TeamRelays.html?teamid=%d' % ALPHA),
                            ("x');alert(1);('", 'Events.html'), ('//evil.example/', 'Events.html'),
                            ('Close.html?a=1&b=2', 'Close.html?a=1&b=2')]:
            page = self.srv.get('/EditRelayTeam.html?relayteamid=%d&return=%s'
                                % (RELAY_B, urllib.parse.quote(ret))).text
            self.assertIn("onclick=\"window.location.href='%s';\"" % target.replace('&', '&amp;'), page)
        r = self.srv.get('/DeleteRelayTeam.html?relayteamid=%d&return=http://evil.example/' % RELAY_B)
        self.assertEqual(redirect_target(r.text), 'Events.html')
        r = self.srv.get('/DeleteRelayTeam.html?relayteamid=%d&return=TeamRelays.html%%3fteamid%%3d%d'
                         % (RELAY_A, ALPHA))
        self.assertEqual(redirect_target(r.text), 'TeamRelays.html?teamid=%d' % ALPHA)
        # An id that is no relay team deletes nothing.
        self.srv.get('/DeleteRelayTeam.html?relayteamid=%d' % ZED)
        page = self.srv.get('/TeamRelays.html?teamid=%d' % ALPHA).text
        self.assertNotIn('relayteamid=%d&' % RELAY_A, page)
        meet = self.saved_meet(folder)
        self.assertEqual(meet['relays'], [])
        self.assertIn(ZED, [a['id'] for a in meet['athletes']])


class TeamChangesSurviveACrashTest(MeetTestCase):
    def test_merge_scratch_and_relay_delete_survive_a_kill(self):
        folder = self.open(team_meet())
        twin = MAXID + 1
        self.srv.post('/EditTeam.html', form(id=0, name='Alpha High', abb='ALP'))
        self.srv.post('/EditTeam.html', form(id=ALPHA, scratch='Scratch Entire Team'))
        self.wait_for_autosave(folder, lambda meet: twin in [t['id'] for t in meet['teams']]
                               and scratched(meet, ZED) == [1])
        # Nothing else is changed beside the merge and the delete, so the
        # auto-save writes them only when they mark the meet modified.
        self.srv.get('/CombineTeams.html?team2=%d&team1=%d' % (twin, ALPHA))
        self.srv.get('/DeleteRelayTeam.html?relayteamid=%d' % RELAY_B)

        def saved(meet):
            return (twin not in [t['id'] for t in meet['teams']] and scratched(meet, ZED) == [1]
                    and [r['id'] for r in meet['relays']] == [RELAY_A])
        self.kill_after_autosave(folder, saved)
        self.assertTrue(saved(self.saved_meet(folder)))


if __name__ == '__main__':
    import unittest
    unittest.main()
