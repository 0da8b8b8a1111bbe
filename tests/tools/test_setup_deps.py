"""scripts/setup-deps.sh against a package list, lock files and an installer
of the test's own (never the system's packages): it waits for a lock that
another program holds, the way the package manager holds it (fcntl), and
goes on once it is free; it says what it installs and why; as another user
than root it names the command to run with sudo."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'http'))
from harness import HANG  # noqa: E402

SCRIPT = os.path.join(HERE, '..', '..', 'scripts', 'setup-deps.sh')
MISSING = 'lorvane-test-no-such-package'

# Holds an fcntl write lock on the file until its standard input closes.
HOLDER = textwrap.dedent('''\
    import fcntl, sys
    f = open(sys.argv[1], 'r+')
    fcntl.lockf(f, fcntl.LOCK_EX)
    print('held', flush=True)
    sys.stdin.read()
''')

# Takes and drops locks on files of its own, over and over, until its
# standard input closes.
CHURN = textwrap.dedent('''\
    import fcntl, os, sys, threading
    files = [open(os.path.join(sys.argv[1], 'churn%d' % i), 'w') for i in range(50)]
    done = threading.Event()
    threading.Thread(target=lambda: (sys.stdin.read(), done.set()), daemon=True).start()
    while not done.is_set():
        for f in files:
            fcntl.lockf(f, fcntl.LOCK_EX)
        for f in files:
            fcntl.lockf(f, fcntl.LOCK_UN)
''')

# The installer: notes its arguments and whether each lock file was free.
INSTALLER = textwrap.dedent('''\
    #!/usr/bin/python3
    import fcntl, json, os, sys
    free = {}
    for path in os.environ['LORVANE_SETUP_LOCKS'].split():
        with open(path, 'r+') as f:
            try:
                fcntl.lockf(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
                free[path] = True
            except OSError:
                free[path] = False
    with open(os.environ['INSTALLER_LOG'], 'a') as log:
        log.write(json.dumps({'args': sys.argv[1:], 'free': free}) + '\\n')
''')


def open_temporary_folder():
    """The system's temporary folder when every user may pass through each
    folder of its path (another user runs the script from a folder in it),
    else /tmp."""
    folder = os.path.realpath(tempfile.gettempdir())
    path = folder
    while True:
        if not os.stat(path).st_mode & 0o001:
            return '/tmp'
        parent = os.path.dirname(path)
        if parent == path:
            return folder
        path = parent


def logged_calls(path):
    """What a stand-in program logged, one call a line; none before it ran."""
    if not os.path.exists(path):
        return []
    with open(path) as f:
        return [json.loads(line) for line in f]


class SetupDepsTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix='lv-setup-', dir=open_temporary_folder())
        self.locks = [os.path.join(self.dir, name) for name in ('lock-frontend', 'lock')]
        for path in self.locks:
            open(path, 'w').close()
        self.log = os.path.join(self.dir, 'installer.log')
        self.installer = os.path.join(self.dir, 'installer')
        with open(self.installer, 'w') as f:
            f.write(INSTALLER)
        os.chmod(self.installer, 0o755)
        self.holders = []

    def tearDown(self):
        for holder in self.holders:
            self.release(holder)
        shutil.rmtree(self.dir, ignore_errors=True)

    def package_list(self, *lines):
        path = os.path.join(self.dir, 'packages.txt')
        with open(path, 'w') as f:
            f.write('\n'.join(lines) + '\n')
        return path

    def environment(self, packages, wait=None, installer=True):
        env = dict(os.environ, LORVANE_SETUP_PACKAGES=packages, LORVANE_SETUP_LOCKS=' '.join(self.locks),
                   INSTALLER_LOG=self.log)
        if installer:
            env['LORVANE_SETUP_INSTALLER'] = self.installer
        if wait is not None:
            env['LORVANE_SETUP_LOCK_WAIT'] = str(wait)
        return env

    def hold(self, path):
        holder = subprocess.Popen([sys.executable, '-c', HOLDER, path], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True)
        self.assertEqual(holder.stdout.readline(), 'held\n')
        self.holders.append(holder)
        return holder

    @staticmethod
    def release(holder):
        if holder.poll() is None:
            holder.stdin.close()
            holder.wait(HANG)
        holder.stdout.close()

    def run_script(self, env, *args):
        return subprocess.run(['bash', SCRIPT, '--run'] + list(args), env=env, capture_output=True, text=True,
                              timeout=HANG)

    def installer_calls(self):
        return logged_calls(self.log)

    def test_a_held_lock_is_waited_for_and_then_the_packages_are_installed(self):
        holder = self.hold(self.locks[1])
        env = self.environment(self.package_list("%s  # tests the wait, and what's quoted" % MISSING,
                                                 'bash  # is there'))
        script = subprocess.Popen(['bash', SCRIPT, '--run'], env=env, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, text=True)
        try:
            lines = []
            while not (lines and lines[-1].startswith('Waiting for the package manager')):
                line = script.stdout.readline()
                self.assertNotEqual(line, '', 'the script ended without waiting: %s' % ''.join(lines))
                lines.append(line)
            # It keeps waiting while the lock is held; a few seconds later
            # the other program is done.
            time.sleep(3)
            self.assertIsNone(script.poll())
            self.assertEqual(self.installer_calls(), [])
            self.release(holder)
            out, err = script.stdout.read(), script.stderr.read()
            script.wait(HANG)
        finally:
            if script.poll() is None:
                script.kill()
                script.wait()
        text = ''.join(lines) + out
        self.assertEqual(script.returncode, 0, err)
        self.assertIn('Lorvane needs these Debian packages, not installed yet:\n', text)
        self.assertRegex(text, r"\n  %s +tests the wait, and what's quoted\n" % MISSING)
        self.assertNotIn('bash ', text)
        self.assertIn('Waiting for the package manager: python3 (process %d) holds %s' % (holder.pid, self.locks[1]),
                      text)
        self.assertIn('Waiting up to 5 minutes; Ctrl-C stops.\n', text)
        self.assertIn('The package manager is free: going on.\n', text)
        calls = self.installer_calls()
        self.assertEqual([c['args'] for c in calls], [
            ['-o', 'DPkg::Lock::Timeout=300', 'update', '-q'],
            ['-o', 'DPkg::Lock::Timeout=300', 'install', '-y', '-q', MISSING]])
        for call in calls:
            self.assertEqual(call['free'], {path: True for path in self.locks})

    def test_a_lock_held_past_the_wait_ends_the_script(self):
        self.hold(self.locks[0])
        result = self.run_script(self.environment(self.package_list(MISSING), wait=2))
        self.assertEqual(result.returncode, 1)
        self.assertIn('Waiting up to 2 seconds; Ctrl-C stops.', result.stdout)
        self.assertIn('The package manager is still busy (python3 (process', result.stderr)
        self.assertIn('Let it finish, then run the same make command again.', result.stderr)
        self.assertEqual(self.installer_calls(), [])

    def test_a_held_lock_is_seen_while_other_programs_take_and_drop_locks(self):
        # The lock table is made anew on every read: one read line by line
        # while locks come and go misses lines, and the held lock with them.
        self.hold(self.locks[0])
        churn = subprocess.Popen([sys.executable, '-c', CHURN, self.dir], stdin=subprocess.PIPE)
        try:
            result = self.run_script(self.environment(self.package_list(MISSING), wait=3))
        finally:
            churn.stdin.close()
            churn.wait(HANG)
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertEqual(self.installer_calls(), [])

    def test_nothing_missing_installs_nothing_and_waits_for_nothing(self):
        self.hold(self.locks[0])
        cases = [
            ('installed', ['bash  # is there']),
            ('needed by the tests only', ['bash', '%s  # tests: a test tool' % MISSING, '# a comment', '']),
        ]
        for name, lines in cases:
            with self.subTest(name):
                result = self.run_script(self.environment(self.package_list(*lines), wait=0))
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, '')
                self.assertEqual(self.installer_calls(), [])

    @unittest.skipUnless(shutil.which('setpriv') or os.geteuid() != 0, 'needs setpriv to run as another user')
    def test_another_user_is_told_the_command_to_run_with_sudo(self):
        self.hold(self.locks[0])
        env = self.environment(self.package_list('%s  # why it is needed' % MISSING, 'bash'), installer=False)
        if os.geteuid() != 0:
            result = self.run_script(env)
        else:
            # The other user may not enter the checkout (a home folder is
            # its owner's alone): it runs a copy from the test's folder,
            # which it may read, and sees the lock files there.
            script = os.path.join(self.dir, 'setup-deps.sh')
            shutil.copyfile(SCRIPT, script)
            os.chmod(self.dir, 0o755)
            for name in os.listdir(self.dir):
                os.chmod(os.path.join(self.dir, name), 0o755 if name == 'installer' else 0o644)
            result = subprocess.run(['setpriv', '--reuid=65534', '--regid=65534', '--clear-groups',
                                     'bash', script, '--run'], env=env, cwd=self.dir, capture_output=True, text=True,
                                    timeout=HANG)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertRegex(result.stdout, r'\n  %s +why it is needed\n' % MISSING)
        self.assertIn('Installing them needs root. Run this, then the same make command again:\n'
                      '  sudo apt-get install -y %s\n' % MISSING, result.stderr)
        self.assertNotIn('Waiting', result.stdout)


# npm as the set-up script runs it: notes its arguments; "fail" prints the
# message npm prints behind a proxy that puts its own certificate in the
# chain (unless told to be silent, as npm is) and fails; "install" makes
# the installed copy of the driver.
NPM = textwrap.dedent('''\
    #!/usr/bin/python3
    import json, os, sys
    with open(os.environ['NPM_LOG'], 'a') as log:
        log.write(json.dumps(sys.argv[1:]) + '\\n')
    prefix = sys.argv[sys.argv.index('--prefix') + 1]
    if os.environ['NPM_DOES'] == 'fail':
        if not ('--silent' in sys.argv or '--loglevel=silent' in sys.argv):
            sys.stderr.write('npm error code SELF_SIGNED_CERT_IN_CHAIN\\n'
                             'npm error errno SELF_SIGNED_CERT_IN_CHAIN\\n'
                             'npm error request to https://registry.npmjs.org/playwright-core failed, '
                             'reason: self-signed certificate in certificate chain\\n')
        sys.exit(1)
    folder = os.path.join(prefix, 'node_modules', 'playwright-core')
    os.makedirs(folder)
    with open(os.path.join(folder, 'package.json'), 'w') as f:
        f.write('{\\n  "name": "playwright-core",\\n  "version": "1.66.0"\\n}\\n')
''')

LOCK = '''{
  "name": "lorvane-browser-tests",
  "lockfileVersion": 3,
  "packages": {
    "": {"dependencies": {"playwright-core": "1.66.0"}},
    "node_modules/playwright-core": {
      "version": "1.66.0"
    }
  }
}
'''


class BrowserDriverTest(unittest.TestCase):
    """The browser tests' driver from npm (make test): a copy of the script
    in a checkout of the test's own, whose tests/browser holds only the lock
    file, with an npm of the test's own first on PATH, or none."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix='lv-setup-npm-', dir=open_temporary_folder())
        os.makedirs(os.path.join(self.dir, 'scripts'))
        self.browser = os.path.join(self.dir, 'tests', 'browser')
        os.makedirs(self.browser)
        shutil.copyfile(SCRIPT, os.path.join(self.dir, 'scripts', 'setup-deps.sh'))
        with open(os.path.join(self.browser, 'package-lock.json'), 'w') as f:
            f.write(LOCK)
        self.packages = os.path.join(self.dir, 'packages.txt')
        with open(self.packages, 'w') as f:
            f.write('bash  # is there\n')
        self.log = os.path.join(self.dir, 'npm.log')
        # Only what the script needs on its way to npm, and npm itself.
        self.bin = os.path.join(self.dir, 'bin')
        os.makedirs(self.bin)
        for tool in ('dirname', 'dpkg-query', 'sed', 'head'):
            os.symlink(shutil.which(tool), os.path.join(self.bin, tool))

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def run_script(self, does):
        env = dict(os.environ, PATH=self.bin, LORVANE_SETUP_PACKAGES=self.packages, NPM_LOG=self.log,
                   NPM_DOES=does or '')
        npm = os.path.join(self.bin, 'npm')
        if does:
            with open(npm, 'w') as f:
                f.write(NPM)
            os.chmod(npm, 0o755)
        elif os.path.exists(npm):
            os.remove(npm)
        return subprocess.run([shutil.which('bash'), os.path.join(self.dir, 'scripts', 'setup-deps.sh')], env=env,
                              capture_output=True, text=True, timeout=HANG)

    def npm_calls(self):
        return logged_calls(self.log)

    def test_what_failed_and_what_to_do(self):
        installing = "Installing the browser tests' driver (playwright-core 1.66.0) from npm\n"
        cases = [
            ('npm fails with its message', 'fail', installing, [
                'npm error code SELF_SIGNED_CERT_IN_CHAIN\n',
                'reason: self-signed certificate in certificate chain\n',
                'npm could not install playwright-core 1.66.0: its message is above.\n',
                "This computer must reach npm's registry ('npm config get registry' names it). Behind a proxy:\n"
                '  npm config set proxy http://HOST:PORT\n',
                '  npm config set cafile /path/to/the-proxy-certificate.pem\n'
                'Then run the same make command again (make run needs no npm: only the browser tests do).\n']),
            ('npm is not installed', None, '', [
                "The browser tests' driver (playwright-core 1.66.0) comes from npm, which is not installed.\n"
                'Install it, then run the same make command again:\n'
                '  sudo apt-get install -y npm\n']),
        ]
        for name, does, out, said in cases:
            with self.subTest(name):
                result = self.run_script(does)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(result.stdout, out)
                for text in said:
                    self.assertIn(text, result.stderr)
                self.assertFalse(os.path.exists(os.path.join(self.browser, 'node_modules')))
        self.assertEqual(self.npm_calls(), [['ci', '--prefix', os.path.join(self.dir, 'scripts', '..', 'tests',
                                                                              'browser'),
                                              '--no-audit', '--no-fund', '--loglevel=error']])

    def test_installed_once_then_left_alone(self):
        for run in range(2):
            with self.subTest(run=run):
                result = self.run_script('install')
                self.assertEqual((result.returncode, result.stderr), (0, ''))
                self.assertEqual(result.stdout, '' if run else
                                 "Installing the browser tests' driver (playwright-core 1.66.0) from npm\n")
                self.assertEqual(len(self.npm_calls()), 1)


if __name__ == '__main__':
    unittest.main()
