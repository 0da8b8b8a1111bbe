"""The program as a whole: start-up lines and browser launch, one copy per
user, a port already in use, opening and closing meets over HTTP, saving on
SIGTERM, and the desktop window under a virtual X server."""
import ctypes
import filecmp
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import unittest

from harness import HANG, LorvaneServer, fixture_path, free_port, redirect_target, wait_until

VERSION_LINE = 'Current Version: '
SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts')
SET_PORT = os.path.join(SCRIPTS, 'set-port.sh')
RUN = os.path.join(SCRIPTS, 'run.sh')


def answers(port):
    """Whether a server accepts connections on the loopback port."""
    try:
        with socket.create_connection(('127.0.0.1', port), timeout=1.0):
            return True
    except OSError:
        return False


class StartUpTest(unittest.TestCase):
    def test_lines_browser_and_version(self):
        with LorvaneServer() as srv:
            out = srv.stdout_text()
            self.assertIn('This window is required for\n', out)
            self.assertIn('Lorvane Track & Field.\n', out)
            self.assertRegex(out, r'Current Version: \d+\.\d+\.\d+\n')
            self.assertTrue(wait_until(lambda: srv.browser_calls()), 'no browser launch')
            self.assertEqual(srv.browser_calls(), ['http://127.0.0.1:%d' % srv.port])
            # The addresses officials can use: the Local Host's first (the
            # lines may come after the port answers).
            officials = 'Officials can open:\n  http://127.0.0.1:%d/\n' % srv.port
            wait_until(lambda: officials in srv.stdout_text())
            self.assertIn(officials, srv.stdout_text())
            self.assertEqual(srv.stop(), 0)

    def test_second_copy_says_where_the_first_runs_and_only_opens_the_browser(self):
        with LorvaneServer() as srv:
            self.assertTrue(wait_until(lambda: len(srv.browser_calls()) == 1))
            running = 'http://127.0.0.1:%d' % srv.port
            # Started again as it was, then with another port written into
            # the settings file (by hand: `make run PORT=` leaves it alone).
            for copy, port in ((1, srv.port), (2, srv.port + 1)):
                with self.subTest(port=port):
                    subprocess.run(['bash', SET_PORT, os.path.join(srv.app_dir, 'Settings.dat'), str(port)],
                                   check=True, capture_output=True)
                    second = srv.spawn()
                    self.assertEqual(second.wait(HANG), 0)
                    self.assertEqual(srv._read('stdout-%d.txt' % copy),
                                     'Lorvane Track & Field is already running at %s: this start only opens the '
                                     'browser there.\n' % running)
                    self.assertTrue(wait_until(lambda: len(srv.browser_calls()) == copy + 1))
                    self.assertEqual(srv.browser_calls()[copy], running)
            self.assertIsNone(srv.process.poll())
            self.assertEqual(srv.get('/CloseMeet.html').status, 200)
            self.assertEqual(srv.stop(), 0)

    def test_make_run_with_a_port_while_running_keeps_the_port(self):
        with LorvaneServer() as srv:
            self.assertTrue(wait_until(lambda: len(srv.browser_calls()) == 1))
            running = 'http://127.0.0.1:%d' % srv.port
            os.symlink(srv.program, os.path.join(srv.app_dir, 'lorvane'))
            settings = os.path.join(srv.app_dir, 'Settings.dat')
            with open(settings, 'rb') as f:
                before = f.read()
            other = free_port()
            start = subprocess.run(['bash', RUN, srv.app_dir, str(other)], env=srv.environment(),
                                   capture_output=True, text=True, timeout=HANG)
            self.assertEqual(start.returncode, 0, start.stderr)
            with open(settings, 'rb') as f:
                self.assertEqual(f.read(), before)
            self.assertEqual(start.stdout,
                             'Lorvane Track & Field is already running at %s: its port was left as it is.\n'
                             'To move it to port %d, stop it first (close its window, or Ctrl+C where it runs), '
                             'then run make run PORT=%d again.\n'
                             'Lorvane Track & Field is already running at %s: this start only opens the browser '
                             'there.\n' % (running, other, other, running))
            self.assertTrue(wait_until(lambda: len(srv.browser_calls()) == 2))
            self.assertEqual(srv.browser_calls()[1], running)
            self.assertEqual(srv.get('/Main.html').status, 200)
            self.assertEqual(srv.stop(), 0)

            # Stopped, the same start moves it to the port asked for.
            moved = subprocess.Popen(['bash', RUN, srv.app_dir, str(other)], env=srv.environment(),
                                     stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            try:
                self.assertEqual(moved.stdout.readline().decode(), 'Port %d written into %s\n' % (other, settings))
                self.assertTrue(wait_until(lambda: answers(other)), 'not answering on the new port')
                with open(settings) as f:
                    self.assertIn('Port = %d\n' % other, f.read())
            finally:
                moved.send_signal(signal.SIGTERM)
                self.assertEqual(moved.wait(HANG), 0)
                moved.stdout.close()

    def test_port_in_use_ends_with_a_message(self):
        blocker = socket.socket()
        blocker.bind(('', 0))
        blocker.listen(1)
        try:
            port = blocker.getsockname()[1]
            with LorvaneServer(settings={'Port': str(port)}, autostart=False) as srv:
                srv.start(wait=False)
                self.assertNotEqual(srv.process.wait(HANG), 0)
                err = srv.stderr_text()
                self.assertIn('Unable to start the web server on port %d: ' % port, err)
                self.assertIn('"Port = %d" in %s' % (port, os.path.join(srv.app_dir, 'Settings.dat')), err)
                self.assertEqual(srv.browser_calls(), [])
                self.assertNotIn('Officials can open', srv.stdout_text())
        finally:
            blocker.close()

    def test_harness_chooses_again_when_its_port_was_taken(self):
        with LorvaneServer(autostart=False) as srv:
            # Bound but not listening, as a client's own end of a connection
            # holds a port: the program cannot listen there and says so.
            blocker = socket.socket()
            blocker.bind(('127.0.0.1', srv.port))
            taken = srv.port
            try:
                srv.start()
                self.assertNotEqual(srv.port, taken)
                self.assertEqual(srv.get('/Main.html').status, 200)
            finally:
                blocker.close()


class MeetTest(unittest.TestCase):
    def test_open_close_and_errors(self):
        with LorvaneServer() as srv:
            srv.add_meet('Fixture Meet', fixture_path('tiny-v12.lvm'))
            srv.add_meet('Broken', fixture_path('damaged-tag.lvm'))
            cases = [
                ('/OpenMeet.html?meetdir=Fixture+Meet', 'Events.html'),
                ('/OpenMeet.html?meetdir=Broken', 'BlankMeet.html?openerror=Unable+to+open+meet'),
                ('/OpenMeet.html?meetdir=Missing', 'BlankMeet.html?openerror=Unable+to+open+meet'),
                ('/OpenMeet.html', 'error.html?error=No+Filename+was+found.'),
                ('/OpenMeet.html?meetdir=' + srv.meet_dir('Fixture Meet').replace(' ', '+'), 'Events.html'),
                ('/closemeet.html', 'BlankMeet.html'),
                ('/CloseMeet.html', 'BlankMeet.html'),
            ]
            for path, target in cases:
                response = srv.get(path)
                self.assertEqual(redirect_target(response.text), target, path)
            # The damaged file was refused and left exactly as it was.
            with open(fixture_path('damaged-tag.lvm'), 'rb') as f:
                original = f.read()
            with open(os.path.join(srv.meet_dir('Broken'), 'MeetData.LVM'), 'rb') as f:
                self.assertEqual(f.read(), original)
            self.assertEqual(srv.stop(), 0)

    def test_closing_saves_the_meet_and_its_copy(self):
        with LorvaneServer() as srv:
            folder = srv.add_meet('F', fixture_path('tiny-v12.lvm'))
            self.assertEqual(redirect_target(srv.open_meet('F').text), 'Events.html')
            self.assertEqual(redirect_target(srv.get('/CloseMeet.html').text), 'BlankMeet.html')
            meet = os.path.join(folder, 'MeetData.LVM')
            self.assertTrue(filecmp.cmp(meet, meet + '.bak', shallow=False))
            self.assertEqual(srv.stop(), 0)

    def test_sigterm_saves_the_open_meet(self):
        with LorvaneServer() as srv:
            folder = srv.add_meet('F', fixture_path('tiny-v11.lvm'))
            meet = os.path.join(folder, 'MeetData.LVM')
            self.assertEqual(redirect_target(srv.open_meet('F').text), 'Events.html')
            self.assertEqual(srv.stop(), 0)
            # Written anew in the current format, and its copy beside it.
            with open(meet, 'rb') as f:
                saved = f.read()
            with open(fixture_path('tiny-v11.lvm'), 'rb') as f:
                self.assertNotEqual(saved, f.read())
            self.assertTrue(filecmp.cmp(meet, meet + '.bak', shallow=False))
            # And it opens again.
            srv.start()
            self.assertEqual(redirect_target(srv.open_meet('F').text), 'Events.html')
            self.assertEqual(srv.stop(), 0)

    def test_sighup_and_sigint_save_too(self):
        for sig in (signal.SIGHUP, signal.SIGINT):
            with LorvaneServer() as srv:
                folder = srv.add_meet('F', fixture_path('tiny-v11.lvm'))
                self.assertEqual(redirect_target(srv.open_meet('F').text), 'Events.html')
                srv.process.send_signal(sig)
                self.assertEqual(srv.process.wait(HANG), 0)
                self.assertTrue(os.path.exists(os.path.join(folder, 'MeetData.LVM.bak')), sig)


# ---------------------------------------------------------------------------
# The desktop window under Xvfb.

class XDisplay:
    """A virtual X server on a free display number, its screen 1024x768."""

    def __init__(self):
        self.fbdir = tempfile.mkdtemp(prefix='lv-xvfb-')
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ['Xvfb', '-displayfd', str(write_end), '-screen', '0', '1024x768x24', '-fbdir', self.fbdir,
             '-nolisten', 'tcp'], pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        self.name = ':' + number

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(HANG)
        shutil.rmtree(self.fbdir, ignore_errors=True)


class XClientMessage(ctypes.Structure):
    _fields_ = [('type', ctypes.c_int), ('serial', ctypes.c_ulong), ('send_event', ctypes.c_int),
                ('display', ctypes.c_void_p), ('window', ctypes.c_ulong), ('message_type', ctypes.c_ulong),
                ('format', ctypes.c_int), ('data', ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [('xclient', XClientMessage), ('pad', ctypes.c_long * 24)]


def send_wm_delete(display_name, window_id):
    """What a window manager sends when the user closes a window."""
    x11 = ctypes.CDLL('libX11.so.6')
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(display_name.encode())
    assert dpy, 'cannot open ' + display_name
    event = XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window_id
    event.xclient.message_type = x11.XInternAtom(dpy, b'WM_PROTOCOLS', 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(dpy, b'WM_DELETE_WINDOW', 0)
    x11.XSendEvent(dpy, window_id, 0, 0, ctypes.byref(event))
    x11.XFlush(dpy)
    x11.XCloseDisplay(dpy)


def window_info(display_name):
    """xwininfo's numbers for the program's window, or None."""
    result = subprocess.run(['xwininfo', '-display', display_name, '-name', 'Lorvane Track & Field'],
                            capture_output=True, text=True)
    if result.returncode != 0:
        return None
    info = {}
    for line in result.stdout.splitlines():
        line = line.strip()
        if line.startswith('xwininfo: Window id:'):
            info['id'] = int(line.split()[3], 16)
        for key in ('Absolute upper-left X', 'Absolute upper-left Y', 'Width', 'Height'):
            if line.startswith(key + ':'):
                info[key] = int(line.split(':')[1])
    return info


@unittest.skipUnless(shutil.which('Xvfb') and shutil.which('xwininfo'), 'needs Xvfb and xwininfo')
class DesktopWindowTest(unittest.TestCase):
    def setUp(self):
        self.display = XDisplay()

    def tearDown(self):
        self.display.close()

    def test_window_place_size_and_close(self):
        with LorvaneServer(display=self.display.name) as srv:
            folder = srv.add_meet('F', fixture_path('tiny-v11.lvm'))
            self.assertTrue(wait_until(lambda: window_info(self.display.name)), 'no window')
            info = window_info(self.display.name)
            self.assertEqual((info['Width'], info['Height']), (300, 150))
            self.assertEqual((info['Absolute upper-left X'], info['Absolute upper-left Y']), (1024 - 300, 768 - 150))
            # With a window the lines are painted, not printed.
            self.assertNotIn(VERSION_LINE, srv.stdout_text())
            screenshot = os.environ.get('LORVANE_SCREENSHOT')
            if screenshot:
                time.sleep(0.5)
                shutil.copy(os.path.join(self.display.fbdir, 'Xvfb_screen0'), screenshot)
            self.assertEqual(redirect_target(srv.open_meet('F').text), 'Events.html')
            # Closing the window ends the program like SIGTERM: the meet is saved.
            send_wm_delete(self.display.name, info['id'])
            self.assertEqual(srv.process.wait(HANG), 0)
            meet = os.path.join(folder, 'MeetData.LVM')
            self.assertTrue(filecmp.cmp(meet, meet + '.bak', shallow=False))

    def test_lost_display_ends_the_program_cleanly(self):
        with LorvaneServer(display=self.display.name) as srv:
            folder = srv.add_meet('F', fixture_path('tiny-v11.lvm'))
            self.assertTrue(wait_until(lambda: window_info(self.display.name)), 'no window')
            self.assertEqual(redirect_target(srv.open_meet('F').text), 'Events.html')
            self.display.process.kill()
            self.display.process.wait(HANG)
            self.assertEqual(srv.process.wait(HANG), 0)
            self.assertTrue(os.path.exists(os.path.join(folder, 'MeetData.LVM.bak')))


if __name__ == '__main__':
    unittest.main()
