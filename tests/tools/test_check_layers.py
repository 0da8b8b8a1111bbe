"""scripts/check-layers.cmake, as the build runs it for one source folder,
on a small source tree of the test's own: an include of a folder the layer
may not reach fails with the file and the include named; includes of the
folder itself, of the folders allowed, and of files outside the program's
folders pass and touch the stamp."""
import os
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, '..', '..', 'scripts', 'check-layers.cmake')

FILES = {
    'core/record.h': '#pragma once\n#include <string>\n',
    'web/escape.h': '#pragma once\n#include "core/record.h"\n',
    'pages/operations/score.h': '#pragma once\n',
    'reports/sheet.h': '#pragma once\n#include "reports/sheet_data.h"\n',
    'reports/sheet_data.h': '#pragma once\n',
    'reports/sheet.cpp': ('#include "reports/sheet.h"\n\n#include <vector>\n\n'
                          '#include "core/record.h"\n#include "version.h"\n#include "hpdf.h"\n'
                          '  #  include "web/escape.h"  // spaced\n'),
}


class CheckLayers(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.src = os.path.join(self.tmp.name, 'src')
        for name, text in FILES.items():
            path = os.path.join(self.src, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'w') as f:
                f.write(text)
        self.stamp = os.path.join(self.tmp.name, 'reports.stamp')

    def tearDown(self):
        self.tmp.cleanup()

    def check(self, allowed):
        return subprocess.run(
            ['cmake', '-DSOURCE_DIR=' + self.src, '-DFOLDER=reports', '-DALLOWED=' + allowed,
             '-DSTAMP=' + self.stamp, '-P', SCRIPT],
            capture_output=True, text=True, timeout=60)

    def test_the_folders_below_pass(self):
        run = self.check('reports|web|core')
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertTrue(os.path.exists(self.stamp))

    def test_a_folder_not_below_fails_with_the_file_named(self):
        for allowed, reached in (('reports|core', 'web/escape.h'), ('reports|web', 'core/record.h')):
            with self.subTest(allowed=allowed):
                run = self.check(allowed)
                self.assertNotEqual(run.returncode, 0)
                self.assertIn('src/reports/sheet.cpp: #include "%s"' % reached, run.stderr)
                self.assertFalse(os.path.exists(self.stamp))

    def test_an_upward_include_in_a_header_fails(self):
        with open(os.path.join(self.src, 'reports', 'sheet_data.h'), 'a') as f:
            f.write('#include "pages/operations/score.h"\n')
        run = self.check('reports|web|core')
        self.assertNotEqual(run.returncode, 0)
        self.assertIn('src/reports/sheet_data.h: #include "pages/operations/score.h"', run.stderr)
        self.assertIn('may include only from reports, web, core', ' '.join(run.stderr.split()))


if __name__ == '__main__':
    unittest.main()
