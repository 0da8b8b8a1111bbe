"""Black-box tests of the announcer page (/Announcer.html) and its event
view (/AnnouncerEventView.html) on the meet of announcermeet.py."""
import re
import unittest

from harness import LorvaneServer, redirect_target
from meetcase import MeetTestCase, open_new_meet
import announcermeet
from announcermeet import DASH, E200, HEP, ODD


class AnnouncerTest(MeetTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.count += 1
        open_new_meet(cls.srv, 'announcer', announcermeet.announcer_meet())

    def page(self, path):
        r = self.srv.get(path)
        self.assertEqual(r.status, 200, path)
        return r.text

    def test_session_tree_lists_kinds_rounds_and_combined_parts(self):
        text = self.page('/Announcer.html')
        self.assertTrue(text.startswith('<!DOCTYPE html>'))
        self.assertIn('<title>Lorvane Track & Field - Announcer View</title>', text)
        self.assertIn('<b>Session</b>', text)
        self.assertIn("<div id='sess'>", text)
        self.assertIn("<div id='running'>", text)
        self.assertNotIn("<div id='cross'>", text)
        self.assertEqual(text.count("<div id='E%d'>" % HEP), 1)
        parts = text[text.index("<div id='E%d'>" % HEP):]
        parts = parts[:parts.index('</table></div>')]
        self.assertEqual(re.findall(r'<span>(\d\)) ', parts), ['1)', '2)', '3)'])
        self.assertIn('<span>2) Long Jump</span>', parts)
        self.assertNotIn('view(%d,' % HEP, text)
        for event in (DASH, E200, ODD):
            self.assertEqual(text.count('onclick="view(%d, 0, ' % event), 1, event)
        self.assertNotIn('<Relay>', text)
        self.assertIn('Coach&#39;s &quot;Mile&quot; &amp; &lt;Relay&gt; (<font', text)
        for path in ('/tree.js', '/tree.css', '/jquery-1.7.1.min.js', '/Images/boy.gif', '/Images/-.gif'):
            self.assertEqual(self.srv.get(path).status, 200, path)

    def test_unknown_event_or_round_redirects_to_the_error_page(self):
        for query in ('eventid=999999', '', 'eventid=%d&roundid=1' % DASH, 'eventid=%d&roundid=-1' % HEP):
            text = self.page('/AnnouncerEventView.html?' + query)
            self.assertEqual(redirect_target(text), 'Error.html?error=Unable+to+find+event.', query)

    def test_seeded_round_lists_lanes_without_scores(self):
        text = self.page('/AnnouncerEventView.html?eventid=%d&roundid=0' % DASH)
        self.assertIn('<h2>Boy&#39;s &#49;&#48;&#48; Meters', text)
        self.assertIn("<td align='right'>Lane</td>", text)
        self.assertNotIn('Score', text)
        self.assertNotIn('Overall', text)  # one heat
        self.assertNotIn('SendScoreBoard', text)  # the scoreboard is off
        rows = re.findall(r"<tr><td align='right'>([^<]*)</td><td>&nbsp;&nbsp;</td><td align='right'>(\d*)</td>"
                          r"<td>&nbsp;&nbsp;</td><td>([^<]*)</td>", text)
        self.assertEqual(rows, [('4', '101', 'Al O&#39;Brien'), ('5', '102', 'Bo Bell'), ('DNS', '103', 'Cy Cole')])
        self.assertIn('<td>A&amp;M</td>', text)

    def test_results_entered_after_a_view_show_in_the_next_view(self):
        before = self.page('/AnnouncerEventView.html?eventid=%d&roundid=0' % E200)
        self.assertIn('Heat 2', before)
        self.assertIn("<td align='right'>Lane</td>", before)
        self.assertEqual(self.srv.post('/enterresults.html', announcermeet.POST_200.encode()).text, 'OK')
        text = self.page('/AnnouncerEventView.html?eventid=%d&roundid=0' % E200)
        self.assertIn("<td align='right'>Place</td>", text)
        self.assertIn('<td>Time</td>', text)
        overall = text[text.index('<h3>Overall</h3>'):]
        places = re.findall(r"<tr><td align='right'>([^<]*)</td><td>&nbsp;&nbsp;</td><td align='right'>\d*</td>"
                            r"<td>&nbsp;&nbsp;</td><td>([^<]*)</td>", overall)
        self.assertEqual(places, [('1', 'Cy Cole'), ('2', 'Bo Bell'), ('3', 'Al O&#39;Brien'), ('DQ', 'Dan Dee')])
        heat2 = text[text.index('<h3>Heat 2</h3>'):text.index('<h3>Overall</h3>')]
        self.assertIn("<tr><td align='right'>DQ</td>", heat2)
        self.assertIn("<td align='right'>10</td><td></td>", overall)


class AnnouncerScoreBoardTest(unittest.TestCase):
    def test_send_button_with_the_scoreboard_enabled(self):
        with LorvaneServer(settings={'Enable ScoreBoard': 'True'}) as srv:
            open_new_meet(srv, 'board', announcermeet.announcer_meet())
            text = srv.get('/AnnouncerEventView.html?eventid=%d&roundid=0' % DASH).text
        self.assertIn("value='Send Results to Score Board' onclick='SendScoreBoard(%d, 0)'" % DASH, text)


if __name__ == '__main__':
    unittest.main()
