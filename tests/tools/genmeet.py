#!/usr/bin/env python3
"""Writes a whole meet of real size for tests and benchmarks, built on lvm.py.

    genmeet.py SIZE SEED FOLDER [--scale K]
                                    write FOLDER/MeetData.LVM
                                    (SIZE is "small" or "large"; K times
                                    the teams and athletes, default 1)

small: 8 teams, 200 athletes, 12 events.
large: 60 teams, 3,000 athletes (4-6 entries each), 90 events: sprints and
hurdles with heats and finals, distance races, relays with relay teams,
horizontal and vertical field events with flights, a combined event with its
parts, a cross-country race; half of the rounds seeded and scored.

Names carry apostrophes, ampersands, accented Latin-1 letters, hyphens and a
31-character surname.  The same size and seed always give the same bytes.

Standard library only.
"""

import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lvm  # noqa: E402

MEET_DAY = (2026, 5, 2, 9, 0, 0)

# Round status bits written for a seeded and scored round.
SEEDED_SCORED = 1 | 64 | 128 | 256

FIRST_NAMES = ['Ann', 'Bo', 'Cy', 'Di', 'Ed', 'Fay', 'Gus', 'Hal', 'Ivy', 'Jo', 'Kai', 'Lu', 'Max', 'Nia',
               'Oz', 'Pia', 'Quin', 'Ray', 'Sue', 'Tom', 'Uma', 'Vic', 'Wes', 'Xia', 'Yves', 'Zo\xeb',
               'Ren\xe9e', 'Jos\xe9', 'Mary-Kate', "D'Andre"]
LAST_NAMES = ["O'Brien", 'N\xfa\xf1ez-Garc\xeda', 'Smith', 'Lee', 'Ng', 'Ward', 'Ox', 'Nash', 'Ray',
              'M\xfcller', 'Bront\xeb', 'Van der Berg', "D'Amato", 'Smith-Jones', 'Kowalski',
              'Wolfeschlegelsteinhausen-Berger']
assert max(len(n) for n in LAST_NAMES) == 31

TEAM_WORDS = ['A&M', "St. Mary's", 'Central', 'North', 'South', 'East', 'West', 'Valley', 'Ridge',
              'Lakeside', 'Harbor', 'Pine & Oak', 'Riverside', "King's", 'Summit']

# (name, code, type bits, rounds, unit of the seed mark, lanes, qualifiers)
RUNNING = [('100 Meter Dash', '100', 4, 2, 3, 8, 2), ('200 Meter Dash', '200', 4, 2, 3, 8, 2),
           ('400 Meter Dash', '400', 4, 2, 3, 8, 2), ('100 Meter Hurdles', '100H', 4, 2, 3, 8, 2),
           ('300 Meter Hurdles', '300H', 4, 2, 3, 8, 2), ('800 Meter Run', '800', 4, 1, 3, 12, 0),
           ('1600 Meter Run', '1600', 4, 1, 3, 16, 0), ('3200 Meter Run', '3200', 4, 1, 3, 20, 0)]
RELAYS = [('4x100 Meter Relay', '4x100', 8, 1, 3, 8, 0), ('4x400 Meter Relay', '4x400', 8, 1, 3, 8, 0),
          ('4x800 Meter Relay', '4x800', 8, 1, 3, 12, 0)]
FIELD = [('Long Jump', 'LJ', 1, 1, 2, 12, 0), ('Triple Jump', 'TJ', 1, 1, 2, 12, 0),
         ('Shot Put', 'SP', 1, 1, 1, 12, 0), ('Discus Throw', 'DT', 1, 1, 1, 12, 0),
         ('Javelin Throw', 'JT', 1, 1, 2, 12, 0), ('High Jump', 'HJ', 2, 1, 1, 16, 0),
         ('Pole Vault', 'PV', 2, 1, 2, 16, 0)]
CROSS = [('5000 Meter Cross Country', '5000', 128, 1, 3, 0, 0)]
OPEN_EVENTS = ('100', '400', '1600', '4x100', 'LJ', 'SP', 'HJ')
PENTATHLON = ['100H', 'HJ', 'SP', 'LJ', '800']


class Ids:
    def __init__(self):
        self.last = 0

    def next(self):
        self.last += 1
        return self.last


def seed_mark(rng, unit, code):
    """A plausible seed mark in the given unit."""
    if unit == 3:
        base = {'100': 11.0, '200': 23.0, '400': 52.0, '100H': 14.5, '300H': 41.0, '800': 125.0,
                '1600': 290.0, '3200': 620.0, '4x100': 44.0, '4x400': 215.0, '4x800': 520.0,
                '5000': 1000.0}.get(code, 60.0)
        seconds = base * rng.uniform(0.95, 1.25)
        return (int(round(seconds * 100)) * 100, 3, 2)
    if unit == 2:
        base = {'LJ': 550, 'TJ': 1150, 'JT': 4000, 'PV': 350}.get(code, 500)
        return (int(base * rng.uniform(0.7, 1.1)), 2)
    base = {'SP': 12 * 48, 'DT': 38 * 48, 'HJ': 68 * 4}.get(code, 400)  # quarter inches
    return (int(base * rng.uniform(0.7, 1.1)), 1)


