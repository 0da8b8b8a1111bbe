#!/usr/bin/env python3
"""Reader and writer of the meet data file (MeetData.LVM), written from the
file layout in docs/meetfile.md and not from the program's own structures, so
that the two check each other.

    lvm.py make DIR      write every test fixture into DIR
    lvm.py check DIR     regenerate the fixtures in memory and compare them
                         byte for byte with those in DIR; read each back
    lvm.py dump FILE     read FILE and print what it holds as sorted
                         key=value lines (the unit tests read these)
    lvm.py heads         print the offset of every list head (tag, count)
                         and note head (version, length) in tiny-v12.lvm

Standard library only.
"""

import os
import struct
import sys

WRITTEN_VERSION = 12

# Record-size tags.
TAG_MARK = 32
TAG_NOTE = 12
TAG_MARKLIST = 12
TAG_ENTRY = 176
TAG_RESULT = 424
TAG_EVENT = 2196
TAG_TEAMSCORE = 272
TAG_TEAM = 1764
TAG_ATHLETE = 2720
TAG_DIVISION = 128
TAG_RELAY = 692
TAG_AUX = 560
TAG_AUXITEM = 168

SIZE_DATABASE = 11188
SIZE_MEET = 7016


def tag_round(version):
    return 240 if version <= 10 else 2288


def tag_heat(version):
    return 516 if version <= 8 else 520


# Weights of the name and title checks, indexed by a byte's low seven bits.
CHECK_WEIGHTS = [
    2, 68, 101, 94, 112, 91, 78, 124, 16, 106, 77, 58, 100, 7, 104, 86, 8, 116, 34, 28, 14, 52, 123, 31, 63,
    103, 65, 27, 35, 64, 62, 67, 36, 98, 109, 93, 110, 11, 3, 96, 127, 13, 85, 22, 51, 47, 118, 90, 50, 43,
    19, 122, 21, 55, 126, 37, 70, 18, 87, 81, 111, 6, 48, 33, 66, 108, 119, 49, 61, 53, 84, 46, 107, 59, 89,
    9, 40, 117, 38, 5, 114, 60, 105, 0, 56, 82, 95, 54, 83, 99, 20, 45, 74, 125, 75, 113, 57, 80, 25, 69, 97,
    17, 10, 92, 23, 71, 76, 88, 121, 24, 15, 73, 72, 79, 120, 12, 1, 41, 102, 26, 4, 115, 42, 29, 39, 30, 44,
    32,
]
assert sorted(CHECK_WEIGHTS) == list(range(128))


def weighted_check(data):
    return sum(CHECK_WEIGHTS[b & 0x7F] for b in data)


class LvmError(Exception):
    pass


# ----------------------------------------------------------------------------
# Images


class Image:
    """A fixed-size byte image with fields set at offsets."""

    def __init__(self, size):
        self.b = bytearray(size)

    def i32(self, off, v):
        struct.pack_into('<i', self.b, off, v)
        return self

    def f32(self, off, v):
        struct.pack_into('<f', self.b, off, v)
        return self

    def text(self, off, width, s):
        data = s.encode('latin-1') if isinstance(s, str) else s
        assert len(data) < width, (s, width)
        self.b[off:off + len(data)] = data
        return self

    def raw(self, off, data):
        self.b[off:off + len(data)] = data
        return self

    def mark(self, off, m):
        return self.raw(off, mark_bytes(m))

    def date(self, off, d):
        return self.raw(off, struct.pack('<6i', *d))


def mark_bytes(m):
    """A mark as (value, unit), (value, unit, digits) or (value, unit,
    digits, source)."""
    value, unit = m[0], m[1]
    digits = m[2] if len(m) > 2 else 0
    source = m[3] if len(m) > 3 else 0
    return struct.pack('<5i', value, unit, 0, digits, source) + bytes(12)


def i32_at(data, off):
    return struct.unpack_from('<i', data, off)[0]


def cstr(data, off, width):
    raw = bytes(data[off:off + width])
    return raw.split(b'\0', 1)[0].decode('latin-1')


# ----------------------------------------------------------------------------
# Writer


class Writer:
    def __init__(self, version):
        self.version = version
        self.out = bytearray()
        self.where = {}  # name -> offset, for making damaged copies
        self.heads = []  # ('list' or 'note', offset) of every head written

    def note_at(self, name):
        self.where[name] = len(self.out)

    def i32(self, v):
        self.out += struct.pack('<i', v)

    def raw(self, data):
        self.out += data

    def note(self, s):
        data = s.encode('latin-1') if isinstance(s, str) else (s or b'')
        self.heads.append(('note', len(self.out)))
        self.i32(1)
        if not data:
            self.i32(0)
        else:
            self.i32(len(data) + 1)
            self.raw(data + b'\0')

    def array(self, tag, items, write_item):
        self.heads.append(('list', len(self.out)))
        self.i32(tag)
        self.i32(len(items))
        for item in items:
            write_item(item)

    def marks(self, marks):
        self.heads.append(('list', len(self.out)))
        self.i32(TAG_MARK)
        self.i32(len(marks))
        for m in marks:
            self.raw(mark_bytes(m))


def default_lane_table():
    table = []
    for n in range(1, 21):
        s = (n - 1) // 2
        row = [s]
        k = 1
        while len(row) < n:
            row.append(s + k)
            if len(row) < n:
                row.append(s - k)
            k += 1
        table.append(row + [0] * (20 - n))
    return table


DEFAULT_POINTS = [10.0, 8.0, 6.0, 5.0, 4.0, 3.0, 2.0, 1.0]


def meet_image(meet):
    img = Image(SIZE_MEET)
    img.text(0, 128, meet.get('name', ''))
    img.text(128, 128, meet.get('title', ''))
    img.text(256, 16, meet.get('site', ''))
    img.text(272, 16, meet.get('number', ''))
    img.text(288, 32, meet.get('city', ''))
    img.text(320, 8, meet.get('state', ''))
    img.date(328, meet.get('first_day', (0,) * 6))
    img.date(352, meet.get('last_day', (0,) * 6))
    img.text(448, 256, meet.get('folder', ''))
    for r, row in enumerate(default_lane_table()):
        for c, lane in enumerate(row):
            img.i32(704 + (r * 20 + c) * 4, lane)
    img.i32(2304, meet.get('time_mode', 2))
    for i, p in enumerate(DEFAULT_POINTS):
        img.f32(2320 + 4 * i, p)
        img.f32(2960 + 4 * i, p)
    img.i32(2920, meet.get('scoring_type', 1))
    img.i32(2924, meet.get('division_type', 0))
    img.i32(2928, meet.get('gender_wording', 1))
    img.date(2932, meet.get('age_date', (0,) * 6))
    img.i32(2956, meet.get('venue', 0))
    img.text(3572, 16, meet.get('meet_code', ''))
    # Team fees: base, athlete, participation, relay, minimum, maximum, and
    # 1 = scratched entries not charged.
    cost = meet.get('team_cost', (0.0,) * 6 + (0,))
    for i, fee in enumerate(cost[:6]):
        img.f32(3588 + 4 * i, fee)
    img.i32(3612, cost[6])
    return img.b


