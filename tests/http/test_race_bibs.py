"""Bibs given on every path are found at once by a cross-country race and
by a road race, and the same after the meet is closed and opened again: a
new athlete registered with a bib, an athlete's bib set or changed in the
editor, bibs handed out on the bibs page, an imported athlete given a bib
(the meet downloaded from a second copy of the program), and a bib
another athlete wears refused with the wearer's name.

In each case the finish lines are typed on the race's entry page, each
with its time, before the bib is given (and the race's results read, so
that its scoring is kept), then read again after it: the race's results,
the entry page's answer and the bib check name the runner at once.  The
meet is then closed and opened again, and every one of them answers the
same.  The meet sets no bib ranges unless a case sets them: every number
is free."""
import json
import os
import re
import unittest

from harness import redirect_target
from meetcase import ImportTestCase

RACE = 1
CROSS_COUNTRY, ROAD_RACE = 128, 64  # the race's event type
RACE_KEY = 901  # the race's key on the computer the meet is downloaded from
BIRCH, CEDAR = 11, 12
AL, BO, CY = 21, 22, 23
TAKEN = "<font color='red'>Bib #%d is already assigned to %s.</font>"
FREE = "<font color='green'>Bib #%d Available</font>"
NOT_REGISTERED = '<font color="red">(Not Registered)</font>'


def bib_meet(kind, ranges=''):
    """A boys' 5000 m race of the kind (cross country or road race); Al
    Ames of Birch without a bib, Bo Birk of Birch with bib 640 and Cy Cole
    of Cedar without one, all three entered in the race."""
    def runner(aid, first, last, team, bib=''):
        return {'id': aid, 'gender': 2, 'first': first, 'last': last, 'grade': '11', 'team': team, 'bib': bib,
                'entries': [{'event': RACE, 'seed': (0, 0), 'owner': aid}]}

    return {
        'name': 'Bib Meet', 'title': '', 'maxid': 50, 'round_counter': 2, 'bibs': ranges, 'gender_wording': 0,
        'events': [{'id': RACE, 'name': '5000 Meters', 'code': '5K', 'gender': 2, 'type': kind, 'nrounds': 1,
                    'ext_key': RACE_KEY, 'ext_state': 1, 'rounds': [{'id': 1}]}],
        'teams': [{'id': 0, 'name': 'Unattached', 'abbr': 'UNAT', 'non_scoring': 1},
                  {'id': BIRCH, 'name': 'Birch', 'abbr': 'BIR'}, {'id': CEDAR, 'name': 'Cedar', 'abbr': 'CED'}],
        'athletes': [runner(AL, 'Al', 'Ames', BIRCH), runner(BO, 'Bo', 'Birk', BIRCH, '640'),
                     runner(CY, 'Cy', 'Cole', CEDAR)],
    }


def export(kind):
    """The meet export a second copy of the program serves: the same race
    (by its key) with a runner of its own, Ian Imre of Dale, entered in it."""
    return ('1|||Bib Meet||Town|ST|May 2, 2026|May 2, 2026|X||0\n'
            'E|%d|5000 Meters|5K||%d||M|0|1|1|0|1|1|0|0|0|0|1|0\n'
            'T|701|Dale|DAL\n'
            'A|801|Ian||Imre||M||||||||||11|701|||||||\n'
            'D|%d|801|||\n' % (RACE_KEY, kind, RACE_KEY))


def finish_lines(answer):
    """(place, name) of each line of the entry page's answer, the closing
    blank line left out."""
    lines = re.findall(r"\{szPlace: '([^']*)', szName: '((?:[^'\\]|\\.)*)'", answer)
    assert lines and lines[-1] == ('', ''), answer
    return lines[:-1]