def make_meet(size, seed, scale=1):
    rng = random.Random(seed)
    ids = Ids()
    nteams, nathletes = (8, 200) if size == 'small' else (60, 3000)
    nteams, nathletes = nteams * scale, nathletes * scale

    divisions = [{'id': ids.next(), 'name': 'Varsity', 'min': 0, 'max': 99},
                 {'id': ids.next(), 'name': 'JV', 'min': 0, 'max': 99},
                 {'id': ids.next(), 'name': 'Open', 'min': 0, 'max': 99}]
    teams = [{'id': 0, 'name': 'Unattached'}]
    for t in range(nteams):
        word = TEAM_WORDS[t % len(TEAM_WORDS)]
        name = word if t < len(TEAM_WORDS) else '%s %d' % (word, t // len(TEAM_WORDS) + 1)
        abbr = ('AM' if word == 'A&M' else ''.join(c for c in word.upper() if c.isalpha())[:4]) + str(t)
        teams.append({'id': ids.next(), 'name': name + ' High', 'short': name[:15], 'abbr': abbr[:7]})

    # The event list: per gender and division the full programme for the
    # large meet; the small meet takes the first twelve.
    plan = []
    for division in divisions:
        for gender in (1, 2):
            for row in RUNNING + RELAYS + FIELD:
                if division['name'] != 'Open' or row[1] in OPEN_EVENTS:
                    plan.append((gender, division['id'], row))
    for gender in (1, 2):
        plan.append((gender, 0, CROSS[0]))
    if size == 'small':
        plan = [p for p in plan if p[2][1] in ('100', '800', '4x100', 'LJ', 'HJ', 'SP')][:12]
    else:
        assert len(plan) == 88, len(plan)
    events = []
    round_counter = 0
    for gender, division, (name, code, etype, nrounds, unit, lanes, qual) in plan:
        # The program puts the gender and division before the name itself.
        if code == '100H' and gender == 2:
            name, code = '110 Meter Hurdles', '110H'
        rounds = []
        for r in range(nrounds):
            round_counter += 1
            rd = {'id': round_counter, 'qual': qual if r < nrounds - 1 else 0, 'rows': []}
            if etype & 1:
                rd['attempts'] = 3
            rounds.append(rd)
        events.append({'id': ids.next(), 'name': name, 'code': code, 'gender': gender,
                       'division': division, 'type': etype, 'nrounds': nrounds, 'rounds': rounds,
                       'lanes': lanes, 'lane_type': 1 if lanes and lanes <= 8 else 2, 'unit': unit,
                       'legs': 4 if etype & 8 else 0})
    if size == 'large':
        for gender, title in ((1, 'Pentathlon'), (2, 'Pentathlon')):
            eid = ids.next()
            rounds = []
            for i, part in enumerate(PENTATHLON):
                round_counter += 1
                rounds.append({'id': round_counter, 'part': part, 'part_type': 1 if part in ('LJ', 'SP') else 0,
                               'attempts': 3 if part in ('LJ', 'SP') else 0, 'rows': []})
            events.append({'id': eid, 'name': title, 'code': 'PENT', 'gender': gender, 'division': 0,
                           'type': 16, 'nrounds': len(PENTATHLON), 'rounds': rounds, 'lanes': 8,
                           'lane_type': 2, 'unit': 3, 'legs': 0})

    athletes = []
    individual = [e for e in events if not e['type'] & 8]
    for n in range(nathletes):
        aid = ids.next()
        gender = 1 + n % 2
        team = teams[1 + n % nteams] if n % 97 else teams[0]
        first = FIRST_NAMES[rng.randrange(len(FIRST_NAMES))]
        last = LAST_NAMES[rng.randrange(len(LAST_NAMES))]
        own = [e for e in individual if e['gender'] == gender]
        count = min(len(own), rng.randint(4, 6))
        entries = []
        for ev in rng.sample(own, count):
            entries.append({'event': ev['id'], 'seed': seed_mark(rng, ev['unit'], ev['code']), 'owner': aid,
                            'random': rng.randrange(32768)})
        athletes.append({'id': aid, 'gender': gender, 'first': first, 'last': last, 'grade': str(9 + n % 4),
                         'division': divisions[n % 3]['id'], 'team': team['id'], 'bib': str(1000 + n),
                         'born': (2008 + n % 4, 1 + n % 12, 1 + n % 28, 0, 0, 0), 'entries': entries,
                         'contacts': ['', '', '', '', '']})
    # Every third athlete also runs the cross-country race of their gender,
    # so the large meet has a round of about 600 rows.
    for n, a in enumerate(athletes):
        for ev in events:
            if ev['type'] & 128 and ev['gender'] == a['gender'] and n % 3 == 0 and \
                    all(e['event'] != ev['id'] for e in a['entries']):
                a['entries'].append({'event': ev['id'], 'seed': seed_mark(rng, 3, ev['code']), 'owner': a['id'],
                                     'random': rng.randrange(32768)})
    # The first athletes carry the names every page must survive.
    athletes[0]['last'], athletes[1]['last'] = "O'Brien", 'N\xfa\xf1ez-Garc\xeda'
    athletes[2]['first'], athletes[3]['last'] = 'Zo\xeb', LAST_NAMES[-1]

    relays = []
    for ev in events:
        if not ev['type'] & 8:
            continue
        for team in teams[1:]:
            members = [a['id'] for a in athletes if a['team'] == team['id'] and a['gender'] == ev['gender']][:6]
            rid = ids.next()
            entry = {'event': ev['id'], 'seed': seed_mark(rng, 3, ev['code']), 'owner': rid, 'relay': rid,
                     'random': rng.randrange(32768)}
            relays.append({'id': rid, 'team': team['id'], 'event': ev['id'], 'members': members + [0] * (32 - len(members)),
                           'letter': 'A', 'round': -1, 'entry': entry})

    # Seed and score the first round of every other event (half the rounds).
    entries_of = {}
    for a in athletes:
        for e in a['entries']:
            entries_of.setdefault(e['event'], []).append((a, e))
    for r in relays:
        entries_of.setdefault(r['event'], []).append((r, r['entry']))
    team_scores = {}
    for index, ev in enumerate(events):
        if index % 2 or ev['type'] & 16:
            continue
        seed_and_score(rng, ev, entries_of.get(ev['id'], []), team_scores)
    for team in teams:
        team['scores'] = team_scores.get(team['id'], [])

    return {
        'name': 'Lorvane %s Invitational' % size.title(), 'title': 'A&M Stadium - Day 1',
        'first_day': MEET_DAY, 'last_day': MEET_DAY, 'age_date': MEET_DAY, 'scoring_type': 1,
        'maxid': ids.last, 'round_counter': round_counter,
        'events': [{k: v for k, v in e.items() if k != 'unit'} for e in events],
        'teams': teams, 'athletes': athletes, 'divisions': divisions, 'relays': relays,
    }


def seed_and_score(rng, ev, competitors, team_scores):
    """Writes the first round's rows: heats (flights) of the lane count in
    seed order, a mark for each, places and the top eight's points."""
    rd = ev['rounds'][0]
    lanes = ev['lanes'] or len(competitors) or 1
    field = ev['type'] & 3
    better_low = not field
    ordered = sorted(competitors, key=lambda c: c[1]['seed'][0], reverse=not better_low)
    rows = []
    for i, (owner, entry) in enumerate(ordered):
        heat, lane = divmod(i, lanes)
        value, unit = entry['seed'][0], entry['seed'][1]
        value = int(value * rng.uniform(0.97, 1.03))
        mark = (value - value % 100, 3, 2) if unit == 3 else (value, unit)
        row = {'heat': heat, 'lane': lane, 'seed': entry['seed'], 'mark': mark, 'entry': entry}
        if 'members' in owner:
            row['relay'] = owner['id']
        else:
            row['athlete'] = owner['id']
        if ev['type'] & 1:
            row['attempts'] = [(-2, unit), mark, (max(1, mark[0] - 20), unit)]
            row['attempt_winds'] = [(1012, 5)] * 3
        rows.append((owner, row))
    ranked = sorted(rows, key=lambda r: r[1]['mark'][0], reverse=not better_low)
    points = lvm.DEFAULT_POINTS
    for place, (owner, row) in enumerate(ranked, 1):
        row['place'] = place
        if place <= len(points):
            row['points'] = points[place - 1]
            team = owner['team']
            relay = owner['id'] if 'members' in owner else 0
            athlete = 0 if relay else owner['id']
            team_scores.setdefault(team, []).append((athlete, ev['id'], 0, points[place - 1]))
    rd['rows'] = [r for _, r in rows]
    rd['status'] = SEEDED_SCORED
    if ev['type'] & 1:
        rd['mark_lists'] = [[(0, 0)] * 3]


def write(size, seed, folder, scale=1):
    data = lvm.write_meet(make_meet(size, seed, scale), lvm.WRITTEN_VERSION)[0]
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, 'MeetData.LVM'), 'wb') as f:
        f.write(data)
    return data


def main(argv):
    scale = 1
    if len(argv) == 6 and argv[4] == '--scale' and argv[5].isdigit() and 1 <= int(argv[5]) <= 64:
        scale = int(argv[5])
        argv = argv[:4]
    if len(argv) == 4 and argv[1] in ('small', 'large'):
        data = write(argv[1], int(argv[2]), argv[3], scale)
        print('%s: %d bytes' % (os.path.join(argv[3], 'MeetData.LVM'), len(data)))
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv))