def database_image(meet, version):
    img = Image(SIZE_DATABASE)
    settings = meet_image(meet)
    img.raw(0, settings)
    img.i32(7088, meet['maxid'])
    img.i32(7092, weighted_check(settings[0:127]))
    img.i32(7096, weighted_check(settings[128:255]))
    img.i32(7100, version)
    img.i32(7104, meet['round_counter'])
    return img.b


def entry_image(e):
    return (Image(TAG_ENTRY).i32(0, e['event']).mark(4, e['seed']).i32(36, e.get('scratched', 0))
            .i32(40, e.get('owner', 0)).i32(44, e.get('random', 0)).i32(48, e.get('relay', 0))
            .i32(64, e.get('key', 0)).b)


def write_entry(w, e):
    w.raw(entry_image(e))
    if w.version >= 10:
        w.note(e.get('note', ''))


def write_result(w, r):
    entry = r.get('entry', {'event': 0, 'seed': (0, 0)})
    img = (Image(TAG_RESULT).i32(0, r.get('athlete', 0)).mark(28, r.get('mark', (0, 0)))
           .mark(60, r.get('seed', (0, 0))).i32(92, r.get('heat', -1)).i32(96, r.get('lane', -1))
           .i32(104, r.get('place', 0)).f32(116, r.get('points', 0.0)).raw(120, entry_image(entry))
           .mark(312, r.get('wind', (0, 0))).i32(344, r.get('advance', 0)).i32(348, r.get('relay', 0))
           .i32(352, r.get('dq', 0)))
    w.raw(img.b)
    w.marks(r.get('attempts', []))
    w.note(r.get('note', ''))
    if w.version >= 4:
        w.marks(r.get('attempt_winds', []))
    if w.version >= 12:
        write_entry(w, entry)


def write_round(w, rd):
    img = Image(2288)
    img.i32(24, rd.get('status', 0)).date(28, rd.get('start', (0,) * 6)).text(52, 8, rd.get('part', ''))
    img.i32(76, rd.get('id', 0)).i32(108, rd.get('qual', 0)).i32(220, rd.get('part_type', 0))
    img.i32(188, rd.get('qual_place', 0))
    img.i32(240, rd.get('attempts', 0)).date(196, rd.get('printed', (0,) * 6))
    img.text(124, 64, rd.get('advance_note', '')).raw(236, bytes([rd.get('part_wind', 0)]))
    w.raw(img.b[:tag_round(w.version)])
    w.array(TAG_RESULT, rd.get('rows', []), lambda r: write_result(w, r))
    w.array(TAG_MARKLIST, rd.get('mark_lists', []), w.marks)
    w.array(tag_heat(w.version), rd.get('heats', []),
            lambda h: w.raw(struct.pack('<3I', *h) + bytes(tag_heat(w.version) - 12)))
    if w.version >= 5:
        w.marks(rd.get('heat_winds', []))
    if w.version >= 9:
        w.note(rd.get('name', ''))


def write_event(w, ev):
    img = (Image(TAG_EVENT).i32(0, ev['id']).text(12, 64, ev['name']).text(76, 16, ev['code'])
           .i32(92, ev.get('division', 0)).i32(96, ev['gender']).i32(100, ev['type'])
           .i32(104, ev.get('lanes', 8)).i32(108, ev.get('measure', 0)).i32(112, ev.get('lane_type', 0))
           .i32(116, ev['nrounds']).i32(120, ev.get('legs', 0)).i32(148, ev.get('wind', 0))
           .i32(176, ev.get('cc_scoring', 0)).i32(180, ev.get('cc_displacing', 0)).i32(184, ev.get('cc_tiebreak', 0))
           .text(188, 32, ev.get('alt', ''))
           .i32(4, ev.get('ext_key', 0)).i32(8, ev.get('ext_state', 0)).text(152, 16, ev.get('tfrrs', ''))
           .i32(144, ev.get('non_scoring', 0)))
    if ev.get('hosted_round') is not None:
        img.raw(168, b'\x01').i32(172, ev['hosted_round'])
    w.raw(img.b)
    w.array(tag_round(w.version), ev['rounds'], lambda rd: write_round(w, rd))


def write_team(w, t):
    img = (Image(TAG_TEAM).i32(0, t['id']).text(4, 64, t['name']).text(68, 16, t.get('short', ''))
           .text(84, 8, t.get('abbr', '')).text(92, 32, t.get('coach', '')).text(124, 32, t.get('text124', ''))
           .text(156, 32, t.get('city', '')).text(188, 8, t.get('state', '')).i32(1252, t.get('ext_key', 0))
           .i32(1256, t.get('ext_state', 0)).text(1264, 16, t.get('text1264', '')).i32(204, t.get('non_scoring', 0)))
    w.raw(img.b)
    w.array(TAG_TEAMSCORE, t.get('scores', []),
            lambda s: w.raw(Image(TAG_TEAMSCORE).i32(0, s[0]).i32(4, s[1]).i32(8, s[2]).f32(12, s[3]).b))


def write_athlete(w, a):
    img = (Image(TAG_ATHLETE).i32(0, a['id']).i32(12, a['gender']).text(16, 32, a['first'])
           .text(80, 32, a['last']).text(112, 16, a.get('grade', '')).i32(128, a.get('division', 0))
           .date(132, a.get('born', (0,) * 6)).i32(172, a.get('team', 0)).text(188, 16, a.get('bib', ''))
           .text(48, 32, a.get('second', '')).i32(4, a.get('ext_key', 0)).i32(8, a.get('ext_state', 0))
           .i32(156, a.get('age', 0)).text(272, 32, a.get('city', '')).text(304, 8, a.get('state', ''))
           .text(360, 64, a.get('email', '')).text(424, 32, a.get('text424', '')))
    w.raw(img.b)
    w.array(TAG_ENTRY, a.get('entries', []), lambda e: write_entry(w, e))
    contacts = a.get('contacts', [''] * 5)
    for c in contacts:
        w.note(c)
    w.note(a.get('note660', ''))
    w.note(a.get('note', ''))


def write_aux(w, x):
    w.raw(Image(TAG_AUX).i32(12, x['id']).text(16, 32, x['title']).b)

    def item(it):
        w.raw(Image(TAG_AUXITEM).i32(12, it['number']).date(16, it['date']).b)
        w.note(it['text'])

    w.array(TAG_AUXITEM, x['items'], item)


def write_division(w, d):
    w.raw(Image(TAG_DIVISION).i32(0, d['id']).i32(16, d.get('min', 0)).i32(20, d.get('max', 0)).b)
    if w.version >= 3:
        w.note(d['name'])


def write_relay(w, r):
    img = Image(TAG_RELAY).i32(0, r['id']).i32(4, r['team']).i32(8, r['event'])
    for i, m in enumerate(r['members']):
        img.i32(12 + 4 * i, m)
    img.raw(172, r['letter'].encode('latin-1')).i32(176, r['round']).raw(180, entry_image(r['entry']))
    w.raw(img.b)
    if w.version >= 12:
        write_entry(w, r['entry'])


