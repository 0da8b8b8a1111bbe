"""The event editor in Debian's Chromium, headless: the round boxes each type
and scheme shows, typed values kept when the type or scheme changes, a save,
a road race named with quotes and "</script>", the merge of a saved twin and
a delete with both questions accepted."""
import json
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'http'))

from harness import LorvaneServer, SCENARIO_HANG  # noqa: E402
from meetcase import open_new_meet  # noqa: E402
from test_editevent import event, setup_meet  # noqa: E402

DASH, ROAD, ATHLETE = 1, 2, 5
ROAD_NAME = 'O\'Brien "A&M" </script>'


def browser_meet():
    meet = setup_meet([event(DASH, '100 Meters', '100', 2, 4), event(ROAD, ROAD_NAME, 'RR', 1, 64)])
    meet['athletes'] = [{'id': ATHLETE, 'gender': 2, 'first': 'Zed', 'last': 'Adams', 'team': 0,
                         'entries': [{'event': DASH, 'seed': (0, 0), 'owner': ATHLETE}]}]
    return meet


def shown(seen, boxes):
    return sorted(k for k, v in seen.items() if v and k in boxes)


ROUND_BOXES = {'tfDiv', 'hDiv', 'qfDiv', 'sfDiv', 'fDiv', 'ccDiv', 'rrDiv', 'DivRound0', 'DivRound2'}


class EditEventBrowserTest(unittest.TestCase):
    def test_event_editor(self):
        with LorvaneServer() as srv:
            open_new_meet(srv, 'Editor', browser_meet())
            out = subprocess.run(['node', os.path.join(HERE, 'editevent.mjs'), 'http://127.0.0.1:%d' % srv.port,
                                  str(DASH), str(ROAD)], cwd=HERE, capture_output=True, text=True, timeout=SCENARIO_HANG)
            self.assertEqual(out.returncode, 0, out.stderr)
            seen = json.loads(out.stdout)

        self.assertEqual(seen['errors'], [])
        self.assertEqual(shown(seen['newForm'], ROUND_BOXES), ['tfDiv'])
        self.assertEqual(shown(seen['relay3'], ROUND_BOXES), ['fDiv', 'hDiv', 'sfDiv'])
        self.assertTrue(seen['relay3']['RelayRunnersTr'])
        self.assertFalse(seen['relay3']['MeasureType'])
        self.assertTrue(seen['relay3']['LaneType'])
        self.assertEqual((seen['sfqualAfterScheme'], seen['sftoAfterScheme']), ('7', '2'))
        # Turned into a field event, the four-round scheme becomes three.
        self.assertEqual(seen['fieldRounds'], '3')
        self.assertEqual(shown(seen['field'], ROUND_BOXES), ['fDiv', 'qfDiv', 'sfDiv'])
        self.assertFalse(seen['field']['RelayRunnersTr'])
        self.assertTrue(seen['field']['MeasureType'])
        self.assertEqual(seen['sfqualAfterType'], '7')
        self.assertIn('Qualifying Athletes', seen['sfLabel'])
        self.assertIn('Trials', seen['sfLabel'])
        self.assertEqual(shown(seen['combined'], ROUND_BOXES), ['DivRound0', 'DivRound2'])
        self.assertEqual(seen['roundLabel'], 'Number Of SubEvents')
        self.assertEqual(shown(seen['crossCountry'], ROUND_BOXES), ['ccDiv'])
        self.assertFalse(seen['crossCountry']['roundType'])

        self.assertIn('Long Jump', seen['afterSave'])
        self.assertIn('Qualifying / Trials / Finals', seen['afterSave'])
        self.assertEqual(seen['roadName'], ROAD_NAME)
        self.assertEqual(seen['roadType'], '64')
        self.assertEqual(shown(seen['road'], ROUND_BOXES), ['rrDiv'])

        self.assertIn('There is a duplicated event\n"Boy\'s 100 Meters" \nWould you like to combine these two events?',
                      seen['dialogs'])
        self.assertEqual(seen['afterMerge'].count("Boy's 100 Meters"), 1)
        self.assertEqual(seen['dialogs'][-3:], [
            'Are you sure you want to delete this event?',
            'There are 1 Athletes in this event.\nThis delete cannot be undone!\nAre you sure you want to continue?',
            'Event has been deleted.'])
        self.assertNotIn("Boy's 100 Meters", seen['afterDelete'])
        self.assertIn('Road Race Events', seen['afterDelete'])


if __name__ == '__main__':
    unittest.main()
