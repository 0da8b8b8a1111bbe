"""The meet's texts are Latin-1 bytes.  A name typed at the venue is stored
as typed, whichever way its page sends it (a form the browser posts comes in
the page's character set, a page script's request in UTF-8); a character
Latin-1 cannot hold shows as '?' instead of being stored as the bytes of
another encoding; and every text answer names the charset of its bytes, so
that a page script reads the stored name as the page shows it."""
import html
import re
import urllib.parse
import unittest

from harness import redirect_target
from meetcase import MeetTestCase, write_meet

LATIN1 = 'charset=ISO-8859-1'
ATHLETE, TEAM, EVENT = 10, 1, 1


def charset_meet():
    return {
        'name': 'Charset Meet', 'title': '', 'maxid': 20, 'round_counter': 1,
        'events': [{'id': EVENT, 'name': '100 Meters', 'code': '100', 'gender': 2, 'type': 4, 'nrounds': 1,
                    'rounds': [{'id': 1, 'status': 1, 'rows': [{'athlete': ATHLETE, 'heat': 0, 'lane': 4}]}]}],
        'teams': [{'id': 0, 'name': 'Unattached'}, {'id': TEAM, 'name': 'Club', 'abbr': 'CLB'}],
        'athletes': [{'id': ATHLETE, 'gender': 2, 'first': 'Al', 'last': 'Ames', 'team': TEAM, 'grade': 'Jr',
                      'entries': [{'event': EVENT, 'seed': (0, 0), 'owner': ATHLETE}]}],
        'divisions': [],
    }


def form(encoding, text):
    """text as a browser's form in the page's character set sends it
    ('cp1252', with a reference for what it cannot hold), or as a page
    script sends it ('utf-8')."""
    return urllib.parse.quote_plus(text, encoding=encoding, errors='xmlcharrefreplace')


class TypedNamesTest(MeetTestCase):
    def test_a_name_is_stored_as_typed_whichever_way_it_is_sent(self):
        folder = self.open(charset_meet())
        cases = [
            # (first, last) typed; (first, last) as the meet holds them
            (('Jos\u00e9', 'N\u00fa\u00f1ez'), ('Jos\u00e9', 'N\u00fa\u00f1ez')),
            (('Zo\u00eb', '\u00c5ngstr\u00f6m'), ('Zo\u00eb', '\u00c5ngstr\u00f6m')),
            # Typographic quotes and dashes as their plain look-alikes.
            (('Se\u00e1n', 'O\u2019Brien\u2013Smith'), ('Se\u00e1n', "O'Brien-Smith")),
            # Beyond Latin-1: shown, never stored as another encoding's bytes.
            (('Anton\u00edn', 'Dvo\u0159\u00e1k'), ('Anton\u00edn', 'Dvo?\u00e1k')),
            (('\u674e', 'Wei \U0001F3C3'), ('?', 'Wei ?')),
        ]
        for typed, stored in cases:
            for encoding in ('cp1252', 'utf-8'):
                with self.subTest(typed=typed, sent=encoding):
                    body = 'id=%d&fname=%s&lname=%s&gender=2&team=%d' % (
                        ATHLETE, form(encoding, typed[0]), form(encoding, typed[1]), TEAM)
                    r = self.srv.post('/EditAthlete.html', body)
                    self.assertIsNotNone(redirect_target(r.text), r.text)
                    answer = self.srv.get('/GetAthlete.html?athleteid=%d' % ATHLETE)
                    self.assertEqual(answer.body, ('%s %s' % stored).encode('latin-1'))
                    self.assertEqual(answer.headers['content-type'], 'text/plain; ' + LATIN1)
        athlete = [a for a in self.saved_meet(folder)['athletes'] if a['id'] == ATHLETE][0]
        self.assertEqual((athlete['first'], athlete['last']), ('?', 'Wei ?'))

    def test_a_script_lookup_answers_in_the_charset_it_names(self):
        self.open(charset_meet())
        # The athlete editor capitalises names typed in lower case by
        # script (encodeURIComponent: UTF-8) and puts the answer back.
        for query in ('jos%C3%A9+n%C3%BA%C3%B1ez', 'jos%E9+n%FA%F1ez'):
            with self.subTest(query=query):
                answer = self.srv.get('/AutoCap.html?text=' + query)
                self.assertEqual(answer.headers['content-type'], 'text/plain; ' + LATIN1)
                self.assertEqual(answer.body, 'Jos\u00e9 N\u00fa\u00f1ez'.encode('latin-1'))


class FolderNamesTest(MeetTestCase):
    def test_a_folder_named_in_utf8_is_shown_and_opens(self):
        # The file system names folders in UTF-8: the start page shows the
        # name in the page's charset and its link gives the path back byte
        # for byte.
        write_meet(self.srv, 'Z\u00fcrich \u00c5 Open', charset_meet())
        page = self.srv.get('/BlankMeet.html')
        links = re.findall(r'<a href="(OpenMeet.html[^"]*)">([^<]*)</a>', page.text)
        self.assertEqual([text for _, text in links], ['Z\u00fcrich \u00c5 Open'])
        self.assertEqual(redirect_target(self.srv.get('/' + html.unescape(links[0][0])).text), 'Events.html')
        self.assertIn('Charset Meet', self.srv.get('/EventList.json').text)
        self.assertIn('[Z\u00fcrich \u00c5 Open]', self.srv.get('/events.html').text)


class AnswerCharsetTest(MeetTestCase):
    def test_every_text_answer_names_its_charset(self):
        self.open(charset_meet())
        gets = ['/events.html', '/AthleteList.html', '/EditAthlete.html?id=%d' % ATHLETE,
                '/EventList.json?meetid=0', '/GetEvent.json?meetid=0&eventid=%d' % EVENT, '/RegAthletes.json',
                '/AnnouncerEventView.html?eventid=%d&roundid=0' % EVENT, '/AnnouncerAthletesList.html',
                '/ScoreboardStuff.html', '/newenterResultsData.json?eventid=%d&roundid=0' % EVENT,
                '/GetAthlete.html?athleteid=%d' % ATHLETE, '/FullResults.txt', '/Export.txt', '/TFRRS.csv',
                '/xmlResults.xml', '/error.html?error=x', '/tree.css', '/ajax.js', '/help.html', '/nosuch.txt']
        answers = [(path, self.srv.get(path)) for path in gets]
        answers.append(('POST /nosuch.html', self.srv.post('/nosuch.html', 'a=1')))
        answers.append(('a redirect', self.srv.post('/EditAthlete.html', 'id=%d&fname=Al' % ATHLETE)))
        for path, answer in answers:
            with self.subTest(path=path):
                self.assertEqual(answer.status, 200)
                self.assertTrue(answer.headers['content-type'].endswith('; ' + LATIN1), answer.headers)


if __name__ == '__main__':
    unittest.main()
