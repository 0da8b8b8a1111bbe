"""Black-box tests of the browser scoreboard's screen (/ScoreboardStuff.html),
the push of the heat it follows (/FourceLynxScoreboard.html) and the
scoreboard setup form (/ScoreBoardSetup.html), against the real program.

The meet (gender wording "Men's"): event 7, a 100 m of one round in two
heats with their winds; event 8, a 400 m of one heat with ten results;
event 9, a long jump with a FOUL row."""
import os
import re
import time
import unittest

from harness import LorvaneServer, redirect_target, wait_until
from meetcase import MeetTestCase

DIV = re.compile(r'<div style="[^"]*left: (-?\d+)px; top: (-?\d+)px;[^"]*">([^<]*)</div>\n')


def display_meet():
    athletes = [{'id': i, 'gender': 2, 'first': 'Al', 'last': 'Runner%02d' % i, 'team': 1} for i in range(10, 30)]
    dash = [{'athlete': 10 + i, 'heat': i // 2, 'lane': i % 2, 'mark': (110000 + 1000 * i, 3, 2)} for i in range(4)]
    long400 = [{'athlete': 20 + i, 'heat': 0, 'lane': i, 'mark': (500000 + 1000 * i, 3, 2)} for i in range(10)]
    jump = [{'athlete': 10, 'heat': 0, 'lane': 0, 'mark': (2000, 2, 2)},
            {'athlete': 11, 'heat': 0, 'lane': 1, 'mark': (-2, 2)}]
    return {
        'name': 'Display Meet', 'title': '', 'maxid': 30, 'round_counter': 3, 'gender_wording': 0,
        'events': [
            {'id': 7, 'name': '100 Meters', 'code': '100', 'gender': 2, 'type': 4, 'nrounds': 1, 'wind': 1,
             'rounds': [{'id': 1, 'status': 1, 'rows': dash, 'heat_winds': [(1012, 5), (1003, 5)]}]},
            {'id': 8, 'name': '400 Meters', 'code': '400', 'gender': 2, 'type': 4, 'nrounds': 1,
             'rounds': [{'id': 2, 'status': 1, 'rows': long400}]},
            {'id': 9, 'name': 'Long Jump', 'code': 'LJ', 'gender': 2, 'type': 1, 'nrounds': 1,
             'rounds': [{'id': 3, 'status': 1, 'attempts': 3, 'rows': jump}]},
        ],
        'teams': [{'id': 0, 'name': 'Unattached'}, {'id': 1, 'name': 'Alpine', 'abbr': 'ALP'}],
        'athletes': athletes,
        'divisions': [],
    }


ALL_SHOWN = 'enable=&Display_DQ=on&Display_FOUL=on&Display_NH=on&Display_DNF=on&Display_FS=on' \
            '&Display_PASS=on&Display_DNS=on&Display_NM=on'


class ScreenReader:
    """What a test case of a program (self.srv) reads off the screen."""

    def screen(self):
        r = self.srv.get('/ScoreboardStuff.html')
        self.assertEqual(r.status, 200)
        return r.text

    def texts(self, html=None):
        """The screen's texts as {top: {left: text}}: the last div of each
        outlined text (34 divs) is the text itself."""
        html = self.screen() if html is None else html
        divs = DIV.findall(html)
        self.assertEqual(len(divs) % 34, 0)
        self.assertEqual(DIV.sub('', html), '')
        out = {}
        for left, top, text in divs[33::34]:
            out.setdefault(int(top), {})[int(left)] = text
        return out

    def rows(self, texts=None):
        """Name cells of the rows, top to bottom (the ordinary round's name
        column), with their tops."""
        texts = self.texts() if texts is None else texts
        return [(top, cells.get(110, '')) for top, cells in sorted(texts.items()) if 90 <= top < 675]



class DisplayTest(ScreenReader, MeetTestCase):
    @classmethod
    def setUpClass(cls):
        cls.srv = LorvaneServer(settings={'ScoreBoard Lines': '7', 'ScoreBoard Page': '3',
                                          'Enable ScoreBoard': 'FALSE'})
        cls.srv.start()
        cls.count = 0

    def show(self, event, round_id=0):
        r = self.srv.get('/ScoreBoardSend.html?command=EventResults&eventid=%d&roundid=%d' % (event, round_id))
        self.assertEqual((r.status, r.body), (200, b''))

    def post_setup(self, body):
        return self.srv.post('/ScoreBoardSetup.html', body.encode())

    def settings_file(self):
        with open(os.path.join(self.srv.app_dir, 'Settings.dat')) as f:
            return f.read()

    def test_no_meet_open_answers_an_empty_screen(self):
        self.srv.get('/CloseMeet.html')
        r = self.srv.get('/ScoreboardStuff.html')
        self.assertEqual((r.status, r.body), (200, b''))

    def test_team_scores_with_nothing_scored_show_the_title_alone(self):
        meet = display_meet()
        for event in meet['events']:
            for result in event['rounds'][0]['rows']:
                del result['mark']  # no results yet: nothing to score
        self.open(meet)
        r = self.srv.get('/ScoreBoardSendTeamScores.html?gender=0&division=0')
        self.assertEqual((r.status, r.body), (200, b''))
        html = self.screen()
        self.assertEqual(html.count('<div'), 34)
        # At 50 points the title is wider than its 1000 pixels: it is set
        # smaller to fit.
        self.assertTrue(html.endswith(
            '<div style="width: 1000px; height: 77px; position: absolute; left: 10px; top: 10px; color: #FFFF00; '
            'font-weight: bold; font-size: 46pt; clip:rect(0px,1000px,77px,0px); text-align: center; '
            'white-space:nowrap; font-family:arial,sans-serif;">Men\'s and Women\'s Team Scores</div>\n'), html[-400:])

    def test_pages_turn_every_five_seconds_while_the_screen_is_asked_for(self):
        self.open(display_meet())
        # Before the round is shown: the page's five seconds start later.
        started = time.monotonic()
        self.show(8)
        first = ['Runner%02d, Al' % i for i in range(20, 28)]
        second = ['Runner%02d, Al' % i for i in range(28, 30)]
        shown = self.rows()
        self.assertEqual(shown, list(zip(range(90, 609, 74), first)))
        seen = []

        def poll(names):
            current = [name for _, name in self.rows()]
            if not seen or seen[-1] != current:
                seen.append(current)
            return current == names
        self.assertTrue(wait_until(lambda: poll(second)), seen)
        # More than five whole seconds on the clock, so at least five real ones.
        self.assertGreaterEqual(time.monotonic() - started, 5.0)
        self.assertTrue(wait_until(lambda: poll(first)), seen)
        self.assertEqual(seen, [first, second, first])

    def test_foul_row_and_its_display_flag(self):
        self.open(display_meet())
        self.assertEqual(redirect_target(self.post_setup(ALL_SHOWN).text), '/SetupMeet.html')
        self.show(9)
        texts = self.texts()
        # Kind 0 columns: place 10, name 110, mark 780.
        self.assertEqual(texts[164].get(10), 'UL')
        self.assertEqual(texts[164].get(110), 'Runner11, Al')
        self.assertNotIn(780, texts[164])
        self.assertEqual(texts[90].get(10), '1')
        self.assertIn(780, texts[90])
        self.assertEqual(redirect_target(self.post_setup(ALL_SHOWN.replace('&Display_FOUL=on', '')).text),
                         '/SetupMeet.html')
        self.assertEqual(self.rows(), [(90, 'Runner10, Al')])
        self.post_setup(ALL_SHOWN)
        # A result typed in shows on the next screen: the screen kept from
        # before is not used again.
        self.assertEqual(self.texts()[164].get(10), 'UL')
        r = self.srv.post('/enterresults.html', b'eventid=9&roundid=0&fields=0&ids=[11,]&final=[21.00m,]')
        self.assertEqual(r.text, 'OK')
        texts = self.texts()
        self.assertEqual((texts[90].get(10), texts[90].get(110)), ('1', 'Runner11, Al'))
        self.assertEqual(texts[164].get(110), 'Runner10, Al')

    def test_setup_form_and_its_post(self):
        html = self.srv.get('/ScoreBoardSetup.html').text
        self.assertIn('Score Board Setup', html)
        self.assertIn('Enable Score Board:&nbsp;', html)
        self.assertEqual(len(re.findall(r'name="Display_[A-Z]+" value="on" checked="checked"', html)), 8)
        self.assertRegex(html, r'name="lines" size="2" value="7"')
        # Without `enable` and `lines`: off, and Lines as it was; an address
        # longer than the setting holds is cut.
        r = self.post_setup('ip=' + 'h' * 600 + '&port=5001&page=4&' + ALL_SHOWN)
        self.assertEqual(redirect_target(r.text), '/SetupMeet.html')
        saved = self.settings_file()
        self.assertIn('Enable ScoreBoard = FALSE', saved)
        self.assertIn('ScoreBoard Lines = 7', saved)
        self.assertIn('ScoreBoard Page = 4', saved)
        self.assertIn('ScoreBoard Port = 5001', saved)
        self.assertIn('ScoreBoard Auto Resend = FALSE', saved)
        ip = re.search(r'^ScoreBoard IP = (h*)$', saved, re.M)
        self.assertIsNotNone(ip, saved)
        self.assertEqual(len(ip.group(1)), 513)
        html = self.srv.get('/ScoreBoardSetup.html').text
        self.assertIn('name="page" size="2" value="4"', html)
        self.assertRegex(html, r'name="enable" value="on" id="enable" />')
        # Enable and Auto Resend come back on.
        self.post_setup('enable=ON&autoResend=x&lines=3')
        saved = self.settings_file()
        self.assertIn('Enable ScoreBoard = TRUE', saved)
        self.assertIn('ScoreBoard Auto Resend = TRUE', saved)
        self.assertIn('ScoreBoard Lines = 3', saved)
        self.post_setup(ALL_SHOWN)

    def test_the_pushed_heat_is_followed(self):
        self.open(display_meet())
        self.show(8)
        reply = self.srv.raw(b'GET /FourceLynxScoreboard.html?eventid=7&roundid=1&heat=1 HTTP/1.1\r\n'
                             b'Host: board\r\n\r\n')
        self.assertEqual(reply, b'')
        texts = self.texts()
        self.assertEqual(self.rows(texts), [(90, 'Runner10, Al'), (164, 'Runner11, Al')])
        self.assertEqual(texts[10][10], "Men's 100 Meters")
        self.assertEqual(texts[675][10], 'Section 1 of 2')
        self.assertRegex(texts[675][600], r'^Wind: \+?1\.2')
        # The second heat has its own wind.
        self.srv.get('/FourceLynxScoreboard.html?eventid=7&roundid=1&heat=2')
        texts = self.texts()
        self.assertEqual(self.rows(texts), [(90, 'Runner12, Al'), (164, 'Runner13, Al')])
        self.assertRegex(texts[675][600], r'^Wind: \+?0\.3')
        # A push without an event keeps the heat; hostile numbers show nothing.
        self.srv.get('/FourceLynxScoreboard.html')
        self.assertEqual(self.rows()[0][1], 'Runner12, Al')
        for query in ('eventid=7&roundid=-2147483648&heat=1', 'eventid=7&roundid=1&heat=99999999999',
                      'eventid=2147483647&roundid=1&heat=1', 'eventid=7&roundid=99999999999&heat=1'):
            with self.subTest(query):
                self.srv.get('/FourceLynxScoreboard.html?' + query)
                self.assertEqual(self.rows(), [])
        # A choice from the announcer stops following.
        self.show(8)
        self.assertEqual(self.rows()[0][1], 'Runner20, Al')



class ReadmeTest(ScreenReader, MeetTestCase):
    """The README's way to the screen, on a program of its own: black until
    the scoreboard is switched on in Score Board Settings and a round is
    sent from the announcer."""

    def test_switched_on_then_sent_from_the_announcer(self):
        self.open(display_meet())
        self.assertEqual(self.texts(), {})
        view = '/AnnouncerEventView.html?eventid=8&roundid=0'
        self.assertNotIn('Send Results to Score Board', self.srv.get(view).text)
        r = self.srv.post('/ScoreBoardSetup.html', b'enable=on&ip=&port=0&autoResend=on')
        self.assertEqual(redirect_target(r.text), '/SetupMeet.html')
        self.assertIn("<input type='button' value='Send Results to Score Board' onclick='SendScoreBoard(8, 0)'>",
                      self.srv.get(view).text)
        # What the button asks for (the announcer page's SendScoreBoard).
        self.assertIn('"ScoreBoardSend.html?command=eventresults&eventid=" + iEventId + "&roundid=" + iRoundId',
                      self.srv.get('/Announcer.html').text)
        self.assertEqual(self.srv.get('/ScoreBoardSend.html?command=eventresults&eventid=8&roundid=0').status, 200)
        self.assertEqual([name for _, name in self.rows()][:2], ['Runner20, Al', 'Runner21, Al'])


if __name__ == '__main__':
    unittest.main()
