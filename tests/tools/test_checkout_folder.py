"""The tests of the set-up script and the build's tools, run from a copy of
the checkout in a folder only its owner may enter (as a home folder is) and
whose path has a space: the tests must not depend on where the checkout lies
or on who may read the folders above it.  Run by root, the set-up script's
test runs the script as another user too."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'http'))
from harness import HANG  # noqa: E402

CHECKOUT = os.path.normpath(os.path.join(HERE, '..', '..'))
# What the tests below read of the checkout.
COPIED = ('scripts', 'tests/tools', 'tests/http', 'tests/fixtures/lvm')
# The tests that need no build: each runs in the copy as ctest runs it here.
TESTS = ('test_setup_deps', 'test_check_layers')


class CheckoutFolderTest(unittest.TestCase):
    def test_the_tools_tests_pass_in_a_private_folder_with_a_space(self):
        home = tempfile.mkdtemp(prefix='lv-home-')
        self.addCleanup(shutil.rmtree, home, ignore_errors=True)
        os.chmod(home, 0o700)
        checkout = os.path.join(home, 'lorvane checkout')
        for part in COPIED:
            shutil.copytree(os.path.join(CHECKOUT, part), os.path.join(checkout, part),
                            ignore=shutil.ignore_patterns('__pycache__'))
        tools = os.path.join(checkout, 'tests', 'tools')
        for name in TESTS:
            with self.subTest(name):
                result = subprocess.run([sys.executable, '-m', 'unittest', '-v', name], cwd=tools,
                                        capture_output=True, text=True, timeout=10 * HANG)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertNotIn('skipped', result.stderr)
        fixtures = os.path.join(checkout, 'tests', 'fixtures', 'lvm')
        result = subprocess.run([sys.executable, os.path.join(tools, 'lvm.py'), 'check', fixtures], cwd=tools,
                                capture_output=True, text=True, timeout=HANG)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


if __name__ == '__main__':
    unittest.main()
