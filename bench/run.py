#!/usr/bin/env python3
"""Benchmarks of the server on a meet of real size, each figure beside its
reference, printed as one table.

    run.py BUILD_DIR            the full run (make bench)
    run.py BUILD_DIR --smoke    one short pass that fails only when something
                                does not run (make bench-smoke, in CI)
    run.py BUILD_DIR --only static,slow
                                only the named groups of cases: inprocess,
                                static, pages, idle, slow, save, leak,
                                growth, edit, open, unkept, writer, large,
                                memory, answers, kept, import, standings,
                                stalled, board
    run.py BUILD_DIR --before OTHER_BUILD/bin/lorvane
                                every chosen group also against a second
                                program (an earlier build); its figures are
                                printed under ours, marked "before" (the
                                in-process group only where lorvane_bench
                                was built beside it)
    run.py BUILD_DIR --seconds 3 --repeats 1
                                shorter load runs than the full run's

In process (BUILD_DIR/bin/lorvane_bench, Google Benchmark): marks, placing
and scoring the largest round, team standings, saving and loading the large
meet next to write + fsync and read of the same byte count.  Then the save
beside `dd bs=1M conv=fsync` of a file of the saved size, and the load in a
fresh process (lorvane_bench --load) beside `cat` of the file, each timed as
the median of several runs, ours and the reference alternating.

Over HTTP (wrk, 127.0.0.1 only): the real program with the large meet open
and nginx over the same document root, the servers on the first half of the
CPUs and wrk on the other half, every request with "Connection: close",
each case three times, ours and the reference alternating; medians.
"""
import copy
import json
import os
import re
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'tests', 'http'))
sys.path.insert(0, os.path.join(HERE, '..', 'tests', 'tools'))
import genmeet  # noqa: E402
import lvm  # noqa: E402
import mwexport  # noqa: E402
from harness import LorvaneServer, answers_begun, free_port, stalled_request, tcp_state  # noqa: E402
import test_hardening  # noqa: E402
import test_scoreboard  # noqa: E402
from meetcase import write_meet  # noqa: E402
from test_largemeet import EXPORTS, largest_round, main_pages, round_data_pages  # noqa: E402

SEED = 7


GROUPS = ('inprocess', 'static', 'pages', 'idle', 'slow', 'save', 'leak', 'growth',
          'edit', 'open', 'unkept', 'writer', 'large', 'memory', 'answers', 'kept', 'import', 'standings',
          'stalled', 'board')
# The groups measured on the server of the large meet with nginx beside it.
HTTP_GROUPS = ('static', 'pages', 'idle', 'slow', 'save', 'leak', 'edit', 'unkept', 'writer')


class Options:
    def __init__(self, smoke, only=None, seconds=None, repeats=None):
        self.smoke = smoke
        self.seconds = seconds or (1 if smoke else 10)
        self.repeats = repeats or (1 if smoke else 3)
        self.save_seconds = 3 if smoke else (60 if seconds is None else 6 * seconds)
        self.groups = set(only or GROUPS)
        self.pages = None  # indexes into page_cases(), None for all

    def runs(self, group):
        return group in self.groups

    def part(self, group, page=None):
        """These options for one group only (of the pages group, one page)."""
        part = copy.copy(self)
        part.groups = {group}
        part.pages = None if page is None else [page]
        return part


class Program:
    """A build of the server: its program and the document root beside it."""

    def __init__(self, label, path):
        self.label = label
        self.path = os.path.abspath(path)
        self.webroot = os.path.join(os.path.dirname(self.path), 'WebServer')
        self.bench = os.path.join(os.path.dirname(self.path), 'lorvane_bench')

    def server(self, settings=None):
        """A LorvaneServer of this program (started by `with`), with these
        program settings."""
        saved = {k: os.environ.get(k) for k in ('LORVANE_BIN', 'LORVANE_WEBROOT')}
        os.environ['LORVANE_BIN'], os.environ['LORVANE_WEBROOT'] = self.path, self.webroot
        try:
            return LorvaneServer(settings=settings)
        finally:
            for k, v in saved.items():
                if v is None:
                    os.environ.pop(k, None)
                else:
                    os.environ[k] = v


def pin(pid, cpus):
    """Puts every thread of a process on the given CPUs.  A thread that ends
    while taskset walks them fails the call: it is tried again."""
    for _ in range(10):
        if subprocess.run(['taskset', '-a', '-pc', cpus, str(pid)], capture_output=True).returncode == 0:
            return
        time.sleep(0.2)
    raise RuntimeError('the server could not be put on CPUs %s' % cpus)


