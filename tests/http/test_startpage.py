"""Black-box tests of the start page with its meet-folder links and the
download and import forms, opening and closing meets from it, and the
entry-buttons and window-closing pages, against the real program."""
import html.parser
import os
import re
import shutil
import sys
import unittest

from harness import LorvaneServer, wait_until

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tools'))
import lvm  # noqa: E402

DAY = (2026, 5, 2, 0, 0, 0)
EVENT = 1


def small_meet(name):
    """One event with one round whose order number is 11."""
    return {
        'name': name, 'first_day': DAY, 'last_day': DAY, 'age_date': DAY, 'maxid': 1, 'round_counter': 20,
        'events': [{'id': EVENT, 'name': '100 Meter Dash', 'code': '100', 'gender': 1, 'type': 4, 'nrounds': 1,
                    'rounds': [{'id': 11}]}],
        'teams': [{'id': 0, 'name': 'Unattached'}], 'athletes': [],
    }


def write_meet(folder, name):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, 'MeetData.LVM'), 'wb') as f:
        f.write(lvm.write_meet(small_meet(name), lvm.WRITTEN_VERSION)[0])


def read_meet(folder):
    with open(os.path.join(folder, 'MeetData.LVM'), 'rb') as f:
        return lvm.read_meet(f.read())


def url_encode(text):
    """Letters and digits kept, a blank as "+", every other byte "%xx"."""
    out = []
    for b in text.encode('latin-1'):
        c = chr(b)
        out.append(c if c.isascii() and c.isalnum() else '+' if c == ' ' else '%%%02x' % b)
    return ''.join(out)


def redirect_target(response):
    """The address a redirect page sends the browser to."""
    match = re.search(r'content="0;url=([^"]*)"', response.text)
    return match.group(1) if match else None


class PageParts(html.parser.HTMLParser):
    """What a browser makes of a start page: links (address, text), the red
    texts, the inputs by name with their value, the forms (action, method),
    the script elements and the text in document order."""

    def __init__(self, text):
        super().__init__(convert_charrefs=True)
        self.links, self.red, self.inputs, self.forms, self.scripts, self.texts = [], [], {}, [], [], []
        self._link = None
        self._red = None
        self.feed(text)
        self.close()

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == 'a':
            self._link = [a.get('href'), '']
        elif tag == 'font' and a.get('color') == 'red':
            self._red = ''
        elif tag == 'input':
            self.inputs[a.get('name') or a.get('value')] = a
        elif tag == 'form':
            self.forms.append((a.get('action'), a.get('method')))
        elif tag == 'script':
            self.scripts.append(a)

    def handle_endtag(self, tag):
        if tag == 'a' and self._link is not None:
            self.links.append(tuple(self._link))
            self._link = None
        elif tag == 'font' and self._red is not None:
            self.red.append(self._red)
            self._red = None

    def handle_data(self, data):
        if self._link is not None:
            self._link[1] += data
        if self._red is not None:
            self._red += data
        if data.strip():
            self.texts.append(data.strip())


