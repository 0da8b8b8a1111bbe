"""Black-box tests of the maker-site login, meet list, meet download and
update against the stand-in site (makerhost.py) named by LORVANE_MAKER_HOST:
the exact requests the program sends, what each answer of the site gives, and
a program without a maker host that never connects."""
import html
import os
import re
import shutil
import sys
import unittest
import urllib.parse

from harness import redirect_target
from makerhost import Answer, MakerHost, SiteServer

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tools'))
import lvm  # noqa: E402

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'fixtures', 'mwexport.exp')
MEET_NAME = 'Lorvane Spring Invitational'
LOGIN = '/e/tolvo.Login'
ALL_MEETS = '/servlet/tolvo.Universal?goto=exp2&exp=46'
INVALID = 'BlankMeet.html?loginerror=Invalid+User+Name+or+Password.'
NO_CONNECTION = 'BlankMeet.html?loginerror=Unable+to+Connect+to+Lorvane+Server.'
NO_MEETS = 'BlankMeet.html?loginerror=Unable+to+find+any+meets+to+download.'
POST_HEAD = ['Accept: */*', 'Accept-Language: en-us', 'Host: 127.0.0.1',
             'Content-Type: application/x-www-form-urlencoded', 'Content-Length: 30', 'Connection: close',
             'Cache-Control: no-cache']


def export_path(meetid):
    return '/e/tolvo.KXTQL?meetid=%s&version=3' % meetid


def login_page(account, links):
    page = '<html><font face="helvetica"><i>%s</i></font><script>loadOpt(\'pass\',\'77\');</script>' % account
    for meetid, name in links:
        page += '</a>&nbsp;<a href="tolvo.Director?goto=meet&id=77&meet=%s">%s</a>' % (meetid, name)
    return page + '</html>'


def login_answer(request):
    form = urllib.parse.parse_qs(request.body.decode('latin-1'))
    user = form.get('user', [''])[0]
    if user == 'kim':
        return Answer(login_page("Kim's Club & Co", [('456', 'Spring Open'), ('457', 'A&M "Relays" >')]))
    if user == 'bad':
        return Answer('<b>Login incorrect! Please try again.</b>')
    if user == 'nomeets':
        return Answer(login_page('Nobody', []))
    return Answer('<html>Welcome</html>')


def read_export():
    with open(FIXTURE, 'rb') as f:
        return f.read()


class SiteTestCase(unittest.TestCase):
    """One program pointed at one stand-in site for the whole class."""
    maker_host = True

    @classmethod
    def setUpClass(cls):
        body = read_export()
        cls.site = MakerHost({
            LOGIN: login_answer,
            ALL_MEETS: Answer('10|2|Invitational: Day 1\r\n11|1|Invitational: Day 2\n\n12|1|Never\n',
                              content_type='text/plain'),
            export_path('456'): Answer(body, content_type='text/plain', chunked=True),
            export_path('7301'): Answer(body, content_type='text/plain'),
            export_path('999'): Answer('2|SITE42|7301|x|y|z|w\nT|1|Club\n', content_type='text/plain'),
        })
        cls.site.__enter__()
        cls.srv = SiteServer(cls.site if cls.maker_host else None)
        cls.srv.start()

    @classmethod
    def tearDownClass(cls):
        cls.srv.stop()
        shutil.rmtree(cls.srv.dir, ignore_errors=True)
        cls.site.__exit__(None, None, None)

    def received(self, path):
        with self.site.lock:
            return [r for r in self.site.received if r.path == path]

    def target(self, path):
        return redirect_target(self.srv.get(path).text)


