"""A meet saved by an older page holds a long jumper's "X" as a height
series, as a trial and as the result: every view reads it as no mark.  The
athlete takes no place and is never ranked above the real marks, no page,
sheet or export shows "Invalid Request.", the event waits for the mark on
the team pages, the judge's places page shows "(Invalid)" where the official
has something to put right, and the meet file keeps the bytes it held."""
import html
import json
import re
import unittest

from meetcase import MeetTestCase
import resultsmeet
from resultsmeet import LJ, E, F
from test_scoreboard_display import ScreenReader

SERIES = (100, 4)  # "x": one miss, as a height series


def jump(cm):
    return (cm, 2)


def kept_meet():
    """The results meet with the long jump's two rows marked: O'Neil's "X"
    kept as a height series (his trials 6.00, X, 6.05), Fox 5.98."""
    meet = resultsmeet.results_meet()
    rounds = [e for e in meet['events'] if e['id'] == LJ][0]['rounds']
    rounds[0]['rows'] = [
        {'athlete': E, 'heat': 0, 'lane': 0, 'mark': SERIES, 'attempts': [jump(600), SERIES, jump(605)]},
        {'athlete': F, 'heat': 0, 'lane': 1, 'mark': jump(598), 'attempts': [jump(598), (0, 0), (0, 0)]},
    ]
    return meet


def text_of(page):
    return ' '.join(html.unescape(re.sub(r'<[^>]*>', ' ', page).replace('&nbsp;', ' ')).split())


class MarksOfAnotherKindTest(ScreenReader, MeetTestCase):
    def setUp(self):
        self.folder = self.open(kept_meet())

    def get(self, path):
        r = self.srv.get(path)
        self.assertEqual(r.status, 200, path)
        self.assertNotIn('Invalid Request.', r.text, path)
        return r.text

    def test_the_results_views_place_the_real_marks_and_show_no_mark(self):
        # Fox first with 5.98 (19-07.25); O'Neil without a place or a mark,
        # his series 6.00, nothing for the "X", 6.05.
        text = text_of(self.get('/ViewNormalResults.html?eventid=%d&roundid=0' % LJ))
        self.assertIn("Score 1. Fin Fox Jr A&M 19-07.25 5.98 19-07.25 5.98 "
                      "Ed O'Neil Jr Lee Prep 19-08.00 6.00 19-10.00 6.05", text)
        announcer = text_of(self.get('/AnnouncerEventView.html?eventid=%d&roundid=0' % LJ))
        self.assertTrue(announcer.endswith("Score 1 Fin Fox Jr A&M 19-07.25 5.98 Ed O'Neil Jr Lee Prep"), announcer)

        rows = {r['sLName']: r for r in json.loads(self.get('/GetEvent.json?eventid=%d&roundid=1' % LJ))['aResults']}
        self.assertEqual((rows['Fox']['iOverallPlace'], rows["O'Neil"]['iOverallPlace']), (1, 0))
        self.assertEqual((rows["O'Neil"]['sMetricMark'], rows["O'Neil"]['sEnglishMark']), ('', ''))
        self.assertEqual([(f['sMetricMark'], f['sVerticalMark']) for f in rows["O'Neil"]['aFields'][:3]],
                         [('6.00', ''), ('', ''), ('6.05', '')])

    def test_the_scoreboard_and_the_statistics_count_the_real_mark_alone(self):
        r = self.srv.get('/ScoreBoardSend.html?command=EventResults&eventid=%d&roundid=0' % LJ)
        self.assertEqual((r.status, r.body), (200, b''))
        self.assertNotIn('Invalid Request.', self.screen())
        # Fox alone, first with 5.98: O'Neil has no mark to show.
        self.assertEqual(self.texts()[90], {10: '1', 110: 'Fox, Fin', 580: 'AM', 780: '5.98'})
        self.assertEqual(self.rows(), [(90, 'Fox, Fin')])
        self.assertIn('Entries: 9 Entries /w Results: 1', text_of(self.get('/Stats.html')))

    def test_the_exports_write_no_mark(self):
        full = self.get('/FullResults.txt').splitlines()
        jump = [line for line in full if line.startswith('R|') and line.split('|')[4] == str(-LJ)]
        # Fields: place, heat place, heat, lane, metric, English, time, value, unit.
        self.assertEqual([line.split('|')[6:15] for line in jump],
                         [['1', '1', '1', '2', '5.98', '19-07.25', '', '598', '2'],
                          ['0', '0', '1', '1', '', '', '', '0', '0']])
        start = full.index(jump[1])
        self.assertEqual(full[start + 1:start + 4], ['F|1||19-08.00|6.00|||', 'F|2||||||', 'F|3||19-10.00|6.05|||'])

        tfrrs = [line.split(',') for line in self.get('/TFRRS.csv').splitlines() if ',Long Jump,' in line]
        # Last name, mark, metric flag, place.
        self.assertEqual([(f[5], f[15], f[16], f[18]) for f in tfrrs], [('Fox', '5.98', '1', '1'), ("O'Neil", '', '', '0')])

        xml = self.get('/xmlResults.xml')
        oneil = xml[xml.index("<l_name>O'Neil</l_name>"):]
        oneil = oneil[:oneil.index('</result>')]
        for part in ('<overall_place></overall_place>', '<mark_english></mark_english>', '<mark_metric></mark_metric>'):
            self.assertIn(part, oneil)
        self.assertNotIn('<mark_height>x</mark_height>', oneil)

    def test_the_judges_page_shows_invalid_where_the_official_must_look(self):
        text = text_of(self.get('/JD.html?eventid=%d&roundid=0' % LJ))
        # Fox first; O'Neil's trials 6.00, (Invalid), 6.05 in feet and
        # metres, his team, then his result in both units.
        self.assertTrue(text.endswith("English Metric 1. Fin Fox 19-07.25 5.98 AM 19-07.25 5.98 "
                                      "Ed O'Neil 19-08.00 6.00 (Invalid) (Invalid) 19-10.00 6.05 LP "
                                      "(Invalid) (Invalid)"), text)

    def test_the_event_waits_for_the_mark_and_the_file_keeps_its_bytes(self):
        men = [o for o in json.loads(self.get('/GetTeamScores.json')) if o['iGender'] == 2][0]
        self.assertEqual((men['iCount'], men['aWaiting']), (0, ["Boy's Long Jump: 1 row without a mark"]))
        saved = self.saved_meet(self.folder)
        rows = [e for e in saved['events'] if e['id'] == LJ][0]['rounds'][0]['rows']
        oneil = [r for r in rows if r['athlete'] == E][0]
        self.assertEqual((oneil['mark'], oneil['attempts'][1]), (SERIES, SERIES))


if __name__ == '__main__':
    unittest.main()
