"""Runners registered with bibs on the athlete editor in Debian's Chromium,
headless, and their race typed on its entry page at once, without the
meet being opened again (tests/browser/race_bibs.mjs): each line names its
runner with a place and a team place, the team scores stand under the
lines and on the race's results page, and a bib another athlete wears is
refused with the wearer's name.  Last, a bib changed on the older edit
form: the runner's line names nobody until his new bib is typed there.
The meet sets no bib ranges; Bo Birk already wears 99."""
import json
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'http'))

from harness import LorvaneServer, SCENARIO_HANG, screenshot_folder  # noqa: E402
from meetcase import open_new_meet  # noqa: E402

RACE = 1
BIRCH, ONEIL = 11, 12
ONEIL_NAME = "O'Neil A&M"


def race_meet():
    """A boys' 5000 m cross-country race scored by two runners a team,
    three taking team places; Birch and O'Neil A&M; Bo Birk of Birch with
    bib 99, not in the race."""
    return {
        'name': 'Race Day', 'title': '', 'maxid': 50, 'round_counter': 2, 'bibs': '', 'gender_wording': 0,
        'events': [{'id': RACE, 'name': '5000 Meters', 'code': '5K', 'gender': 2, 'type': 128, 'nrounds': 1,
                    'cc_scoring': 2, 'cc_displacing': 3, 'rounds': [{'id': 1}]}],
        'teams': [{'id': 0, 'name': 'Unattached', 'abbr': 'UNAT', 'non_scoring': 1},
                  {'id': BIRCH, 'name': 'Birch', 'abbr': 'BIR'}, {'id': ONEIL, 'name': ONEIL_NAME, 'abbr': 'OAM'}],
        'athletes': [{'id': 21, 'gender': 2, 'first': 'Bo', 'last': 'Birk', 'team': BIRCH, 'bib': '99'}],
    }


# In finish order: Birch's runners take team places 1, 3 and 5, O'Neil
# A&M's 2, 4 and 6.
RUNNERS = [{'first': 'Al', 'last': 'Ames', 'team': 'Birch', 'bib': '601'},
           {'first': 'Sean', 'last': "O'Brien", 'team': ONEIL_NAME, 'bib': '602'},
           {'first': 'Cal', 'last': 'Cole', 'team': 'Birch', 'bib': '603'},
           {'first': 'Dan', 'last': 'Dunn', 'team': ONEIL_NAME, 'bib': '604'},
           {'first': 'Eli', 'last': 'Eng', 'team': 'Birch', 'bib': '605'},
           {'first': 'Finn', 'last': 'Fox', 'team': ONEIL_NAME, 'bib': '650'}]
TAKEN = {'first': 'Gus', 'last': 'Gray', 'team': 'Birch', 'bib': '99'}
TEAM_ROWS = [["Men's 5000 Meters Team Scores"], ['Place', 'Team', 'Score', 'Runners'],
             ['1.', 'Birch', '4', '1 3 (5)'], ['2.', ONEIL_NAME, '6', '2 4 (6)']]


class RaceBibsBrowserTest(unittest.TestCase):
    def test_registered_runners_are_found_at_once(self):
        shots = screenshot_folder()
        with LorvaneServer() as srv:
            open_new_meet(srv, 'Race Day', race_meet())
            out = subprocess.run(['node', os.path.join(HERE, 'race_bibs.mjs'), 'http://127.0.0.1:%d' % srv.port,
                                  str(RACE), json.dumps(RUNNERS), json.dumps(TAKEN), '660'],
                                 cwd=HERE, env=dict(os.environ, LORVANE_SCREENSHOTS=shots),
                                 capture_output=True, text=True, timeout=SCENARIO_HANG)
            self.assertEqual(out.returncode, 0, 'race_bibs.mjs failed (screenshot in %s):\n%s' % (shots, out.stderr))
            seen = json.loads(out.stdout)

        self.assertEqual(seen['errors'], [])
        self.assertEqual(seen['bibStatus'], ['Bib #%s Available' % r['bib'] for r in RUNNERS])
        self.assertEqual(seen['takenStatus'], 'Bib #99 is already assigned to Bo Birk.')
        self.assertEqual(seen['takenSave'], 'Bib #99 is already assigned to Bo Birk. Nothing was saved.')
        self.assertEqual(seen['lines'], [['%d)' % (i + 1), '%s %s' % (r['first'], r['last']), r['team'], str(i + 1)]
                                         for i, r in enumerate(RUNNERS)])
        # Finn Fox's bib changed from 650 to 660 on the older form.
        self.assertEqual(seen['oldFormStatus'], 'Bib #660 Available')
        self.assertEqual(seen['oldBibLine'], ['', '(Not Registered)', '', ''])
        self.assertEqual(seen['newBibLine'], ['6)', 'Finn Fox', ONEIL_NAME, '6'])
        self.assertEqual(seen['table'], TEAM_ROWS)
        # The results page: place, name, team and team place of each runner.
        self.assertEqual(seen['results']['teams'], TEAM_ROWS)
        rows = [line.split('\t') for line in seen['results']['text'].splitlines()]
        self.assertEqual([(r[0], r[1], r[3], r[6]) for r in rows if len(r) > 6 and r[0].endswith('.')],
                         [('%d.' % (i + 1), '%s %s' % (r['first'], r['last']), r['team'], str(i + 1))
                          for i, r in enumerate(RUNNERS)])
        # Finn Fox's bib changed from 650 to 660 on the older form.
        self.assertEqual(seen['oldFormStatus'], 'Bib #660 Available')
        self.assertEqual(seen['oldBibLine'], ['', '(Not Registered)', '', ''])
        self.assertEqual(seen['newBibLine'], ['6)', 'Finn Fox', ONEIL_NAME, '6'])

if __name__ == '__main__':
    unittest.main()