class StartPageTest(unittest.TestCase):
    def setUp(self):
        self.srv = LorvaneServer()
        self.srv.start()

    def tearDown(self):
        self.srv.stop()
        shutil.rmtree(self.srv.dir, ignore_errors=True)

    def start_page(self, query=''):
        response = self.srv.get('/BlankMeet.html' + query)
        self.assertEqual(response.status, 200)
        self.assertEqual(response.headers['content-type'], 'text/html; charset=ISO-8859-1')
        return PageParts(response.text)

    def framed(self):
        """The page the main page frames: the start page or the events hub."""
        return re.search(r'src="([^"]*)"', self.srv.get('/Main.html').text).group(1)

    def open_link(self, name):
        """Follows the start page's link whose text is the folder's name."""
        hrefs = [href for href, text in self.start_page().links if text == name]
        self.assertEqual(len(hrefs), 1, name)
        return self.srv.get('/' + hrefs[0])

    def test_without_folders_the_heading_and_no_links(self):
        # A plain file in the meets folder is no meet folder.
        with open(os.path.join(self.srv.data_dir, 'notes.txt'), 'w') as f:
            f.write('not a folder')
        page = self.start_page()
        self.assertIn('Avalable Events:', page.texts)
        self.assertEqual(page.links, [])
        self.assertEqual(page.red, [])
        # Without arguments: empty login fields and the two forms as they are.
        self.assertEqual(page.inputs['username'].get('value'), '')
        self.assertEqual(page.inputs['pass'].get('value'), '')
        self.assertEqual(page.inputs['pass'].get('type'), 'password')
        for name in ('computer', 'port'):
            self.assertIn(name, page.inputs)
        self.assertEqual(page.inputs['Login'].get('type'), 'submit')
        self.assertEqual(page.inputs['Import'].get('type'), 'submit')
        self.assertEqual(page.forms, [('MeetsList.html', 'get'), ('ImportLVCC.html', 'get')])
        for text in ('OR', 'Download Event:', 'User Name:', 'Password:', 'Advanced Import:', 'Computer:', 'Port:'):
            self.assertIn(text, page.texts)
        self.assertLess(page.texts.index('Avalable Events:'), page.texts.index('Download Event:'))
        self.assertLess(page.texts.index('Download Event:'), page.texts.index('Advanced Import:'))
        self.assertIn('<title>Lorvane Track &amp; Field</title>', self.srv.get('/BlankMeet.html').text)
        self.assertIn('href="/main.css"', self.srv.get('/BlankMeet.html').text)

    def test_folders_are_linked_by_full_path_and_open(self):
        names = ['A & M Relays', 'beta', 'O\'Brien\'s "Open" <b>', 'Alpha']
        for name in names:
            write_meet(self.srv.meet_dir(name), 'Meet ' + name[:5])
        page = self.start_page()
        # By name without regard to case, each with its full path encoded.
        want = sorted(names, key=str.lower)
        self.assertEqual([text for _, text in page.links], want)
        for href, text in page.links:
            self.assertEqual(href, 'OpenMeet.html?meetdir=' + url_encode(self.srv.meet_dir(text)), text)
        amp = dict((t, h) for h, t in page.links)['A & M Relays']
        self.assertTrue(amp.endswith('%2fA+%26+M+Relays'), amp)

        for name in names:
            with self.subTest(name=name):
                self.assertEqual(redirect_target(self.open_link(name)), 'Events.html')
                self.assertEqual(self.framed(), 'events.html')
                self.assertIn('"sTitle": "Meet %s"' % name[:5], self.srv.get('/EventList.json').text)

    def test_a_folder_that_cannot_be_opened_leads_back_with_the_error(self):
        write_meet(self.srv.meet_dir('Good'), 'Good Meet')
        os.makedirs(self.srv.meet_dir('Empty'))
        os.makedirs(self.srv.meet_dir('Damaged'))
        with open(os.path.join(self.srv.meet_dir('Damaged'), 'MeetData.LVM'), 'wb') as f:
            f.write(b'not a meet')
        for name in ('Empty', 'Damaged'):
            with self.subTest(name=name):
                # A meet open before, with a change: saved, then closed.
                self.assertEqual(redirect_target(self.open_link('Good')), 'Events.html')
                self.assertEqual(self.srv.post('/EventOrder.html', 'count=1&eventid0=%d&roundid0=0' % EVENT).text,
                                 'OK')
                target = redirect_target(self.open_link(name))
                self.assertEqual(target, 'BlankMeet.html?openerror=Unable+to+open+meet')
                page = self.start_page('?' + target.split('?')[1])
                self.assertEqual(page.red, ['Unable to open meet'])
                self.assertLess(page.texts.index('Unable to open meet'), page.texts.index('Avalable Events:'))
                self.assertEqual(self.framed(), 'BlankMeet.html')
                self.assertEqual(read_meet(self.srv.meet_dir('Good'))['events'][0]['rounds'][0]['id'], 1)
                write_meet(self.srv.meet_dir('Good'), 'Good Meet')
        # Nothing was written into the folders that did not open.
        self.assertEqual(os.listdir(self.srv.meet_dir('Empty')), [])
        self.assertEqual(sorted(os.listdir(self.srv.meet_dir('Damaged'))), ['MeetData.LVM'])
        with open(os.path.join(self.srv.meet_dir('Damaged'), 'MeetData.LVM'), 'rb') as f:
            self.assertEqual(f.read(), b'not a meet')

    def test_open_without_a_folder_leaves_the_open_meet(self):
        write_meet(self.srv.meet_dir('Kept'), 'Kept Meet')
        for query in ('', '?other=1'):
            self.assertEqual(redirect_target(self.srv.get('/OpenMeet.html' + query)),
                             'error.html?error=No+Filename+was+found.')
            self.assertEqual(self.framed(), 'BlankMeet.html')
        self.assertEqual(redirect_target(self.open_link('Kept')), 'Events.html')
        self.assertEqual(redirect_target(self.srv.get('/OpenMeet.html')), 'error.html?error=No+Filename+was+found.')
        self.assertEqual(self.framed(), 'events.html')
        self.assertIn('"sTitle": "Kept Meet"', self.srv.get('/EventList.json').text)

    def test_close_saves_the_meet_and_closing_with_none_open_goes_to_the_start_page(self):
        self.assertEqual(redirect_target(self.srv.get('/CloseMeet.html')), 'BlankMeet.html')
        folder = self.srv.meet_dir('Closing')
        write_meet(folder, 'Closing Meet')
        self.assertEqual(redirect_target(self.open_link('Closing')), 'Events.html')
        self.assertEqual(self.srv.post('/EventOrder.html', 'count=1&eventid0=%d&roundid0=0' % EVENT).text, 'OK')
        self.assertEqual(read_meet(folder)['events'][0]['rounds'][0]['id'], 11)
        self.assertEqual(redirect_target(self.srv.get('/CloseMeet.html')), 'BlankMeet.html')
        self.assertEqual(read_meet(folder)['events'][0]['rounds'][0]['id'], 1)
        self.assertEqual(self.framed(), 'BlankMeet.html')
        self.assertEqual(redirect_target(self.srv.get('/CloseMeet.html')), 'BlankMeet.html')

    def test_a_meet_that_cannot_be_saved_is_not_closed(self):
        folder = self.srv.meet_dir('Held')
        write_meet(folder, 'Held Meet')
        write_meet(self.srv.meet_dir('Next'), 'Next Meet')
        self.assertEqual(redirect_target(self.open_link('Held')), 'Events.html')
        self.assertEqual(self.srv.post('/EventOrder.html', 'count=1&eventid0=%d&roundid0=0' % EVENT).text, 'OK')
        # The meet folder becomes a plain file: no save can succeed.  The
        # timing files of the open and of the change may still be being
        # written into it, and may make its folders again, until the file
        # stands in the way.
        def block():
            shutil.rmtree(folder, ignore_errors=True)
            try:
                with open(folder, 'x') as f:
                    f.write('in the way')
            except (FileExistsError, IsADirectoryError):
                return False
            return True
        self.assertTrue(wait_until(block))
        self.assertEqual(redirect_target(self.srv.get('/CloseMeet.html')), 'error.html?error=Unable+to+save+the+meet!')
        self.assertEqual(self.framed(), 'events.html')
        self.assertEqual(redirect_target(self.srv.get('/OpenMeet.html?meetdir=Next')),
                         'BlankMeet.html?openerror=Unable+to+open+meet')
        self.assertIn('"sTitle": "Held Meet"', self.srv.get('/EventList.json').text)
        self.assertIn('Unable to save the meet!', self.srv.stderr_text())
        # Once the folder is back, closing writes the change.
        os.remove(folder)
        os.makedirs(folder)
        self.assertEqual(redirect_target(self.srv.get('/CloseMeet.html')), 'BlankMeet.html')
        self.assertEqual(read_meet(folder)['events'][0]['rounds'][0]['id'], 1)

    def test_arguments_are_shown_as_typed_and_never_as_markup(self):
        values = ['"><script>alert(1)</script>', "O'Brien", 'A&M', "' onfocus='alert(1)", '</font><b>x</b>',
                  'Invalid User Name or Password.', '']
        for value in values:
            with self.subTest(value=value):
                quoted = ''.join(c if c.isalnum() else '%%%02X' % ord(c) for c in value)
                query = '?openerror=%s&loginerror=%s&username=%s&password=%s' % ((quoted,) * 4)
                text = self.srv.get('/BlankMeet.html' + query).text
                page = PageParts(text)
                self.assertEqual(page.red, [value, value])
                self.assertEqual(page.inputs['username'].get('value'), value)
                self.assertEqual(page.inputs['pass'].get('value'), value)
                self.assertEqual(page.scripts, [])
                self.assertNotIn('<b>', text)
                self.assertEqual(sorted(k for k in page.inputs),
                                 sorted(['username', 'pass', 'Login', 'computer', 'port', 'Import']))
        # The messages other pages send back are shown decoded, each in its place.
        page = self.start_page('?loginerror=Unable+to+find+any+meets+to+download.')
        self.assertEqual(page.red, ['Unable to find any meets to download.'])
        self.assertGreater(page.texts.index('Unable to find any meets to download.'), page.texts.index('Password:'))

    def test_buttons_and_close_pages(self):
        text = self.srv.get('/Buttons.html').text
        page = PageParts(text)
        self.assertIn('<title>Lorvane Track &amp; Field</title>', text)
        self.assertEqual(len(page.forms), 1)
        self.assertEqual([(k, v.get('type')) for k, v in page.inputs.items()],
                         [('Registration', 'button'), ('Events', 'button')])
        self.assertIn("'/athletelist.html'", page.inputs['Registration']['onclick'])
        self.assertIn("'/events.html'", page.inputs['Events']['onclick'])
        close = self.srv.get('/close.html')
        self.assertEqual(close.status, 200)
        self.assertRegex(close.text, r'<script[^>]*>\s*window\.close\(\);\s*</script>')


if __name__ == '__main__':
    unittest.main()
