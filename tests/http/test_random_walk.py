"""A seeded random walk over every kind of change a meet sees, checked
against the same meet saved and opened afresh.

The meet holds one event of each kind: girls' 100 m in heats and a final,
long jump, high jump, 4x100 m relay and a cross-country race, boys' 200 m
and shot put, three scoring teams, two divisions (scored by gender and the
events' division) and bibs.  Each step makes one change through the page
an official would use:

    seeding (a round seeded, now and then one unseeded), the classic
    results submit (track, horizontal and vertical field, relay), the
    grid's one-mark store, a cross-country finish line, a heat pushed by
    the timing system, judges' places, the athlete, team, relay, event and
    division editors.

Every few steps (pages read between them, so kept answers and the kept
scoring live on) the standings (/GetTeamScores.json,
/ViewTeamResults.html), the full results (/FullResults.txt), the other
exports (XML and TFRRS results, the entry and heat exports) and the
events' data (/events.html, /GetEvent.json of every round) must equal
what the same meet gives once saved (by closing it) and opened again.

The walk is repeatable: LORVANE_WALK_SEED and LORVANE_WALK_STEPS choose
it; a failure names the seed, the step and the changes since the last
check.  Seeding orders are never random and no two entries share a seed
mark, so the program draws nothing that could make two runs differ.
"""
import difflib
import os
import random
import unittest
import urllib.parse

from harness import without_clock
from meetcase import MeetTestCase, lvm

SEED = int(os.environ.get('LORVANE_WALK_SEED', '68'))
STEPS = int(os.environ.get('LORVANE_WALK_STEPS', '600'))

GIRLS, BOYS = 1, 2
DASH, LJ, HJ, RELAY, XC, FURLONG, SHOT = 1, 2, 3, 4, 5, 6, 7
AM, OBP, CED = 11, 12, 13
TEAMS = {0: ('Unattached', 'UNAT'), AM: ('A&M', 'AM'), OBP: ("O'Brien Prep", 'OBP'), CED: ('Cedar', 'CED')}
VARSITY, JV = 21, 22
GIRL_IDS = list(range(101, 113))
BOY_IDS = list(range(201, 209))
RELAY_IDS = {AM: 301, OBP: 302, CED: 303}
FIRST = ['Ann', 'Bea', 'Cy', 'Di', 'Eve', 'Fay', 'Gia', 'Hana', 'Ivy', 'Jo', 'Kim', 'Lu']
LAST = ["O'Brien", 'Ng', 'Lee', 'Ward', 'N\xfa\xf1ez', 'Ray', 'Smith-Jones', 'Ox', 'Nash', 'Ames', 'Bell', 'Cole']

# (name, code, gender, division, type bits, rounds, lanes per heat or flight)
EVENTS = {
    DASH: ('100 Meters', '100', GIRLS, VARSITY, 4, 2, 4),
    LJ: ('Long Jump', 'LJ', GIRLS, VARSITY, 1, 1, 12),
    HJ: ('High Jump', 'HJ', GIRLS, JV, 2, 1, 12),
    RELAY: ('4x100 Relay', '4x100', GIRLS, VARSITY, 8, 1, 4),
    XC: ('3000 Meters', 'XC', GIRLS, 0, 128, 1, 0),
    FURLONG: ('200 Meters', '200', BOYS, JV, 4, 1, 8),
    SHOT: ('Shot Put', 'SP', BOYS, VARSITY, 1, 1, 12),
}
HEIGHTS = ['1.40m', '1.45m', '1.50m', '1.55m']
# Numbers in the bib ranges that nobody holds at the start.
FREE_BIBS = ['150', '151', '199']


def team_of(athlete_id):
    return [AM, OBP, CED][athlete_id % 3]


