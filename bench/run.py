#!/usr/bin/env python3
"""Benchmarks of the server on a meet of real size, each figure beside its
reference, printed as one table.

    run.py BUILD_DIR            the full run (make bench)
    run.py BUILD_DIR --smoke    one short pass that fails only when something
                                does not run (make bench-smoke, in CI)
    run.py BUILD_DIR --only static,slow
                                only the named groups of cases: inprocess,
                                static, pages, idle, slow, save, leak,
                                growth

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
from harness import LorvaneServer, free_port  # noqa: E402

SEED = 7


GROUPS = ('inprocess', 'static', 'pages', 'idle', 'slow', 'save', 'leak', 'growth')


class Options:
    def __init__(self, smoke, only=None):
        self.smoke = smoke
        self.seconds = 1 if smoke else 10
        self.repeats = 1 if smoke else 3
        self.save_seconds = 3 if smoke else 60
        self.groups = set(only or GROUPS)

    def runs(self, group):
        return group in self.groups


def cpu_halves():
    cpus = sorted(os.sched_getaffinity(0))
    half = max(1, len(cpus) // 2)
    servers, clients = cpus[:half], cpus[half:] or cpus[:half]
    return ','.join(map(str, servers)), ','.join(map(str, clients)), len(servers), len(clients)


# ----------------------------------------------------------------------------
# In process

def in_process(build, meet_path, opts, rows):
    program = os.path.join(build, 'bin', 'lorvane_bench')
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
    rows.append(('marks: parse + format of 8 texts', '%.2f us' % (ms['BM_MarkParseAndFormat'] * 1e3), '', ''))
    rows.append(('placing + scoring the largest round', '%.2f ms' % ms['BM_PlaceAndScoreLargestRound'], '', ''))
    rows.append(('team standings, both genders', '%.2f ms' % ms['BM_TeamStandings'], '', ''))
    # In process, beside write + fsync and read in the same process; the
    # targets are set against dd and cat below.
    rows.append(('save large meet (atomic, fsync)', '%.1f ms' % ms['BM_SaveMeet'],
                 'write+fsync %.1f ms' % ms['BM_ReferenceWriteFsync'],
                 ratio(ms['BM_SaveMeet'], ms['BM_ReferenceWriteFsync'])))
    rows.append(('load large meet (in process, then freed)', '%.1f ms' % ms['BM_LoadMeet'],
                 'read %.1f ms' % ms['BM_ReferenceRead'], ratio(ms['BM_LoadMeet'], ms['BM_ReferenceRead'])))
    size = '%.1f MB' % (fresh['size'] / 1e6)
    if 'BM_SerializeMeet' in ms:
        rows.append(('serialise large meet (under the meet lock)', '%.1f ms' % ms['BM_SerializeMeet'], '', ''))
    rows.append(('save large meet (%s) vs dd' % size, '%.1f ms' % ms['BM_SaveMeet'],
                 'dd bs=1M conv=fsync %.1f ms' % fresh['dd'], ratio(ms['BM_SaveMeet'], fresh['dd'], '<= 1.5x')))
    if 'BM_SaveMeetAndCopy' in ms:
        # The copy is a second file of the same size: its reference is dd
        # twice over.
        rows.append(('save large meet and its .bak copy vs 2 x dd', '%.1f ms' % ms['BM_SaveMeetAndCopy'],
                     '2 x dd %.1f ms' % (2 * fresh['dd']),
                     ratio(ms['BM_SaveMeetAndCopy'], 2 * fresh['dd'], '<= 1.5x')))
    rows.append(('load large meet, fresh process', '%.1f ms' % fresh['load'], 'cat %.1f ms' % fresh['cat'],
                 ratio(fresh['load'], fresh['cat'], '<= 5x')))
    rows.append(('full meet program as a print job PDF vs heat sheets of its rounds on the PDF document',
                 '%.1f ms' % ms['BM_FullMeetProgramJob'], 'heat sheets %.1f ms' % ms['BM_SeededHeatSheetsPdf'],
                 ratio(ms['BM_FullMeetProgramJob'], ms['BM_SeededHeatSheetsPdf'], '<= 1.5x')))
    rows.append(('import export of large meet into a fresh meet', '%.1f ms' % ms['BM_ImportMeetExport'],
                 'fresh load %.1f ms' % fresh['load'], ratio(ms['BM_ImportMeetExport'], fresh['load'], '<= 3x')))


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


def wrk(port, path, connections, seconds, threads, cpus):
    url = 'http://127.0.0.1:%d%s' % (port, path)
    out = subprocess.run(['taskset', '-c', cpus, 'wrk', '-t%d' % min(threads, connections), '-c%d' % connections,
                          '-d%ds' % seconds, '--latency', '--timeout', '5s', '-H', 'Connection: close', url],
                         capture_output=True, text=True, check=True, timeout=seconds + 60).stdout
    rate = re.search(r'Requests/sec:\s+([\d.]+)', out)
    p99 = re.search(r'99%\s+(\S+)', out)
    if not rate or not p99:
        raise RuntimeError('wrk gave no figures for %s:\n%s' % (url, out))
    rate, p99 = float(rate.group(1)), parse_latency(p99.group(1))
    errors = sum(int(n) for n in re.findall(r'(?:connect|read|write|timeout) (\d+)', out))
    bad = re.search(r'Non-2xx or 3xx responses: (\d+)', out)
    return {'rate': rate, 'p99': p99, 'errors': errors + (int(bad.group(1)) if bad else 0)}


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


def over_http(build, meet_path, opts, rows):
    server_cpus, client_cpus, nserver, nclient = cpu_halves()
    meet = lvm.read_meet(open(meet_path, 'rb').read())
    largest = max(((ev['id'], i, len(rd['rows'])) for ev in meet['events'] for i, rd in enumerate(ev['rounds'])
                   if not ev['type'] & 128), key=lambda t: t[2])
    os.environ.setdefault('LORVANE_BIN', os.path.join(build, 'bin', 'lorvane'))
    os.environ.setdefault('LORVANE_WEBROOT', os.path.join(build, 'bin', 'WebServer'))
    with LorvaneServer() as srv:
        srv.add_meet('Large', meet_path)
        if srv.open_meet('Large').status != 200:
            raise RuntimeError('the large meet did not open')
        subprocess.run(['taskset', '-a', '-pc', server_cpus, str(srv.process.pid)], check=True,
                       capture_output=True)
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
            pages = [('/GetEvent.json?eventid=%d&roundid=%d' % (largest[0], largest[1] + 1), '>= 0.5x'),
                     ('/EventList.json', '>= 0.5x'), ('/events.html', '>= 0.2x'),
                     ('/ViewTeamResults.html', '>= 0.2x'), ('/AllResults.html', '>= 0.2x'),
                     ('/PdfHeatSheet.pdf?eventid=%d&roundid=%d' % (largest[0], largest[1]), '>= 0.2x'),
                     ('/Announcer.html', '>= 0.2x'),
                     ('/AnnouncerEventView.html?eventid=%d&roundid=%d' % (largest[0], largest[1]), '>= 0.2x'),
                     ('/AnnouncerResultsList.html', '>= 0.2x'),
                     ('/FullResults.txt', '>= 0.2x'), ('/Export.txt', '>= 0.2x'),
                     ('/TFRRS.csv', '>= 0.2x'), ('/xmlResults.xml', '>= 0.2x'),
                     ('/ScoreBreakdown.html', '>= 0.2x'),
                     ('/RegAthletes.json', '>= 0.2x'),
                     ('/ScoreboardStuff.html', '>= 0.2x')]
            # The browser scoreboard shows the largest round.
            srv.get('/ScoreBoardSend.html?command=EventResults&eventid=%d&roundid=%d' % (largest[0], largest[1]))
            for path, target in pages if opts.runs('pages') else ():
                answer = srv.get(path, timeout=60)
                if answer.status != 200 or len(answer.body) < 1024 or b'url=Error.html' in answer.body[:400]:
                    rows.append((path.split('?')[0], 'not served on this meet', '', ''))
                    continue
                twin = 'twin-%d.bin' % len(answer.body)
                with open(os.path.join(srv.root, twin), 'wb') as f:
                    f.write(answer.body)
                m = median_runs([('ours', ours(path)), ('nginx', theirs('/' + twin))], opts)
                rows.append(('%s (%d KB)' % (path.split('?')[0], len(answer.body) // 1024), fmt(m['ours']),
                             fmt(m['nginx']), ratio_rate(m['ours'], m['nginx'], target) + ', p99 < 10 ms'))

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


def growth(build, tmp, opts, rows):
    """Costs that must grow no faster than the meet: the large meet and the
    same generator with 2x and 4x the teams and athletes (smoke: 1x only);
    and /AllResults.html on the 8x meet (not in the smoke pass)."""
    scales = (1,) if opts.smoke else (1, 2, 4)
    reps = 3 if opts.smoke else 21
    os.environ.setdefault('LORVANE_BIN', os.path.join(build, 'bin', 'lorvane'))
    os.environ.setdefault('LORVANE_WEBROOT', os.path.join(build, 'bin', 'WebServer'))
    costs = {}

    def median_ms(fn, n):
        times = []
        for i in range(n):
            start = time.perf_counter()
            fn(i)
            times.append((time.perf_counter() - start) * 1000)
        return statistics.median(times)

    def fresh_open_ms(path, scale):
        # GET /OpenMeet.html in a program that has opened nothing yet.
        with LorvaneServer() as other:
            other.add_meet('Large', path)
            start = time.perf_counter()
            if other.open_meet('Large').status != 200:
                raise RuntimeError('the %dx meet did not open' % scale)
            return (time.perf_counter() - start) * 1000

    for scale in scales:
        folder = os.path.join(tmp, 'scale%d' % scale)
        genmeet.write('large', SEED, folder, scale)
        path = os.path.join(folder, 'MeetData.LVM')
        athlete = lvm.read_meet(open(path, 'rb').read())['athletes'][100]
        # Fresh opens alternating with cat of the file; medians.
        opens, cats = [], []
        for _ in range(1 if opts.smoke else 7):
            opens.append(fresh_open_ms(path, scale))
            start = time.perf_counter()
            subprocess.run(['cat', path], stdout=subprocess.DEVNULL, check=True)
            cats.append((time.perf_counter() - start) * 1000)
        opened = statistics.median(opens)
        if scale == 1:
            rows.append(('GET /OpenMeet.html of the large meet, fresh process', '%.1f ms' % opened,
                         'cat %.1f ms' % statistics.median(cats), ratio(opened, statistics.median(cats), '<= 4x')))
        with LorvaneServer() as srv:
            srv.add_meet('Large', path)
            if srv.open_meet('Large').status != 200:
                raise RuntimeError('the %dx meet did not open' % scale)

            def edit(i):
                form = {'id': athlete['id'], 'fname': athlete['first'] + ('x' if i % 2 else ''),
                        'lname': athlete['last'], 'gender': athlete['gender'], 'team': athlete['team']}
                if srv.post('/EditAthlete.html', urllib.parse.urlencode(form)).status not in (200, 302):
                    raise RuntimeError('the athlete edit failed')

            costs[scale] = {
                'athlete edit POST': median_ms(edit, reps),
                'GET /OpenMeet.html (first open in the process)': opened,
                '/AllResults.html': median_ms(lambda i: srv.get('/AllResults.html?n=%d' % i), max(3, reps // 4)),
                '/AthleteList.html (not kept)': median_ms(lambda i: srv.get('/AthleteList.html?n=%d' % i), reps),
            }
    # /AllResults.html on the 8x meet with a new argument on every request:
    # after the first answer it only copies what its rounds keep.
    if not opts.smoke:
        folder = os.path.join(tmp, 'scale8')
        genmeet.write('large', SEED, folder, 8)
        with LorvaneServer() as srv:
            srv.add_meet('Large', os.path.join(folder, 'MeetData.LVM'))
            if srv.open_meet('Large').status != 200:
                raise RuntimeError('the 8x meet did not open')
            first = median_ms(lambda i: srv.get('/AllResults.html?first=%d' % i, timeout=120), 1)
            ms = median_ms(lambda i: srv.get('/AllResults.html?n=%d' % i, timeout=120), 9)
        rows.append(('/AllResults.html on the 8x meet (not kept)', '%.1f ms' % ms, 'first %.1f ms' % first,
                     'target <= 150 ms %s' % ('met' if ms <= 150 else 'missed')))
    for case in costs[1]:
        figures = ', '.join('%dx %.1f ms' % (k, costs[k][case]) for k in scales)
        verdict = ''
        if 4 in costs:
            grown = costs[4][case] / costs[1][case] if costs[1][case] else 0
            verdict = '4x/1x %.1fx (target <= 5x) %s' % (grown, 'met' if grown <= 5 else 'missed')
        rows.append(('%s as the meet grows' % case, figures, '', verdict))


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    build = os.path.abspath(argv[1])
    only = None
    if '--only' in argv[2:]:
        at = argv.index('--only')
        only = argv[at + 1].split(',') if at + 1 < len(argv) else []
        unknown = [g for g in only if g not in GROUPS]
        if unknown or not only:
            sys.stderr.write('--only takes a comma-separated list of: %s\n' % ', '.join(GROUPS))
            return 2
    opts = Options('--smoke' in argv[2:], only)
    rows = []
    with tempfile.TemporaryDirectory() as tmp:
        genmeet.write('large', SEED, tmp)
        meet_path = os.path.join(tmp, 'MeetData.LVM')
        if opts.runs('inprocess'):
            in_process(build, meet_path, opts, rows)
        if opts.groups - {'inprocess', 'growth'}:
            over_http(build, meet_path, opts, rows)
        if opts.runs('growth'):
            growth(build, tmp, opts, rows)
    widths = [max(len(r[i]) for r in rows + [('case', 'ours', 'reference', 'ratio')]) for i in range(4)]
    line = '  '.join('%%-%ds' % w for w in widths)
    print(line % ('case', 'ours', 'reference', 'ratio'))
    print(line % tuple('-' * w for w in widths))
    for r in rows:
        print(line % r)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