def cpu_halves():
    cpus = sorted(os.sched_getaffinity(0))
    half = max(1, len(cpus) // 2)
    servers, clients = cpus[:half], cpus[half:] or cpus[:half]
    return ','.join(map(str, servers)), ','.join(map(str, clients)), len(servers), len(clients)


# ----------------------------------------------------------------------------
# In process

def in_process(prog, meet_path, opts, rows):
    program = prog.bench
    with tempfile.TemporaryDirectory() as out:
        export_path = os.path.join(out, 'mwexport.exp')
        with open(export_path, 'wb') as f:
            f.write(mwexport.write_export(genmeet.make_meet('large', SEED)))
        env = dict(os.environ, LORVANE_BENCH_MEET=meet_path, LORVANE_BENCH_DIR=out,
                   LORVANE_BENCH_EXPORT=export_path)
        args = [program, '--benchmark_format=json']
        if opts.smoke:
            args.append('--benchmark_min_time=0.01')
        result = subprocess.run(args, env=env, capture_output=True, check=True, timeout=1200)
        saved = os.path.join(out, 'MeetData.LVM')
        fresh = fresh_process_figures(program, saved, out, opts)
    times = {}
    for b in json.loads(result.stdout)['benchmarks']:
        if b.get('error_occurred'):
            raise RuntimeError('%s: %s' % (b['name'], b.get('error_message')))
        scale = {'ns': 1e-6, 'us': 1e-3, 'ms': 1.0, 's': 1e3}[b['time_unit']]
        times[b['name'].split('/')[0]] = b['real_time'] * scale  # milliseconds
    ms = times

    def add(names, make):
        # An earlier program's bench may lack a case: its row is left out.
        if all(n in ms for n in names):
            rows.append(make())

    add(['BM_MarkParseAndFormat'],
        lambda: ('marks: parse + format of 8 texts', '%.2f us' % (ms['BM_MarkParseAndFormat'] * 1e3), '', ''))
    add(['BM_PlaceAndScoreLargestRound'],
        lambda: ('placing + scoring the largest round', '%.2f ms' % ms['BM_PlaceAndScoreLargestRound'], '', ''))
    add(['BM_PlaceTiedFlights'],
        lambda: ('placing the tied flights (999 rows x 256 columns, high jump and long jump)',
                 '%.1f ms' % ms['BM_PlaceTiedFlights'], '',
                 '(target <= 600 ms) %s' % verdict(ms['BM_PlaceTiedFlights'] <= 600)))
    add(['BM_TeamStandings'], lambda: ('team standings, both genders', '%.2f ms' % ms['BM_TeamStandings'], '', ''))
    # In process, beside write + fsync and read in the same process; the
    # targets are set against dd and cat below.
    add(['BM_SaveMeet', 'BM_ReferenceWriteFsync'],
        lambda: ('save large meet (atomic, fsync)', '%.1f ms' % ms['BM_SaveMeet'],
                 'write+fsync %.1f ms' % ms['BM_ReferenceWriteFsync'],
                 ratio(ms['BM_SaveMeet'], ms['BM_ReferenceWriteFsync'])))
    add(['BM_LoadMeet', 'BM_ReferenceRead'],
        lambda: ('load large meet (in process, then freed)', '%.1f ms' % ms['BM_LoadMeet'],
                 'read %.1f ms' % ms['BM_ReferenceRead'], ratio(ms['BM_LoadMeet'], ms['BM_ReferenceRead'])))
    size = '%.1f MB' % (fresh['size'] / 1e6)
    add(['BM_SerializeMeet'],
        lambda: ('serialise large meet (under the meet lock)', '%.1f ms' % ms['BM_SerializeMeet'], '', ''))
    add(['BM_SaveMeet'],
        lambda: ('save large meet (%s) vs dd' % size, '%.1f ms' % ms['BM_SaveMeet'],
                 'dd bs=1M conv=fsync %.1f ms' % fresh['dd'], ratio(ms['BM_SaveMeet'], fresh['dd'], '<= 1.5x')))
    # The copy is a second file of the same size: its reference is dd twice
    # over.
    add(['BM_SaveMeetAndCopy'],
        lambda: ('save large meet and its .bak copy vs 2 x dd', '%.1f ms' % ms['BM_SaveMeetAndCopy'],
                 '2 x dd %.1f ms' % (2 * fresh['dd']),
                 ratio(ms['BM_SaveMeetAndCopy'], 2 * fresh['dd'], '<= 1.5x')))
    rows.append(('load large meet, fresh process', '%.1f ms' % fresh['load'], 'cat %.1f ms' % fresh['cat'],
                 ratio(fresh['load'], fresh['cat'], '<= 5x')))
    if fresh.get('loads'):
        first, later = fresh['loads'][0], statistics.median(fresh['loads'][1:])
        rows.append(('second load of the large meet in one process (median of the later loads)', '%.1f ms' % later,
                     'first %.1f ms' % first, ratio(later, first, '<= 1.2x')))
    add(['BM_FullMeetProgramJob', 'BM_SeededHeatSheetsPdf'],
        lambda: ('full meet program as a print job PDF vs heat sheets of its rounds on the PDF document',
                 '%.1f ms' % ms['BM_FullMeetProgramJob'], 'heat sheets %.1f ms' % ms['BM_SeededHeatSheetsPdf'],
                 ratio(ms['BM_FullMeetProgramJob'], ms['BM_SeededHeatSheetsPdf'], '<= 1.5x')))
    add(['BM_ImportMeetExport'],
        lambda: ('import export of large meet into a fresh meet', '%.1f ms' % ms['BM_ImportMeetExport'],
                 'fresh load %.1f ms' % fresh['load'], ratio(ms['BM_ImportMeetExport'], fresh['load'], '<= 3x')))
    # The part of the import that holds the meet lock.
    add(['BM_ApplyMeetExport', 'BM_ImportMeetExport'],
        lambda: ('import of large meet: its hold of the meet lock', '%.1f ms' % ms['BM_ApplyMeetExport'],
                 'whole import %.1f ms' % ms['BM_ImportMeetExport'],
                 ratio(ms['BM_ApplyMeetExport'], ms['BM_ImportMeetExport'])))


def timed_run(args, stdout):
    """Milliseconds from starting the program to its end.  posix_spawn keeps
    the cost of starting it small beside what is timed."""
    start = time.perf_counter()
    pid = os.posix_spawnp(args[0], args, os.environ, file_actions=[(os.POSIX_SPAWN_DUP2, stdout, 1)])
    _, status = os.waitpid(pid, 0)
    elapsed = (time.perf_counter() - start) * 1e3
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError('%s failed' % ' '.join(args))
    return elapsed


def fresh_process_figures(program, saved, out, opts):
    """Milliseconds, medians of several runs with ours and the reference
    alternating: dd writing a file of the saved meet's size with fsync, the
    program loading the saved meet in a fresh process, and cat of it."""
    size = os.path.getsize(saved)
    runs = 3 if opts.smoke else 15
    dd = ['dd', 'if=/dev/zero', 'of=' + os.path.join(out, 'dd.bin'), 'bs=1M', 'count=%d' % size,
          'iflag=count_bytes', 'conv=fsync', 'status=none']
    load = [program, '--load', saved]
    cat = ['cat', saved]
    figures = {'dd': [], 'load': [], 'cat': []}
    devnull = os.open(os.devnull, os.O_WRONLY)
    try:
        for _ in range(runs + 1):  # the first round only warms the caches
            for name, args in (('dd', dd), ('load', load), ('cat', cat)):
                figures[name].append(timed_run(args, devnull))
    finally:
        os.close(devnull)
    result = {name: statistics.median(times[1:]) for name, times in figures.items()}
    result['size'] = size
    # Loads in one process, each meet freed before the next (a build of
    # lorvane_bench without --loads gives none).
    loads = subprocess.run([program, '--loads', saved, '3' if opts.smoke else '6'], capture_output=True, text=True)
    if loads.returncode == 0:
        result['loads'] = [float(line) for line in loads.stdout.split()]
    return result


def ratio(ours, reference, target=None):
    if not reference:
        return 'n/a'
    if target is None:
        return '%.2fx' % (ours / reference)
    return '%.2fx (target %s)' % (ours / reference, target)


# ----------------------------------------------------------------------------
# Over HTTP

class Nginx:
    """nginx on 127.0.0.1 with a private configuration, one worker per
    server CPU, serving the given document root; stopped by its pid."""

    def __init__(self, root, cpus, workers):
        self.dir = tempfile.mkdtemp(prefix='lv-nginx-')
        self.port = free_port()
        conf = os.path.join(self.dir, 'nginx.conf')
        temp = os.path.join(self.dir, 'temp')
        os.makedirs(temp)
        with open(conf, 'w') as f:
            f.write('''user root;
worker_processes %d;
pid %s/nginx.pid;
error_log %s/error.log;
events { worker_connections 4096; }
http {
    access_log off;
    client_body_temp_path %s/body; proxy_temp_path %s/proxy; fastcgi_temp_path %s/fcgi;
    uwsgi_temp_path %s/uwsgi; scgi_temp_path %s/scgi;
    types { text/html html; application/json json; application/pdf pdf; application/octet-stream bin; }
    server { listen 127.0.0.1:%d; root %s; }
}
''' % (workers, self.dir, self.dir, temp, temp, temp, temp, temp, self.port, root))
        subprocess.run(['taskset', '-c', cpus, 'nginx', '-p', self.dir, '-c', conf], check=True)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            try:
                socket.create_connection(('127.0.0.1', self.port), timeout=1).close()
                return
            except OSError:
                time.sleep(0.05)
        raise RuntimeError('nginx did not start')

    def stop(self):
        try:
            with open(os.path.join(self.dir, 'nginx.pid')) as f:
                os.kill(int(f.read().strip()), 15)
        except (OSError, ValueError):
            pass
        time.sleep(0.5)
        shutil.rmtree(self.dir, ignore_errors=True)


def wrk(port, path, connections, seconds, threads, cpus, script=None, headers=()):
    url = 'http://127.0.0.1:%d%s' % (port, path)
    out = subprocess.run(['taskset', '-c', cpus, 'wrk', '-t%d' % min(threads, connections), '-c%d' % connections,
                          '-d%ds' % seconds, '--latency', '--timeout', '5s', '-H', 'Connection: close']
                         + [arg for header in headers for arg in ('-H', header)]
                         + (['-s', script] if script else []) + [url],
                         capture_output=True, text=True, check=True, timeout=seconds + 60).stdout
    rate = re.search(r'Requests/sec:\s+([\d.]+)', out)
    p99 = re.search(r'99%\s+(\S+)', out)
    if not rate or not p99:
        raise RuntimeError('wrk gave no figures for %s:\n%s' % (url, out))
    rate, p99 = float(rate.group(1)), parse_latency(p99.group(1))
    errors = sum(int(n) for n in re.findall(r'(?:connect|read|write|timeout) (\d+)', out))
    bad = re.search(r'Non-2xx or 3xx responses: (\d+)', out)
    done = re.search(r'(\d+) requests in', out)
    return {'rate': rate, 'p99': p99, 'errors': errors + (int(bad.group(1)) if bad else 0),
            'requests': int(done.group(1)) if done else 0}


class DistinctKeys:
    """A wrk script (its path: .name) that asks for the given paths in turn,
    each request with an argument no earlier request had, so that no kept
    answer matches.  A new object gives new arguments."""

    def __init__(self, paths):
        nonce = os.urandom(4).hex()
        with tempfile.NamedTemporaryFile('w', suffix='.lua', delete=False) as f:
            self.name = f.name
            f.write('local paths = {%s}\n' % ', '.join('"%s"' % p for p in paths))
            f.write('local threads = 0\n'
                    'function setup(thread)\n'
                    '  thread:set("tid", threads)\n'
                    '  threads = threads + 1\n'
                    'end\n'
                    'local n = 0\n'
                    'function request()\n'
                    '  n = n + 1\n'
                    '  local path = paths[(n %% #paths) + 1]\n'
                    '  local sep = string.find(path, "?", 1, true) and "&" or "?"\n'
                    '  return wrk.format(nil, path .. sep .. "lvkey=%s-" .. tid .. "-" .. n)\n'
                    'end\n' % nonce)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        os.unlink(self.name)


def cpu_seconds(pid):
    """CPU time a process has used (all its threads), in seconds."""
    with open('/proc/%d/stat' % pid) as f:
        fields = f.read().rsplit(')', 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')


def verdict(met):
    return 'met' if met else 'missed'


def parse_latency(text):
    """wrk's latency ("512.00us", "1.20ms", "2.00s") in milliseconds."""
    m = re.match(r'([\d.]+)(us|ms|s|m)', text)
    if not m:
        return float('nan')
    value, unit = float(m.group(1)), m.group(2)
    return value * {'us': 1e-3, 'ms': 1.0, 's': 1e3, 'm': 6e4}[unit]


def median_runs(cases, opts):
    """Runs each (name, function) pair opts.repeats times, alternating;
    returns name -> median figures."""
    results = {name: [] for name, _ in cases}
    for _ in range(opts.repeats):
        for name, run in cases:
            results[name].append(run())
    return {name: {k: statistics.median(r[k] for r in runs) for k in runs[0]} for name, runs in results.items()}


class IdleConnections:
    """Connections that are opened and never send anything (a browser's
    pre-connects)."""

    def __init__(self, port, count):
        self.socks = [socket.create_connection(('127.0.0.1', port)) for _ in range(count)]

    def close(self):
        for s in self.socks:
            s.close()


class SlowClients:
    """Clients on 127.0.0.2 that trickle their request heads a few bytes at a
    time, again and again, until stopped (bounded by `seconds`)."""

    def __init__(self, port, count, seconds):
        self.stop_at = time.monotonic() + seconds
        self.running = True
        self.threads = [threading.Thread(target=self.client, args=(port,), daemon=True) for _ in range(count)]
        for t in self.threads:
            t.start()

    def client(self, port):
        head = b'GET /static20k.bin HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n'
        while self.running and time.monotonic() < self.stop_at:
            try:
                s = socket.socket()
                s.bind(('127.0.0.2', 0))
                s.connect(('127.0.0.1', port))
                for i in range(0, len(head), 4):
                    if not self.running:
                        break
                    s.sendall(head[i:i + 4])
                    time.sleep(0.05)
                s.settimeout(5)
                while s.recv(65536):
                    pass
                s.close()
            except OSError:
                time.sleep(0.05)

    def close(self):
        self.running = False
        for t in self.threads:
            t.join(timeout=10)


def twin_file(srv, path):
    """Writes a page's answer into the document root as a static file for
    nginx; returns (its name, its size), or None when the page is not
    served on this meet."""
    answer = srv.get(path, timeout=60)
    if answer.status != 200 or len(answer.body) < 1024 or b'url=Error.html' in answer.body[:400]:
        return None
    twin = 'twin-%d.bin' % len(answer.body)
    with open(os.path.join(srv.root, twin), 'wb') as f:
        f.write(answer.body)
    return twin, len(answer.body)


def page_cases(largest):
    """The generated pages of the pages group, each with its target against
    nginx serving the same bytes."""
    event, heat = 'eventid=%d&roundid=%d' % (largest[0], largest[1]), 'eventid=%d&roundid=%d' % (
        largest[0], largest[1] + 1)
    return [('/GetEvent.json?' + heat, '>= 0.5x'),
            ('/EventList.json', '>= 0.5x'), ('/events.html', '>= 0.2x'),
            ('/ViewTeamResults.html', '>= 0.2x'), ('/AllResults.html', '>= 0.2x'),
            ('/PdfHeatSheet.pdf?' + event, '>= 0.2x'),
            ('/Announcer.html', '>= 0.2x'),
            ('/AnnouncerEventView.html?' + event, '>= 0.2x'),
            ('/AnnouncerResultsList.html', '>= 0.2x'),
            ('/FullResults.txt', '>= 0.2x'), ('/Export.txt', '>= 0.2x'),
            ('/TFRRS.csv', '>= 0.2x'), ('/xmlResults.xml', '>= 0.2x'),
            ('/ScoreBreakdown.html', '>= 0.2x'),
            ('/RegAthletes.json', '>= 0.2x'),
            ('/ScoreboardStuff.html', '>= 0.2x')]


def over_http(prog, meet_path, opts, rows):
    server_cpus, client_cpus, nserver, nclient = cpu_halves()
    meet = lvm.read_meet(open(meet_path, 'rb').read())
    largest = largest_round(meet)
    with prog.server() as srv:
        srv.add_meet('Large', meet_path)
        if srv.open_meet('Large').status != 200:
            raise RuntimeError('the large meet did not open')
        pin(srv.process.pid, server_cpus)
        for name, size in (('static20k.bin', 20 * 1024), ('static200k.bin', 200 * 1024)):
            with open(os.path.join(srv.root, name), 'wb') as f:
                f.write(os.urandom(size))
        nginx = Nginx(srv.root, server_cpus, nserver)
        try:
            def ours(path, conns=64):
                return lambda: wrk(srv.port, path, conns, opts.seconds, nclient, client_cpus)

            def theirs(path, conns=64):
                return lambda: wrk(nginx.port, path, conns, opts.seconds, nclient, client_cpus)

            # Static files.
            for name in ('static20k.bin', 'static200k.bin') if opts.runs('static') else ():
                for conns in (64, 256):
                    m = median_runs([('ours', ours('/' + name, conns)), ('nginx', theirs('/' + name, conns))], opts)
                    rows.append(('%s, %d connections' % (name, conns), fmt(m['ours']), fmt(m['nginx']),
                                 ratio_rate(m['ours'], m['nginx'], '>= 0.8x')))
                    check_errors(m)

            # Generated pages, each against a static file of its own size.
            pages = page_cases(largest)
            if opts.pages is not None:
                pages = [pages[i] for i in opts.pages]
            # The browser scoreboard shows the largest round.
            srv.get('/ScoreBoardSend.html?command=EventResults&eventid=%d&roundid=%d' % (largest[0], largest[1]))
            for path, target in pages if opts.runs('pages') else ():
                twin = twin_file(srv, path)
                if twin is None:
                    rows.append((path.split('?')[0], 'not served on this meet', '', ''))
                    continue
                m = median_runs([('ours', ours(path)), ('nginx', theirs('/' + twin[0]))], opts)
                rows.append(('%s (%d KB)' % (path.split('?')[0], twin[1] // 1024), fmt(m['ours']),
                             fmt(m['nginx']), ratio_rate(m['ours'], m['nginx'], target)
                             + ', p99 %.1fx nginx' % (m['ours']['p99'] / m['nginx']['p99'] if m['nginx']['p99'] else 0)))

            if opts.runs('unkept'):
                never_kept_pages(srv, nginx, largest, opts, rows)
            if opts.runs('writer'):
                page_while_writing(srv, meet, largest, opts, rows)
            if opts.runs('edit'):
                edit_against_entry(srv, meet, largest, opts, rows)
                round_changes_against_entry(srv, meet, largest, opts, rows)

            # Idle and slow clients, against the plain 20 KB rate.
            if opts.runs('idle') or opts.runs('slow'):
                base = median_runs([('ours', ours('/static20k.bin'))], opts)['ours']
            if opts.runs('idle'):
                idle = IdleConnections(srv.port, 32)
                try:
                    m = median_runs([('ours', ours('/static20k.bin'))], opts)['ours']
                finally:
                    idle.close()
                rows.append(('20 KB with 32 idle connections open', fmt(m), fmt(base),
                             ratio_rate(m, base, '>= 0.9x')))
            if opts.runs('slow'):
                slow = SlowClients(srv.port, 64, opts.repeats * (opts.seconds + 5) + 10)
                try:
                    m = median_runs([('ours', ours('/static20k.bin'))], opts)['ours']
                finally:
                    slow.close()
                rows.append(('20 KB with 64 slow clients', fmt(m), fmt(base),
                             ratio_rate(m, base, '>= 0.5x') + ', p99 <= 100 ms'))

            if opts.runs('save'):
                auto_save_latency(srv, meet, opts, nclient, client_cpus, rows)
                results_post_latency(srv, meet, largest, opts, rows)
            if opts.runs('leak'):
                leak_check(srv, opts, rows, nclient, client_cpus)
        finally:
            nginx.stop()


def auto_save_latency(srv, meet, opts, nclient, client_cpus, rows):
    """Page latency while the auto-save writes the meet."""
    quiet = wrk(srv.port, '/events.html', 64, opts.save_seconds, nclient, client_cpus)
    changing = threading.Event()
    event_id = meet['events'][0]['id']

    def change_every_second():
        while not changing.wait(1.0):
            srv.post('/EventOrder.html', 'count=1&eventid0=%d&roundid0=0' % event_id)

    changer = threading.Thread(target=change_every_second, daemon=True)
    changer.start()
    try:
        saving = wrk(srv.port, '/events.html', 64, opts.save_seconds, nclient, client_cpus)
    finally:
        changing.set()
        changer.join()
    rows.append(('/events.html p99 while the meet changes (auto-save, timing files)', '%.1f ms' % saving['p99'],
                 'without %.1f ms' % quiet['p99'],
                 '%.2fx (target <= 2x + 5 ms)' % (saving['p99'] / quiet['p99'] if quiet['p99'] else 0)))


def results_post_latency(srv, meet, largest, opts, rows):
    """Latency of the classic results POST for the largest round while the
    meet changes four times a second (each change rewrites the timing
    system's files), with the timing link's folders in place and pointed
    where nothing can be written."""
    event = [e for e in meet['events'] if e['id'] == largest[0]][0]
    ids = [r['athlete'] or r['relay'] for r in event['rounds'][largest[1]]['rows']]
    other = meet['events'][0]['id']

    def measure():
        changing = threading.Event()

        def change():
            while not changing.wait(0.25):
                srv.post('/EventOrder.html', 'count=1&eventid0=%d&roundid0=0' % other)

        changer = threading.Thread(target=change, daemon=True)
        changer.start()
        times = []
        try:
            end = time.monotonic() + opts.save_seconds / 2
            n = 0
            while time.monotonic() < end:
                n += 1
                finals = ''.join('%d.%02dt,' % (10 + (i + n) % 5, (i * 7 + n) % 100) for i in range(len(ids)))
                body = 'eventid=%d&roundid=%d&fields=0&ids=[%s]&final=[%s]' % (
                    largest[0], largest[1], ''.join('%d,' % i for i in ids), finals)
                started = time.monotonic()
                srv.post('/enterresults.html', body, timeout=60)
                times.append((time.monotonic() - started) * 1000)
        finally:
            changing.set()
            changer.join()
        times.sort()
        return statistics.mean(times), times[min(len(times) - 1, int(len(times) * 0.99))]

    with_link = measure()
    srv.post('/ATS.html', 'running=/nonexistent/lv-bench&field=/nonexistent/lv-bench')
    try:
        without = measure()
    finally:
        # Empty settings: the default folders again.
        srv.post('/ATS.html', 'running=&field=')
    rows.append(('results POST, largest round, meet changing (mean / p99)',
                 'with timing link %.1f / %.1f ms' % with_link, 'without %.1f / %.1f ms' % without,
                 '%.2fx (target <= 1.5x)' % (with_link[0] / without[0] if without[0] else 0)))

def athlete_edit(srv, athlete, i):
    """An athlete edit POST: the first name gets an x on odd turns."""
    form = {'id': athlete['id'], 'fname': athlete['first'] + ('x' if i % 2 else ''),
            'lname': athlete['last'], 'gender': athlete['gender'], 'team': athlete['team']}
    if srv.post('/EditAthlete.html', urllib.parse.urlencode(form)).status not in (200, 302):
        raise RuntimeError('the athlete edit failed')


def entry_mark(i, unit='t'):
    """The i-th mark a result entry posts: a time, or a distance in metres."""
    return '%d.%02d%s' % ((10 if unit == 't' else 40) + i % 5, (i * 7) % 100, unit)


def result_entry(srv, largest, competitor, i, unit='t', timeout=60, cleared=False):
    """A result entry POST: one competitor's mark in the largest round (or,
    cleared, the mark taken away)."""
    body = 'eventid=%d&roundid=%d&fields=0&ids=[%d,]&final=[%s,]' % (
        largest[0], largest[1], competitor, '' if cleared else entry_mark(i, unit))
    answer = srv.post('/enterresults.html', body, timeout=timeout)
    if answer.status not in (200, 302) or answer.text != 'OK':
        raise RuntimeError('the result entry failed: %s' % answer.text[:200])


def first_competitor(meet, largest):
    event = [e for e in meet['events'] if e['id'] == largest[0]][0]
    row = event['rounds'][largest[1]]['rows'][0]
    return row['athlete'] or row['relay']


def never_kept_pages(srv, nginx, largest, opts, rows):
    """Pages asked with a new argument on every request (so none is kept):
    16 clients against one, and against nginx serving the same bytes."""
    server_cpus, client_cpus, nserver, nclient = cpu_halves()
    pid = srv.process.pid
    heat = '/PdfHeatSheet.pdf?eventid=%d&roundid=%d' % (largest[0], largest[1])
    for path in ('/events.html', '/ViewTeamResults.html', heat, '/AthleteList.html'):
        twin = twin_file(srv, path)
        if twin is None:
            rows.append((path.split('?')[0] + ', never kept', 'not served on this meet', '', ''))
            continue

        def ours(conns):
            def run():
                with DistinctKeys([path]) as script:
                    cpu, start = cpu_seconds(pid), time.monotonic()
                    m = wrk(srv.port, '/', conns, opts.seconds, nclient, client_cpus, script.name)
                    m['cpus'] = (cpu_seconds(pid) - cpu) / (time.monotonic() - start)
                return m
            return run

        m = median_runs([('one', ours(1)), ('sixteen', ours(16)),
                         ('nginx', lambda: wrk(nginx.port, '/' + twin[0], 16, opts.seconds, nclient, client_cpus))],
                        opts)
        check_errors(m)
        grown = m['sixteen']['rate'] / m['one']['rate'] if m['one']['rate'] else 0
        rows.append(('%s (%d KB), never kept, 16 clients' % (path.split('?')[0], twin[1] // 1024),
                     '%s, %.2f of %d CPUs' % (fmt(m['sixteen']), m['sixteen']['cpus'], nserver),
                     '1 client %.0f req/s; nginx %s' % (m['one']['rate'], fmt(m['nginx'])),
                     '%.2fx 1 client (target >= 3.5x) %s; %.3fx nginx, p99 %.1fx nginx' % (
                         grown, verdict(grown >= 3.5), m['sixteen']['rate'] / m['nginx']['rate'],
                         m['sixteen']['p99'] / m['nginx']['p99'] if m['nginx']['p99'] else 0)))


class MeetWriter:
    """Changes the meet every `interval` seconds until closed: result
    entries and athlete edits in turn."""

    def __init__(self, srv, meet, largest, interval=0.1):
        self.stop = threading.Event()
        self.failure = None
        athlete = meet['athletes'][100]
        competitor = first_competitor(meet, largest)

        def write():
            i = 0
            try:
                while not self.stop.wait(interval):
                    if i % 2:
                        athlete_edit(srv, athlete, i // 2)
                    else:
                        result_entry(srv, largest, competitor, i // 2)
                    i += 1
            except Exception as e:  # reported by close()
                self.failure = e
        self.thread = threading.Thread(target=write, daemon=True)
        self.thread.start()

    def close(self):
        self.stop.set()
        self.thread.join()
        if self.failure:
            raise self.failure


def page_while_writing(srv, meet, largest, opts, rows):
    """A page's p99 with 16 clients while a writer changes the meet every
    100 ms, against the same page with nothing changing."""
    server_cpus, client_cpus, nserver, nclient = cpu_halves()
    path = '/events.html'
    runs = []
    for _ in range(opts.repeats):
        quiet = wrk(srv.port, path, 16, opts.seconds, nclient, client_cpus)
        writer = MeetWriter(srv, meet, largest)
        try:
            busy = wrk(srv.port, path, 16, opts.seconds, nclient, client_cpus)
        finally:
            writer.close()
        runs.append((quiet, busy))
    quiet = {k: statistics.median(r[0][k] for r in runs) for k in runs[0][0]}
    busy = {k: statistics.median(r[1][k] for r in runs) for k in runs[0][1]}
    rows.append(('%s, 16 clients, a change every 100 ms (results, athlete edits)' % path, fmt(busy),
                 'quiet %s' % fmt(quiet),
                 'p99 %.2fx quiet (target <= 2x + 5 ms) %s' % (
                     busy['p99'] / quiet['p99'] if quiet['p99'] else 0, verdict(busy['p99'] <= 2 * quiet['p99'] + 5))))


def edit_against_entry(srv, meet, largest, opts, rows):
    """An athlete edit POST against a result entry POST on the large meet,
    with the timing link's folders in place (each change of athletes
    rebuilds the timing system's files)."""
    athlete = meet['athletes'][100]
    competitor = first_competitor(meet, largest)
    times = {'edit': [], 'entry': []}
    for i in range(5 if opts.smoke else 41):
        for name, change in (('edit', lambda: athlete_edit(srv, athlete, i)),
                             ('entry', lambda: result_entry(srv, largest, competitor, i))):
            start = time.perf_counter()
            change()
            times[name].append((time.perf_counter() - start) * 1000)
    edit, entry = statistics.median(times['edit']), statistics.median(times['entry'])
    rows.append(('athlete edit POST vs result entry POST (large meet, timing link)', '%.2f ms' % edit,
                 'result entry %.2f ms' % entry,
                 '%.1fx (target <= 5x) %s' % (edit / entry, verdict(edit <= 5 * entry))))


def file_stamp(path):
    try:
        st = os.stat(path)
        return st.st_ino, st.st_mtime_ns, st.st_size
    except FileNotFoundError:
        return None


def round_changes_against_entry(srv, meet, largest, opts, rows):
    """Seeding the largest race again, an event edit and the gender words
    (every event's lines built again) on the large meet with the timing
    link: the answer, the time until the running-events file on disk holds
    the change, and a result entry sent by a second client 1 ms after the
    change, against one sent alone."""
    evt = os.path.join(srv.meet_dir('Large'), 'Lynx', 'Running Events', 'lynx.evt')
    competitor = first_competitor(meet, largest)
    race = max((ev for ev in meet['events'] if ev['type'] == 4 and ev['rounds'][0]['rows']),
               key=lambda ev: len(ev['rounds'][0]['rows']))
    seeded = [r['athlete'] for r in race['rounds'][0]['rows']]
    other = [ev for ev in meet['events'] if ev['type'] == 4 and ev['id'] != race['id']][0]
    count = [0]

    def entry():
        count[0] += 1
        result_entry(srv, largest, competitor, count[0])

    def seed(i):
        order = seeded[::-1] if i % 2 == 0 else seeded
        form = 'eventid=%d&roundid=0&to=3&break=[%s]&athleteids=[%s]' % (
            race['id'], ','.join('0' * len(order)), ','.join(map(str, order)))
        if srv.post('/SeedEvent.html', form, timeout=60).text != 'OK':
            raise RuntimeError('the seeding failed')

    def edit(i):
        form = {'eventid': other['id'], 'name': other['name'], 'code': other['code'] + ('' if i % 2 else 'x'),
                'gender': other['gender'], 'type': other['type'], 'lanes': other['lanes'],
                'rounds': other['nrounds']}
        if srv.post('/EditEvent.html', urllib.parse.urlencode(form)).status not in (200, 302):
            raise RuntimeError('the event edit failed')

    def words(i):
        if srv.post('/EditScoring.html', 'gendertype=%d' % ((i + 1) % 2)).status not in (200, 302):
            raise RuntimeError('the scoring settings save failed')

    reps = 3 if opts.smoke else 21
    alone = []
    for _ in range(reps):
        start = time.perf_counter()
        entry()
        alone.append((time.perf_counter() - start) * 1000)
    for name, change in (('seeding the largest race', seed), ('an event edit', edit),
                         ('the gender words (every event)', words)):
        answer, disk, during = [], [], []
        for i in range(reps):
            before = file_stamp(evt)
            start = time.perf_counter()
            change(i)
            answer.append((time.perf_counter() - start) * 1000)
            # A program that does not rewrite the file for the change is
            # given up on after 5 s.
            while file_stamp(evt) == before and time.perf_counter() - start < 5:
                time.sleep(0.0005)
            if file_stamp(evt) != before:
                disk.append((time.perf_counter() - start) * 1000)
        for i in range(reps):
            thread = threading.Thread(target=change, args=(i + reps,))
            thread.start()
            time.sleep(0.001)
            start = time.perf_counter()
            entry()
            during.append((time.perf_counter() - start) * 1000)
            thread.join()
            time.sleep(0.1)
        rows.append(('%s (large meet, timing link): answer / files on disk' % name,
                     '%.1f / %s' % (statistics.median(answer),
                                    '%.1f ms' % statistics.median(disk) if disk else 'not rewritten'),
                     'result entry sent meanwhile %.2f ms (max %.1f), alone %.2f ms' % (
                         statistics.median(during), max(during), statistics.median(alone)), ''))


# The timing files' builds in process (lorvane_bench), with what each is.
TIMING_BUILDS = (('BM_LynxWholeBuild', 'a whole build'),
                 ('BM_LynxSeedingBuild', 'the largest race seeded again'),
                 ('BM_LynxAthleteBuild', "an athlete's edit"),
                 ('BM_LynxTeamBuild', "a team's edit"))


def timing_builds(prog, tmp, opts, rows):
    """What the timing files' build makes in process on the 1x, 4x and 8x
    meets (smoke: 1x): a whole build, and the pieces a seeding, an athlete
    edit and a team edit name.  A build holds the meet lock about 2 ms at a
    time, but for its last hold, so a result entry sent meanwhile waits for
    the shorter of the two."""
    if not os.path.exists(prog.bench):
        return
    for scale in (1,) if opts.smoke else (1, 4, 8):
        result = subprocess.run([prog.bench, '--benchmark_format=json', '--benchmark_filter=BM_Lynx']
                                + (['--benchmark_min_time=0.01'] if opts.smoke else []),
                                env=dict(os.environ, LORVANE_BENCH_MEET=meet_at_scale(tmp, scale)),
                                capture_output=True, text=True, timeout=1200)
        # An earlier program's bench may have none of these cases: no output.
        ok = result.returncode == 0 and result.stdout.strip()
        found = {b['name']: b for b in json.loads(result.stdout)['benchmarks']} if ok else {}
        for name, what in TIMING_BUILDS:
            if name in found:
                b = found[name]
                ms = b['real_time'] * {'ns': 1e-6, 'us': 1e-3, 'ms': 1.0, 's': 1e3}[b['time_unit']]
                rows.append(('timing files, in process: %s, %dx meet' % (what, scale), '%.2f ms' % ms,
                             'one hold' if ms <= 2 else 'holds of about 2 ms', ''))


def fresh_open_ms(prog, meet_path):
    """Milliseconds of GET /OpenMeet.html of a meet in a fresh process."""
    with prog.server() as srv:
        srv.add_meet('Large', meet_path)
        start = time.perf_counter()
        if srv.open_meet('Large').status != 200:
            raise RuntimeError('the meet did not open')
        return (time.perf_counter() - start) * 1000


def open_against_cat(prog, meet_path, opts, rows):
    """Opening the large meet in a fresh process against `cat` of its file,
    ours and the reference alternating; medians."""
    opened, cat = [], []
    devnull = os.open(os.devnull, os.O_WRONLY)
    try:
        for _ in range(2 if opts.smoke else 11):
            opened.append(fresh_open_ms(prog, meet_path))
            cat.append(timed_run(['cat', meet_path], devnull))
    finally:
        os.close(devnull)
    opened, cat = statistics.median(opened[1:]), statistics.median(cat[1:])
    rows.append(('GET /OpenMeet.html of the large meet, fresh process', '%.1f ms' % opened, 'cat %.1f ms' % cat,
                 '%.1fx (target <= 4x) %s' % (opened / cat, verdict(opened <= 4 * cat))))


def import_against_open(prog, tmp, opts, rows):
    """GET /ImportLVCC.html of a meet export that a second program serves on
    loopback, into a fresh program with no meet open (fetched, read, applied
    and saved), against GET /OpenMeet.html of the meet that import made, in
    a fresh program; medians, ours and the reference alternating.  Beside
    it the longest wait of /events.html, read again and again meanwhile.
    The exports: the large meet's, and one of 40,000 athletes."""
    exports = [('the large meet', mwexport.write_export(genmeet.make_meet('large', SEED))),
               ('40,000 athletes', mwexport.large_export(40000))]
    runs = 1 if opts.smoke else 5
    with prog.server() as source:
        for label, body in exports:
            with open(os.path.join(source.root, 'mwexport.exp'), 'wb') as f:
                f.write(body)
            saved = os.path.join(tmp, 'imported', 'MeetData.LVM')
            imported, opened, waits = [], [], []
            for _ in range(runs):
                with prog.server() as srv:
                    done = threading.Event()
                    longest = [0.0]

                    def read_pages():
                        while not done.is_set():
                            start = time.perf_counter()
                            srv.get('/events.html', timeout=600)
                            longest[0] = max(longest[0], (time.perf_counter() - start) * 1000)

                    reader = threading.Thread(target=read_pages)
                    reader.start()
                    try:
                        start = time.perf_counter()
                        answer = srv.get('/ImportLVCC.html?computer=127.0.0.1&port=%d' % source.port, timeout=600)
                        imported.append((time.perf_counter() - start) * 1000)
                    finally:
                        done.set()
                        reader.join()
                    waits.append(longest[0])
                    if 'url=/Events.html' not in answer.text:
                        raise RuntimeError('the import of %s failed: %s' % (label, answer.text[:300]))
                    srv.stop()
                    made = [os.path.join(srv.data_dir, d, 'MeetData.LVM') for d in os.listdir(srv.data_dir)]
                    os.makedirs(os.path.dirname(saved), exist_ok=True)
                    shutil.copyfile(made[0], saved)
                opened.append(fresh_open_ms(prog, saved))
            imp, opn = statistics.median(imported), statistics.median(opened)
            rows.append(('GET /ImportLVCC.html of %s (%.1f MB export) vs GET /OpenMeet.html of the meet it makes'
                         % (label, len(body) / 1e6),
                         '%.0f ms, pages waited at most %.0f ms' % (imp, statistics.median(waits)),
                         'open %.0f ms' % opn, ratio(imp, opn, '<= 3x')))


def meet_at_scale(tmp, scale):
    """The large meet with `scale` times its teams and athletes, made once."""
    folder = os.path.join(tmp, 'scale%d' % scale)
    path = os.path.join(folder, 'MeetData.LVM')
    if not os.path.exists(path):
        genmeet.write('large', SEED, folder, scale)
    return path


def all_results_large(prog, tmp, opts, rows):
    """/AllResults.html (not kept) on the 8x meet (smoke: the 1x meet)."""
    scale = 1 if opts.smoke else 8
    with prog.server() as srv:
        srv.add_meet('Large', meet_at_scale(tmp, scale))
        if srv.open_meet('Large').status != 200:
            raise RuntimeError('the %dx meet did not open' % scale)
        # A new argument on every request; the first answer may place and
        # score what the later ones only read.  Read as a native client
        # reads it: the test client's copies of 29 MB would be timed too.
        times = []
        for i in range(2 if opts.smoke else 10):
            start = time.perf_counter()
            lean_get(srv.port, '/AllResults.html?n=%d' % i)
            times.append((time.perf_counter() - start) * 1000)
    ms = statistics.median(times[1:])
    rows.append(('/AllResults.html on the %dx meet (not kept)' % scale, '%.0f ms' % ms, 'first %.0f ms' % times[0],
                 '(target <= 150 ms on the 8x meet) %s' % (verdict(ms <= 150) if scale == 8 else '')))


# The page cache's bound on kept bytes (CPageCache::kMaxBytes).
PAGE_CACHE_CAP_MB = 64


def memory_after_flood(prog, meet_path, opts, rows):
    """Resident size after a flood of distinct page keys (20,000; smoke: a
    few hundred) from 16 clients, against the size with the meet open and
    each page written once, plus the page cache's cap."""
    server_cpus, client_cpus, nserver, nclient = cpu_halves()
    largest = largest_round(lvm.read_meet(open(meet_path, 'rb').read()))
    paths = ['/events.html', '/ViewTeamResults.html', '/AthleteList.html', '/ScoreBreakdown.html',
             '/PdfHeatSheet.pdf?eventid=%d&roundid=%d' % (largest[0], largest[1]),
             '/GetEvent.json?eventid=%d&roundid=%d' % (largest[0], largest[1] + 1),
             '/AnnouncerEventView.html?eventid=%d&roundid=%d' % (largest[0], largest[1]),
             '/RegAthletes.json', '/EventList.json', '/FullResults.txt', '/TFRRS.csv']
    count = 500 if opts.smoke else 20000
    with prog.server() as srv:
        srv.add_meet('Large', meet_path)
        if srv.open_meet('Large').status != 200:
            raise RuntimeError('the large meet did not open')
        pid = srv.process.pid
        pin(pid, server_cpus)
        for path in paths:
            srv.get(path, timeout=60)
        time.sleep(1)
        meet_rss = process_figures(pid)[0] / 1024.0
        sent = 0
        while sent < count:
            with DistinctKeys(paths) as script:
                m = wrk(srv.port, '/', 16, 1 if opts.smoke else 3, nclient, client_cpus, script.name)
            if m['requests'] == 0:
                raise RuntimeError('no page of the flood was answered')
            sent += m['requests']
        time.sleep(1)
        rss = process_figures(pid)[0] / 1024.0
        with open('/proc/%d/status' % pid) as f:
            peak = int(re.search(r'VmHWM:\s+(\d+) kB', f.read()).group(1)) / 1024.0
    bound = (meet_rss + PAGE_CACHE_CAP_MB) * 1.2
    rows.append(('RSS after a flood of distinct page keys (16 clients)',
                 '%.0f MB after %d keys (peak %.0f MB)' % (rss, sent, peak),
                 'meet %.0f MB + cache cap %d MB' % (meet_rss, PAGE_CACHE_CAP_MB),
                 '%.2fx (target <= 1.2x) %s' % (rss / (meet_rss + PAGE_CACHE_CAP_MB), verdict(rss <= bound))))


# Requests of the leak check, taken in turn: pages, a static file, a path
# nobody serves, and malformed requests (a bad body length, a method the
# server refuses, a head without a request line).
LEAK_REQUESTS = [
    b'GET /EventList.json HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n',
    b'GET /main.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n',
    b'GET /static20k.bin HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n',
    b'GET /nosuch-%3Cb%3E.html?a=1 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n',
    b'POST /nosuch.html HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\nConnection: close\r\n\r\na=1',
    b'POST /SeedEvent.html HTTP/1.1\r\nHost: x\r\nContent-Length: abc\r\nConnection: close\r\n\r\n',
    b'BREW /pot HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n',
    b'\r\n\r\n',
]


def process_figures(pid):
    """(resident KB, open descriptors) of a process."""
    with open('/proc/%d/status' % pid) as f:
        rss = int(re.search(r'VmRSS:\s+(\d+) kB', f.read()).group(1))
    return rss, len(os.listdir('/proc/%d/fd' % pid))


def mixed_requests(port, count, seconds, threads, cpus):
    """Sends about `count` requests of LEAK_REQUESTS with wrk, runs of at
    most `seconds` each; returns the number sent (answered or refused)."""
    lua = tempfile.NamedTemporaryFile('w', suffix='.lua', delete=False)
    with lua:
        lua.write('local requests = {%s}\n' % ', '.join(
            '"%s"' % ''.join('\\%03d' % c for c in r) for r in LEAK_REQUESTS))
        lua.write('local i = 0\n'
                  'request = function()\n'
                  '  i = i + 1\n'
                  '  return requests[(i %% #requests) + 1]\n'
                  'end\n')
    sent = 0
    try:
        while sent < count:
            out = subprocess.run(['taskset', '-c', cpus, 'wrk', '-t%d' % threads, '-c64', '-d%ds' % seconds,
                                  '--timeout', '5s', '-s', lua.name, 'http://127.0.0.1:%d/' % port],
                                 capture_output=True, text=True, check=True, timeout=seconds + 60).stdout
            done = re.search(r'(\d+) requests in', out)
            errors = sum(int(n) for n in re.findall(r'(?:connect|read|write|timeout) (\d+)', out))
            if not done:
                raise RuntimeError('wrk gave no figures for the mixed requests:\n%s' % out)
            if int(done.group(1)) + errors == 0:
                raise RuntimeError('no mixed request was answered:\n%s' % out)
            sent += int(done.group(1)) + errors
    finally:
        os.unlink(lua.name)
    return sent


def leak_check(srv, opts, rows, nclient, client_cpus):
    """Resident memory and open descriptors before and after a million mixed
    requests (a few thousand in the smoke pass)."""
    pid = srv.process.pid
    count = 5000 if opts.smoke else 1000000
    # A first round lets every worker's buffers and the allocator's arenas grow.
    mixed_requests(srv.port, count // 20, 1 if opts.smoke else 5, nclient, client_cpus)
    time.sleep(1)
    rss0, fds0 = process_figures(pid)
    sent = mixed_requests(srv.port, count, 1 if opts.smoke else 10, nclient, client_cpus)
    # Closed connections may linger a moment while their input drains.
    deadline = time.monotonic() + 5
    rss1, fds1 = process_figures(pid)
    while fds1 != fds0 and time.monotonic() < deadline:
        time.sleep(0.2)
        rss1, fds1 = process_figures(pid)
    grown = (rss1 - rss0) / 1024.0
    verdict = 'ok' if grown < 5 and fds1 == fds0 else 'MISSED'
    rows.append(('leaks after %d mixed requests' % sent, 'RSS %+.1f MB, fds %d -> %d' % (grown, fds0, fds1),
                 'RSS %.1f MB' % (rss0 / 1024.0), '%s (target < 5 MB, fds back)' % verdict))


def fmt(m):
    return '%.0f req/s, p99 %.1f ms' % (m['rate'], m['p99'])


def ratio_rate(ours, reference, target):
    return '%.2fx (target %s)' % (ours['rate'] / reference['rate'] if reference['rate'] else 0, target)


def check_errors(m):
    for name, figures in m.items():
        if figures['errors']:
            print('note: %s had %d socket errors or bad answers' % (name, figures['errors']))


def lean_get(port, path):
    """A GET whose answer is read into one reused buffer and dropped, as a
    native client reads it: the test client's own copies of a 14 MB page
    (chunks joined, the body split off) cost more than the server's writing
    of it, and grow faster.  Checks the status and the length."""
    with socket.create_connection(('127.0.0.1', port), timeout=60) as s:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4 << 20)
        s.sendall(('GET %s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n' % (path, port)).encode('latin-1'))
        view = memoryview(bytearray(4 << 20))
        head, total = b'', 0
        while True:
            n = s.recv_into(view)
            if not n:
                break
            if len(head) < 4096:
                head += bytes(view[:min(n, 4096)])
            total += n
    found = re.match(rb'HTTP/1\.1 200 .*?\r\n\r\n', head, re.S)
    length = re.search(rb'\r\nContent-Length: *(\d+)', head, re.I)
    if not found or (length and total != found.end() + int(length.group(1))):
        raise RuntimeError('%s did not answer whole: %r' % (path, head[:80]))
    return total


def growth(prog, tmp, opts, rows):
    """Costs that must grow no faster than the meet: the large meet and the
    same generator with 2x and 4x the teams and athletes (smoke: 1x only)."""
    scales = (1,) if opts.smoke else (1, 2, 4)
    reps = 3 if opts.smoke else 21
    costs = {}

    def median_ms(fn, n):
        times = []
        for i in range(n):
            start = time.perf_counter()
            fn(i)
            times.append((time.perf_counter() - start) * 1000)
        return statistics.median(times)

    for scale in scales:
        path = meet_at_scale(tmp, scale)
        athlete = lvm.read_meet(open(path, 'rb').read())['athletes'][100]
        opened = statistics.median(fresh_open_ms(prog, path) for _ in range(1 if opts.smoke else 7))
        with prog.server() as srv:
            srv.add_meet('Large', path)
            if srv.open_meet('Large').status != 200:
                raise RuntimeError('the %dx meet did not open' % scale)
            costs[scale] = {
                'athlete edit POST': median_ms(lambda i: athlete_edit(srv, athlete, i), reps),
                'GET /OpenMeet.html (first open in the process)': opened,
                '/AllResults.html': median_ms(lambda i: lean_get(srv.port, '/AllResults.html?n=%d' % i),
                                              max(3, reps // 4)),
                '/AthleteList.html (not kept)': median_ms(lambda i: lean_get(srv.port, '/AthleteList.html?n=%d' % i),
                                                          reps),
            }
    for case in costs[1]:
        figures = ', '.join('%dx %.1f ms' % (k, costs[k][case]) for k in scales)
        verdict = ''
        if 4 in costs:
            grown = costs[4][case] / costs[1][case] if costs[1][case] else 0
            verdict = '4x/1x %.1fx (target <= 5x) %s' % (grown, 'met' if grown <= 5 else 'missed')
        rows.append(('%s as the meet grows' % case, figures, '', verdict))


def timed_answer(srv, method, path, body=None):
    """Milliseconds of one request, which must not fail (some close the
    connection without an answer, as they should)."""
    start = time.perf_counter()
    r = srv.post(path, body) if method == 'POST' else srv.get(path)
    ms = (time.perf_counter() - start) * 1000
    if r.status >= 500:
        raise RuntimeError('%s %s answered %d' % (method, path, r.status))
    return ms


def slowest_row(case, srv, requests, target_ms):
    """A row with the slowest of single requests ((method, path, body)),
    each asked for once, against a target for each."""
    ms, (method, path, _) = max(((timed_answer(srv, *request), request) for request in requests),
                                key=lambda answer: answer[0])
    return (case, '%.0f ms (%s %s)' % (ms, method, path[:60]), '%d requests' % len(requests),
            '(target <= %d ms each) %s' % (target_ms, verdict(ms <= target_ms)))


def single_answers(prog, meet_path, tmp, opts, rows):
    """Single requests, each answered once with nothing else running: a page
    that walks the meet once per row, or a count from a request or the meet
    file that sizes a loop, shows here.  The large meet's main pages,
    exports and every round's data; /Costs.html on the 4x meet (never kept,
    best of three); on the huge meet of tests/http/test_hardening.py every
    page that reads a round, every request value held to its range, and the
    heat sheet of a lane count typed as two thousand million."""
    meet = lvm.read_meet(open(meet_path, 'rb').read())
    with prog.server() as srv:
        srv.add_meet('Large', meet_path)
        if srv.open_meet('Large').status != 200:
            raise RuntimeError('the large meet did not open')
        pages = main_pages(meet)
        for path in pages:  # the first answers may place and score what later ones read
            srv.get(path)
        rows.append(slowest_row('main pages of the large meet', srv, [('GET', p, None) for p in pages], 2000))
        rows.append(slowest_row('whole-meet exports of the large meet', srv, [('GET', p, None) for p in EXPORTS],
                                2000))
        rows.append(slowest_row("every round's data of the large meet", srv,
                                [('GET', p, None) for p in round_data_pages(meet)], 2000))
    scaled = meet_at_scale(tmp, 1 if opts.smoke else 4)
    with prog.server() as srv:
        srv.add_meet('Scaled', scaled)
        if srv.open_meet('Scaled').status != 200:
            raise RuntimeError('the scaled meet did not open')
        best = min(timed_answer(srv, 'GET', '/Costs.html?nocache=%d' % i) for i in range(3))
        rows.append(('/Costs.html on the %dx meet (not kept, best of 3)' % (1 if opts.smoke else 4),
                     '%.0f ms' % best, '', '(target <= 400 ms) %s' % verdict(best <= 400)))
    h = test_hardening
    with prog.server() as srv:
        write_meet(srv, 'Huge', h.huge_meet())
        if 'Events.html' not in srv.open_meet('Huge').text:
            raise RuntimeError('the huge meet did not open')
        events = (h.RUNNING, h.HIGH_JUMP, h.LONG_JUMP, h.RELAY, h.CROSS, h.HEPTATHLON, h.TRIPLE)
        reads = [('GET', '%s?%s' % (path, query), None) for path in h.ROUND_PAGES for event in events
                 for query in ('eventid=%d&roundid=0&command=eventresults' % event,
                               'eventid=%d&roundid=%d&heat=%d' % (event, h.HUGE, h.HUGE))]
        rows.append(slowest_row('pages that read a round, huge meet', srv, reads, 1000))
        rows.append(slowest_row('request values out of range, huge meet', srv, h.request_value_cases(), 2000))
    with prog.server() as srv:
        write_meet(srv, 'Hostile', h.hostile_meet())
        if 'Events.html' not in srv.open_meet('Hostile').text:
            raise RuntimeError('the hostile meet did not open')
        srv.post('/EditEvent.html', h.edit_event_form(lanes='2000000000'))
        ms = timed_answer(srv, 'GET', '/PdfHeatSheet.pdf?eventid=%d&roundid=0' % h.RUNNING)
        rows.append(('heat sheet of a lane count typed as 2000000000', '%.0f ms' % ms, '',
                     '(target <= 5000 ms) %s' % verdict(ms <= 5000)))


class ParallelBuild:
    """A parallel build of this project (-j the CPU count) in a folder of its
    own, cleaned and built again and again until closed: the load of a
    developer's machine, or of a venue laptop doing other work."""

    def __init__(self, tmp):
        self.dir = os.path.join(tmp, 'parallel-build')
        if not os.path.exists(os.path.join(self.dir, 'build.ninja')):
            subprocess.run(['cmake', '-S', os.path.join(HERE, '..'), '-B', self.dir, '-G', 'Ninja'],
                           check=True, capture_output=True, timeout=600)
        self.stop = threading.Event()
        self.process = None
        self.lock = threading.Lock()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()
        # Measured once the compilers run.
        deadline = time.monotonic() + 120
        while self.process is None and time.monotonic() < deadline:
            time.sleep(0.2)
        time.sleep(3)

    def run(self):
        while not self.stop.is_set():
            subprocess.run(['ninja', '-C', self.dir, '-t', 'clean'], capture_output=True)
            with self.lock:
                if self.stop.is_set():
                    return
                self.process = subprocess.Popen(['cmake', '--build', self.dir, '-j%d' % len(os.sched_getaffinity(0))],
                                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                                start_new_session=True)
            self.process.wait()

    def close(self):
        with self.lock:
            self.stop.set()
            if self.process and self.process.poll() is None:
                os.killpg(self.process.pid, 15)
        self.thread.join(timeout=60)


GZIP = ('Accept-Encoding: gzip, deflate',)


def kept_answers(prog, tmp, opts, rows):
    """The large kept answers against nginx serving the same bytes at 64
    clients: on a quiet machine and while a parallel build of the project
    runs (not in the smoke pass).  The 8x meet's results page too (smoke:
    the 1x meet only)."""
    server_cpus, client_cpus, nserver, nclient = cpu_halves()
    meets = [(1, [('/AllResults.html', ()), ('/xmlResults.xml', ()), ('/xmlResults.xml', GZIP),
                  ('/FullResults.txt', ()), ('/TFRRS.csv', ()), ('/Export.txt', ())])]
    if not opts.smoke:
        meets.append((8, [('/AllResults.html', ())]))
    for scale, cases in meets:
        with prog.server() as srv:
            srv.add_meet('Large', meet_at_scale(tmp, scale))
            if srv.open_meet('Large').status != 200:
                raise RuntimeError('the %dx meet did not open' % scale)
            pin(srv.process.pid, server_cpus)
            twins = []
            for path, headers in cases:
                answer = srv.get(path, headers=dict(h.split(': ', 1) for h in headers), timeout=300)
                if answer.status != 200 or ('content-encoding' in answer.headers) != bool(headers):
                    raise RuntimeError('%s did not answer as asked' % path)
                twin = 'twin-kept-%d.bin' % len(answer.body)
                with open(os.path.join(srv.root, twin), 'wb') as f:
                    f.write(answer.body)
                twins.append(twin)
            nginx = Nginx(srv.root, server_cpus, nserver)
            try:
                def measure(load):
                    for (path, headers), twin in zip(cases, twins):
                        m = median_runs([
                            ('ours', lambda: wrk(srv.port, path, 64, opts.seconds, nclient, client_cpus,
                                                 headers=headers)),
                            ('nginx', lambda: wrk(nginx.port, '/' + twin, 64, opts.seconds, nclient, client_cpus))],
                            opts)
                        check_errors(m)
                        size = os.path.getsize(os.path.join(srv.root, twin))
                        rows.append(('%s%s on the %dx meet, kept (%d KB), 64 clients, %s' % (
                            path, ', gzip' if headers else '', scale, size // 1024, load),
                            fmt(m['ours']), fmt(m['nginx']), ratio_rate(m['ours'], m['nginx'], '>= 0.8x')))

                measure('quiet')
                if not opts.smoke:
                    build = ParallelBuild(tmp)
                    try:
                        measure('parallel build running')
                    finally:
                        build.close()
            finally:
                nginx.stop()


def team_edit(srv, athlete, teams, i):
    """An athlete edit POST that moves the athlete to the other of two teams
    on each turn."""
    form = {'id': athlete['id'], 'fname': athlete['first'], 'lname': athlete['last'],
            'gender': athlete['gender'], 'team': teams[i % 2]}
    if srv.post('/EditAthlete.html', urllib.parse.urlencode(form)).status not in (200, 302):
        raise RuntimeError('the athlete edit failed')


def timed_ms(fn):
    start = time.perf_counter()
    fn()
    return (time.perf_counter() - start) * 1000


def request_bytes(port, method, path, body=b''):
    """One request as a browser sends it, with Connection: close."""
    head = '%s %s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nConnection: close\r\n' % (method, path, port)
    if method == 'POST':
        head += 'Content-Type: application/x-www-form-urlencoded\r\nContent-Length: %d\r\n' % len(body)
    return (head + '\r\n').encode('latin-1') + body


def entry_behind(srv, largest, competitor, unit, request, i):
    """Milliseconds of a result entry POST sent right behind another request
    (a change, or the first read after one; None: alone), on a connection
    of its own made beforehand, until its whole answer is read; the other
    answer is read whole too."""
    body = ('eventid=%d&roundid=%d&fields=0&ids=[%d,]&final=[%s,]' % (
        largest[0], largest[1], competitor, entry_mark(i, unit))).encode('latin-1')
    post = request_bytes(srv.port, 'POST', '/enterresults.html', body)
    ahead = socket.create_connection(('127.0.0.1', srv.port), timeout=60) if request else None
    writer = socket.create_connection(('127.0.0.1', srv.port), timeout=60)
    try:
        if ahead:
            ahead.sendall(request)
        start = time.perf_counter()
        writer.sendall(post)
        answer = b''
        while True:
            piece = writer.recv(65536)
            if not piece:
                break
            answer += piece
        ms = (time.perf_counter() - start) * 1000
        while ahead and ahead.recv(1 << 20):
            pass
    finally:
        if ahead:
            ahead.close()
        writer.close()
    if not answer.startswith(b'HTTP/1.1 200') or not answer.endswith(b'\r\n\r\nOK'):
        raise RuntimeError('the result entry failed: %r' % answer[-200:])
    return ms


def round_scheme(ev):
    """The event editor's "rounds" value for the event as it stands: its
    number of rounds (a sectioned race: 5)."""
    return 5 if ev['type'] & 32 and not ev['type'] & 16 else ev['nrounds']


class RoundChanges:
    """The changes the standings cases make to one round (the largest track
    or field round) and its event, each as the page's form sends it: a
    judge's place given and taken back, the round seeded again as it
    stands (its competitors listed, the fastest first; or in random order,
    which lists the event's entries itself), the event renamed and back."""

    def __init__(self, srv, meet, largest, competitor):
        self.srv, self.largest, self.competitor = srv, largest, competitor
        self.event = [e for e in meet['events'] if e['id'] == largest[0]][0]
        rows = self.event['rounds'][largest[1]]['rows']
        self.ids = [r['athlete'] or r['relay'] for r in rows]
        running = bool(self.event['type'] & (4 | 8))
        # The round's lanes as they stand: a field event's 0 seeds one flight.
        self.seed_settings = 'in=3&lanetype=%d&lanes=%d&maxfast=false' % (1 if running else 2,
                                                                           self.event['lanes'])

    def judges_place(self, i):
        return 'POST', '/JD.html', ('eventid=%d&roundid=%d&jd%d=%s' % (
            self.largest[0], self.largest[1], self.competitor, '1' if i % 2 == 0 else '')).encode()

    def seeding(self, i, order=3):
        listed = '&break=[%s]&athleteids=[%s]' % (','.join(['0'] * len(self.ids)), ','.join(map(str, self.ids)))
        return 'POST', '/SeedEvent.html', ('eventid=%d&roundid=%d&to=%d&%s%s' % (
            self.largest[0], self.largest[1], order, self.seed_settings, listed if order != 1 else '')).encode()

    def random_seeding(self, i):
        return self.seeding(i, 1)

    def event_edit(self, i):
        ev = self.event
        form = {'eventid': ev['id'], 'name': ev['name'] + (' ' if i % 2 == 0 else ''), 'code': ev['code'],
                'gender': ev['gender'], 'division': ev['division'], 'type': ev['type'], 'lanes': ev['lanes'],
                'relayrunners': ev['legs'] or 1, 'rounds': round_scheme(ev)}
        return 'POST', '/EditEvent.html', urllib.parse.urlencode(form).encode()

    def send(self, make, i):
        """Makes the change through its page and checks the answer."""
        method, path, body = make(i)
        answer = self.srv.post(path, body, timeout=60)
        if answer.status not in (200, 302) or (path == '/SeedEvent.html' and not answer.text.startswith('OK')):
            raise RuntimeError('%s failed: %s' % (path, answer.text[:200]))

    def request(self, make, i):
        method, path, body = make(i)
        return request_bytes(self.srv.port, method, path, body)


def standings_after_changes(prog, tmp, opts, rows):
    """On the 1x, 4x and 8x meets (smoke: 1x), each change a meet sees in
    its largest track or field round (a result entry, a judge's place, the
    round seeded again, its event renamed) and an athlete's first name or
    team edited; after each, the first /GetTeamScores.json and
    /ViewTeamResults.html and the first /events.html against a kept read
    of each (the next one), and the first standings read against the first
    after a result entry; a result entry sent right behind each change and
    behind the first standings read after it, against one alone; the
    seeding POST in random order (which lists the event's entries); the
    first read of the largest round after a result entry in it against a
    kept one, and placing it in process where lorvane_bench is beside the
    program; an athlete edit POST against a result entry POST.  Medians;
    each ratio is of figures of one run."""
    scales = (1,) if opts.smoke else (1, 4, 8)
    reps = 3 if opts.smoke else 15
    standings = ('/GetTeamScores.json', '/ViewTeamResults.html')
    for scale in scales:
        path = meet_at_scale(tmp, scale)
        meet = lvm.read_meet(open(path, 'rb').read())
        largest = largest_round(meet)
        athlete = meet['athletes'][100]
        teams = [athlete['team'], [t['id'] for t in meet['teams'] if t['id'] not in (0, athlete['team'])][0]]
        competitor = first_competitor(meet, largest)
        # The largest round is a race or a field event: a time or a distance.
        event = [e for e in meet['events'] if e['id'] == largest[0]][0]
        unit = 't' if event['type'] & (4 | 8) else 'm'
        round_page = '/GetEvent.json?eventid=%d&roundid=%d' % (largest[0], largest[1] + 1)
        with prog.server() as srv:
            srv.add_meet('Large', path)
            if srv.open_meet('Large').status != 200:
                raise RuntimeError('the %dx meet did not open' % scale)
            # The first reads after opening score every round and count.
            for page in standings + ('/events.html', round_page):
                lean_get(srv.port, page)
            # What opening leaves to do (the timing files' first build, the
            # heap settling) is done before anything is timed: result entries
            # with a read after each, as the first case makes them.
            for i in range(reps):
                result_entry(srv, largest, competitor, i, unit)
                lean_get(srv.port, standings[0])
            round_changes = RoundChanges(srv, meet, largest, competitor)
            # Each change: its name, how it is made, the requests it sends
            # (for an entry sent behind it; None: not measured so), and the
            # most the first standings read after it may cost in kept reads.
            changes = [
                ('a result entry', lambda i: result_entry(srv, largest, competitor, i, unit), None, 8),
                ("a judge's place", lambda i: round_changes.send(round_changes.judges_place, i),
                 round_changes.judges_place, None),
                ('the round seeded again', lambda i: round_changes.send(round_changes.seeding, i),
                 round_changes.seeding, None),
                ('its event renamed', lambda i: round_changes.send(round_changes.event_edit, i),
                 round_changes.event_edit, None),
                ('a first-name edit', lambda i: athlete_edit(srv, athlete, i), None, 3),
                ("an athlete's move to another team", lambda i: team_edit(srv, athlete, teams, i), None, None),
                # Each turn the round waits for a mark, or has them all
                # again (the last turn enters it).
                ('a mark cleared or entered again', lambda i: result_entry(srv, largest, competitor, i, unit,
                                                                           cleared=i % 2 == 1), None, None),
            ]
            posts, firsts = {}, {}
            for name, change, _, limit in changes:
                posts[name] = []
                for page in standings + ('/events.html',):
                    first, kept = [], []
                    for i in range(reps):
                        posts[name].append(timed_ms(lambda: change(i)))
                        first.append(timed_ms(lambda: lean_get(srv.port, page)))
                        kept.append(timed_ms(lambda: lean_get(srv.port, page)))
                    f, k = statistics.median(first), statistics.median(kept)
                    firsts[(name, page)] = f
                    if page == '/events.html':
                        target = ' (target <= 3x) %s' % verdict(f <= 3 * k)
                    elif limit:
                        target = ' (target <= %dx) %s' % (limit, verdict(f <= limit * k))
                    else:
                        target = ''
                    rows.append(('first %s after %s, %dx meet' % (page, name, scale), '%.2f ms' % f,
                                 'kept %.2f ms' % k, '%.2fx%s' % (f / k, target)))
            # The first standings read after the round's other changes
            # against the first after a result entry in it.
            for name, _, request, _ in changes[1:4] + changes[6:]:
                for page in standings:
                    f, e = firsts[(name, page)], firsts[('a result entry', page)]
                    rows.append(('first %s after %s vs after a result entry, %dx meet' % (page, name, scale),
                                 '%.2f ms' % f, 'after an entry %.2f ms' % e,
                                 '%.2fx (target <= 1.5x) %s' % (f / e, verdict(f <= 1.5 * e))))
            # A result entry alone, behind each change, and behind the first
            # standings read after it, each sent the same way.
            alone = []
            for i in range(reps):
                alone.append(entry_behind(srv, largest, competitor, unit, None, i))
                lean_get(srv.port, standings[0])
            alone = statistics.median(alone)
            for name, change, request, _ in changes[:5]:
                behind_change, behind_read = [], []
                for i in range(reps):
                    if request:
                        behind_change.append(entry_behind(srv, largest, competitor, unit,
                                                          round_changes.request(request, i), i))
                        lean_get(srv.port, standings[0])
                    change(i)
                    behind_read.append(entry_behind(srv, largest, competitor, unit,
                                                    request_bytes(srv.port, 'GET', standings[0]), i))
                    # The entry's own round scored again, so that the next
                    # change is the only one before the next first read.
                    lean_get(srv.port, standings[0])
                for what, figures in (('%s POST' % name, behind_change),
                                      ('the first %s after %s' % (standings[0], name), behind_read)):
                    if figures:
                        during = statistics.median(figures)
                        rows.append(('result entry POST sent behind %s, %dx meet' % (what, scale),
                                     '%.2f ms' % during, 'alone %.2f ms' % alone,
                                     '%.2fx (target <= 3x) %s' % (during / alone, verdict(during <= 3 * alone))))
            # Seeding in random order lists the event's entries itself.
            seeding, behind = [], []
            for i in range(reps):
                seeding.append(timed_ms(lambda: round_changes.send(round_changes.random_seeding, i)))
                behind.append(entry_behind(srv, largest, competitor, unit,
                                           round_changes.request(round_changes.random_seeding, i), i))
                lean_get(srv.port, standings[0])
            rows.append(('seeding POST of the largest round in random order, %dx meet' % scale,
                         '%.2f ms' % statistics.median(seeding), '', ''))
            during = statistics.median(behind)
            rows.append(('result entry POST sent behind a random seeding POST, %dx meet' % scale,
                         '%.2f ms' % during, 'alone %.2f ms' % alone,
                         '%.2fx (target <= 3x) %s' % (during / alone, verdict(during <= 3 * alone))))
            first, kept = [], []
            for i in range(reps):
                result_entry(srv, largest, competitor, i, unit)
                first.append(timed_ms(lambda: lean_get(srv.port, round_page)))
                kept.append(timed_ms(lambda: lean_get(srv.port, round_page)))
            f, k = statistics.median(first), statistics.median(kept)
            rows.append(('first /GetEvent.json of the largest round (%d rows) after a result entry in it, %dx meet'
                         % (largest[2], scale), '%.2f ms' % f, 'kept %.2f ms' % k, '%.2fx' % (f / k)))
            edit = statistics.median(posts['a first-name edit'])
            entry = statistics.median(posts['a result entry'])
            rows.append(('athlete edit POST vs result entry POST, %dx meet' % scale, '%.2f ms' % edit,
                         'result entry %.2f ms' % entry,
                         '%.2fx (target <= 3x) %s' % (edit / entry, verdict(edit <= 3 * entry))))
        if os.path.exists(prog.bench):
            # In process: placing the round with the most rows, and scoring
            # the largest track or field round after one mark changed, with
            # its digest, and the digest alone; seeding that round (its
            # handler's hold) and the first standings read after it (where
            # the bench has them).
            names = {'BM_PlaceLargestRound': 'placing the round with the most rows (%d)',
                     'BM_ScoreNotedRound': 'scoring the largest track or field round (%d rows) after a mark changed',
                     'BM_DigestNotedRound': "the digest of the largest track or field round's scoring (%d rows)",
                     'BM_SeedLargestRound/3': 'the seeding POST of the largest track or field round (%d rows)',
                     'BM_SeedLargestRound/1': 'the seeding POST of the largest track or field round (%d rows), '
                                              'in random order',
                     'BM_StandingsAfterSeeding/3': 'the first /GetTeamScores.json after that seeding (%d rows)'}
            result = subprocess.run([prog.bench, '--benchmark_format=json',
                                     '--benchmark_filter=^(%s)$' % '|'.join(names)]
                                    + (['--benchmark_min_time=0.01'] if opts.smoke else []),
                                    env=dict(os.environ, LORVANE_BENCH_MEET=path), capture_output=True, text=True,
                                    timeout=1200)
            found = json.loads(result.stdout)['benchmarks'] if result.returncode == 0 else []
            for b in found:
                scale_ms = {'ns': 1e-6, 'us': 1e-3, 'ms': 1.0, 's': 1e3}[b['time_unit']]
                rows.append(((names[b['name']] + ', in process, %dx meet') % (b['rows'], scale),
                             '%.2f ms' % (b['real_time'] * scale_ms), '', ''))


# The five largest answers of the meet, which the stalled readers ask for
# in turn, as they are and compressed.
LARGEST_ANSWERS = ['/xmlResults.xml', '/AllResults.html', '/Export.txt', '/TFRRS.csv', '/FullResults.txt']
# What the server may hold for answers: the bound on what answers to slow
# readers hold (kAnswerBounds) and the page cache's (CPageCache::kMaxBytes).
ANSWER_BOUND_MB = 256
PAGE_CACHE_MB = 256
# The page blocks kept for use again (kMostKeptPageBlockBytes).  Beyond
# these only the pages being written take memory, each in its worker's
# buffer (a page whose first writing needed the meet lock alone is written
# twice).
PAGE_BLOCKS_MB = 64
STATED_BOUND_MB = ANSWER_BOUND_MB + PAGE_CACHE_MB + PAGE_BLOCKS_MB
# How long a request beside the stalled readers is waited for.
STALLED_WAIT_S = 150


def peak_resident_mb(pid):
    """The most the process has ever had resident, in MB."""
    with open('/proc/%d/status' % pid) as f:
        return int(re.search(r'VmHWM:\s+(\d+) kB', f.read()).group(1)) / 1024.0


def tcp_memory_mb():
    """The memory of every TCP socket of the machine (not of the server
    alone: other programs' sockets weigh on it too), in MB."""
    with open('/proc/net/sockstat') as f:
        pages = int(re.search(r'TCP: .* mem (\d+)', f.read()).group(1))
    return pages * os.sysconf('SC_PAGE_SIZE') / 2 ** 20


def stalled_readers(prog, tmp, opts, rows):
    """Result entry POSTs and pages while 500 readers (smoke: 150), more than
    the server ever has workers, have asked for the five largest answers of
    the meet, in turn as they are and compressed, right after a result entry
    (so none is kept yet), and stopped reading, each with a phone's 4 KB
    receive window, on the 1x, 4x and 8x meets (smoke: 1x): the median and
    the slowest of a few result entries, each followed by /events.html,
    against the same with no stalled reader; then how long the readers took
    to be answered, and what the server holds for them, its resident size
    grown (at the end and at its peak) and the machine's TCP memory grown,
    beside the bound stated on what answers hold.  A program that holds a
    worker for each stalled reader answers only once its readers are given
    up: a request is waited for 150 s at most, and no more are sent after
    90 s (at least one of each is timed)."""
    scales = (1,) if opts.smoke else (1, 4, 8)
    count = 150 if opts.smoke else 500
    reps = 3 if opts.smoke else 7
    for scale in scales:
        path = meet_at_scale(tmp, scale)
        meet = lvm.read_meet(open(path, 'rb').read())
        largest = largest_round(meet)
        competitor = first_competitor(meet, largest)
        event = [e for e in meet['events'] if e['id'] == largest[0]][0]
        unit = 't' if event['type'] & (4 | 8) else 'm'
        with prog.server() as srv:
            srv.add_meet('Large', path)
            if srv.open_meet('Large').status != 200:
                raise RuntimeError('the %dx meet did not open' % scale)
            lean_get(srv.port, '/events.html')
            n = [0]

            def page():
                if srv.get('/events.html', timeout=STALLED_WAIT_S).status != 200:
                    raise RuntimeError('/events.html did not answer')

            def waited_ms(fn):
                """Milliseconds of fn(), or infinity when its answer did not
                come within STALLED_WAIT_S."""
                try:
                    return timed_ms(fn)
                except (TimeoutError, socket.timeout):
                    return float('inf')

            def measure(budget_s):
                """A result entry, then the first /events.html after it, in
                turn: milliseconds of each (at least one of each, and no more
                once budget_s seconds have passed)."""
                times = {'entry': [], 'page': []}
                end = time.monotonic() + budget_s
                while len(times['page']) < reps and (not times['page'] or time.monotonic() < end):
                    n[0] += 1
                    times['entry'].append(waited_ms(lambda: result_entry(srv, largest, competitor, n[0], unit,
                                                                         STALLED_WAIT_S)))
                    times['page'].append(waited_ms(page))
                return times

            quiet = measure(90)
            rss_before, tcp_before = process_figures(srv.process.pid)[0] / 1024.0, tcp_memory_mb()
            stalled = []
            try:
                start = time.monotonic()
                for i in range(count):
                    stalled.append(stalled_request(srv.port, LARGEST_ANSWERS[i % len(LARGEST_ANSWERS)],
                                                   gzip=i // len(LARGEST_ANSWERS) % 2 == 1))
                # Until each is answered (a program that holds a worker for
                # each answers only as many as it has workers).
                deadline = start + 10
                while time.monotonic() < deadline:
                    if answers_begun(stalled):
                        break
                    time.sleep(0.05)
                answered_s = time.monotonic() - start
                answered = sum(answers_begun([s]) for s in stalled)
                during = measure(90)
                rss = process_figures(srv.process.pid)[0] / 1024.0 - rss_before
                peak = peak_resident_mb(srv.process.pid) - rss_before
                tcp = tcp_memory_mb() - tcp_before
                held = sum(tcp_state(s) == 1 for s in stalled)
            finally:
                for s in stalled:
                    s.close()
            written = 2 * sum(lean_get(srv.port, answer) for answer in LARGEST_ANSWERS) / 2 ** 20
        for name, case in (('page', 'first GET /events.html after a result entry'), ('entry', 'result entry POST')):
            alone = statistics.median(quiet[name])
            med, slowest = statistics.median(during[name]), max(during[name])
            rows.append(('%s, %d stalled readers of the largest answers, %dx meet' % (case, count, scale),
                         'median %.1f ms, slowest %.1f ms' % (med, slowest), 'none stalled %.1f ms' % alone,
                         '%.2fx (target <= 2x + 5 ms) %s' % (med / alone, verdict(med <= 2 * alone + 5))))
        rows.append(('held for %d stalled readers of the largest answers, %dx meet' % (count, scale),
                     'RSS +%.0f MB (peak +%.0f MB), TCP memory +%.0f MB (%d answered in %.1f s, %d held)'
                     % (rss, peak, tcp, answered, answered_s, held),
                     'bound %d MB + %d MB written' % (STATED_BOUND_MB, written),
                     '%.2fx (target <= 1x) %s' % ((peak + tcp) / (STATED_BOUND_MB + written),
                                                  verdict(peak + tcp <= STATED_BOUND_MB + written))))


def stalled_board(prog, opts, rows):
    """A result entry into the round the scoreboard shows, and the round's
    data read after it, while the board's controller has stopped reading
    and the sender waits in a half-sent page, against the same with a
    controller that reads (the slowest of a few); and a page read while
    the scoreboard settings are posted as the sender waits in a connect to
    a controller that takes none, against the post itself.  The meet and
    the controllers are those of tests/http/test_scoreboard.py."""
    reps = 2 if opts.smoke else 5

    def board_server(controller):
        return prog.server(test_scoreboard.board_settings(controller.port, 162, 0))

    def open_board(srv):
        if not test_scoreboard.open_board_meet(srv):
            raise RuntimeError('the scoreboard meet did not open')
        srv.get(test_scoreboard.SHOW)

    def entries(controller, stall):
        times = {'entry': [], 'page': []}
        with board_server(controller) as srv:
            open_board(srv)
            for i in range(reps):
                # Pages enough to fill what the connection holds, before
                # each entry (a sender that gives up on the controller
                # connects again), each taken up by the sender.
                for _ in range(4 if stall else 0):
                    srv.get(test_scoreboard.SHOW, timeout=60)
                    time.sleep(0.3)
                body = 'eventid=7&roundid=0&fields=0&ids=[10,]&final=[10.%02dt,]' % (50 + i)
                times['entry'].append(timed_ms(lambda: srv.post('/enterresults.html', body, timeout=60)))
                times['page'].append(timed_ms(lambda: srv.get('/GetEvent.json?eventid=7&roundid=1')))
        return times

    listener = test_scoreboard.Listener()
    stalled = test_scoreboard.StalledController()
    try:
        reading, during = entries(listener, False), entries(stalled, True)
    finally:
        listener.close()
        stalled.close()
    for name, case in (('entry', 'result entry POST into the round on the board'),
                       ('page', 'its round read after it')):
        alone, slowest = max(reading[name]), max(during[name])
        rows.append(('%s, the controller stopped reading' % case, 'slowest %.1f ms' % slowest,
                     'reading %.1f ms' % alone, '%.2fx (target <= 2x + 5 ms) %s'
                     % (slowest / alone, verdict(slowest <= 2 * alone + 5))))

    unanswered = test_scoreboard.UnansweredController()
    try:
        with board_server(unanswered) as srv:
            open_board(srv)
            if not test_scoreboard.wait_until(unanswered.reconnecting):
                raise RuntimeError('the sender did not reconnect')
            post = {}

            def post_settings():
                form = 'enable=on&ip=127.0.0.1&port=%d&lines=2&page=0&autoResend=on' % unanswered.port
                post['ms'] = timed_ms(lambda: srv.post('/ScoreBoardSetup.html', form, timeout=60))
            poster = threading.Thread(target=post_settings)
            poster.start()
            time.sleep(0.1)
            page = timed_ms(lambda: srv.get('/events.html', timeout=60))
            poster.join()
    finally:
        unanswered.close()
    rows.append(('GET /events.html while the scoreboard settings are posted, the sender in a connect',
                 '%.1f ms' % page, 'the post %.1f ms' % post['ms'], ''))


def run_groups(prog, meet_path, tmp, opts, rows):
    """Runs the chosen groups against one program, adding rows."""
    if opts.runs('inprocess') and os.path.exists(prog.bench):
        in_process(prog, meet_path, opts, rows)
    if opts.groups & set(HTTP_GROUPS):
        over_http(prog, meet_path, opts, rows)
    if opts.runs('edit'):
        timing_builds(prog, tmp, opts, rows)
    if opts.runs('open'):
        open_against_cat(prog, meet_path, opts, rows)
    if opts.runs('large'):
        all_results_large(prog, tmp, opts, rows)
    if opts.runs('memory'):
        memory_after_flood(prog, meet_path, opts, rows)
    if opts.runs('growth'):
        growth(prog, tmp, opts, rows)
    if opts.runs('answers'):
        single_answers(prog, meet_path, tmp, opts, rows)
    if opts.runs('kept'):
        kept_answers(prog, tmp, opts, rows)
    if opts.runs('import'):
        import_against_open(prog, tmp, opts, rows)
    if opts.runs('standings'):
        standings_after_changes(prog, tmp, opts, rows)
    if opts.runs('stalled'):
        stalled_readers(prog, tmp, opts, rows)
    if opts.runs('board'):
        stalled_board(prog, opts, rows)


def merge_tables(tables, labels):
    """Our rows, each followed by the same case of the other programs
    (marked with their label); cases only they have come last."""
    def case(row):  # the case without the page size, which builds may change
        return re.sub(r' \(\d+ KB\)', '', row[0])

    rows = []
    others = [list(t) for t in tables[1:]]
    for row in tables[0]:
        rows.append(row)
        for label, table in zip(labels[1:], others):
            for other in table:
                if case(other) == case(row):
                    rows.append(('  ' + label,) + tuple(other[1:]))
                    table.remove(other)
                    break
    for label, table in zip(labels[1:], others):
        rows.extend(('%s: %s' % (label, r[0]),) + tuple(r[1:]) for r in table)
    return rows


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    build = os.path.abspath(argv[1])

    def value(flag):
        if flag not in argv[2:]:
            return None
        at = argv.index(flag)
        return argv[at + 1] if at + 1 < len(argv) else ''

    only = value('--only')
    if only is not None:
        only = only.split(',')
        unknown = [g for g in only if g not in GROUPS]
        if unknown or not only or not only[0]:
            sys.stderr.write('--only takes a comma-separated list of: %s\n' % ', '.join(GROUPS))
            return 2
    numbers = {}
    for flag in ('--seconds', '--repeats'):
        text = value(flag)
        if text is not None and not (text.isdigit() and int(text) > 0):
            sys.stderr.write('%s takes a whole number above 0\n' % flag)
            return 2
        numbers[flag] = int(text) if text else None
    before = value('--before')
    if before is not None and not os.access(before, os.X_OK):
        sys.stderr.write('--before takes the path of a built program (BUILD/bin/lorvane)\n')
        return 2
    opts = Options('--smoke' in argv[2:], only, numbers['--seconds'], numbers['--repeats'])
    programs = [Program('', os.environ.get('LORVANE_BIN') or os.path.join(build, 'bin', 'lorvane'))]
    programs[0].bench = os.path.join(build, 'bin', 'lorvane_bench')
    if before:
        programs.append(Program('before', before))
    tables = []
    with tempfile.TemporaryDirectory() as tmp:
        genmeet.write('large', SEED, tmp)
        meet_path = os.path.join(tmp, 'MeetData.LVM')
        if len(programs) == 1:
            tables.append([])
            run_groups(programs[0], meet_path, tmp, opts, tables[0])
        else:
            # The programs take turns group by group (page by page), so that
            # what else the machine does weighs on both alike.
            tables = [[] for _ in programs]
            parts = []
            for group in GROUPS:
                if opts.runs(group) and group == 'pages':
                    parts.extend(opts.part(group, i) for i in range(len(page_cases((0, 0, 0)))))
                elif opts.runs(group):
                    parts.append(opts.part(group))
            for part in parts:
                for prog, rows in zip(programs, tables):
                    run_groups(prog, meet_path, tmp, part, rows)
    rows = merge_tables(tables, [p.label for p in programs])
    widths = [max(len(r[i]) for r in rows + [('case', 'ours', 'reference', 'ratio')]) for i in range(4)]
    line = '  '.join('%%-%ds' % w for w in widths)
    print(line % ('case', 'ours', 'reference', 'ratio'))
    print(line % tuple('-' * w for w in widths))
    for r in rows:
        print(line % r)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