def walk_meet():
    """The meet as the walk starts: entries made, nothing seeded."""
    seeds = iter(range(1, 10 ** 6))

    def seed(event):
        n = next(seeds)
        etype = EVENTS[event][4]
        if etype & (4 | 8 | 128):
            return ((1100 + 7 * n) * 100, 3, 2) if event != XC else ((60000 + 13 * n) * 100, 3, 2)
        return (300 + 3 * n, 2) if etype & 1 else (120 + 2 * n, 2)

    def entry(event, owner):
        return {'event': event, 'seed': seed(event), 'owner': owner}

    athletes = []
    for i, a in enumerate(GIRL_IDS):
        events = [XC] + ([DASH] if i < 9 else []) + ([LJ] if i % 2 == 0 else [HJ])
        athletes.append({'id': a, 'gender': GIRLS, 'first': FIRST[i], 'last': LAST[i], 'grade': str(9 + i % 4),
                         'team': team_of(a) if i < 11 else 0, 'division': (VARSITY, JV)[i % 2], 'bib': str(a),
                         'entries': [entry(e, a) for e in events]})
    for i, a in enumerate(BOY_IDS):
        events = [FURLONG] + ([SHOT] if i % 2 == 0 else [])
        athletes.append({'id': a, 'gender': BOYS, 'first': FIRST[i], 'last': LAST[-1 - i], 'grade': '10',
                         'team': team_of(a), 'division': (VARSITY, JV)[i % 2], 'bib': str(a),
                         'entries': [entry(e, a) for e in events]})
    relays = []
    for team, rid in RELAY_IDS.items():
        members = [a for a in GIRL_IDS if team_of(a) == team][:4]
        relays.append({'id': rid, 'team': team, 'event': RELAY, 'members': members + [0] * (32 - len(members)),
                       'letter': 'A', 'round': -1,
                       'entry': {'event': RELAY, 'seed': seed(RELAY), 'owner': rid, 'relay': rid}})
    events = []
    round_id = 0
    for eid, (name, code, gender, division, etype, nrounds, lanes) in EVENTS.items():
        rounds = []
        for r in range(nrounds):
            round_id += 1
            rd = {'id': round_id, 'qual': 1 if r == nrounds - 1 and nrounds > 1 else 0}
            if etype & 1:
                rd['attempts'] = 3
                rd['mark_lists'] = [[(0, 0)] * 3]
            rounds.append(rd)
        ev = {'id': eid, 'name': name, 'code': code, 'gender': gender, 'division': division, 'type': etype,
              'nrounds': nrounds, 'lanes': lanes, 'lane_type': 1 if etype & (4 | 8) else 2,
              'measure': 2 if etype & 3 else 0, 'legs': 4 if etype & 8 else 0, 'rounds': rounds}
        if etype & 128:
            ev.update({'cc_scoring': 3, 'cc_displacing': 4, 'cc_tiebreak': 4})
        events.append(ev)
    return {
        'name': 'Random Walk Invitational', 'title': 'A&M Stadium', 'maxid': 400, 'round_counter': round_id,
        'scoring_type': 3, 'gender_wording': 1, 'bibs': '100-299',
        'events': events,
        'teams': [{'id': t, 'name': name, 'abbr': abbr, 'non_scoring': 1 if t == 0 else 0}
                  for t, (name, abbr) in TEAMS.items()],
        'athletes': athletes, 'relays': relays,
        'divisions': [{'id': VARSITY, 'name': 'Varsity', 'min': 0, 'max': 99},
                      {'id': JV, 'name': 'JV', 'min': 0, 'max': 99}],
    }


def form(fields):
    return urllib.parse.urlencode(fields)


def items(values):
    """A bracketed list as the pages post it."""
    return '[' + ''.join('%s,' % v for v in values) + ']'


