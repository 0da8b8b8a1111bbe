"""A long jump's field card on the classic entry page in Debian's Chromium,
headless (tests/browser/classic_signs.mjs): "X" typed for a foul and "-" for
a pass, Calc Best and Save; then every view reads the card as it was
written (the results page, the announcer, /FullResults.txt, /TFRRS.csv and
the team scores), and a text the program cannot read is named on the page
before anything is sent."""
import json
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'http'))

from harness import LorvaneServer, SCENARIO_HANG  # noqa: E402
import resultsmeet  # noqa: E402
from resultsmeet import LJ  # noqa: E402

ED, FIN = 24, 25


def full_results_rows(text):
    """{athlete id: (the R record's fields, [the F records' fields])} of the
    results export."""
    rows, current = {}, None
    for line in text.splitlines():
        fields = line.split('|')
        if fields[0] == 'R':
            current = (fields, [])
            rows[-int(fields[1])] = current
        elif fields[0] == 'F' and current is not None:
            current[1].append(fields)
        else:
            current = None
    return rows


class ClassicSignsBrowserTest(unittest.TestCase):
    def test_field_card_signs_on_the_classic_page(self):
        with LorvaneServer() as srv:
            resultsmeet.write_results_meet(srv, 'Signs')
            srv.open_meet('Signs')
            out = subprocess.run(['node', os.path.join(HERE, 'classic_signs.mjs'), 'http://127.0.0.1:%d' % srv.port],
                                 cwd=HERE, capture_output=True, text=True, timeout=SCENARIO_HANG)
            self.assertEqual(out.returncode, 0, out.stderr + out.stdout)
            seen = json.loads(out.stdout)
            event = json.loads(srv.get('/GetEvent.json?eventid=%d&roundid=1' % LJ).text)
            view = srv.get('/ViewNormalResults.html?eventid=%d&roundid=0' % LJ).text
            announcer = srv.get('/AnnouncerEventView.html?eventid=%d&roundid=0' % LJ).text
            export = full_results_rows(srv.get('/FullResults.txt').text)
            tfrrs = [line.split(',') for line in srv.get('/TFRRS.csv').text.splitlines()]
            teams = json.loads(srv.get('/GetTeamScores.json').text)

        self.assertEqual(seen['refusal'], ['Unreadable mark "zz" in attempt 1 of Ed O\'Neil.\nNothing was saved.'])
        # Fin's 6.50 wins and Ed's 6.05 is second, each with the points of
        # the place; the signs stand in the series as fouls and a pass.
        by_id = {r['iAthleteId']: r for r in event['aResults']}
        self.assertEqual([(r['iAthleteId'], r['iOverallPlace'], r['sMetricMark'], r['sScore'])
                          for r in event['aResults']],
                         [(FIN, 1, '6.50', '10.000'), (ED, 2, '6.05', '8.000')])
        self.assertEqual([f['sMetricMark'] for f in by_id[ED]['aFields'][:3]], ['6.00', 'FOUL', '6.05'])
        self.assertEqual([f['sMetricMark'] for f in by_id[FIN]['aFields'][:3]], ['6.50', 'PASS', 'FOUL'])
        self.assertLess(view.index('Fin Fox'), view.index('Ed O&#39;Neil'))
        self.assertIn('<td class="athlete" align="right">6.50</td><td class="break" align="left">&nbsp;</td>'
                      '<td class="athlete" align="right">10</td>', view)
        self.assertIn('<td>Ed O&#39;Neil</td>', announcer)
        self.assertIn('<td>6.05</td><td>&nbsp;&nbsp;</td><td align=\'right\'>8</td>', announcer)

        # The results export: place, metric mark and points of each, and the
        # series with its signs.
        fin, fin_series = export[FIN]
        ed, ed_series = export[ED]
        self.assertEqual((fin[6], fin[10], fin[13], fin[19]), ('1', '6.50', '650', '10.000000'))
        self.assertEqual((ed[6], ed[10], ed[13], ed[19]), ('2', '6.05', '605', '8.000000'))
        self.assertEqual([s[2:5] for s in ed_series[:3]], [['', '19-08.00', '6.00'], ['FOUL', 'FOUL', 'FOUL'],
                                                           ['', '19-10.00', '6.05']])
        self.assertEqual([s[2] for s in fin_series[:3]], ['', 'PASS', 'FOUL'])
        jumps = {int(r[0]): r for r in tfrrs if r[9] == 'lj'}
        self.assertEqual((jumps[FIN][15], jumps[FIN][18], jumps[FIN][19]), ('6.50', '1', '10.000000'))
        self.assertEqual((jumps[ED][15], jumps[ED][18], jumps[ED][19]), ('6.05', '2', '8.000000'))

        # The team scores: A&M 10, Lee Prep 8.
        men = [t for t in teams if t['iGender'] == 2][0]
        self.assertEqual([(s['sTeamName'], s['sTeamScore']) for s in men['aScores']],
                         [('A&M', '10.000'), ('Lee Prep', '8.000')])


if __name__ == '__main__':
    unittest.main()
