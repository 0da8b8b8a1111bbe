"""The browser scoreboard's display page (/Scoreboard.html) in Debian's
Chromium, headless: it shows the board and follows a change of what it
shows, which it asks for again every second (team scores, then a round),
with the rows' texts in line and no script errors; on a 1280 x 720 screen
a cross-country race's or road race's rows, with places, times and team
places or place points, and the box under them fit.  The screenshots of the board are kept to be looked at
(harness.screenshot_folder)."""
import json
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'http'))

from harness import LorvaneServer, SCENARIO_HANG, screenshot_folder  # noqa: E402
from meetcase import open_new_meet  # noqa: E402
from test_crosscountry_results import KINDS, RACE_LINES, expected  # noqa: E402
from test_crosscountry_scores import RACE, race_meet  # noqa: E402
from test_scoreboard_display import display_meet  # noqa: E402


class ScoreboardBrowserTest(unittest.TestCase):
    def test_the_board_follows_what_is_chosen(self):
        screenshot = os.path.join(screenshot_folder(), 'scoreboard-board.png')
        with LorvaneServer() as srv:
            open_new_meet(srv, 'Board', display_meet())
            out = subprocess.run(['node', os.path.join(HERE, 'scoreboard.mjs'), 'http://127.0.0.1:%d' % srv.port,
                                  screenshot], cwd=HERE, capture_output=True, text=True, timeout=SCENARIO_HANG)
            self.assertEqual(out.returncode, 0, out.stderr)
            seen = json.loads(out.stdout)

        self.assertEqual(seen['errors'], [])
        self.assertEqual((seen['boardBox']['width'], seen['boardBox']['height']), (1024, 768))
        # The team screen: every complete round scored, though no page showed
        # one (Alpine's 29 in the 100 m, 39 in the 400 m, 10 in the long jump).
        self.assertEqual([t['text'] for t in seen['teamScores']],
                         ["Men's and Women's Team Scores", '1', 'Alpine', '78', 'After 3 Events'])

        texts = seen['round']
        self.assertEqual(texts[0]['text'], "Men's 400 Meters")
        names = [t for t in texts if t['text'].startswith('Runner')]
        self.assertEqual([t['text'] for t in names], ['Runner%02d, Al' % i for i in range(20, 28)])
        # The rows stand one under the other, 74 pixels apart, each row's
        # cells on one line.
        self.assertEqual({t['left'] for t in names}, {names[0]['left']})
        self.assertEqual([t['top'] - names[0]['top'] for t in names], [74 * i for i in range(8)])
        for name in names:
            row = [t for t in texts if t['top'] == name['top']]
            self.assertEqual(len(row), 4, row)  # place, name, team, mark
        self.assertTrue(os.path.getsize(screenshot) > 0)

    def test_a_race_fits_a_1280_by_720_screen(self):
        for kind, round_name, shown in KINDS:
            with self.subTest(kind=kind):
                # The board shows nothing for a runner of no scoring team.
                self.check_race_board(kind, round_name.decode(), expected(['' if s == 'X' else s for s in shown]))

    def check_race_board(self, kind, round_name, want_lines):
        screenshot = os.path.join(screenshot_folder(), 'scoreboard-race%d-1280x720.png' % kind)
        with LorvaneServer() as srv:
            meet = race_meet()
            meet['events'][0]['type'] = kind
            open_new_meet(srv, 'Race', meet)
            # The race typed as its entry page sends it, every line a runner.
            for row, (bib, time) in enumerate(RACE_LINES):
                srv.get('/UpdateCCResults.html?eventid=%d&rowid=%d&bib=%d' % (RACE, row, bib))
                if time:
                    srv.get('/UpdateCCResults.html?eventid=%d&rowid=%d&time=%s' % (RACE, row, time))
            out = subprocess.run(['node', os.path.join(HERE, 'race_board.mjs'), 'http://127.0.0.1:%d' % srv.port,
                                  str(RACE), 'Runner08, Rae', screenshot],
                                 cwd=HERE, capture_output=True, text=True, timeout=SCENARIO_HANG)
            self.assertEqual(out.returncode, 0, out.stderr)
            seen = json.loads(out.stdout)

        self.assertEqual(seen['errors'], [])
        self.assertEqual((seen['width'], seen['height']), (1280, 720))
        texts = seen['texts']
        # Every text, the box under the rows included, on the screen.
        for t in texts:
            self.assertTrue(t['left'] >= 0 and t['top'] >= 0 and t['right'] <= 1280 and t['bottom'] <= 720, t)
        self.assertEqual(texts[0]['text'], "Women's 5000 Meters")
        self.assertEqual(texts[-1]['text'], round_name)
        # The first page: eight runners, each line its place, name, team,
        # time (when the runner has one) and team place or place points
        # (when it has them).
        lines = {}
        for t in texts[1:-1]:
            lines.setdefault(round(t['top']), []).append(t['text'])
        want = [[str(place), '%s, Rae' % last, team] + [x for x in (time, points) if x]
                for (last, place, time, points), team in zip(want_lines, TEAM_ABBREVS)]
        self.assertEqual([lines[top] for top in sorted(lines)], want)

# The teams of the race's first eight runners.
TEAM_ABBREVS = ['ALP', 'BIR', 'ALP', 'UNAT', 'BIR', 'DAL', 'ALP', 'BIR']


if __name__ == '__main__':
    unittest.main()