class Walk:
    """The changes, each made from what the meet held at the last check
    (the model: the saved file read back) and what the walk changed since."""

    def __init__(self, srv, rng):
        self.srv = srv
        self.rng = rng
        self.model = None
        self.times = iter(range(10 ** 6))

    def event(self, eid):
        return [e for e in self.model['events'] if e['id'] == eid][0]

    def athlete(self, aid):
        return [a for a in self.model['athletes'] if a['id'] == aid][0]

    def seeded_rounds(self, kinds):
        """(event, round index, rows) of every round holding rows."""
        found = []
        for ev in self.model['events']:
            if not ev['type'] & kinds:
                continue
            for r, rd in enumerate(ev['rounds'][:ev['nrounds']]):
                if rd['rows']:
                    found.append((ev, r, rd['rows']))
        return found

    def time_text(self, base):
        """A time as typed, none of the next 400 alike: their hundredths
        run through 0 .. 399 in a scrambled order."""
        return '%.2ft' % (base + (next(self.times) * 7919 % 400) * 0.01)

    # ---- Each kind: returns (what, method, path, body) or None when the
    # meet offers it nothing to change now.

    def seeding(self):
        choices = []
        for ev in self.model['events']:
            if ev['type'] & 128:
                continue
            for r in range(ev['nrounds']):
                if r == 0 or ev['rounds'][r - 1]['rows']:
                    choices.append((ev, r))
        ev, r = self.rng.choice(choices)
        if ev['rounds'][r]['rows'] and self.rng.random() < 0.15:
            return ('unseed %s round %d' % (ev['code'], r), 'GET',
                    '/UnSeedEvent.html?eventid=%d&roundid=%d' % (ev['id'], r), None)
        body = form({'eventid': ev['id'], 'roundid': r, 'to': self.rng.choice([2, 3]), 'in': self.rng.choice([2, 3]),
                     'lanetype': ev['lane_type'], 'lanes': ev['lanes'], 'maxfast': 'false'})
        return ('seed %s round %d' % (ev['code'], r), 'POST', '/SeedEvent.html', body)

    def classic(self):
        rounds = self.seeded_rounds(1 | 2 | 4 | 8)
        if not rounds:
            return None
        ev, r, rows = self.rng.choice(rounds)
        heat = self.rng.choice(sorted({row['heat'] for row in rows}))
        rows = [row for row in rows if row['heat'] == heat]
        ids = [row['relay'] or row['athlete'] for row in rows]
        fields = {'eventid': ev['id'], 'roundid': r, 'ids': items(ids)}
        if ev['type'] & (4 | 8):
            finals = []
            for _ in rows:
                pick = self.rng.random()
                finals.append('DNS' if pick < 0.05 else 'DNF' if pick < 0.08 else
                              self.time_text(45.0 if ev['type'] & 8 else 11.0 if ev['id'] == DASH else 22.0))
            fields.update({'fields': 0, 'header': '[]', 'final': items(finals),
                           'dq': items('t' if self.rng.random() < 0.06 else 'f' for _ in rows)})
        else:
            vertical = bool(ev['type'] & 2)
            columns = 3
            attempts = [[self.attempt(ev, vertical) for _ in range(columns)] for _ in rows]
            fields['fields'] = columns
            fields['header'] = items(HEIGHTS[:columns] if vertical else [''] * columns)
            for c in range(columns):
                fields['field%d' % c] = items(a[c] for a in attempts)
                fields['wind%d' % c] = items('' for _ in rows)
            calc = {'fields': columns, 'athletes': len(rows)}
            if vertical:
                calc['header'] = items(HEIGHTS[:columns])
            for x, a in enumerate(attempts):
                calc['field%d' % x] = items(a)
            best = self.srv.post('/FinalMarkCalc.html', form(calc)).text.split('\n')
            fields['final'] = items(best[:len(rows)])
            fields['finalwind'] = items('' for _ in rows)
            fields['dq'] = items('f' for _ in rows)
        return ('classic %s round %d heat %d' % (ev['code'], r, heat), 'POST', '/enterresults.html', form(fields))

    def attempt(self, ev, vertical):
        if vertical:
            return self.rng.choice(['o', 'xo', 'xxo', 'xxx', 'o', ''])
        if self.rng.random() < 0.2:
            return 'FOUL'
        # Distances repeat now and then: ties for the count-back.
        low = 400 if ev['id'] == LJ else 900
        return '%.2fm' % ((low + self.rng.randrange(0, 200, 5)) / 100.0)

    def grid(self):
        rounds = self.seeded_rounds(1 | 4)
        if not rounds:
            return None
        ev, r, rows = self.rng.choice(rounds)
        row = self.rng.choice(rows)
        if ev['type'] & 4:
            args = {'mark': self.time_text(11.0 if ev['id'] == DASH else 22.0)[:-1], 'precision': 2, 'col': -1,
                    'type': 3}
        else:
            mark = self.attempt(ev, False)
            args = {'mark': mark.rstrip('m') if mark != 'FOUL' else 'F', 'precision': -1,
                    'col': self.rng.randrange(3), 'type': 2}
        args.update({'eventid': ev['id'], 'roundid': r, 'heat': row['heat'], 'id': row['athlete'], 'view': 2})
        return ('grid %s round %d: %d' % (ev['code'], r, row['athlete']), 'POST', '/enterResultsSubmit.json',
                form(args))

    def cross_country(self):
        lines = self.event(XC)['rounds'][0]['rows']
        line = self.rng.randrange(len(lines) + 1)
        pick = self.rng.random()
        if pick < 0.15:
            bib = self.rng.choice(FREE_BIBS + ['205'])  # nobody's yet, or a boy's
        else:
            bib = self.rng.choice([a['bib'] for a in self.model['athletes'] if a['bib'].isdigit()
                                   and a['gender'] == GIRLS] or FREE_BIBS)
        if line == len(lines) or pick < 0.6:
            query = 'bib=%s' % bib
        else:
            query = 'time=%d:%02d' % (10 + line, self.rng.randrange(60))
        return ('line %d of the race: %s' % (line, query), 'GET',
                '/UpdateCCResults.html?eventid=%d&rowid=%d&%s' % (XC, line, query), None)

    def timing(self):
        rounds = self.seeded_rounds(4)
        if not rounds:
            return None
        ev, r, rows = self.rng.choice(rounds)
        heat = self.rng.choice(sorted({row['heat'] for row in rows}))
        args = [('eventid', ev['id']), ('roundid', r + 1), ('heat', heat + 1)]
        for k, row in enumerate(sorted((row for row in rows if row['heat'] == heat), key=lambda row: row['lane'])):
            a = self.athlete(row['athlete'])
            mark = self.time_text(11.0 if ev['id'] == DASH else 22.0)[:-1] if self.rng.random() > 0.1 else ''
            args += [('lane%d' % k, row['lane'] + 1), ('name%d' % k, '%s %s' % (a['first'], a['last'])),
                     ('team%d' % k, TEAMS[a['team']][1] if a['team'] in TEAMS else ''), ('mark%d' % k, mark),
                     ('place%d' % k, k + 1 if mark else 'DNF'), ('user1%d' % k, '')]
        return ('timing push %s round %d heat %d' % (ev['code'], r, heat), 'GET',
                '/SubmitLynxResult.html?' + form(args), None)

    def judges(self):
        rounds = self.seeded_rounds(4 | 8 | 1)
        if not rounds:
            return None
        ev, r, rows = self.rng.choice(rounds)
        row = self.rng.choice(rows)
        place = self.rng.choice([0, 1, 2, 3, len(rows)])
        return ("judge's place %s round %d: %d" % (ev['code'], r, place), 'POST', '/JD.html',
                form({'eventid': ev['id'], 'roundid': r, 'jd%d' % (row['relay'] or row['athlete']): place}))

    def athlete_edit(self):
        a = self.rng.choice(self.model['athletes'])
        kinds = ['team', 'entry', 'division', 'first name', 'seed', 'bib']
        change = self.rng.choice(kinds)
        own = [e['id'] for e in self.model['events'] if e['gender'] == a['gender'] and not e['type'] & 8]
        entered = {e['event']: e for e in a['entries'] if e['event'] in own}
        if change == 'team':
            a['team'] = self.rng.choice([t for t in TEAMS if t != a['team']])
        elif change == 'bib':
            # The numbers finish lines name that nobody holds yet, another's
            # number, or none.
            a['bib'] = self.rng.choice(FREE_BIBS + [self.rng.choice(self.model['athletes'])['bib'], ''])
        elif change == 'division':
            a['division'] = self.rng.choice([0, VARSITY, JV])
        elif change == 'first name':
            a['first'] = self.rng.choice(FIRST) + self.rng.choice(['', 'e'])
        elif change == 'entry':
            event = self.rng.choice(own)
            if event in entered:
                a['entries'] = [e for e in a['entries'] if e['event'] != event]
            else:
                a['entries'].append({'event': event, 'seed': (0, 0), 'owner': a['id'], 'typed': self.seed_text(event)})
        else:
            if not entered:
                return None
            event = self.rng.choice(sorted(entered))
            entered[event]['typed'] = self.seed_text(event)
        fields = {'id': a['id'], 'fname': a['first'], 'lname': a['last'], 'gender': a['gender'],
                  'team': a['team'], 'division': a['division'], 'bib': a['bib'], 'listed': ','.join(map(str, own))}
        for e in a['entries']:
            if e['event'] in own:
                fields['check%d' % e['event']] = 'on'
                if 'typed' in e:
                    fields['seed%d' % e['event']] = e['typed']
        return ('athlete %d: %s' % (a['id'], change), 'POST', '/EditAthlete.html', form(fields))

    def seed_text(self, event):
        """A seed mark as typed, none other alike."""
        n = next(self.times)
        if EVENTS[event][4] & 4:
            return '%.2f' % (20.0 + n * 0.01)
        return '%.2fm' % (2.0 + n * 0.01)

    def team_edit(self):
        team = self.rng.choice([t for t in self.model['teams'] if t['id'] in (AM, OBP, CED)])
        if self.rng.random() < 0.5:
            team['non_scoring'] = 0 if team.get('non_scoring') else 1
            change = 'scoring' if not team['non_scoring'] else 'not scoring'
        else:
            team['name'] = team['name'][:-2] if team['name'].endswith(' 2') else team['name'] + ' 2'
            change = 'renamed'
        fields = {'id': team['id'], 'name': team['name'], 'abb': team.get('abbr', '')}
        if team['non_scoring']:
            fields['nonscore'] = 'on'
        return ('team %d: %s' % (team['id'], change), 'POST', '/EditTeam.html', form(fields))

    def relay_edit(self):
        relays = self.model['relays']
        if self.rng.random() < 0.1:
            team = self.rng.choice([AM, OBP, CED])
            return ('a new relay team of %d' % team, 'POST', '/EditRelayTeam.html',
                    form({'relayteamid': 0, 'eventid': RELAY, 'teamid': team, 'letter': '',
                          'seedmark': self.seed_text(DASH), 'runner0': 0}))
        relay = self.rng.choice(relays)
        girls = [a['id'] for a in self.model['athletes'] if a['gender'] == GIRLS]
        fields = {'relayteamid': relay['id'], 'seedmark': '%.2f' % (48.0 + next(self.times) * 0.01)}
        for leg in range(4):
            fields['runner%d' % leg] = relay['members'][leg]
        leg = self.rng.randrange(4)
        fields['runner%d' % leg] = self.rng.choice(girls + [0])
        relay['members'][leg] = fields['runner%d' % leg]
        return ('relay %d: leg %d' % (relay['id'], leg), 'POST', '/EditRelayTeam.html', form(fields))

    def event_edit(self):
        ev = self.rng.choice(self.model['events'])
        change = self.rng.choice(['scoring', 'division', 'qualifiers', 'race settings'])
        if change == 'scoring':
            ev['non_scoring'] = 0 if ev.get('non_scoring') else 1
        elif change == 'division':
            ev['division'] = self.rng.choice([0, VARSITY, JV])
        elif change == 'qualifiers' and ev['nrounds'] > 1:
            ev['rounds'][-1]['qual'] = self.rng.choice([1, 2])
        elif change == 'race settings' and ev['type'] & 128:
            ev['cc_scoring'] = self.rng.choice([2, 3, 4])
            ev['cc_displacing'] = ev['cc_scoring'] + self.rng.choice([0, 1, 2])
            ev['cc_tiebreak'] = self.rng.choice([0, -1, 3, 4, 5])
        else:
            change = 'saved as it stands'
        fields = {'eventid': ev['id'], 'name': ev['name'], 'code': ev['code'], 'gender': ev['gender'],
                  'type': ev['type'], 'lanes': ev['lanes'], 'relayrunners': ev.get('legs') or 1,
                  'measure': ev.get('measure') or 2, 'lanetype': ev.get('lane_type') or 1, 'rounds': ev['nrounds'],
                  'division': ev.get('division', 0)}
        if ev.get('non_scoring'):
            fields['nonscoring'] = 'on'
        prefixes = ['tf'] if ev['nrounds'] == 1 else ['h', 'f']
        for prefix, rd in zip(prefixes, ev['rounds']):
            fields.update({prefix + 'to': 3, prefix + 'in': 3, prefix + 'qual': rd.get('qual', 0)})
        if ev['type'] & 128:
            fields.update({'ccscoringplaces': ev['cc_scoring'], 'ccdisplacingplaces': ev['cc_displacing'],
                           'cctiebreaker': ev['cc_tiebreak']})
        return ('event %s: %s' % (ev['code'], change), 'POST', '/EditEvent.html', form(fields))

    def division_edit(self):
        divisions = self.model['divisions']
        fields = {'lines': len(divisions)}
        for i, d in enumerate(divisions):
            fields.update({'id%d' % i: d['id'], 'name%d' % i: d['name'], 'start%d' % i: d['min'],
                           'end%d' % i: d['max']})
        i = self.rng.randrange(len(divisions))
        name = divisions[i]['name']
        divisions[i]['name'] = name[:-1] if name.endswith('+') else name + '+'
        fields['name%d' % i] = divisions[i]['name']
        return ('division %d renamed %s' % (divisions[i]['id'], divisions[i]['name']), 'POST', '/DivisionMan.html',
                form(fields))

    KINDS = ['seeding', 'classic', 'grid', 'cross_country', 'timing', 'judges', 'athlete_edit', 'team_edit',
             'relay_edit', 'event_edit', 'division_edit']
    WEIGHTS = [4, 6, 4, 4, 2, 2, 4, 1, 1, 1, 1]


