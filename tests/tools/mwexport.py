"""Writes a meet (a tests/tools/lvm.py dict, as genmeet.py makes it) as the
"|"-separated meet export another computer serves at /mwexport.exp: the
header, then V, E, T, A, D and R records keyed by the meet's own ids.

    python3 mwexport.py MeetData.LVM out.exp    # from a meet file
    write_export(meet) -> bytes                 # from a dict
    large_export(40000) -> bytes                # a registration of any size

large_export writes the records straight, without a meet dict: an export of
40,000 athletes is made in about a second.
"""
import sys

MONTHS = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October',
          'November', 'December']


def long_date(day):
    """(year, month, day, ...) as "June 1, 2026"; empty for no date."""
    if not day or not day[0]:
        return ''
    return '%s %d, %d' % (MONTHS[day[1] - 1], day[2], day[0])


def mark_text(mark):
    """A seed mark (value, unit[, digits]) as text and its unit letter."""
    value, unit = mark[0], mark[1]
    if value <= 0:
        return '', ''
    if unit == 3:
        hundredths = value // 100
        seconds, frac = divmod(hundredths, 100)
        minutes, seconds = divmod(seconds, 60)
        text = '%d:%02d.%02d' % (minutes, seconds, frac) if minutes else '%d.%02d' % (seconds, frac)
        return text, 'T'
    if unit == 2:
        return '%d.%02d' % divmod(value, 100), 'M'
    inches, quarters = divmod(value, 4)
    feet, inches = divmod(inches, 12)
    return '%d-%02d.%02d' % (feet, inches, quarters * 25), 'E'


def line(*fields):
    return '|'.join('' if f is None else str(f) for f in fields)


def record(kind, count, values):
    """A record of count fields from {index: value}."""
    fields = [''] * count
    fields[0] = kind
    for i, v in values.items():
        fields[i] = '' if v is None else str(v)
    return '|'.join(fields)


def write_export(meet, site_id='', meet_number=''):
    divisions = {d['id']: d['name'] for d in meet.get('divisions', [])}
    out = [line(1, site_id, meet_number, meet.get('name', ''), meet.get('title', ''), '', '',
                long_date(meet.get('first_day')), long_date(meet.get('last_day')), 'O', '', 0)]
    for d in meet.get('divisions', []):
        out.append(line('V', d['id'], d['name'], d.get('min', 0), d.get('max', 0)))
    for ev in meet['events']:
        rounds = ev.get('rounds', [])
        nrounds = ev.get('nrounds', len(rounds)) or 1
        values = {1: ev['id'], 2: ev['name'], 3: ev['code'], 4: ev['code'], 5: ev['type'],
                  6: divisions.get(ev.get('division', 0), ''), 7: 'F' if ev['gender'] == 1 else 'M',
                  8: ev.get('lanes', 0), 9: 1, 10: 1, 12: 1, 13: 1, 15: ev.get('lane_type', 1),
                  16: min(nrounds, 4) - 1, 17: ev.get('legs', 0), 18: 1, 19: ev.get('wind', 0)}
        for r, rd in enumerate(rounds):
            values[25 + 3 * r] = rd.get('id', 0)
            values[27 + 3 * r] = 0
        out.append(record('E', 25 + 3 * max(len(rounds), 1), values))
    for t in meet['teams']:
        if t['id'] == 0:
            continue
        out.append(record('T', 13, {1: t['id'], 2: t['name'], 3: t.get('abbr', '')}))
    for a in meet['athletes']:
        born = a.get('born')
        out.append(record('A', 25, {1: a['id'], 2: a.get('first', ''), 4: a.get('last', ''),
                                    5: divisions.get(a.get('division', 0), ''), 6: 'F' if a['gender'] == 1 else 'M',
                                    7: '%02d/%02d/%d' % (born[1], born[2], born[0]) if born and born[0] else '',
                                    16: a.get('grade', ''), 17: a.get('team', 0)}))
    for a in meet['athletes']:
        for e in a.get('entries', []):
            text, unit = mark_text(e.get('seed', (0, 0)))
            out.append(line('D', e['event'], a['id'], text, unit, ''))
    for r in meet.get('relays', []):
        text, unit = mark_text(r.get('entry', {}).get('seed', (0, 0)))
        legs = [m for m in r.get('members', []) if m][:8]
        out.append(line('R', r['event'], r['team'], r.get('letter', 'A'), '', text, unit, '', '', *legs))
    return ('\n'.join(out) + '\n').encode('latin-1', 'replace')