class SiteMeetsTest(SiteTestCase):
    def test_login_lists_the_account_s_meets(self):
        page = self.srv.get('/MeetsList.html?username=kim&pass=pw').text
        self.assertIn('<td align="right">Kim&#39;s Club &amp; Co</td>', page.replace('&#x27;', '&#39;'))
        self.assertIn('DownloadMeet.html?meetid=456&userid=', page)
        self.assertIn('A&amp;M &quot;Relays&quot; &gt;', page.replace('&#34;', '&quot;'))
        self.assertLess(page.index('A&amp;M'), page.index('Spring Open'))
        self.assertIn('<title>Lorvane Track &amp; Field</title>', page)
        self.assertIn('href="BlankMeet.html">Back</a>', page)
        posts = [r for r in self.received(LOGIN) if r.body.startswith(b'user=kim&pass=pw&')]
        self.assertEqual(len(posts), 1)
        self.assertEqual(posts[0].method, 'POST')
        self.assertEqual(posts[0].headers, POST_HEAD)
        self.assertEqual(posts[0].body, b'user=kim&pass=pw&Submit1=LOGIN')

    def test_user_and_password_are_url_encoded_and_the_password_never_shown(self):
        r = self.srv.get('/MeetsList.html?username=k%C3%AFm+x&pass=p%26w+d')
        self.assertEqual(redirect_target(r.text), NO_CONNECTION)
        self.assertIn(b'user=k%c3%afm+x&pass=p%26w+d&Submit1=LOGIN', [x.body for x in self.received(LOGIN)])
        self.assertNotIn('p&w d', r.text + self.srv.stderr_text() + self.srv.stdout_text())

    def test_login_failures_redirect_to_the_start_page(self):
        before = len(self.received(LOGIN))
        for query, target in (('username=&pass=pw', INVALID), ('pass=pw', INVALID), ('username=kim', INVALID),
                              ('username=kim&pass=', INVALID)):
            with self.subTest(query=query):
                self.assertEqual(self.target('/MeetsList.html?' + query), target)
        self.assertEqual(len(self.received(LOGIN)), before)  # nothing asked of the site
        for query, target in (('username=bad&pass=pw', INVALID), ('username=nomeets&pass=pw', NO_MEETS),
                              ('username=stranger&pass=pw', NO_CONNECTION)):
            with self.subTest(query=query):
                self.assertEqual(self.target('/MeetsList.html?' + query), target)

    def test_the_all_meets_code(self):
        page = self.srv.get('/MeetsList.html?username=all+meets&pass=bVoxQ').text
        self.assertEqual([r.method for r in self.received(ALL_MEETS)], ['GET'])
        self.assertIn('All Meet Access', page)
        links = re.findall(r'<a href="DownloadMeet\.html\?meetid=(\d+)&userid=(\d+)">([^<]*)</a>', page)
        self.assertEqual(links, [('11', '1', 'Invitational: Day 2'), ('10', '2', 'Invitational: Day 1')])
        # A row between the groups.
        self.assertEqual(page.count('<tr><td>&nbsp;</td></tr>'), 3)
        # The code is exact in its password.
        logins = len(self.received(LOGIN))
        self.assertEqual(self.target('/MeetsList.html?username=All+Meets&pass=bvoxq'), NO_CONNECTION)
        self.assertEqual(len(self.received(LOGIN)), logins + 1)

    def test_download_then_update(self):
        self.srv.get('/CloseMeet.html')
        self.assertEqual(self.target('/DownloadMeet.html?meetid='), 'Error.html?error=meet+id+is+missing.')
        self.assertEqual(self.target('/DownloadMeet.html?meetid=456&userid='), 'Events.html')
        self.assertEqual([r.method for r in self.received(export_path('456'))], ['GET'])
        meet_file = os.path.join(self.srv.data_dir, MEET_NAME, 'MeetData.LVM')
        with open(meet_file, 'rb') as f:
            self.assertEqual(lvm.read_meet(f.read())['name'], MEET_NAME)
        self.assertEqual(self.target('/DownloadMeet.html?meetid=456'), 'Events.html')

        # Import errors are listed.
        page = self.srv.get('/DownloadMeet.html?meetid=999').text
        self.assertIn('There are 2 errors', page)
        self.assertIn('<td>Error: Cannot Import Format\nPlease Upgrade to new version of Lorvane.</td>', page)
        self.assertIn('<td>Error: Unable to continue do to last error.</td>', page)
        self.assertIn('<a href="/events.html">Continue</a>', page)

        # A meet id with a line break goes into the request encoded.
        self.srv.get('/DownloadMeet.html?meetid=4%0d%0a56')
        self.assertEqual(len(self.received(export_path('4%0d%0a56'))), 1)

        # The update fetches the meet by its meet number and replaces the
        # entries with the site's.
        entries = sum(1 for line in read_export().splitlines() if line.startswith(b'D|'))
        fewer = b''.join(line + b'\n' for line in read_export().splitlines() if not line.startswith(b'D|601|802'))
        self.site.answers[export_path('7301')] = Answer(fewer, content_type='text/plain')
        self.assertRegex(self.srv.get('/UpdateMeet.html').text,
                         r'^Meet Updated successfully<br>%d entries removed, %d added; the meet as it was before the '
                         r'update is kept in .*Before Update [-0-9 .]+\.LVM$' % (entries, entries - 1))
        self.assertEqual(self.count_entries(), entries - 1)
        self.site.answers[export_path('7301')] = Answer(b'', cut=0)
        self.assertEqual(self.srv.get('/UpdateMeet.html').body, b'Unable to Connect to Lorvane Server.')
        self.assertEqual(self.count_entries(), entries - 1)
        self.site.answers[export_path('7301')] = Answer(b'2|x|7301|m|t|c|s\n', content_type='text/plain')
        self.assertEqual(self.srv.get('/UpdateMeet.html').body,
                         b'Meet updated with 2 Errors<br>Error: Cannot Import Format\nPlease Upgrade to new version'
                         b' of Lorvane.<br>Error: Unable to continue do to last error.<br>')
        self.assertEqual(self.count_entries(), entries - 1)

        # Without an open meet the update changes nothing and asks nothing.
        self.srv.get('/CloseMeet.html')
        asked = len(self.received(export_path('7301')))
        self.assertEqual(self.srv.get('/UpdateMeet.html').body, b'Unable to Connect to Lorvane Server.')
        self.assertEqual(len(self.received(export_path('7301'))), asked)

    def count_entries(self):
        """The entries of the open meet as the athlete list counts them."""
        page = self.srv.get('/AthleteList.html').text
        return sum(int(n) for n in re.findall(r'AddAthlete\("[^"]*", "[^"]*", "(\d+)"', page))