def write_meet(meet, version, header_version=None):
    """The meet file of the given version; header_version overrides the word
    in the header (for files of a newer format)."""
    w = Writer(version)
    if version > 0:
        w.i32(version if header_version is None else header_version)
        w.raw(bytes(60))
    w.note_at('database')
    w.raw(database_image(meet, version))
    if version > 0:
        w.note_at('meet')
        w.raw(meet_image(meet))
        w.array(TAG_NOTE, meet.get('texts', []), w.note)
        for s in meet.get('notes5', [''] * 5):
            w.note(s)
        w.note_at('note2308')
        w.note(meet.get('note2308', ''))
    w.note_at('events')
    w.array(TAG_EVENT, meet['events'], lambda ev: write_event(w, ev))
    w.note_at('teams')
    w.array(TAG_TEAM, meet['teams'], lambda t: write_team(w, t))
    w.note_at('athletes')
    w.array(TAG_ATHLETE, meet['athletes'], lambda a: write_athlete(w, a))
    w.array(TAG_AUX, meet.get('aux', []), lambda x: write_aux(w, x))
    w.note_at('divisions')
    w.array(TAG_DIVISION, meet.get('divisions', []), lambda d: write_division(w, d))
    if version >= 6:
        w.note_at('relays')
        w.array(TAG_RELAY, meet.get('relays', []), lambda r: write_relay(w, r))
    if version >= 7:
        w.note(meet.get('bibs', ''))
    w.where['heads'] = w.heads
    return bytes(w.out), w.where


# ----------------------------------------------------------------------------
# Reader


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0
        self.version = 0

    def need(self, n):
        if n < 0 or self.pos + n > len(self.data):
            raise LvmError('file ends early at %d (need %d)' % (self.pos, n))

    def i32(self):
        self.need(4)
        v = i32_at(self.data, self.pos)
        self.pos += 4
        return v

    def raw(self, n):
        self.need(n)
        b = self.data[self.pos:self.pos + n]
        self.pos += n
        return b

    def note(self):
        at = self.pos
        if self.i32() != 1:
            raise LvmError('text at %d has a bad version' % at)
        n = self.i32()
        if n < 0:
            raise LvmError('text at %d has a negative count' % at)
        return self.raw(n).split(b'\0', 1)[0].decode('latin-1')

    def array(self, tag, read_item, least=8):
        at = self.pos
        t = self.i32()
        if t != tag:
            raise LvmError('list at %d has tag %d, not %d' % (at, t, tag))
        n = self.i32()
        if n < 0 or n * least > len(self.data) - self.pos:
            raise LvmError('list at %d has a bad count %d' % (at, n))
        return [read_item() for _ in range(n)]

    def mark(self):
        b = self.raw(32)
        return struct.unpack_from('<2i', b, 0)

    def marks(self):
        return self.array(TAG_MARK, self.mark, 32)


def read_entry(rd, image=None):
    at = rd.pos
    img = image if image is not None else rd.raw(TAG_ENTRY)
    e = {
        'event': i32_at(img, 0), 'seed': struct.unpack_from('<2i', img, 4), 'owner': i32_at(img, 40),
        'relay': i32_at(img, 48), 'scratched': i32_at(img, 36), 'note': '', 'offset': at if image is None else -1,
    }
    if image is None and rd.version >= 10:
        e['note'] = rd.note()
    return e


def read_result(rd):
    img = rd.raw(TAG_RESULT)
    r = {
        'athlete': i32_at(img, 0), 'mark': struct.unpack_from('<2i', img, 28), 'heat': i32_at(img, 92),
        'lane': i32_at(img, 96), 'relay': i32_at(img, 348), 'entry': read_entry(rd, img[120:296]),
        'mark_source': i32_at(img, 44), 'wind': struct.unpack_from('<2i', img, 312), 'dq': i32_at(img, 352),
    }
    r['attempts_offset'] = rd.pos
    r['attempts'] = rd.marks()
    r['note'] = rd.note()
    r['attempt_winds'] = rd.marks() if rd.version >= 4 else []
    if rd.version >= 12:
        r['entry'] = read_entry(rd)
    return r


def read_round(rd):
    at = rd.pos
    img = rd.raw(tag_round(rd.version))
    r = {'offset': at, 'id': i32_at(img, 76), 'part': cstr(img, 52, 8), 'status': i32_at(img, 24),
         'attempts': i32_at(img, 240) if len(img) > 240 else 0, 'host_id': i32_at(img, 60),
         'qual_place': i32_at(img, 188), 'heat_order': i32_at(img, 84), 'in_heat_order': i32_at(img, 88),
         'max_fast': i32_at(img, 92), 'qual': i32_at(img, 108)}
    r['rows'] = rd.array(TAG_RESULT, lambda: read_result(rd), TAG_RESULT)
    r['mark_lists'] = rd.array(TAG_MARKLIST, rd.marks)
    heat = tag_heat(rd.version)
    r['heats'] = rd.array(heat, lambda: struct.unpack_from('<3I', rd.raw(heat), 0), heat)
    r['heat_winds'] = rd.marks() if rd.version >= 5 else []
    r['name'] = rd.note() if rd.version >= 9 else ''
    return r


def read_event(rd):
    img = rd.raw(TAG_EVENT)
    ev = {'id': i32_at(img, 0), 'name': cstr(img, 12, 64), 'code': cstr(img, 76, 16),
          'gender': i32_at(img, 96), 'type': i32_at(img, 100), 'nrounds': i32_at(img, 116),
          'lanes': i32_at(img, 104), 'host': img[168], 'measure': i32_at(img, 108), 'wind': i32_at(img, 148),
          'division': i32_at(img, 92), 'legs': i32_at(img, 120), 'lane_type': i32_at(img, 112),
          'non_scoring': i32_at(img, 144), 'cc_scoring': i32_at(img, 176), 'cc_displacing': i32_at(img, 180),
          'cc_tiebreak': i32_at(img, 184)}
    ev['rounds'] = rd.array(tag_round(rd.version), lambda: read_round(rd), tag_round(rd.version))
    return ev


def read_team(rd):
    img = rd.raw(TAG_TEAM)
    t = {'id': i32_at(img, 0), 'name': cstr(img, 4, 64), 'short': cstr(img, 68, 16), 'abbr': cstr(img, 84, 8),
         'non_scoring': i32_at(img, 204)}
    t['scores'] = rd.array(TAG_TEAMSCORE, lambda: struct.unpack_from('<3if', rd.raw(TAG_TEAMSCORE), 0),
                           TAG_TEAMSCORE)
    return t


def read_athlete(rd):
    img = rd.raw(TAG_ATHLETE)
    a = {'id': i32_at(img, 0), 'gender': i32_at(img, 12), 'first': cstr(img, 16, 32), 'last': cstr(img, 80, 32),
         'grade': cstr(img, 112, 16), 'division': i32_at(img, 128), 'team': i32_at(img, 172),
         'bib': cstr(img, 188, 16)}
    a['entries'] = rd.array(TAG_ENTRY, lambda: read_entry(rd), TAG_ENTRY)
    a['contacts'] = [rd.note() for _ in range(5)]
    a['note660'] = rd.note()
    a['note'] = rd.note()
    return a


def read_aux(rd):
    img = rd.raw(TAG_AUX)
    x = {'id': i32_at(img, 12), 'title': cstr(img, 16, 32)}

    def item():
        it = rd.raw(TAG_AUXITEM)
        return {'number': i32_at(it, 12), 'text': rd.note()}

    x['items'] = rd.array(TAG_AUXITEM, item, TAG_AUXITEM)
    return x


