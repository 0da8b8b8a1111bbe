"""Long names in the screens' boxes, in Debian's Chromium, headless: the
browser scoreboard, the seeding page, the seeding adjustment page and the
event order page of a meet whose surname, team name and event names are as
long as a meet holds.  Every text stays inside its box: on the scoreboard
it is set smaller, then cut at its end with an ellipsis; on the pages a
long name is cut at its end with an ellipsis while the team, the relay
letter and the seed mark stay in sight, and the whole of it is in the
tooltip."""
import json
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'http'))

from harness import LorvaneServer, SCENARIO_HANG  # noqa: E402
from meetcase import open_new_meet  # noqa: E402
from test_fitted_text import FIELD, RELAY, RELAY_NAME, RUNNING, SURNAME, TEAM, long_meet  # noqa: E402

ELLIPSIS = '\u2026'
SLACK = 0.5  # pixels of rounding


class FittedScreensBrowserTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with LorvaneServer() as srv:
            open_new_meet(srv, 'Long', long_meet())
            out = subprocess.run(['node', os.path.join(HERE, 'fitted_screens.mjs'), 'http://127.0.0.1:%d' % srv.port,
                                  str(RUNNING), str(RELAY), str(FIELD)], cwd=HERE, capture_output=True, text=True,
                                 timeout=SCENARIO_HANG)
        if out.returncode != 0:
            raise AssertionError('fitted_screens.mjs failed: %s' % out.stderr)
        cls.seen = json.loads(out.stdout)

    @staticmethod
    def holder(part, boxes):
        """The box a part begins in (at its vertical middle), or None."""
        x, y = part['left'] + 1, (part['top'] + part['bottom']) / 2
        return next((b for b in boxes if b['left'] <= x <= b['right'] and b['top'] <= y <= b['bottom']), None)

    def assert_inside(self, inner, outer, what):
        self.assertGreaterEqual(inner['left'], outer['left'] - SLACK, (what, inner, outer))
        self.assertLessEqual(inner['right'], outer['right'] + SLACK, (what, inner, outer))

    def test_no_script_errors(self):
        self.assertEqual(self.seen['errors'], [])

    def test_scoreboard_texts_are_set_smaller_then_cut_with_a_mark(self):
        for key in ('boardRun', 'boardRelay'):
            texts = self.seen[key]
            with self.subTest(key):
                self.assertTrue(texts)
                for t in texts:
                    # The text as laid out stays within its box.
                    self.assertGreaterEqual(t['textLeft'], t['left'] - SLACK, t)
                    self.assertLessEqual(t['textRight'], t['right'] + SLACK, t)
                    if 'Wolfeschlegel' in t['text']:
                        self.assertTrue(SURNAME in t['text'] or t['text'].endswith(ELLIPSIS), t)
                # The title keeps its gender word; it is set smaller than the
                # layout's 50 points (66.7 pixels) to fit.
                self.assertTrue(texts[0]['text'].startswith("Women's Wolfeschlegel"), texts[0])
                self.assertLess(texts[0]['fontSize'], 66)
        run = self.seen['boardRun']
        name = [t for t in run if t['text'].startswith(SURNAME[:13])]
        self.assertEqual(len(name), 1, run)
        self.assertLess(name[0]['fontSize'], 56)  # smaller than the rows' 42 points
        relay = [t['text'] for t in self.seen['boardRelay']]
        self.assertIn('A', relay)
        self.assertIn('B', relay)
        self.assertEqual(len([t for t in relay if t.startswith(TEAM[:13]) and t.endswith(ELLIPSIS)]), 2, relay)

    def test_seeding_page_names_stay_left_of_the_seed_mark(self):
        for key, full in (('seedField', ['Hubert %s WOLFETC' % SURNAME, 'Bo Ray BAY']),
                          ('seedRelay', ['%s A' % TEAM, '%s B' % TEAM])):
            seen = self.seen[key]
            with self.subTest(key):
                self.assertEqual(sorted(n['title'] for n in seen['names']), sorted(full))
                for name, mark in zip(seen['names'], seen['marks']):
                    self.assertLessEqual(name['right'], mark['left'] + SLACK, (name, mark))
                for part in seen['parts']:
                    owner = next(n for n in seen['names'] if part['title'] == n['title'])
                    self.assert_inside(part, owner, key)
                    if part['tag'] != 'SPAN.seedWho':
                        # The team and the relay letter are never cut.
                        self.assertFalse(part['cutByStyle'], part)
                # A name cut by the style shows its ellipsis; short ones are
                # not cut.
                for who in seen['who']:
                    self.assertTrue(who['ellipsis'], who)
                    if 'Wolfeschlegel' not in who['text']:
                        self.assertFalse(who['cutByStyle'], who)
        # The relay team's 63 characters do not fit: cut, its letter kept.
        relay_names = self.seen['seedRelay']['who']
        self.assertTrue(all(w['cutByStyle'] for w in relay_names), relay_names)

    def test_adjustment_boxes_hold_their_competitors(self):
        for key in ('adjustRun', 'adjustRelay'):
            seen = self.seen[key]
            with self.subTest(key):
                self.assertEqual(len(seen['filled']), 2)
                for part in seen['parts']:
                    box = self.holder(part, seen['filled'])
                    if box is not None:
                        self.assert_inside(part, box, key)
                for who in seen['who']:
                    if 'Wolfeschlegel' in who['text']:
                        self.assertTrue(who['cutByStyle'] and who['ellipsis'], who)
                for part in seen['names']:
                    self.assert_inside(part, self.holder(part, seen['filled']), key)
                titles = [b['title'] for b in seen['filled']]
                self.assertTrue(any(SURNAME in t or TEAM in t for t in titles), titles)
        relay_titles = sorted(b['title'] for b in self.seen['adjustRelay']['filled'])
        self.assertTrue(relay_titles[0].startswith(TEAM + ' A'), relay_titles)
        self.assertTrue(relay_titles[1].startswith(TEAM + ' B'), relay_titles)

    def test_event_order_items_keep_their_columns_inside(self):
        order = self.seen['order']
        self.assertTrue(order['items'])
        for cell in order['cells']:
            self.assert_inside(cell, self.holder(cell, order['items']), 'event order')
            self.assertEqual(cell['title'], cell['text'])
        long_cells = [c for c in order['cells'] if c['text'] == RELAY_NAME]
        self.assertEqual(len(long_cells), 1)
        self.assertTrue(long_cells[0]['cutByStyle'] and long_cells[0]['ellipsis'], long_cells[0])


if __name__ == '__main__':
    unittest.main()