LARGE_EVENTS = [('100 Meter Dash', '100', 4), ('400 Meter Dash', '400', 4), ('1600 Meter Run', '1600', 4),
                ('Long Jump', 'LJ', 1), ('Shot Put', 'SP', 1), ('High Jump', 'HJ', 2)]


def large_export(athletes, site_id='SITE9', meet_number='9001', name='Lorvane Large Registration',
                 entries=4, teams=None):
    """A registration export: divisions, six events per gender and a relay
    per gender, one team per 50 athletes, the athletes with `entries`
    entries each, and relay team A of each team per relay.  Keys: divisions
    1-3, events from 11, teams from 1001, athletes from 100001.

    The names a meet cannot find by key come often: every tenth athlete
    names a team instead of its key (one team in five by a name longer than
    a team's name holds), and every seventh names the division "-", which a
    meet refuses.  About 300 bytes an athlete."""
    teams = teams or max(1, athletes // 50)
    out = [line(1, site_id, meet_number, name, 'Large Stadium', 'Springfield', 'OR', 'June 1, 2026',
                'June 2, 2026', 'O', '', 0)]
    divisions = ['Varsity', 'Junior Varsity', 'Open']
    for i, d in enumerate(divisions):
        out.append(line('V', 1 + i, d, 12, 19))
    events = {1: [], 2: []}
    key = 11
    for gender, letter in ((1, 'F'), (2, 'M')):
        for ename, code, etype in LARGE_EVENTS:
            out.append(record('E', 28, {1: key, 2: ename, 3: code, 4: code, 5: etype, 6: 'Varsity', 7: letter,
                                        8: 8, 9: 1, 10: 1, 12: 1, 13: 1, 16: 0, 18: 1}))
            events[gender].append((key, etype))
            key += 1
    relays = {}
    for gender, letter in ((1, 'F'), (2, 'M')):
        out.append(record('E', 28, {1: key, 2: '4x100 Meter Relay', 3: '4x100', 5: 8, 6: 'Varsity', 7: letter,
                                    8: 8, 9: 1, 10: 1, 12: 1, 13: 1, 16: 0, 17: 4, 18: 1}))
        relays[gender] = key
        key += 1
    for t in range(teams):
        out.append(record('T', 13, {1: 1001 + t, 2: 'Team %d & Co' % t, 3: 'T%d' % t, 4: 'Springfield',
                                    8: 'Coach', 9: 'Number %d' % t}))
    members = {}
    for n in range(athletes):
        gender = 1 + n % 2
        team = n % teams
        by_name = n % 10 == 9
        team_name = ('Team %d & Co' % team) + (' of the Long Valley Union High School District' if team % 5 == 0
                                               else '')
        out.append(record('A', 25, {1: 100001 + n, 2: 'First%d' % n, 4: "O'Last%d" % n,
                                    5: '-' if n % 7 == 3 else divisions[n % 3], 6: 'F' if gender == 1 else 'M',
                                    7: '%02d/%02d/%d' % (1 + n % 12, 1 + n % 28, 2008 + n % 4),
                                    9: 'first%d.last%d@registration.example.org' % (n, n),
                                    13: 'Springfield Heights', 14: 'OR', 15: '97477',
                                    16: str(9 + n % 4), 17: 0 if by_name else 1001 + team,
                                    18: team_name if by_name else '', 20: 'Emergency: 555-%04d' % (n % 10000),
                                    21: 'R%d' % n}))
        members.setdefault((team, gender), []).append(100001 + n)
    for n in range(athletes):
        own = events[1 + n % 2]
        for k in range(entries):
            ekey, etype = own[(n + k) % len(own)]
            if etype == 4:
                mark, unit = '%d.%02d' % (11 + n % 50, n % 100), 'T'
            else:
                mark, unit = '%d.%02d' % (1 + n % 15, n % 100), 'M'
            out.append(line('D', ekey, 100001 + n, mark, unit, ''))
    for (team, gender), keys in sorted(members.items()):
        out.append(line('R', relays[gender], 1001 + team, 'A', '', '48.%02d' % (team % 100), 'T', '', '',
                        *keys[:4]))
    return ('\n'.join(out) + '\n').encode('latin-1')


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    import lvm
    with open(argv[1], 'rb') as f:
        meet = lvm.read_meet(f.read())
    with open(argv[2], 'wb') as f:
        f.write(write_export(meet))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