class RaceBibsTest(ImportTestCase):

    # ---- what the race and the bib check say -------------------------------

    def type_line(self, row, bib):
        """A finish line's bib and its time, as typed on the entry page."""
        r = self.srv.get('/UpdateCCResults.html?eventid=%d&rowid=%d&bib=%s&time=15:%02d' % (RACE, row, bib, row))
        return finish_lines(r.text)

    def race(self):
        """The entry page's lines, and the race's results as its results
        page reads them: (place, first and last name) by finish line.  The
        results are read first, as any view may be before the entry page is
        opened again."""
        event = json.loads(self.srv.get('/GetEvent.json?eventid=%d&roundid=1' % RACE).text)
        results = [(r['iOverallPlace'], (r['sFName'] + ' ' + r['sLName']).strip()) for r in event['aResults']]
        lines = finish_lines(self.srv.get('/UpdateCCResults.html?eventid=%d' % RACE).text)
        return lines, results

    def verify(self, bib, athlete=-1):
        return self.srv.get('/VerifyBib.html?bib=%s&athleteid=%d' % (bib, athlete)).text

    def save_athlete(self, body):
        r = self.srv.post('/EditAthlete.html', body)
        self.assertEqual(r.status, 200)
        return r.text

    def save_bib(self, athlete, bib):
        """The editor's save of the athlete's bib, its race still ticked."""
        target = redirect_target(self.save_athlete('id=%d&bib=%s&check%d=on' % (athlete, bib, RACE)))
        self.assertTrue(target.startswith('/AthleteList.html'), target)

    # ---- the paths -----------------------------------------------------------

    def register_new(self):
        """A new athlete registered with "Add New Athlete"."""
        target = redirect_target(self.save_athlete('id=-1&fname=Dee&lname=Dunn&gender=2&team=%d&bib=650'
                                                   '&check%d=on&seed%d=' % (CEDAR, RACE, RACE)))
        self.assertTrue(target.startswith('/AthleteList.html'), target)

    def edit_existing(self):
        self.save_bib(AL, 651)

    def change_a_bib(self):
        self.save_bib(BO, 652)

    def hand_on_a_number(self):
        """Bo moves to 652, and Al takes the 640 he left."""
        self.save_bib(BO, 652)
        self.save_bib(AL, 640)

    def hand_out_bibs(self):
        answer = self.srv.post('/Bibs.html', 'bibrange=700-710&assign=yes').text
        self.assertIn("alert('2 bib numbers have been assigned.');", answer)

    def import_and_give_a_bib(self):
        with open(os.path.join(self.source.root, 'mwexport.exp'), 'w', encoding='latin-1') as f:
            f.write(export(self.kind))
        r = self.srv.get('/ImportLVCC.html?computer=127.0.0.1&port=%d' % self.source.port)
        self.assertEqual(redirect_target(r.text), '/Events.html')
        page = self.srv.get('/AthleteList.html').text
        ian = int(re.search(r'aRows\.push\(AddAthlete\("Imre, Ian", "DAL", "1", (\d+),', page).group(1))
        self.save_bib(ian, 653)

    def refuse_a_taken_bib(self):
        page = self.save_athlete('id=%d&fname=Cyrus&bib=0640&check%d=on' % (CY, RACE))
        self.assertIn('Bib #640 is already assigned to Bo Birk. Nothing was saved.', page)

    def test_bibs_given_on_every_path(self):
        # path, the meet's ranges, what it does, the bibs of lines 1 and 2,
        # who line 1 names before and after, who line 2 names after.
        paths = [
            ('registration', '', self.register_new, (650, 640), '', 'Dee Dunn', 'Bo Birk'),
            ('editor', '', self.edit_existing, (651, 640), '', 'Al Ames', 'Bo Birk'),
            ('bib changed', '', self.change_a_bib, (652, 640), '', 'Bo Birk', ''),
            ('number handed on', '', self.hand_on_a_number, (640, 652), 'Bo Birk', 'Al Ames', 'Bo Birk'),
            ('bibs page', '700-710', self.hand_out_bibs, (700, 701), '', 'Al Ames', 'Cy Cole'),
            ('import', '', self.import_and_give_a_bib, (653, 640), '', 'Ian Imre', 'Bo Birk'),
            ('taken bib refused', '', self.refuse_a_taken_bib, (640, 641), 'Bo Birk', 'Bo Birk', ''),
        ]
        for kind in (CROSS_COUNTRY, ROAD_RACE):
            self.kind = kind
            for name, ranges, act, bibs, before, after, second in paths:
                with self.subTest(kind=kind, path=name):
                    folder = self.open(bib_meet(kind, ranges))
                    self.assertEqual(self.type_line(0, bibs[0])[0][1], before or NOT_REGISTERED)
                    self.type_line(1, bibs[1])
                    self.race()  # the race scored and kept as it stood
                    act()
                    lines, results = self.race()
                    self.assertEqual(lines, [('1)', after), ('2)', second) if second else ('', NOT_REGISTERED)])
                    self.assertEqual(results, [(1, after)] + ([(2, second)] if second else []))
                    check = self.verify(bibs[0])
                    self.assertEqual(check, TAKEN % (bibs[0], after))

                    # Closed and opened again: the same answers.
                    self.srv.get('/CloseMeet.html')
                    self.assertIn('Events.html', self.srv.open_meet(folder).text)
                    self.assertEqual(self.race(), (lines, results))
                    self.assertEqual(self.verify(bibs[0]), check)

if __name__ == '__main__':
    unittest.main()
