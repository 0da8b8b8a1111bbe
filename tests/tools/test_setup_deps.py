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
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            return [json.loads(line) for line in f]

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


if __name__ == '__main__':
    unittest.main()
