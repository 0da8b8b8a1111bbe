"""The timing link end to end, with the file system and a raw socket as the
timing system: the event files it reads, result files read back into the
meet within seconds (never half-written), the result push, reading every
file again, and the settings page /ATS.html with its Settings.dat."""
import json
import os
import threading
import time
import unittest
import urllib.parse

from harness import HOST, redirect_target, wait_until
from meetcase import lvm, open_new_meet
from test_lynx import server_with_net_stub


RACE = 5        # "100 Meters", seeded: John Smith in lane 4 of heat 1
UNSEEDED = 6    # "100 Meters" too, no rows yet
SMITH = 20
DAY = (2026, 5, 2, 0, 0, 0)
RESULT_FILE = '%03d-1-01.lif' % RACE
RESULT = b'%d,1,1,x,1.2\r\n1,41,4,Smith,John,ALP,10.45\r\n' % RACE


def timing_meet():
    race = {'id': RACE, 'name': '100 Meters', 'code': '100', 'gender': 2, 'type': 4, 'nrounds': 1, 'lanes': 8,
            'wind': 1, 'rounds': [{'id': 1, 'status': 1,
                                   'rows': [{'athlete': SMITH, 'heat': 0, 'lane': 3,
                                             'entry': {'event': RACE, 'seed': (0, 0)}}]}]}
    unseeded = dict(race, id=UNSEEDED, rounds=[{'id': 2}])
    return {
        'name': 'Harbor Relays', 'first_day': DAY, 'last_day': DAY, 'age_date': DAY, 'maxid': 30,
        'round_counter': 3, 'events': [race, unseeded],
        'teams': [{'id': 0, 'name': 'Unattached', 'abbr': 'UNAT'}, {'id': 1, 'name': 'Alpine', 'abbr': 'ALP'}],
        'athletes': [{'id': SMITH, 'gender': 2, 'first': 'John', 'last': 'Smith', 'team': 1, 'bib': '41',
                      'entries': [{'event': RACE, 'seed': (0, 0)}]}],
    }


class FreshKeeper:
    """Touches a file every 20 ms in a thread of its own, as a writer that
    is not done yet; stop() ends it and tells whether it kept the file
    fresh, no touch 0.4 s or more after the one before."""

    def __init__(self, path):
        self.path = path
        self.steady = True
        self.done = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        last = time.monotonic()
        while not self.done.wait(0.02):
            os.utime(self.path)
            now = time.monotonic()
            self.steady = self.steady and now - last < 0.4
            last = now

    def stop(self):
        self.done.set()
        self.thread.join()
        return self.steady


class TimingPagesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.srv, cls.net_log = server_with_net_stub()
        cls.srv.start()
        cls.count = 0

    @classmethod
    def tearDownClass(cls):
        cls.srv.__exit__(None, None, None)

    def setUp(self):
        # Every test gets a meet of its own (opening it closes the last one),
        # in a folder whose name has blanks and "&".
        type(self).count += 1
        self.name = 'Harbor & Hills %d' % self.count
        self.folder = open_new_meet(self.srv, self.name, timing_meet())
        self.running = os.path.join(self.folder, 'Lynx', 'Running Events')
        self.assertTrue(wait_until(lambda: os.path.exists(os.path.join(self.running, 'lynx.ppl'))))
        # The program's defaults: FinishLynx format, sharing on.
        self.srv.post('/ATS.html', 'format=finishlynx&autoDir=on')

    # ---- helpers -------------------------------------------------------------

    def time_mark(self):
        body = self.srv.get('/GetEvent.json?eventid=%d&roundid=1' % RACE).body
        rows = json.loads(body)['aResults']  # rows without a mark are left out
        return rows[0]['sTimeMark'] if rows else ''

    def wait_for_mark(self, want):
        ok = wait_until(lambda: self.time_mark() == want)
        self.assertTrue(ok, 'time is %r, not %r' % (self.time_mark(), want))

    def write_result(self, data=RESULT):
        with open(os.path.join(self.running, RESULT_FILE), 'wb') as f:
            f.write(data)

    def push(self, query):
        line = 'GET /SubmitLynxResult.html?%s HTTP/1.1\r\n\r\n' % query
        return self.srv.raw(line.encode('latin-1'))

    def settings_text(self):
        with open(os.path.join(self.srv.app_dir, 'Settings.dat')) as f:
            return f.read()

    def saved_meet_settings(self):
        self.srv.get('/CloseMeet.html')
        with open(os.path.join(self.folder, 'MeetData.LVM'), 'rb') as f:
            return lvm.read_meet(f.read())['settings']

    # ---- the event files -----------------------------------------------------

    def test_event_files(self):
        def read(name):
            with open(os.path.join(self.running, name), 'rb') as f:
                return f.read()
        evt = read('lynx.evt')
        self.assertIn(b';Boy\'s 100 Meters -- Not Seeded\r\n%d,1,1,"Boy\'s 100 Meters     Not Seeded",,,,,,"100"\r\n'
                      % UNSEEDED, evt)
        self.assertIn(b',41,4,"Smith","John","ALP",,,,,,,%d,' % SMITH, evt)
        self.assertIn(b'%d,1,1\r\n' % UNSEEDED, read('lynx.sch'))
        self.assertEqual(read('lynx.ppl'), b'41,"Smith","John","ALP",M,%d\r\n' % SMITH)

    # ---- result files ----------------------------------------------------------

    def test_result_file_is_read_back(self):
        self.assertEqual(self.time_mark(), '')
        self.write_result()
        self.wait_for_mark('10.45')

    def test_a_file_written_in_two_parts_is_read_whole(self):
        # The link takes a file for whole once it has stood still for half a
        # second, or between two of its passes (once a second).  The first
        # part is kept fresh for two passes, as a timing system that is
        # still writing keeps it.  A writer held up longer than the link
        # waits proves nothing: the file is written again.
        half = RESULT.index(b'10.45') + 4  # "...,10.4"
        path = os.path.join(self.running, RESULT_FILE)
        for _ in range(5):
            before = self.time_mark()
            seen = set()
            with open(path, 'wb') as f:
                f.write(RESULT[:half])
                f.flush()
                writer = FreshKeeper(path)
                end = time.monotonic() + 2.5
                while time.monotonic() < end:
                    seen.add(self.time_mark())
                    time.sleep(0.02)
                steady = writer.stop()
                f.write(RESULT[half:])
            self.wait_for_mark('10.45')
            if steady:
                break
        else:
            self.skipTest('the machine held the writer up for 0.4 s or more on every try')
        self.assertEqual(seen - {before, '10.45'}, set())

    # ---- the push and reading every file again ---------------------------------

    def test_push_then_touch_or_reload_reads_the_file_again(self):
        self.write_result()
        self.wait_for_mark('10.45')
        push = ('eventid=%d&roundid=1&heat=1&lane0=4&name0=John Smith&team0=ALP&mark0=10.50&place0=1&user10=x'
                % RACE)
        self.assertEqual(self.push(push), b'')
        self.assertEqual(self.time_mark(), '10.50')
        # A new modification time: the file is read again.
        later = time.time() + 5
        os.utime(os.path.join(self.running, RESULT_FILE), (later, later))
        self.wait_for_mark('10.45')

        self.assertEqual(self.push(push), b'')
        self.assertEqual(self.time_mark(), '10.50')
        response = self.srv.get('/ATS.html?reloadLif=TRUE')
        self.assertEqual(redirect_target(response.text), 'Events.html')
        self.wait_for_mark('10.45')

    def test_push_status_words_and_bad_heats(self):
        def push(query):
            self.assertEqual(self.push('eventid=%d&roundid=1&lane0=4&name0=john SMITH&team0=ALP&%s' % (RACE, query)),
                             b'')
            return self.time_mark()
        # No valid time: the place holds the status, SCR meaning DNS.
        self.assertEqual(push('mark0=&place0=SCR&user10='), 'DNS')
        self.assertEqual(push('mark0=&place0=DNF&user10='), 'DNF')
        self.assertEqual(push('mark0=11.02&place0=1&user10='), '11.02')
        # Another name in the lane: nothing stored.
        self.assertEqual(self.push('eventid=%d&roundid=1&lane0=4&name0=Jon Smith&team0=ALP&mark0=9.99&place0=1'
                                   '&user10=' % RACE), b'')
        self.assertEqual(self.time_mark(), '11.02')
        # Heat numbers far out of range: a wind stored nowhere, and the server goes on.
        for heat in ('0', '-5', '1000000000', 'x'):
            self.assertEqual(self.push('eventid=%d&roundid=1&heat=%s&wind=1.5&lane0=4&name0=John Smith&team0=ALP'
                                       '&mark0=10.99&place0=1&user10=' % (RACE, heat)), b'')
        self.assertEqual(self.time_mark(), '11.02')
        self.assertEqual(self.srv.get('/ATS.html').status, 200)

    # ---- the settings page -------------------------------------------------------

    def test_settings_page(self):
        text = self.srv.get('/ATS.html').text
        for want in ('Automatic Timing Systems', 'relaodAllLif', 'Use Eagle Eye Format', 'Use Finish Lynx File Format',
                     '&#47;', "checked='checked'", 'name="mainForm"', 'Reload all Lif Files'):
            self.assertIn(want, text)
        # The folder, every byte but letters and blanks as a character reference.
        running = ''.join(c if c.isalpha() or c == ' ' else '&#%d;' % ord(c) for c in self.running)
        self.assertIn('value="%s"' % running, text)
        self.assertRegex(text, r'value="finishlynx" id="ats1" checked')
        # Any other value than "true" shows the form.
        self.assertIn('Automatic Timing Systems', self.srv.get('/ATS.html?reloadLif=1').text)

    def test_posting_the_settings(self):
        response = self.srv.post('/ATS.html', 'format=eagleeye&autoDir=on')
        self.assertEqual(redirect_target(response.text), 'Events.html')
        self.assertIn('Eagle Eye = TRUE', self.settings_text())
        self.assertIn('Auto Share = TRUE', self.settings_text())
        self.assertRegex(self.srv.get('/ATS.html').text, r'value="eagleeye" id="ats2" checked')

        # The form posted unchanged (the default folders included) saves nothing.
        path = os.path.join(self.srv.app_dir, 'Settings.dat')
        os.utime(path, (1000000000, 1000000000))
        form = urllib.parse.urlencode({'format': 'eagleeye', 'autoDir': 'on', 'running': self.running.upper(),
                                       'field': os.path.join(self.folder, 'Lynx', 'Field Events')})
        self.assertEqual(redirect_target(self.srv.post('/ATS.html', form).text), 'Events.html')
        self.assertEqual(os.stat(path).st_mtime, 1000000000)

        response = self.srv.post('/ATS.html', '')
        self.assertEqual(redirect_target(response.text), 'Events.html')
        self.assertIn('Eagle Eye = FALSE', self.settings_text())
        self.assertIn('Auto Share = FALSE', self.settings_text())
        settings = self.saved_meet_settings()
        self.assertEqual(lvm.cstr(settings, 3632, 512), '')
        self.assertEqual(lvm.cstr(settings, 4144, 512), '')

    def test_auto_share_on_shares_at_once(self):
        self.srv.post('/ATS.html', '')  # sharing off
        with open(self.net_log) as f:
            before = len(f.read().splitlines())
        self.srv.post('/ATS.html', 'autoDir=on')
        with open(self.net_log) as f:
            calls = f.read().splitlines()[before:]
        self.assertEqual(calls, ['usershare|delete|LynxData|',
                                 'usershare|add|LynxData|%s|Lorvane Track and Field FinishLynx Shar DIR|'
                                 'Everyone:F|guest_ok=y|' % self.folder])
        # Switching it off leaves the share alone.
        self.srv.post('/ATS.html', '')
        with open(self.net_log) as f:
            self.assertEqual(len(f.read().splitlines()), before + 2)

    def test_a_new_running_folder_gets_the_files_and_is_saved_with_the_meet(self):
        other = os.path.join(self.folder, 'Timer "B" & Co')
        os.makedirs(other)
        form = urllib.parse.urlencode({'autoDir': 'on', 'running': other})
        self.assertEqual(redirect_target(self.srv.post('/ATS.html', form).text), 'Events.html')
        for name in ('lynx.evt', 'lynx.sch', 'lynx.ppl'):
            self.assertTrue(os.path.exists(os.path.join(other, name)), name)
        # Result files now come from there.
        with open(os.path.join(other, RESULT_FILE), 'wb') as f:
            f.write(RESULT)
        self.wait_for_mark('10.45')
        settings = self.saved_meet_settings()
        self.assertEqual(lvm.cstr(settings, 3632, 512), other)
        self.assertEqual(lvm.cstr(settings, 4144, 512), '')


if __name__ == '__main__':
    unittest.main()