def image_pages(model):
    """The pages the check compares."""
    pages = ['/GetTeamScores.json', '/ViewTeamResults.html', '/FullResults.txt', '/events.html', '/xmlResults.xml',
             '/TFRRS.csv', '/Export.txt', '/export3.txt', '/export4.txt', '/export5.txt', '/ExportStuff.txt']
    for ev in model['events']:
        for r in range(ev['nrounds']):
            pages.append('/GetEvent.json?eventid=%d&roundid=%d' % (ev['id'], r + 1))
    return pages


def image(srv, pages):
    """What the pages show, read in the order given: path -> text."""
    shown = {}
    for path in pages:
        r = srv.get(path)
        assert r.status == 200, (path, r.status_line)
        shown[path] = without_clock(r.body).decode('latin-1')
    return shown


class RandomWalkTest(MeetTestCase):
    def test_every_kind_of_change_reads_as_the_meet_opened_afresh(self):
        rng = random.Random(SEED)
        folder = self.open(walk_meet())
        name = os.path.basename(folder)
        walk = Walk(self.srv, rng)
        since_check = []

        def reopen():
            self.srv.get('/CloseMeet.html')
            with open(os.path.join(folder, 'MeetData.LVM'), 'rb') as f:
                saved = lvm.read_meet(f.read())
            self.assertIn('Events.html', self.srv.open_meet(name).text)
            return saved

        walk.model = reopen()
        next_check = 1
        for step in range(1, STEPS + 1):
            change = None
            while change is None:
                change = getattr(walk, rng.choices(Walk.KINDS, Walk.WEIGHTS)[0])()
            what, method, path, body = change
            r = self.srv.get(path) if method == 'GET' else self.srv.post(path, body)
            line = 'step %d: %s -> %s %s' % (step, what, r.status, r.text[:60].replace('\n', ' '))
            since_check.append(line)
            self.assertLess(r.status, 500, line)
            # A reader now and then, so that kept answers outlive changes.
            if rng.random() < 0.3:
                self.srv.get(rng.choice(image_pages(walk.model)))
            if step < next_check and step < STEPS:
                continue
            # Read in an order of the walk's choosing: whichever reader
            # comes first after a change must already count it.
            pages = image_pages(walk.model)
            rng.shuffle(pages)
            live = image(self.srv, pages)
            walk.model = reopen()
            fresh = image(self.srv, pages)
            for path in fresh:
                if live.get(path) != fresh[path]:
                    diff = '\n'.join(list(difflib.unified_diff(
                        (live.get(path) or '').splitlines(), fresh[path].splitlines(), 'live', 'opened afresh',
                        lineterm='', n=4))[:80])
                    self.fail('seed %d, step %d: %s differs from the meet opened afresh\nchanges since the last '
                              'check:\n  %s\n%s' % (SEED, step, path, '\n  '.join(since_check), diff))
            since_check = []
            next_check = step + rng.randint(1, 4)


if __name__ == '__main__':
    unittest.main()