def read_division(rd):
    img = rd.raw(TAG_DIVISION)
    return {'id': i32_at(img, 0), 'min': i32_at(img, 16), 'max': i32_at(img, 20),
            'name': rd.note() if rd.version >= 3 else ''}


def read_relay(rd):
    img = rd.raw(TAG_RELAY)
    r = {'id': i32_at(img, 0), 'team': i32_at(img, 4), 'event': i32_at(img, 8),
         'members': [i32_at(img, 12 + 4 * i) for i in range(32)], 'letter': chr(img[172]),
         'round': i32_at(img, 176), 'entry': read_entry(rd, img[180:356])}
    if rd.version >= 12:
        r['entry'] = read_entry(rd)
    return r


def read_meet(data):
    """Reads a whole file as the layout gives it (no repairs)."""
    rd = Reader(data)
    if len(data) < 64:
        raise LvmError('file shorter than its header')
    first = i32_at(data, 0)
    if 1 <= first <= 12:
        rd.version = first
        rd.pos = 64
    elif 13 <= first <= 31:
        raise LvmError('version %d is newer than this reader' % first)
    m = {'version': rd.version, 'header': bytes(data[:64]) if rd.version else b''}
    m['database_offset'] = rd.pos
    db = rd.raw(SIZE_DATABASE)
    m['maxid'] = i32_at(db, 7088)
    m['name_check'] = i32_at(db, 7092)
    m['title_check'] = i32_at(db, 7096)
    m['stored_version'] = i32_at(db, 7100)
    m['round_counter'] = i32_at(db, 7104)
    settings = db[:SIZE_MEET]
    m['texts'], m['notes5'], m['note2308'] = [], [''] * 5, ''
    if rd.version > 0:
        settings = rd.raw(SIZE_MEET)
        m['texts'] = rd.array(TAG_NOTE, rd.note)
        m['notes5'] = [rd.note() for _ in range(5)]
        m['note2308'] = rd.note()
    m['settings'] = settings
    m['name'] = cstr(settings, 0, 128)
    m['title'] = cstr(settings, 128, 128)
    m['scoring_type'] = i32_at(settings, 2920)
    m['events'] = rd.array(TAG_EVENT, lambda: read_event(rd), TAG_EVENT)
    m['teams'] = rd.array(TAG_TEAM, lambda: read_team(rd), TAG_TEAM)
    m['athletes'] = rd.array(TAG_ATHLETE, lambda: read_athlete(rd), TAG_ATHLETE)
    m['aux'] = rd.array(TAG_AUX, lambda: read_aux(rd), TAG_AUX)
    m['divisions'] = rd.array(TAG_DIVISION, lambda: read_division(rd), TAG_DIVISION)
    m['relays'], m['relays_offset'], m['bibs'] = [], -1, ''
    if rd.version >= 6:
        m['relays_offset'] = rd.pos
        m['relays'] = rd.array(TAG_RELAY, lambda: read_relay(rd), TAG_RELAY)
    if rd.version >= 7:
        m['bibs'] = rd.note()
    m['end'] = rd.pos
    return m


def dump_lines(m, data):
    """What the unit tests ask of a file, as key=value lines."""
    out = {}
    out['version'] = m['version']
    out['size'] = len(data)
    out['end'] = m['end']
    out['header.word0'] = i32_at(data, 0)
    out['header.rest_zero'] = int(m['version'] > 0 and not any(data[4:64]))
    db = m['database_offset']
    out['name_check'] = m['name_check']
    out['name_check.computed'] = weighted_check(data[db:db + 127])
    out['title_check'] = m['title_check']
    out['title_check.computed'] = weighted_check(data[db + 128:db + 255])
    out['stored_version'] = m['stored_version']
    out['round_counter'] = m['round_counter']
    out['maxid'] = m['maxid']
    out['name'] = m['name']
    out['scoring_type'] = m['scoring_type']
    out['texts'] = '|'.join(m['texts'])
    out['notes5'] = '|'.join(m['notes5'])
    out['note2308'] = m['note2308']
    out['bibs'] = m['bibs']
    out['relays_offset'] = m['relays_offset']
    max_round_id = 0
    for ev in m['events']:
        p = 'event.%d.' % ev['id']
        out[p + 'name'] = ev['name']
        out[p + 'nrounds'] = ev['nrounds']
        out[p + 'rounds'] = len(ev['rounds'])
        for i, rd in enumerate(ev['rounds']):
            q = p + 'round.%d.' % i
            out[q + 'id'] = rd['id']
            out[q + 'offset'] = rd['offset']
            out[q + 'part'] = rd['part']
            out[q + 'attempts'] = rd['attempts']
            out[q + 'name'] = rd['name']
            out[q + 'rows'] = len(rd['rows'])
            max_round_id = max(max_round_id, rd['id'])
            for j, row in enumerate(rd['rows']):
                out[q + 'row.%d.attempts' % j] = ' '.join('%d/%d' % a for a in row['attempts'])
                out[q + 'row.%d.attempts.offset' % j] = row['attempts_offset']
                out[q + 'row.%d.note' % j] = row['note']
                out[q + 'row.%d.entry.note' % j] = row['entry']['note']
    out['max_round_id'] = max_round_id
    for i, t in enumerate(m['teams']):
        p = 'team.%d.' % i
        out[p + 'id'] = t['id']
        out[p + 'name'] = t['name']
        out[p + 'short'] = t['short']
        out[p + 'abbr'] = t['abbr']
    out['teams'] = len(m['teams'])
    for a in m['athletes']:
        p = 'athlete.%d.' % a['id']
        for k in ('first', 'last', 'grade', 'division', 'team', 'note'):
            out[p + k] = a[k]
        for i, e in enumerate(a['entries']):
            out[p + 'entry.%d.event' % i] = e['event']
            out[p + 'entry.%d.seed' % i] = '%d/%d' % tuple(e['seed'])
            out[p + 'entry.%d.offset' % i] = e['offset']
            out[p + 'entry.%d.note' % i] = e['note']
    for d in m['divisions']:
        out['division.%d.name' % d['id']] = d['name']
    out['divisions'] = len(m['divisions'])
    for r in m['relays']:
        p = 'relay.%d.' % r['id']
        out[p + 'round'] = r['round']
        out[p + 'letter'] = r['letter']
        out[p + 'entry.note'] = r['entry']['note']
    for x in m['aux']:
        out['aux.%d.items' % x['id']] = '|'.join(it['text'] for it in x['items'])
    return ['%s=%s' % (k, out[k]) for k in sorted(out)]


# ----------------------------------------------------------------------------
# Fixtures

MEET_DAY = (2026, 5, 2, 0, 0, 0)


