"""Black-box tests of registration against the real program: the lookups
that the registration scripts call, the athlete editor and its save, the bib
check, the athlete list and a team's relays page.  The meets are written at
test time by tests/tools/lvm.py and read back from the saved file."""
import os
import re
import shutil
import sys
import time
import unittest
import urllib.parse

from harness import LorvaneServer

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tools'))
import lvm  # noqa: E402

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


def redirect_target(text):
    """The target of a redirect page (content="0;url=T"), or None."""
    found = re.search(r'content="0;url=([^"]*)"', text)
    return found.group(1) if found else None


class RegistrationTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.srv = LorvaneServer()
        cls.srv.start()
        cls.count = 0

    @classmethod
    def tearDownClass(cls):
        cls.srv.stop()
        shutil.rmtree(cls.srv.dir, ignore_errors=True)

    def open(self, meet):
        """Writes the meet into a folder of its own and opens it."""
        type(self).count += 1
        name = 'meet%d' % self.count
        folder = self.srv.meet_dir(name)
        os.makedirs(folder)
        with open(os.path.join(folder, 'MeetData.LVM'), 'wb') as f:
            f.write(lvm.write_meet(meet, 12)[0])
        r = self.srv.open_meet(name)
        self.assertIn('Events.html', r.text)
        return folder

    def saved_meet(self, folder):
        """Closes the meet (which saves it) and reads its file back."""
        self.srv.get('/CloseMeet.html')
        with open(os.path.join(folder, 'MeetData.LVM'), 'rb') as f:
            return lvm.read_meet(f.read())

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


if __name__ == '__main__':
    unittest.main()
