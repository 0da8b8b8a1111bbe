"""A meet day's main road in Debian's Chromium, headless, on a generated meet:
the meet opened through the start page's folder link, events and athletes
set up in the browser, heats seeded and entered, the final seeded from the
qualifiers and entered, a pole vault by its height attempts; then the
results, the final's PDF heat sheet and timing event file, and a program
stopped with SIGTERM and later killed with SIGKILL that loses nothing."""
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'http'))
sys.path.insert(0, os.path.join(HERE, '..', 'tools'))

from harness import HANG, LorvaneServer, SCENARIO_HANG, screenshot_folder, wait_until  # noqa: E402
import genmeet  # noqa: E402
import lvm  # noqa: E402

FOLDER = 'Main Road'


def walk(base):
    env = dict(os.environ, LORVANE_SCREENSHOTS=screenshot_folder())
    out = subprocess.run(['node', os.path.join(HERE, 'mainroad.mjs'), base, FOLDER], cwd=HERE, capture_output=True,
                         text=True, timeout=SCENARIO_HANG, env=env)
    if out.returncode != 0:
        raise AssertionError('mainroad.mjs failed:\n%s' % out.stderr)
    return json.loads(out.stdout)


class MainRoadTest(unittest.TestCase):
    def test_main_road(self):
        with tempfile.TemporaryDirectory() as tmp, LorvaneServer() as srv:
            genmeet.write('small', 3, tmp)
            folder = srv.add_meet(FOLDER, os.path.join(tmp, 'MeetData.LVM'))
            seen = walk('http://127.0.0.1:%d' % srv.port)
            self.assertEqual(seen['errors'], [])
            self.assertEqual(seen['dialogs'], [])
            # The start page's link opened the meet: the hub shows its title.
            self.assertIn('Lorvane Small Invitational', seen['hub'])
            hurdles, vault = seen['ids']['hurdles'], seen['ids']['vault']
            self.assertIn('100 Meter Hurdles', seen['setupEvents'])
            self.assertIn('Heats / Final', seen['setupEvents'])

            # Ten hurdlers in two heats; eight in the final.
            self.assertEqual(seen['heatRows'], 10)
            self.assertEqual(seen['finalRows'], 8)
            heats = self.round_data(srv, hurdles, 1)
            final = self.round_data(srv, hurdles, 2)
            self.assertIn('q', seen['heatResults'])
            self.assertRegex(seen['heatResults'], r'Gia Runner.*DQ')
            for text in (seen['heatResults'], seen['finalResults']):
                self.assertIn("Cy O'Brien", text)
                self.assertIn('A&M', text)
            self.assertIn('1.', seen['finalResults'])
            self.assertIn('Team Scores', seen['finalResults'])
            self.assertEqual(seen['vaultRows'], 3)
            self.assertIn('3.20', seen['vaultResults'])
            self.assertIn('N\u00fa\u00f1ez-Garc\u00eda', seen['vaultResults'])

            # The final's heat sheet names the eight finalists in their lanes.
            finalists = self.rows(final)
            self.assertEqual(len(finalists), 8)
            pdf = srv.get('/PdfHeatSheet.pdf?eventid=%d&roundid=1' % hurdles)
            self.assertEqual(pdf.headers.get('content-type'), 'application/pdf')
            path = os.path.join(tmp, 'final.pdf')
            with open(path, 'wb') as f:
                f.write(pdf.body)
            text = subprocess.run(['pdftotext', '-layout', path, '-'], capture_output=True, check=True).stdout
            text = text.decode('utf-8')
            for lane, name in finalists:
                self.assertRegex(text, r'\b%d\)?\s.*%s' % (lane, re.escape(name)))

            # The timing system's event file holds the final's heat with
            # the same lanes (it is written after the seeding's answer).
            def final_block():
                with open(os.path.join(folder, 'Lynx', 'Running Events', 'lynx.evt'), 'rb') as f:
                    evt = f.read().decode('latin-1')
                at = evt.find('%d,2,1,' % hurdles)
                return evt[at:] if at >= 0 else ''

            def final_in_lanes():
                return all(re.search(r',%d,[^\r\n]*%s' % (lane, re.escape(name.split()[-1])), final_block())
                           for lane, name in finalists)
            self.assertTrue(wait_until(final_in_lanes), final_block())

            # Stopped with SIGTERM and started again: everything is there.
            srv.stop()
            srv.start()
            self.assertEqual(srv.open_meet(FOLDER).status, 200)
            self.assertEqual(self.rows(self.round_data(srv, hurdles, 2)), finalists)
            self.assertEqual(self.round_data(srv, hurdles, 1), heats)

            # Killed once the auto-save has written a last change: the
            # change is in the file, and stays there.
            self.assertEqual(srv.post('/EventOrder.html', 'count=1&eventid0=%d&roundid0=0' % vault).text, 'OK')

            def vault_first():
                with open(os.path.join(folder, 'MeetData.LVM'), 'rb') as f:
                    meet = lvm.read_meet(f.read())
                return next(e for e in meet['events'] if e['id'] == vault)['rounds'][0]['id'] == 1
            self.assertTrue(wait_until(vault_first), 'the change was never saved')
            srv.process.send_signal(signal.SIGKILL)
            srv.process.wait(HANG)
            self.assertTrue(vault_first())
            srv.start()
            self.assertEqual(srv.open_meet(FOLDER).status, 200)

    @staticmethod
    def round_data(srv, event, round_number):
        """A round's data without the time of day it shows, which moves on
        between two reads."""
        answer = srv.get('/GetEvent.json?eventid=%d&roundid=%d' % (event, round_number))
        data = json.loads(answer.body.decode('latin-1'))
        data.pop('sTimeStamp')
        return data

    @staticmethod
    def rows(data):
        """(lane, name) of every row of a round's data, in lane order."""
        return sorted((int(r['iLane']), '%s %s' % (r['sFName'], r['sLName'])) for r in data['aResults'])


if __name__ == '__main__':
    unittest.main()
