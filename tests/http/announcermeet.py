"""The meet of the announcer tests: a boys' 100 m of one seeded heat (one
runner listed DNS), a boys' 200 m seeded in two heats, a girls' heptathlon
of three seeded parts, a race whose name needs escaping everywhere, a boys'
400 m not seeded yet, a girls' long jump and a one-part pentathlon without
results; team T2 is named "A&M".  Written by tests/tools/lvm.py."""
from meetcase import write_meet

DAY = (2026, 5, 2, 0, 0, 0)
DASH, E200, HEP, ODD, E400, GLJ, PENT = 1, 2, 3, 4, 5, 6, 7
T1, T2 = 10, 11
A, B, C, D, G, H, K = 20, 21, 22, 23, 26, 27, 28
# The heptathletes: the first two tie.
H_NAME = ('Ann "Jo"', '<b>Oak</b>')
ODD_NAME = 'Coach\'s "Mile" & <Relay>'
SEEDED = 1
DNS = (-8, 3)


def announcer_meet():
    athletes = []
    for aid, first, last, gender, team, bib in [
            (A, 'Al', "O'Brien", 2, T1, '101'), (B, 'Bo', 'Bell', 2, T2, '102'), (C, 'Cy', 'Cole', 2, T1, '103'),
            (D, 'Dan', 'Dee', 2, T2, '104'), (G, 'Gia', 'Gold', 1, T1, '105'),
            (H, H_NAME[0], H_NAME[1], 1, T2, '106'), (K, 'Kay', "O'Hara", 1, 0, '107')]:
        athletes.append({'id': aid, 'gender': gender, 'first': first, 'last': last, 'grade': 'Jr', 'team': team,
                         'bib': bib})
    return {
        'name': 'Announcer Meet', 'title': 'Harbor Field', 'first_day': DAY, 'last_day': DAY, 'age_date': DAY,
        'scoring_type': 1, 'maxid': 40, 'round_counter': 20,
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
             'rounds': [dict(part, status=SEEDED, rows=[{'athlete': a, 'heat': 0, 'lane': n}
                                                       for n, a in enumerate((G, H, K))])
                        for part in ({'id': 3, 'name': '100 Hurdles', 'part': '100H', 'part_type': 4},
                                     {'id': 4, 'name': 'Long Jump', 'part': 'LJ', 'part_type': 1},
                                     {'id': 5, 'name': 'Shot Put', 'part': 'SP', 'part_type': 1})]},
            {'id': ODD, 'name': ODD_NAME, 'code': 'MILE', 'gender': 2, 'type': 4, 'nrounds': 1,
             'rounds': [{'id': 6, 'status': SEEDED, 'rows': [{'athlete': D, 'heat': 0, 'lane': 0}]}]},
            {'id': E400, 'name': '400 Meters', 'code': '400', 'gender': 2, 'type': 4, 'nrounds': 1,
             'rounds': [{'id': 7}]},
            {'id': GLJ, 'name': 'Long Jump', 'code': 'LJ', 'gender': 1, 'type': 1, 'nrounds': 1,
             'rounds': [{'id': 8, 'status': SEEDED, 'attempts': 1, 'rows': [
                 {'athlete': G, 'heat': 0, 'lane': 0}, {'athlete': K, 'heat': 0, 'lane': 1}]}]},
            {'id': PENT, 'name': 'Pentathlon', 'code': 'PEN', 'gender': 1, 'type': 16, 'nrounds': 1,
             'rounds': [{'id': 9, 'name': '60 Hurdles', 'part': '60H', 'part_type': 4}]},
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

# The heptathlon's three parts (the first two athletes alike in each) and the
# girls' long jump.
POSTS_COMBINED = [
    'eventid=%d&roundid=0&fields=0&ids=[%d,%d,%d,]&final=[14.20t,14.20t,15.90t,]&dq=[f,f,f,]' % (HEP, G, H, K),
    'eventid=%d&roundid=1&fields=1&ids=[%d,%d,%d,]&field0=[5.50m,5.50m,4.90m,]&final=[5.50m,5.50m,4.90m,]'
    '&dq=[f,f,f,]' % (HEP, G, H, K),
    'eventid=%d&roundid=2&fields=1&ids=[%d,%d,%d,]&field0=[12.10m,12.10m,10.00m,]&final=[12.10m,12.10m,10.00m,]'
    '&dq=[f,f,f,]' % (HEP, G, H, K),
    'eventid=%d&roundid=0&fields=1&ids=[%d,%d,]&field0=[5.10m,4.80m,]&final=[5.10m,4.80m,]&dq=[f,f,]' % (GLJ, G, K),
]


def post_results(srv):
    """Enters the 200 m, the heptathlon and the girls' long jump; returns the
    answers (each "OK")."""
    return [srv.post('/enterresults.html', body.encode()).text for body in [POST_200] + POSTS_COMBINED]
