"""The meet of the announcer tests: a boys' 100 m of one seeded heat (one
runner listed DNS), a boys' 200 m seeded in two heats, a girls' heptathlon
of three parts and a race whose name needs escaping everywhere; team T2 is
named "A&M".  Written by tests/tools/lvm.py."""
from meetcase import write_meet

DAY = (2026, 5, 2, 0, 0, 0)
DASH, E200, HEP, ODD = 1, 2, 3, 4
T1, T2 = 10, 11
A, B, C, D, G = 20, 21, 22, 23, 26
ODD_NAME = 'Coach\'s "Mile" & <Relay>'
SEEDED = 1
DNS = (-8, 3)


def announcer_meet():
    athletes = []
    for aid, first, last, gender, team, bib in [
            (A, 'Al', "O'Brien", 2, T1, '101'), (B, 'Bo', 'Bell', 2, T2, '102'), (C, 'Cy', 'Cole', 2, T1, '103'),
            (D, 'Dan', 'Dee', 2, T2, '104'), (G, 'Gia', 'Gold', 1, T1, '105')]:
        athletes.append({'id': aid, 'gender': gender, 'first': first, 'last': last, 'grade': 'Jr', 'team': team,
                         'bib': bib})
    return {
        'name': 'Announcer Meet', 'title': 'Harbor Field', 'first_day': DAY, 'last_day': DAY, 'age_date': DAY,
        'scoring_type': 1, 'maxid': 40, 'round_counter': 10,
        'events': [
            {'id': DASH, 'name': '100 Meters', 'code': '100', 'gender': 2, 'type': 4, 'nrounds': 1,
             'rounds': [{'id': 1, 'status': SEEDED, 'rows': [
                 {'athlete': A, 'heat': 0, 'lane': 3}, {'athlete': B, 'heat': 0, 'lane': 4},
                 {'athlete': C, 'heat': 0, 'lane': 5, 'mark': DNS}]}]},
            {'id': E200, 'name': '200 Meters', 'code': '200', 'gender': 2, 'type': 4, 'nrounds': 1,
             'rounds': [{'id': 2, 'status': SEEDED, 'rows': [
                 {'athlete': A, 'heat': 0, 'lane': 3}, {'athlete': B, 'heat': 0, 'lane': 4},
                 {'athlete': C, 'heat': 1, 'lane': 3}, {'athlete': D, 'heat': 1, 'lane': 4}]}]},
            {'id': HEP, 'name': 'Heptathlon', 'code': 'HEP', 'gender': 1, 'type': 16, 'nrounds': 3,
             'rounds': [{'id': 3, 'name': '100 Hurdles', 'part': '100H'}, {'id': 4, 'name': 'High Jump', 'part': 'HJ'},
                        {'id': 5, 'name': 'Shot Put', 'part': 'SP'}]},
            {'id': ODD, 'name': ODD_NAME, 'code': 'MILE', 'gender': 2, 'type': 4, 'nrounds': 1,
             'rounds': [{'id': 6, 'status': SEEDED, 'rows': [{'athlete': D, 'heat': 0, 'lane': 0}]}]},
        ],
        'teams': [
            {'id': 0, 'name': 'Unattached'},
            {'id': T1, 'name': 'Lee Prep', 'abbr': 'LP'},
            {'id': T2, 'name': 'A&M', 'abbr': 'AM'},
        ],
        'athletes': athletes, 'divisions': [], 'relays': [],
    }


def write_announcer_meet(srv, name):
    return write_meet(srv, name, announcer_meet())


# The 200 m's times through the classic results form, as an official enters them.
POST_200 = ('eventid=%d&roundid=0&fields=0&ids=[%d,%d,%d,%d,]&final=[22.34t,22.10t,21.99t,23.00t,]'
            '&dq=[f,f,f,t,]' % (E200, A, B, C, D))