def tiny_meet():
    """A tiny meet: a 100 m in two rounds, a long jump and a relay, three
    athletes with entries, two teams, a relay team, two divisions and an
    auxiliary record."""
    entry_bo_100 = {'event': 2, 'seed': (1234, 2), 'owner': 6, 'note': 'from the league meet'}
    entry_cy_100 = {'event': 2, 'seed': (115000, 3, 2), 'owner': 7, 'random': 17}
    entry_ann_lj = {'event': 3, 'seed': (520, 2), 'owner': 5}
    relay_entry = {'event': 4, 'seed': (450000, 3, 2), 'owner': 10, 'relay': 10, 'note': 'seeded by coach'}
    return {
        'name': 'Lorvane Fixture Meet', 'title': 'Tiny & Small', 'first_day': MEET_DAY, 'last_day': MEET_DAY,
        'age_date': MEET_DAY, 'scoring_type': 3,
        'texts': ['first text', 'second text'], 'notes5': ['Label 1', '', '', '', 'Label 5'],
        'note2308': 'Printer A', 'bibs': '100-200,300',
        'maxid': 11, 'round_counter': 3,
        'events': [
            {'id': 2, 'name': 'Boys 100 Meter Dash', 'code': '100', 'gender': 2, 'type': 4, 'nrounds': 2,
             'rounds': [
                 {'id': 1, 'status': 1, 'start': (2026, 5, 2, 10, 30, 0), 'qual': 1, 'name': 'Prelims',
                  'rows': [
                      {'athlete': 6, 'heat': 1, 'lane': 3, 'mark': (116000, 3, 2), 'seed': (1234, 2),
                       'wind': (1012, 5), 'entry': entry_bo_100, 'note': 'PR'},
                      {'athlete': 7, 'heat': 1, 'lane': 4, 'mark': (114900, 3, 2), 'seed': (115000, 3, 2),
                       'wind': (1012, 5), 'place': 1, 'points': 10.0, 'entry': entry_cy_100},
                  ],
                  'heats': [(0x5F00AA01, 0x01DC0000, 1234)], 'heat_winds': [(1012, 5)]},
                 {'id': 2, 'name': 'Final'},
             ]},
            {'id': 3, 'name': 'Girls Long Jump', 'code': 'LJ', 'gender': 1, 'type': 1, 'nrounds': 1,
             'rounds': [
                 {'id': 3, 'status': 1, 'attempts': 3,
                  'mark_lists': [[(0, 0), (0, 0), (0, 0)]],
                  'rows': [
                      {'athlete': 5, 'heat': 1, 'lane': 1, 'mark': (520, 2), 'entry': entry_ann_lj,
                       'attempts': [(520, 2), (-2, 2), (-3, 2)],
                       'attempt_winds': [(1012, 5), (1000, 5), (15, 5)]},
                  ]},
             ]},
            {'id': 4, 'name': 'Boys 4x100 Meter Relay', 'code': '4x100', 'gender': 2, 'type': 8, 'nrounds': 1,
             'legs': 4,
             'rounds': [
                 # round id 0: the next save must give it one
                 {'id': 0, 'status': 1,
                  'rows': [{'relay': 10, 'heat': 1, 'lane': 4, 'entry': relay_entry}]},
             ]},
        ],
        'teams': [
            {'id': 0, 'name': 'Unattached'},
            {'id': 1, 'name': "O'Brien Academy", 'short': "O'Brien", 'abbr': 'OBA',
             'scores': [(7, 2, 0, 10.0)]},
        ],
        'athletes': [
            {'id': 5, 'gender': 1, 'first': 'Ann', 'last': 'Lee', 'grade': 'Jr', 'team': 1, 'bib': '101',
             'born': (2008, 6, 15, 0, 0, 0), 'entries': [entry_ann_lj],
             'contacts': ['ann@example.org', '', '', '', ''], 'note': 'Transfer student'},
            {'id': 6, 'gender': 2, 'first': 'Bo', 'last': 'Smith', 'grade': 'Jr', 'team': 1,
             'entries': [entry_bo_100, {'event': 4, 'seed': (0, 0), 'owner': 6}]},
            {'id': 7, 'gender': 2, 'first': 'Cy', 'last': "O'Brien", 'grade': 'Sr', 'team': 0,
             'entries': [entry_cy_100], 'note660': 'A&M'},
        ],
        'aux': [{'id': 11, 'title': 'Notes', 'items': [{'number': 1, 'date': MEET_DAY, 'text': 'kept as is'}]}],
        'divisions': [{'id': 8, 'name': 'Open', 'min': 0, 'max': 99},
                      {'id': 9, 'name': 'A&M Masters', 'min': 40, 'max': 99}],
        'relays': [{'id': 10, 'team': 1, 'event': 4, 'members': [6, 7] + [0] * 30, 'letter': 'A', 'round': 0,
                    'entry': relay_entry}],
    }


def grades_meet():
    """Three athletes with grades Jr, Jr and Sr and no divisions at all."""
    return {
        'name': 'Grades Meet', 'title': '', 'maxid': 4, 'round_counter': 0,
        'events': [], 'teams': [{'id': 0, 'name': 'Unattached'}],
        'athletes': [
            {'id': 1, 'gender': 1, 'first': 'Ann', 'last': 'Lee', 'grade': 'Jr'},
            {'id': 2, 'gender': 2, 'first': 'Bo', 'last': 'Smith', 'grade': 'Jr'},
            {'id': 3, 'gender': 2, 'first': 'Cy', 'last': 'Ray', 'grade': 'Sr'},
            {'id': 4, 'gender': 2, 'first': 'Di', 'last': 'Ox', 'grade': ''},
        ],
        'divisions': [],
    }


def combined_event(eid, name, gender, nrounds, size, parts=None):
    parts = parts or {}
    return {'id': eid, 'name': name, 'code': 'PENT', 'gender': gender, 'type': 16, 'nrounds': nrounds,
            'rounds': [{'id': eid * 100 + i, 'part': parts.get(i, '')} for i in range(size)]}


def repairs_meet():
    """What the loader repairs in every version: combined-event part codes,
    no-height attempts, a second unattached team, untrimmed names."""
    hj_row = {'athlete': 20, 'attempts': [(200, 4), (-3, 4)], 'entry': {'event': 6, 'seed': (0, 0)}}
    lj_row = {'athlete': 20, 'attempts': [(-3, 2), (610, 2)], 'entry': {'event': 7, 'seed': (0, 0)}}
    return {
        'name': 'Repairs Meet', 'title': '', 'maxid': 22, 'round_counter': 2000,
        'events': [
            combined_event(1, 'Boys Heptathlon', 2, 7, 7),
            combined_event(2, 'Boys Decathlon', 2, 10, 10),
            combined_event(3, 'Girls Pentathlon', 1, 5, 5, {1: 'XX'}),
            # five rounds in use but seven in its list: the list size picks the table
            combined_event(4, 'Girls Heptathlon', 1, 5, 7),
            combined_event(5, 'Boys Octathlon', 2, 8, 8),
            {'id': 6, 'name': 'Boys High Jump', 'code': 'HJ', 'gender': 2, 'type': 2, 'nrounds': 1,
             'rounds': [{'id': 60, 'rows': [hj_row]}]},
            {'id': 7, 'name': 'Boys Long Jump', 'code': 'LJ', 'gender': 2, 'type': 1, 'nrounds': 1,
             'rounds': [{'id': 70, 'part': 'LJ', 'attempts': 2, 'rows': [lj_row]}]},
            {'id': 9, 'name': 'Boys 200 Meter Dash', 'code': '200', 'gender': 2, 'type': 4, 'nrounds': 1,
             'rounds': [{'id': 90}]},
        ],
        'teams': [
            {'id': 0, 'name': 'Unattached'},
            {'id': 8, 'name': '  Padded Team\t', 'short': ' Pad ', 'abbr': '\tPT\r\n'},
            {'id': 0, 'name': 'Stray'},
        ],
        'athletes': [
            # in a race a metric seed below 1 becomes a time of 0; in a field event it stays
            {'id': 20, 'gender': 2, 'first': '  Ed\r\n', 'last': '\tNash ', 'grade': ' Sr ', 'team': 8,
             'entries': [{'event': 9, 'seed': (-1, 2)}]},
            {'id': 21, 'gender': 2, 'first': 'Fay', 'last': 'Ng',
             'entries': [{'event': 6, 'seed': (180, 2)}, {'event': 9, 'seed': (0, 2)}]},
            # too far to be a time in hundredths: no seed rather than an overflow
            {'id': 22, 'gender': 2, 'first': 'Gus', 'last': 'Ward', 'entries': [{'event': 9, 'seed': (30000000, 2)}]},
        ],
        'divisions': [],
        'relays': [],
    }


