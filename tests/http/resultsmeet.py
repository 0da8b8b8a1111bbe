"""The meet of the results-view tests: a boys' 100 m with wind in two heats,
a boys' long jump with three attempts, a girls' 100 m and a boys' 200 m
without results; team T2 is named "A&M".  Written by tests/tools/lvm.py."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tools'))
import lvm  # noqa: E402

DAY = (2026, 5, 2, 0, 0, 0)
E1, LJ, GIRLS, E200 = 1, 2, 3, 4
T1, T2 = 10, 11
A, B, C, D, E, F, G, H = 20, 21, 22, 23, 24, 25, 26, 27
COMPLETE = 1 | 8  # seeded and complete: scoring gives places and points


def time_mark(hundredths):
    return (hundredths * 100, 3, 2)


def wind_mark(tenths):
    return (1000 + tenths, 5)


def results_meet(scoring_type=1):
    dash_rows = [
        {'athlete': A, 'heat': 0, 'lane': 3, 'mark': time_mark(1052)},
        {'athlete': B, 'heat': 0, 'lane': 4, 'mark': time_mark(1061)},
        {'athlete': C, 'heat': 1, 'lane': 3, 'mark': (-1, 0), 'dq': 1},
        {'athlete': D, 'heat': 1, 'lane': 4, 'mark': (-8, 3)},
    ]
    jump_rows = [
        {'athlete': E, 'heat': 0, 'lane': 0, 'mark': (625, 2), 'attempts': [(612, 2), (-2, 2), (625, 2)]},
        {'athlete': F, 'heat': 0, 'lane': 1, 'mark': (598, 2), 'attempts': [(598, 2), (-2, 2), (-7, 2)]},
    ]
    girls_rows = [
        {'athlete': G, 'heat': 0, 'lane': 3, 'mark': time_mark(1210)},
        {'athlete': H, 'heat': 0, 'lane': 4, 'mark': time_mark(1255)},
    ]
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
             'rounds': [{'id': 1, 'status': COMPLETE, 'rows': dash_rows, 'heat_winds': [wind_mark(12)]}]},
            {'id': LJ, 'name': 'Long Jump', 'code': 'LJ', 'gender': 2, 'type': 1, 'nrounds': 1,
             'rounds': [{'id': 2, 'status': COMPLETE, 'attempts': 3, 'rows': jump_rows}]},
            {'id': GIRLS, 'name': '100 Meters', 'code': '100', 'gender': 1, 'type': 4, 'nrounds': 1,
             'rounds': [{'id': 3, 'status': COMPLETE, 'rows': girls_rows}]},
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


def write_results_meet(folder, meet=None):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, 'MeetData.LVM'), 'wb') as f:
        f.write(lvm.write_meet(meet or results_meet(), 12)[0])
