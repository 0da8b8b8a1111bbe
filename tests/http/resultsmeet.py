"""The meet of the results-view tests: a boys' 100 m with wind in two heats,
a boys' long jump with three attempts, a girls' 100 m and a boys' 200 m
without results; team T2 is named "A&M".  The rounds are seeded in the file
(written by tests/tools/lvm.py); post_results() enters the marks through the
classic results form, as an official would, which marks the rounds for
scoring."""
from meetcase import write_meet

DAY = (2026, 5, 2, 0, 0, 0)
E1, LJ, GIRLS, E200 = 1, 2, 3, 4
T1, T2 = 10, 11
A, B, C, D, E, F, G, H = 20, 21, 22, 23, 24, 25, 26, 27
SEEDED = 1


def time_mark(hundredths):
    return (hundredths * 100, 3, 2)


def wind_mark(tenths):
    return (1000 + tenths, 5)


def results_meet(scoring_type=1):
    dash_rows = [{'athlete': A, 'heat': 0, 'lane': 3}, {'athlete': B, 'heat': 0, 'lane': 4},
                 {'athlete': C, 'heat': 1, 'lane': 3}, {'athlete': D, 'heat': 1, 'lane': 4}]
    jump_rows = [{'athlete': E, 'heat': 0, 'lane': 0}, {'athlete': F, 'heat': 0, 'lane': 1}]
    girls_rows = [{'athlete': G, 'heat': 0, 'lane': 3}, {'athlete': H, 'heat': 0, 'lane': 4}]
    athletes = []
    for aid, first, last, gender, team in [
            (A, 'Al', 'Ames', 2, T1), (B, 'Bo', 'Bell', 2, T2), (C, 'Cy', 'Cole', 2, T1),
            (D, 'Dan', 'Dee', 2, T2), (E, 'Ed', "O'Neil", 2, T1), (F, 'Fin', 'Fox', 2, T2),
            (G, 'Gia', 'Gold', 1, T1), (H, 'Hal', 'Hunt', 1, T2)]:
        athletes.append({'id': aid, 'gender': gender, 'first': first, 'last': last, 'grade': 'Jr', 'team': team})
    return {
        'name': 'Results "Meet" & Co', 'title': 'Harbor Field', 'first_day': DAY, 'last_day': DAY, 'age_date': DAY,
        'scoring_type': scoring_type, 'maxid': 40, 'round_counter': 10,
        'events': [
            {'id': E1, 'name': '100 Meters', 'code': '100', 'gender': 2, 'type': 4, 'nrounds': 1, 'wind': 1,
             'rounds': [{'id': 1, 'status': SEEDED, 'rows': dash_rows, 'heat_winds': [wind_mark(12)]}]},
            {'id': LJ, 'name': 'Long Jump', 'code': 'LJ', 'gender': 2, 'type': 1, 'nrounds': 1,
             'rounds': [{'id': 2, 'status': SEEDED, 'attempts': 3, 'rows': jump_rows}]},
            {'id': GIRLS, 'name': '100 Meters', 'code': '100', 'gender': 1, 'type': 4, 'nrounds': 1,
             'rounds': [{'id': 3, 'status': SEEDED, 'rows': girls_rows}]},
            {'id': E200, 'name': '200 Meters', 'code': '200', 'gender': 2, 'type': 4, 'nrounds': 1,
             'rounds': [{'id': 4, 'status': 1, 'rows': [{'athlete': A, 'heat': 0, 'lane': 3}]}]},
        ],
        'teams': [
            {'id': 0, 'name': 'Unattached'},
            {'id': T1, 'name': 'Lee Prep', 'abbr': 'LP'},
            {'id': T2, 'name': 'A&M', 'abbr': 'AM'},
        ],
        'athletes': athletes, 'divisions': [], 'relays': [],
    }


def write_results_meet(srv, name, meet=None):
    """Writes the meet (results_meet() when none is given) into the meet
    folder <data>/<name>; returns the folder."""
    return write_meet(srv, name, meet or results_meet())


# The classic results form's posts: bracketed lists, one item per competitor.
POSTS = [
    'eventid=%d&roundid=0&fields=0&ids=[%d,%d,%d,%d,]&final=[10.52t,10.61t,i,DNS,]&finalwind=[1.2w,,,,]'
    '&dq=[f,f,t,f,]' % (E1, A, B, C, D),
    'eventid=%d&roundid=0&fields=3&ids=[%d,%d,]&field0=[6.12m,5.98m,]&field1=[F,F,]&field2=[6.25m,P,]'
    '&final=[6.25m,5.98m,]&dq=[f,f,]' % (LJ, E, F),
    'eventid=%d&roundid=0&fields=0&ids=[%d,%d,]&final=[12.10t,12.55t,]&dq=[f,f,]' % (GIRLS, G, H),
]


def post_results(srv):
    """Enters the marks of the 100 m, the long jump and the girls' 100 m;
    returns the answers (each "OK")."""
    return [srv.post('/enterresults.html', body.encode()).text for body in POSTS]
