"""The build with each generator CMake offers here (Unix Makefiles, CMake's
default, Ninja and Ninja Multi-Config): the source tree configures into a
fresh folder, and the steps that are the build's own commands rather than
the compiler's (every folder's layer check, the document root's copy) run
there.  Those are what a generator may run differently: Ninja makes the
folder of a command's output, the Makefiles do not.  With the Makefiles,
the platform library is compiled as well (its layer check first)."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, '..', '..'))
# Far beyond any configure or build step here, on a loaded machine too: it
# only catches a hang.
HANG = 1200
MAKEFILES = 'Unix Makefiles'


def generators():
    """The generators of `cmake --help` whose build tool is installed."""
    text = subprocess.run(['cmake', '--help'], capture_output=True, text=True, check=True).stdout
    offered = re.findall(r'^\*?\s+(Unix Makefiles|Ninja Multi-Config|Ninja)\s*=', text, re.M)
    tools = {MAKEFILES: 'make', 'Ninja': 'ninja', 'Ninja Multi-Config': 'ninja'}
    return [g for g in offered if shutil.which(tools[g])]


def own_steps():
    """The targets of the build's own commands: each source folder's layer
    check (CMakeLists.txt names the folders), and the document root's copy."""
    with open(os.path.join(SOURCE, 'CMakeLists.txt')) as f:
        text = f.read()
    steps = []
    for name, folder in re.findall(r'^lorvane_library\((lv_\w+) ([\w/]+)', text, re.M):
        path = os.path.join(SOURCE, 'src', folder)
        if os.path.isdir(path) and any(n.endswith('.cpp') for n in os.listdir(path)):
            steps.append(name + '_layer')
    if os.path.exists(os.path.join(SOURCE, 'src', 'app', 'main.cpp')):
        steps.append('lorvane_webroot')
    return steps


class Generators(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix='lv-gen-')
        self.addCleanup(self.tmp.cleanup)

    def run_step(self, args):
        run = subprocess.run(args, capture_output=True, text=True, timeout=HANG)
        self.assertEqual(run.returncode, 0, '%s\n%s\n%s' % (' '.join(args), run.stdout[-4000:], run.stderr[-4000:]))
        return run

    def configure(self, generator):
        folder = os.path.join(self.tmp.name, generator.replace(' ', '-'))
        self.run_step(['cmake', '-S', SOURCE, '-B', folder, '-G', generator])
        return folder

    def test_makefiles_are_cmakes_default_here(self):
        text = subprocess.run(['cmake', '--help'], capture_output=True, text=True, check=True).stdout
        self.assertRegex(text, r'\n\* Unix Makefiles\s*=')

    def test_every_generator_runs_the_builds_own_steps(self):
        found = generators()
        self.assertIn(MAKEFILES, found)
        for generator in found:
            with self.subTest(generator=generator):
                folder = self.configure(generator)
                steps = own_steps()
                self.assertIn('lv_platform_layer', steps)
                self.assertIn('lv_app_layer', steps)
                self.run_step(['cmake', '--build', folder, '--target'] + steps)
                for name in steps:
                    if name.endswith('_layer'):
                        stamp = os.path.join(folder, 'layers', name[:-len('_layer')] + '.stamp')
                        self.assertTrue(os.path.exists(stamp), stamp)
                if generator == MAKEFILES:
                    self.run_step(['cmake', '--build', folder, '-j', '4', '--target', 'lv_platform'])
                    self.assertTrue(os.path.exists(os.path.join(folder, 'liblv_platform.a')))

if __name__ == '__main__':
    unittest.main()