def hub_meet(missing_bibs):
    """The events page's meet: a timed final, a two-round race whose heats are
    seeded, a field event with a name that needs escaping, a cross-country
    race; one athlete with a bib and missing_bibs (1 or 3) without."""
    def entry(event, owner, seed):
        return {'event': event, 'seed': seed, 'owner': owner}

    ran_400 = entry(2, 11, (550000, 3, 2))
    athletes = [
        {'id': 10, 'gender': 1, 'first': 'Ann', 'last': 'Lee', 'team': 5, 'bib': '1',
         'entries': [entry(1, 10, (128000, 3, 2))]},
        {'id': 11, 'gender': 2, 'first': 'Bo', 'last': "O'Brien", 'team': 5, 'entries': [ran_400]},
        {'id': 12, 'gender': 1, 'first': 'Cy', 'last': 'Ray', 'team': 0,
         'entries': [entry(3, 12, (510, 2)), entry(4, 12, (0, 0))]},
        {'id': 13, 'gender': 2, 'first': 'Di', 'last': 'Ox', 'team': 0, 'entries': [entry(3, 13, (480, 2))]},
    ]
    if missing_bibs == 1:
        for a in athletes[2:]:
            a['bib'] = str(a['id'])
    return {
        'name': 'Hub Meet', 'title': 'A&M Stadium', 'first_day': MEET_DAY, 'last_day': MEET_DAY,
        'age_date': MEET_DAY, 'maxid': 13, 'round_counter': 5,
        'events': [
            {'id': 1, 'name': 'Girls 100 Meter Dash', 'code': '100', 'gender': 1, 'type': 4, 'nrounds': 1,
             'rounds': [{'id': 1}]},
            {'id': 2, 'name': 'Boys 400 Meter Dash', 'code': '400', 'gender': 2, 'type': 4, 'nrounds': 2,
             'rounds': [{'id': 2, 'status': 1, 'qual': 1,
                         'rows': [{'athlete': 11, 'heat': 0, 'lane': 3, 'seed': (550000, 3, 2),
                                   'entry': ran_400}]},
                        {'id': 3}]},
            {'id': 3, 'name': 'O\'Brien & "A<B"', 'code': 'LJ', 'gender': 3, 'type': 1, 'nrounds': 1,
             'rounds': [{'id': 4}]},
            {'id': 4, 'name': 'Girls 5000 Meter Run', 'code': '5000', 'gender': 1, 'type': 128, 'nrounds': 1,
             'rounds': [{'id': 5}]},
        ],
        'teams': [{'id': 0, 'name': 'Unattached'}, {'id': 5, 'name': 'A&M Prep', 'abbr': 'AMP'}],
        'athletes': athletes,
        'divisions': [],
        'relays': [],
    }


def seed_meet():
    """The seeding and classic entry pages' meet: E1, a girls' long jump
    seeded with athletes 12 and 13; E2, a boys' 100 m of one round, 8 lanes,
    waterfall, never seeded, with ten athletes of ascending seed times.
    Names and the team need escaping."""
    def entry(event, owner, seed):
        return {'event': event, 'seed': seed, 'owner': owner}

    lj = {12: entry(1, 12, (540, 2)), 13: entry(1, 13, (500, 2))}
    athletes = [
        {'id': 12, 'gender': 1, 'first': 'Cy', 'last': "O'Brien", 'team': 5, 'entries': [lj[12]]},
        {'id': 13, 'gender': 1, 'first': 'Di', 'last': 'Ox "Jr" </script>', 'team': 0, 'entries': [lj[13]]},
    ]
    for i in range(10):
        aid = 20 + i
        athletes.append({'id': aid, 'gender': 2, 'first': 'Runner%d' % i, 'last': 'R&D <%d>' % i,
                         'team': 5 if i % 2 else 0, 'entries': [entry(2, aid, (110000 + 1000 * i, 3, 2))]})
    return {
        'name': 'Seed Meet', 'title': 'A&M Stadium', 'first_day': MEET_DAY, 'last_day': MEET_DAY,
        'age_date': MEET_DAY, 'maxid': 29, 'round_counter': 2,
        'events': [
            {'id': 1, 'name': 'Long Jump', 'code': 'LJ', 'gender': 1, 'type': 1, 'nrounds': 1,
             'rounds': [{'id': 1, 'status': 1,
                         'rows': [{'athlete': 12, 'heat': 0, 'lane': 0, 'seed': (540, 2), 'entry': lj[12]},
                                  {'athlete': 13, 'heat': 0, 'lane': 1, 'seed': (500, 2), 'entry': lj[13]}]}]},
            {'id': 2, 'name': '100 Meter Dash', 'code': '100', 'gender': 2, 'type': 4, 'nrounds': 1,
             'lanes': 8, 'lane_type': 2, 'rounds': [{'id': 2}]},
        ],
        'teams': [{'id': 0, 'name': 'Unattached'}, {'id': 5, 'name': 'A&M Prep', 'abbr': "A&M'"}],
        'athletes': athletes,
        'divisions': [],
        'relays': [],
    }


def enter_meet():
    """The classic results entry's meet: the seeding meet, whose girls' long
    jump E1 has athletes 12 and 13 in flight 0, and E3, a boys' 100 m of one
    heat whose results came from the timing system (athlete 20) and from the
    entry form (athlete 21), with athlete 22 in a second heat."""
    meet = seed_meet()
    meet['name'] = 'Entry Meet'
    meet['round_counter'] = 3
    meet['events'].append(
        {'id': 3, 'name': '100 Meter Dash', 'code': '100', 'gender': 2, 'type': 4, 'nrounds': 1,
         'lanes': 8, 'lane_type': 2,
         'rounds': [{'id': 3, 'status': 1,
                     'rows': [{'athlete': 20, 'heat': 0, 'lane': 0, 'mark': (110000, 3, 2, 1)},
                              {'athlete': 21, 'heat': 0, 'lane': 1, 'mark': (115000, 3, 2, 2)},
                              {'athlete': 22, 'heat': 1, 'lane': 0}]}]})
    return meet


