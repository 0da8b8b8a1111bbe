"""Black-box tests of the combined-event results page (/MultiResults.html)
and the older announcer page's lists, on the meet of announcermeet.py with
its results entered through the classic results form."""
import re

from harness import redirect_target
from meetcase import MeetTestCase, open_new_meet
import announcermeet
from announcermeet import A, DASH, E400, GLJ, HEP, PENT


class AnnouncerListsTest(MeetTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        open_new_meet(cls.srv, 'lists', announcermeet.announcer_meet())
        cls.posted = announcermeet.post_results(cls.srv)

    def page(self, path):
        r = self.srv.get(path)
        self.assertEqual(r.status, 200, path)
        return r.text

    def test_combined_standing_shares_places_and_escapes_names(self):
        self.assertEqual(self.posted, ['OK'] * 5)
        text = self.page('/MultiResults.html?eventid=%d' % HEP)
        self.assertIn('<b>Girl&#39;s Heptathlon</b>', text)
        self.assertIn('<td>After 3 Events</td>', text)
        rows = re.findall(r'<tr><td align="right">(\d+)\.</td><td></td><td>([^<]*)</td><td></td><td>([^<]*)</td>'
                          r'<td width="50"></td><td align="right">(\d+)</td></tr>', text)
        self.assertEqual([(r[0], r[1], r[2]) for r in rows],
                         [('1', 'Gia Gold', 'Lee Prep'), ('1', 'Ann &quot;Jo&quot; &lt;b&gt;Oak&lt;/b&gt;', 'A&amp;M'),
                          ('3', 'Kay O&#39;Hara', 'Unattached')])
        self.assertEqual(rows[0][3], rows[1][3])
        self.assertGreater(int(rows[1][3]), int(rows[2][3]))
        self.assertNotIn('<b>Oak', text)
        self.assertTrue(text.startswith('<html>'))
        self.assertTrue(text.rstrip().endswith('</html>'))

    def test_combined_event_without_results_and_unknown_events(self):
        text = self.page('/MultiResults.html?eventid=%d' % PENT)
        self.assertIn('<td>After 0 Events</td>', text)
        self.assertNotIn('<td align="right">1.</td>', text)
        for query in ('eventid=999999', ''):
            self.assertEqual(redirect_target(self.page('/MultiResults.html?' + query)),
                             'Error.html?error=Event+Not+Found.', query)

    def test_event_lists_enable_seeded_rounds_and_end_combined_events_with_an_overview(self):
        text = self.page('/AnnouncerResultsList.html')
        self.assertIn('onclick="ViewEvent(%d, 0)" disabled>' % E400, text)
        self.assertIn('onclick="ViewEvent(%d, 0)">' % DASH, text)
        self.assertIn('onclick="ViewEvent(%d, 0)">' % GLJ, text)
        overview = '<tr><td>Girl&#39;s Heptathlon Overview</td><td align="right"><input type="button" value="View" ' \
                   'onclick="ViewResults(%d, 4)"></td></tr>' % HEP
        self.assertIn(overview, text)
        self.assertLess(text.index('ViewEvent(%d, 2)' % HEP), text.index(overview))
        self.assertIn('ViewResults(%d, 2)' % PENT, text)
        self.assertIn('Coach&#39;s &quot;Mile&quot; &amp; &lt;Relay&gt;', text)
        for topic in ('Running Events', 'Field Events', 'Combined Events'):
            self.assertIn("/help.html#Announcer- %s'" % topic, text)
        self.assertIn('<a name="Announcer- Combined Events"></a>', self.page('/help.html'))
        # The list is kept between requests, but not past a change: seeding
        # the 400 m brings its button to life.
        self.assertEqual(self.page('/AnnouncerResultsList.html'), text)
        r = self.srv.post('/SeedEvent.html', 'eventid=%d&roundid=0&to=3&break=[0]&athleteids=[%d]' % (E400, A))
        self.assertEqual(r.status, 200)
        self.assertIn('onclick="ViewEvent(%d, 0)">' % E400, self.page('/AnnouncerResultsList.html'))

    def test_team_list_button_page_and_construction_notices(self):
        teams = self.page('/AnnouncerTeamsList.html')
        self.assertEqual(re.findall(r'<tr><td>([^<]*)</td><td align="right"><input type="button" value="View" '
                                    r'onclick="ViewTeam\((\d+)\)"></td></tr>', teams),
                         [('Unattached', '0'), ('Lee Prep', '10'), ('A&amp;M', '11')])
        buttons = self.page('/AnnouncerEventList2.html')
        self.assertIn('value="Boy&#39;s &#49;&#48;&#48; Meters Timed Finals" onclick=""><br>', buttons)
        self.assertIn('Coach&#39;s &#34;Mile&#34; &#38; &#60;Relay&#62;', buttons)
        for path in ('/AnnouncerAthletesList.html', '/AnnouncerResultsView.html', '/AnnouncerTeamView.html?teamid=10'):
            self.assertIn('<img src="Images/construction.jpg" border="0">', self.page(path), path)
        image = self.srv.get('/Images/construction.jpg')
        self.assertEqual(image.status, 200)
        self.assertEqual(image.body[:3], b'\xff\xd8\xff')
        # No page serves the athlete view: it is a missing static file.
        self.assertIn('The requested URL was not found', self.page('/AnnouncerAthleteView.html?athleteid=20'))

    def test_older_page_opens_on_the_event_lists(self):
        text = self.page('/AnnouncerOld.html')
        self.assertIn('<title>Lorvane Track & Field - Announcer View</title>', text)
        self.assertIn('<div id="divList"></div>', text)
        self.assertIn('<div id="divBody"></div>', text)
        self.assertIn('SwitchResults();\n</script>\n</body>', text)
        self.assertNotIn('SendScoreBoard(\' +', text)  # the scoreboard is off
        for path in ('/ViewResults.css', '/ViewResults.js', '/ajax.js', '/main.css'):
            self.assertEqual(self.srv.get(path).status, 200, path)