class SiteUpdateTest(SiteTestCase):
    """The update from the site removes every entry before it imports the
    site's: first it keeps a copy of the meet beside it."""

    def saved_meet(self, path=None):
        with open(path or os.path.join(self.srv.data_dir, MEET_NAME, 'MeetData.LVM'), 'rb') as f:
            return lvm.read_meet(f.read())

    @staticmethod
    def entries_of(meet, first, last):
        """The entries of one athlete: event code to seed mark."""
        codes = {e['id']: e['code'] for e in meet['events']}
        athlete = [a for a in meet['athletes'] if (a['first'], a['last']) == (first, last)][0]
        return {codes[e['event']]: tuple(e['seed']) for e in athlete['entries']}

    def test_an_update_keeps_a_copy_with_what_it_removes(self):
        self.assertEqual(self.target('/DownloadMeet.html?meetid=7301'), 'Events.html')
        meet = self.saved_meet()
        entries = sum(len(a['entries']) for a in meet['athletes'])
        # A late entry typed at the venue, which the site does not know: an
        # athlete added to the 100 m beside the entries she has.
        dash = [e for e in meet['events'] if e['code'] == '100'][0]
        late = [a for a in meet['athletes']
                if a['gender'] == dash['gender'] and dash['id'] not in [e['event'] for e in a['entries']]][0]
        name = (late['first'], late['last'])
        form = {'id': late['id'], 'fname': late['first'], 'lname': late['last'], 'gender': late['gender'],
                'team': late['team'], 'check%d' % dash['id']: 'on', 'seed%d' % dash['id']: '13.50'}
        for entry in late['entries']:
            form['check%d' % entry['event']] = 'on'
        self.srv.post('/EditAthlete.html', urllib.parse.urlencode(form))
        self.srv.get('/CloseMeet.html')
        self.assertIn('100', self.entries_of(self.saved_meet(), *name))
        self.assertEqual(redirect_target(self.srv.get('/OpenMeet.html?meetdir=' + urllib.parse.quote_plus(
            os.path.join(self.srv.data_dir, MEET_NAME))).text), 'Events.html')

        # An export cut short removes nothing and keeps no copy.
        body = read_export()
        self.site.answers[export_path('7301')] = Answer(body, content_type='text/plain', cut=len(body) - 20)
        answer = self.srv.get('/UpdateMeet.html').text
        self.assertTrue(answer.startswith('Meet updated with 2 Errors<br>Error: '), answer)
        self.assertIn(' Cut Short\n', answer)
        self.assertIn('Error: Nothing was imported.', answer)
        self.assertEqual(os.listdir(os.path.join(self.srv.data_dir, MEET_NAME)).count('MeetData.LVM'), 1)
        self.assertFalse([f for f in os.listdir(os.path.join(self.srv.data_dir, MEET_NAME))
                          if f.startswith('Before Update')])

        # The whole export: every entry removed, the site's added, and the
        # copy beside the meet file holds the late entry.
        self.site.answers[export_path('7301')] = Answer(body, content_type='text/plain')
        answer = self.srv.get('/UpdateMeet.html').text
        found = re.match(r'^Meet Updated successfully<br>(\d+) entries removed, (\d+) added; the meet as it was '
                         r'before the update is kept in (.*)$', answer)
        self.assertIsNotNone(found, answer)
        self.assertEqual((int(found.group(1)), int(found.group(2))), (entries + 1, entries))
        copy = html.unescape(found.group(3))
        self.assertEqual(os.path.dirname(copy), os.path.join(self.srv.data_dir, MEET_NAME))
        self.assertRegex(os.path.basename(copy), r'^Before Update \d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d\.LVM$')
        self.assertIn('100', self.entries_of(self.saved_meet(copy), *name))
        self.srv.get('/CloseMeet.html')
        self.assertNotIn('100', self.entries_of(self.saved_meet(), *name))
        self.assertEqual(sum(len(a['entries']) for a in self.saved_meet()['athletes']), entries)

        # The copy is a whole meet file of the same meet.
        self.assertEqual(self.saved_meet(copy)['name'], MEET_NAME)


    def test_an_export_with_unreadable_lines(self):
        # One entry line of the site's export is damaged: the download lists
        # it and takes the rest; the update, which removes every entry
        # first, would lose that entry and so changes nothing.
        body = read_export()
        damaged = body.replace(b'D|601|813|12.47|T|', b'D|601|8\x0013|12.47|T|')
        self.assertNotEqual(damaged, body)
        self.site.answers[export_path('458')] = Answer(damaged, content_type='text/plain')
        self.srv.get('/CloseMeet.html')
        folder = os.path.join(self.srv.data_dir, MEET_NAME)
        shutil.rmtree(folder, ignore_errors=True)
        # The other tests find the site and the data folder as they were.
        self.addCleanup(shutil.rmtree, folder, True)
        self.addCleanup(self.srv.get, '/CloseMeet.html')
        self.addCleanup(self.site.answers.__setitem__, export_path('7301'), Answer(body, content_type='text/plain'))
        page = self.srv.get('/DownloadMeet.html?meetid=458').text
        self.assertIn('There is 1 error', page)
        self.assertIn('<td>Error: Damaged Record\n&quot;D|601|8?13|12.47|T|&quot;</td>', page)
        records = len([line for line in body.splitlines() if line]) - 1
        self.assertIn('%d records imported, 1 skipped.' % (records - 1), page)
        meet = self.saved_meet()
        entries = sum(len(a['entries']) for a in meet['athletes'])
        self.assertEqual(entries, sum(1 for line in body.splitlines() if line.startswith(b'D|')) - 1)

        # The whole export brings the missing entry; a damaged one then
        # removes nothing and keeps no copy.
        self.site.answers[export_path('7301')] = Answer(body, content_type='text/plain')
        self.assertTrue(self.srv.get('/UpdateMeet.html').text.startswith('Meet Updated successfully<br>'))
        self.site.answers[export_path('7301')] = Answer(damaged, content_type='text/plain')
        answer = self.srv.get('/UpdateMeet.html').text
        self.assertTrue(answer.startswith('Meet updated with 2 Errors<br>Error: Damaged Record\n'
                                          '&quot;D|601|8?13|12.47|T|&quot;<br>Error: Nothing was changed.'),
                        answer)
        self.srv.get('/CloseMeet.html')
        self.assertEqual(sum(len(a['entries']) for a in self.saved_meet()['athletes']), entries + 1)
        copies = [f for f in os.listdir(os.path.join(self.srv.data_dir, MEET_NAME)) if f.startswith('Before Update')]
        self.assertEqual(len(copies), 1)  # the copy of the first update only


class NoMakerHostTest(SiteTestCase):
    maker_host = False

    def test_nothing_connects(self):
        for path, target in (('/MeetsList.html?username=kim&pass=pw', NO_CONNECTION),
                             ('/MeetsList.html?username=all+meets&pass=bVoxQ', NO_CONNECTION),
                             ('/DownloadMeet.html?meetid=456', NO_CONNECTION)):
            with self.subTest(path=path):
                self.assertEqual(self.target(path), target)
        self.assertEqual(self.srv.get('/UpdateMeet.html').body, b'Unable to Connect to Lorvane Server.')
        self.assertEqual(self.site.received, [])


if __name__ == '__main__':
    unittest.main()