def exports_meet():
    """The meet of the export tests: every kind of event (a windy 100 m in
    two heats, a metric long jump, a high jump with bar heights, a
    three-round and a one-round relay, a three-part combined event with a
    tie, an unseeded 200 m, a three-round 400 m with an "nwi" heat wind, an
    English shot put) and names holding every separator the exports use."""
    def t(h):
        return (h * 100, 3, 2)

    def w(tenths):
        return (1000 + tenths, 5)

    def entry(event, seed=(0, 0), scratched=0):
        return {'event': event, 'seed': seed, 'scratched': scratched}

    def ath(aid, first, last, gender, team, bib, entries, **kw):
        for e in entries:
            e['owner'] = aid
        a = {'id': aid, 'gender': gender, 'first': first, 'last': last, 'team': team, 'bib': bib,
             'grade': kw.pop('grade', 'Jr'), 'entries': entries}
        a.update(kw)
        return a

    athletes = [
        ath(20, 'Al', 'Ames', 2, 10, '101', [entry(1, t(1050)), entry(2, (600, 2)), entry(7, t(2250)), entry(8)],
            second='B', division=50, born=(2008, 3, 4, 0, 0, 0), age=18, city='Salem', state='OR',
            email='al@ames.org', text424='TF-AMES', contacts=['', 'SF2-AMES', '', '', '']),
        ath(21, 'Sean', "O'Brien", 2, 11, '102', [entry(1), entry(8)], grade='Sr', ext_key=7001, ext_state=1),
        ath(22, 'Zo\xeb', 'Zane', 1, 10, '103', [entry(3), entry(7, scratched=1)], grade='So'),
        ath(23, 'Pat', 'Smith|Jones', 2, 12, '104', [entry(1), entry(7, t(2310))],
            contacts=['', 'SF2-PAT', '', '', '']),
        ath(24, '"Di"', 'Ox, Jr', 2, 13, '105', [entry(1)]),
        ath(25, 'Lin', 'Break\nName', 2, 10, '106', [entry(1)]),
        ath(26, 'Ed', 'Eel', 2, 11, '107', [entry(2, (600, 2)), entry(9)], text424='TF-EEL'),
        ath(27, 'Fay', 'Fox', 1, 11, '108', [entry(3)]),
        ath(28, 'Gus', 'Gray', 2, 10, '109', [entry(6)]),
        ath(29, 'Hal', 'Hunt', 2, 11, '110', [entry(6), entry(9)]),
        ath(30, 'Ivy', 'Ives', 1, 13, '111', []),
        ath(31, 'Ben', '<b>Bold</b>', 2, 10, '112', [entry(6)]),
        ath(32, 'Cat', 'Ctl\x01Byte', 1, 11, '113', [entry(3)]),
    ]
    dash = {'id': 1, 'name': '100 Meters', 'code': '100', 'gender': 2, 'type': 4, 'nrounds': 1, 'wind': 1,
            'rounds': [{'id': 1, 'status': 1, 'heat_winds': [w(12)], 'rows': [
                {'athlete': 20, 'heat': 0, 'lane': 3, 'seed': t(1050)},
                {'athlete': 21, 'heat': 0, 'lane': 4},
                {'athlete': 23, 'heat': 1, 'lane': 3},
                {'athlete': 24, 'heat': 1, 'lane': 4}]}]}
    jump = {'id': 2, 'name': 'Long Jump', 'code': 'LJ', 'gender': 2, 'type': 1, 'nrounds': 1, 'measure': 2,
            'division': 50, 'rounds': [{'id': 2, 'status': 1, 'rows': [
                {'athlete': 26, 'heat': 0, 'lane': 0, 'seed': (600, 2)},
                {'athlete': 20, 'heat': 0, 'lane': 1}]}]}
    high = {'id': 3, 'name': 'High Jump', 'code': 'HJ', 'gender': 1, 'type': 2, 'nrounds': 1, 'measure': 2,
            'tfrrs': 'hjw', 'rounds': [{'id': 3, 'status': 1, 'mark_lists': [[(150, 2), (155, 2), (160, 2)]],
                                       'rows': [
                {'athlete': 27, 'heat': 0, 'lane': 0, 'mark': (155, 2),
                 'attempts': [(200, 4), (120, 4), (111, 4)]},
                {'athlete': 22, 'heat': 0, 'lane': 1, 'mark': (155, 2), 'attempts': [(0, 0), (200, 4), (111, 4)]},
                {'athlete': 32, 'heat': 0, 'lane': 2, 'mark': (-3, 2), 'attempts': [(111, 4)]}]}]}
    relay4 = {'id': 4, 'name': '4x100 Relay', 'code': '4x1', 'gender': 2, 'type': 8, 'nrounds': 3, 'legs': 4,
              'wind': 1, 'rounds': [
                  {'id': 4, 'status': 1, 'heat_winds': [w(5)],
                   'rows': [{'relay': 40, 'heat': 0, 'lane': 3, 'mark': t(4210), 'seed': t(4250)}]},
                  {'id': 5, 'status': 1, 'rows': [{'relay': 41, 'heat': 0, 'lane': 4, 'mark': t(4190)},
                                                  {'relay': 40, 'heat': 0, 'lane': 3, 'mark': t(4200)}]},
                  {'id': 6, 'status': 1, 'rows': [{'relay': 40, 'heat': 0, 'lane': 4, 'mark': t(4180)}]}]}
    relay16 = {'id': 5, 'name': '4x400 Relay', 'code': '4x4', 'gender': 1, 'type': 8, 'nrounds': 1, 'legs': 4,
               'rounds': [{'id': 7, 'status': 1, 'rows': [
                   {'relay': 43, 'heat': 0, 'lane': 2, 'mark': t(24400), 'seed': t(24500)}]}]}

    def part(rid, code, ptype, name, rows, **kw):
        rd = {'id': rid, 'status': 1, 'part': code, 'part_type': ptype, 'name': name, 'rows': rows}
        rd.update(kw)
        return rd

    tri = {'id': 6, 'name': 'Triathlon', 'code': 'TRI', 'gender': 2, 'type': 16, 'nrounds': 3, 'rounds': [
        part(8, '100', 4, '100 Meters', [{'athlete': a, 'heat': 0, 'lane': i, 'mark': t(m)}
                                         for i, (a, m) in enumerate([(28, 1100), (29, 1100), (31, 1200)])],
             part_wind=1, heat_winds=[w(10)]),
        part(9, 'LJ', 1, 'Long Jump', [{'athlete': a, 'heat': 0, 'lane': i, 'mark': (m, 2), 'attempts': [(m, 2)]}
                                       for i, (a, m) in enumerate([(28, 650), (29, 650), (31, 600)])]),
        part(10, '800', 4, '800 Meters', [{'athlete': a, 'heat': 0, 'lane': i, 'mark': t(m)}
                                          for i, (a, m) in enumerate([(28, 13000), (29, 13000), (31, 14000)])])]}
    open200 = {'id': 7, 'name': '200 Meters', 'code': '200', 'gender': 2, 'type': 4, 'nrounds': 1,
               'rounds': [{'id': 11}]}
    quarter = {'id': 8, 'name': '400 Meters', 'code': '400', 'gender': 2, 'type': 4, 'nrounds': 3, 'wind': 1,
               'rounds': [
                   {'id': 12, 'status': 1, 'heat_winds': [(-9, 5)],
                    'rows': [{'athlete': 20, 'heat': 0, 'lane': 1, 'mark': t(5000)},
                             {'athlete': 21, 'heat': 0, 'lane': 2, 'mark': t(5100)},
                             {'athlete': 31, 'heat': 0, 'lane': 3, 'mark': t(5200)}]},
                   {'id': 13, 'status': 1, 'rows': [{'athlete': 20, 'heat': 0, 'lane': 1, 'mark': t(4950)}]},
                   {'id': 14, 'status': 1, 'heat_winds': [w(15)],
                    'rows': [{'athlete': 20, 'heat': 0, 'lane': 3, 'mark': (490001, 3, 4)}]}]}
    shot = {'id': 9, 'name': 'Shot Put', 'code': 'SP', 'gender': 2, 'type': 1, 'nrounds': 1, 'measure': 1,
            'rounds': [{'id': 15, 'status': 1, 'rows': [
                {'athlete': 29, 'heat': 0, 'lane': 0, 'mark': (1945, 1), 'attempts': [(1945, 1), (-2, 1), (1901, 1)]},
                {'athlete': 26, 'heat': 0, 'lane': 1, 'mark': (1800, 1), 'attempts': [(1800, 1)]}]}]}

    def relay(rid, team, event, members, rnd, seed):
        return {'id': rid, 'team': team, 'event': event, 'members': members + [0] * (32 - len(members)),
                'letter': 'A', 'round': rnd, 'entry': {'event': event, 'seed': seed, 'owner': rid, 'relay': rid}}

    return {
        'name': 'Lorvane Invitational', 'title': 'North Field', 'site': 'S1', 'number': '77', 'city': 'Harbor',
        'state': 'OR', 'venue': 1, 'meet_code': 'MC10', 'first_day': MEET_DAY, 'last_day': MEET_DAY,
        'age_date': MEET_DAY, 'scoring_type': 1, 'gender_wording': 1, 'maxid': 60, 'round_counter': 20,
        'events': [dash, jump, high, relay4, relay16, tri, open200, quarter, shot],
        'teams': [
            {'id': 0, 'name': 'Unattached'},
            {'id': 10, 'name': 'Lee Prep', 'abbr': 'LP', 'short': 'Lee', 'coach': 'Kim Lee', 'city': 'Salem',
             'state': 'OR'},
            {'id': 11, 'name': 'A&M', 'abbr': 'AM', 'ext_key': 5001, 'ext_state': 1, 'text1264': 'AM16'},
            {'id': 12, 'name': 'Unattached', 'abbr': 'UN'},
            {'id': 13, 'name': 'Bay|Club, "West"', 'abbr': 'unat9'},
        ],
        'athletes': athletes,
        'divisions': [{'id': 50, 'name': 'Varsity'}],
        'relays': [relay(40, 10, 4, [20, 22, 23, 25], -1, t(4250)), relay(41, 11, 4, [21, 0, 26, 29], 1, (0, 0)),
                   relay(42, 10, 5, [22, 27, 30, 32], -1, t(24500)), relay(43, 10, 5, [22, 27, 30, 32], 0, t(24500))],
    }


def fixtures():
    """File name -> bytes of every committed fixture."""
    files = {}
    tiny = tiny_meet()
    for v in range(0, WRITTEN_VERSION + 1):
        files['tiny-v%02d.lvm' % v] = write_meet(tiny, v)[0]
    v12, where = write_meet(tiny, 12)
    files['tiny-v13.lvm'] = write_meet(tiny, 12, header_version=13)[0]
    files['tiny-v12-cut.lvm'] = v12[:-100]

    def patched(offset, value):
        b = bytearray(v12)
        struct.pack_into('<i', b, offset, value)
        return bytes(b)

    files['damaged-tag.lvm'] = patched(where['events'], TAG_EVENT - 1)
    files['damaged-negative-count.lvm'] = patched(where['athletes'] + 4, -1)
    files['damaged-huge-count.lvm'] = patched(where['athletes'] + 4, 0x10000000)
    files['damaged-note-version.lvm'] = patched(where['note2308'], 2)
    files['damaged-note-count.lvm'] = patched(where['note2308'] + 4, 0x7FFFFFF0)
    files['grades-v02.lvm'] = write_meet(grades_meet(), 2)[0]
    files['repairs-v12.lvm'] = write_meet(repairs_meet(), 12)[0]
    files['hub-v12.lvm'] = write_meet(hub_meet(1), 12)[0]
    files['hub-bibs3-v12.lvm'] = write_meet(hub_meet(3), 12)[0]
    files['seed-v12.lvm'] = write_meet(seed_meet(), 12)[0]
    files['enter-v12.lvm'] = write_meet(enter_meet(), 12)[0]
    files['exports-v12.lvm'] = write_meet(exports_meet(), 12)[0]
    high = dict(tiny)
    high['name'] = 'And\xe9 Relays'  # fourth byte above 127: the first word is negative
    files['highname-v00.lvm'] = write_meet(high, 0)[0]
    return files


# The fixtures that are whole files of a supported version.
READABLE = set(['tiny-v%02d.lvm' % v for v in range(WRITTEN_VERSION + 1)] +
               ['grades-v02.lvm', 'repairs-v12.lvm', 'highname-v00.lvm', 'hub-v12.lvm', 'hub-bibs3-v12.lvm', 'seed-v12.lvm',
                'enter-v12.lvm', 'exports-v12.lvm'])


def main(argv):
    if len(argv) == 3 and argv[1] == 'make':
        os.makedirs(argv[2], exist_ok=True)
        for name, data in sorted(fixtures().items()):
            with open(os.path.join(argv[2], name), 'wb') as f:
                f.write(data)
        return 0
    if len(argv) == 3 and argv[1] == 'check':
        bad = 0
        made = fixtures()
        for name, data in sorted(made.items()):
            path = os.path.join(argv[2], name)
            try:
                with open(path, 'rb') as f:
                    old = f.read()
            except OSError as e:
                print('%s: %s' % (name, e))
                bad += 1
                continue
            if old != data:
                print('%s: differs from what the tool makes now' % name)
                bad += 1
            if name in READABLE:
                m = read_meet(data)
                if m['end'] != len(data):
                    print('%s: reader stopped at %d of %d' % (name, m['end'], len(data)))
                    bad += 1
        extra = set(f for f in os.listdir(argv[2]) if f.endswith('.lvm')) - set(made)
        for name in sorted(extra):
            print('%s: not made by the tool' % name)
            bad += 1
        print('%d fixtures, %d problems' % (len(made), bad))
        return 1 if bad else 0
    if len(argv) == 3 and argv[1] == 'dump':
        with open(argv[2], 'rb') as f:
            data = f.read()
        try:
            m = read_meet(data)
        except LvmError as e:
            print('error=%s' % e)
            return 1
        for line in dump_lines(m, data):
            print(line)
        return 0
    if len(argv) == 2 and argv[1] == 'heads':
        for kind, offset in write_meet(tiny_meet(), WRITTEN_VERSION)[1]['heads']:
            print('%s %d' % (kind, offset))
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv))
