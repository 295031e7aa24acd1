#!/usr/bin/env python3
"""Times list, detail, WSDL and service page over HTTP against koltserver, for the current build
and a baseline build side by side in one run, and prints every figure with its goal as a ratio.

Per build and backend (SQLite file, PostgreSQL):
  list of an empty week, one week, one month, one year: entries, median response time, database
  statements per call, and on PostgreSQL the database's own time per call (the sum of
  pg_stat_statements' total_exec_time over the call's statements) with median / that floor;
  the host's peak resident memory above its idle size after the lists;
  48 warm week lists over one kept-alive connection: how many stalled (30 ms slower than
  the same list on a new connection);
  detail: median and 99th percentile of single calls over 300 random cases of all modules, with
  its floor and ratio on PostgreSQL, and the throughput of 25 concurrent clients for ten seconds
  (wrk with a POST script, in its own process; its CPU use is printed);
  SQLite only: 20 concurrent year lists on separate connections against one.
Per build: the WSDL and the service page against nginx serving the same bytes.

Every time runs to the last byte received; documents are looked at only after the clock stops.

usage: run_bench.py --koltserver PATH --library PATH [--baseline-koltserver PATH
       --baseline-library PATH] [--sqlite DB] [--pg HOST:PORT:DB:USER]
"""

import argparse
import http.client
import os
import random
import re
import shutil
import socket
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

NS = "urn:PublicatieZaroServiceIntf-IPublicatieZaroService"
SOAP_PATH = "/soap/IPublicatieZaroService"
WSDL_PATH = "/wsdl/IPublicatieZaroService"
PERIODS = [("empty", "1990-01-01", "1990-01-07", 5), ("week", "2026-12-07", "2026-12-13", 9),
           ("month", "2026-11-01", "2026-11-30", 5), ("year", "2025-01-01", "2025-12-31", 3)]
MODULE_VIEWS = {"B": "VWBOUWVERGOBJSTRSP", "O": "VWOVVERGSTRAAT", "H": "VWHORECAVERGSTRAAT",
                "M": "VWMILVERGOBJSTRAAT", "W": "VWOMGVERGOBJSTRAAT"}
HERE = os.path.dirname(os.path.abspath(__file__))
CLIENTS = 25
CONCURRENT_YEAR_LISTS = 20


def envelope(operation, **params):
    body = "".join(f"<{k}>{v}</{k}>" for k, v in params.items())
    return (f'<?xml version="1.0" encoding="utf-8"?>'
            f'<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/">'
            f'<soap:Body><ns:{operation} xmlns:ns="{NS}">{body}</ns:{operation}></soap:Body>'
            f'</soap:Envelope>')


def soap_headers(operation):
    return {"Content-Type": "text/xml; charset=utf-8", "SOAPAction": f'"{NS}#{operation}"'}


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_port(port, proc, what):
    deadline = time.time() + 20
    while time.time() < deadline:
        if proc.poll() is not None:
            raise RuntimeError(f"{what} exited with {proc.returncode}")
        try:
            socket.create_connection(("127.0.0.1", port), timeout=0.2).close()
            return
        except OSError:
            time.sleep(0.05)
    raise RuntimeError(f"{what} did not start")


def io_threads():
    """koltserver's I/O threads, read from the constant the host is built with."""
    with open(os.path.join(os.path.dirname(HERE), "src", "platform", "http", "Limits.h")) as f:
        return int(re.search(r"kIoThreads\s*=\s*(\d+)", f.read()).group(1))


def http_get(port, path):
    """(status, content type, body) of one GET on a new loopback connection."""
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
    conn.request("GET", path)
    resp = conn.getresponse()
    data = resp.read()
    conn.close()
    return resp.status, resp.getheader("Content-Type"), data


class Host:
    def __init__(self, build, service_lines, server_lines=""):
        """server_lines: more [KoltServer] keys, one a line."""
        self.home = tempfile.mkdtemp(prefix="zr-bench-")
        self.port = free_port()
        os.makedirs(os.path.join(self.home, "WebServices"))
        shutil.copy(build.library, os.path.join(self.home, "WebServices", "Zr_Publicatie.so"))
        with open(os.path.join(self.home, "KOLT.INI"), "w") as f:
            f.write(f"[KoltServer]\nListenAddress=127.0.0.1\nPort={self.port}\nWebServicesMap=WebServices\n"
                    f"{server_lines}[Log]\nLevel=0\n[WebServices]\nBench=1\n[Bench]\nOmschrijving=Benchmark\n"
                    f"Dll=Zr_Publicatie.so\n{service_lines}\n")
        self.proc = subprocess.Popen([build.koltserver, "--home", self.home], stderr=subprocess.DEVNULL)
        wait_for_port(self.port, self.proc, "koltserver")

    def status_kib(self, field):
        with open(f"/proc/{self.proc.pid}/status") as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
        return 0

    def cpu_seconds(self):
        with open(f"/proc/{self.proc.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def fetch(self, operation, **params):
        """The raw response body of one call on a new connection; raises on another status than 200."""
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=600)
        conn.request("POST", SOAP_PATH, envelope(operation, **params).encode(), soap_headers(operation))
        resp = conn.getresponse()
        data = resp.read()
        conn.close()
        if resp.status != 200:
            raise RuntimeError(f"HTTP {resp.status}: {data[:300]!r}")
        return data

    def get(self, path):
        return http_get(self.port, path)

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=60)
        shutil.rmtree(self.home, ignore_errors=True)


def timed(fn):
    t0 = time.perf_counter()
    result = fn()
    return time.perf_counter() - t0, result


def code_of(raw):
    m = re.search(rb"Verwerkingscode&gt;(\d+)&lt;", raw)
    return m.group(1).decode() if m else "?"


def entries_of(raw):
    return raw.count(b"&lt;Aanvraag&gt;")


class PgStats:
    """The statements the service ran in the benchmark database, from pg_stat_statements."""

    def __init__(self, host, port, db, user):
        self.psql = ["psql", "-h", host, "-p", port, "-U", user, "-Atc"]
        self.db = db
        self.admin("create extension if not exists pg_stat_statements")

    def admin(self, sql):
        return subprocess.check_output(self.psql[:-1] + ["-d", "postgres", "-Atc", sql], text=True).strip()

    def reset(self):
        self.admin("select pg_stat_statements_reset()")

    def totals(self):
        """(statements, milliseconds of execution) since the last reset."""
        out = self.admin("select coalesce(sum(calls), 0), coalesce(sum(total_exec_time), 0) from "
                         "pg_stat_statements where dbid = (select oid from pg_database "
                         f"where datname = '{self.db}')")
        calls, ms = out.split("|")
        return int(calls), float(ms)

    def keys(self, view, n):
        out = subprocess.check_output(self.psql[:-1] + ["-d", self.db, "-Atc",
                                      f"select dnkey from {view} order by random() limit {n}"], text=True)
        return [int(x) for x in out.split()]


WRK_SCRIPT = r"""
local bodies = {%(bodies)s}
local headers = {["Content-Type"] = "text/xml; charset=utf-8",
                 ["SOAPAction"] = '"%(ns)s#zr_getpublicatie_detail"'}
-- failed and offset are globals: wrk reads and writes a thread's globals by name.
local requests, next = {}, 0
local threads = {}
failed = 0

function setup(thread)
  thread:set("offset", #threads * 7)
  table.insert(threads, thread)
end

function init(args)
  for i, body in ipairs(bodies) do
    requests[i] = wrk.format("POST", "%(path)s", headers, body)
  end
  next = offset or 0
end

function request()
  next = next %% #requests + 1
  return requests[next]
end

-- A plain substring test of the escaped envelope, no XML parsing.
function response(status, headers, body)
  if status ~= 200 or not string.find(body, "Verwerkingscode&gt;0&lt;", 1, true) then
    failed = failed + 1
  end
end

function done(summary, latency, requests)
  local total = 0
  for _, thread in ipairs(threads) do total = total + thread:get("failed") end
  io.write(string.format("FAILED %%d\n", total))
end
"""


def run_wrk(url, seconds, connections, threads, script=None):
    """(requests per second, failed calls or None, wrk's CPU seconds, wall seconds) of one wrk run."""
    args = ["wrk", f"-t{threads}", f"-c{connections}", f"-d{seconds}s", "--timeout", "30s", url]
    if script:
        args[1:1] = ["-s", script]
    t0 = time.perf_counter()
    proc = subprocess.Popen(args, stdout=subprocess.PIPE, text=True)
    out = proc.stdout.read()
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    wall = time.perf_counter() - t0
    if proc.returncode != 0:
        raise RuntimeError(f"wrk failed: {out}")
    rate = float(re.search(r"Requests/sec:\s*([\d.]+)", out).group(1))
    failed = re.search(r"FAILED (\d+)", out)
    errors = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
    socket_errors = re.search(r"Socket errors: connect (\d+), read (\d+), write (\d+), timeout (\d+)", out)
    bad = int(failed.group(1)) if failed else (int(errors.group(1)) if errors else 0)
    if socket_errors:
        bad += sum(int(x) for x in socket_errors.groups())
    return rate, bad, usage.ru_utime + usage.ru_stime, wall


def detail_throughput(host, calls, tmp):
    bodies = ",\n".join("[[" + envelope("zr_getpublicatie_detail", PcsSleutel=k, PcsModule=m) + "]]"
                        for m, k in calls)
    script = os.path.join(tmp, "detail.lua")
    with open(script, "w") as f:
        f.write(WRK_SCRIPT % {"bodies": bodies, "ns": NS, "path": SOAP_PATH})
    cpu0 = host.cpu_seconds()
    rate, failed, wrk_cpu, wall = run_wrk(f"http://127.0.0.1:{host.port}{SOAP_PATH}", 10, CLIENTS, 4, script)
    return rate, failed, wrk_cpu, wall, host.cpu_seconds() - cpu0


def bench_backend(build, backend, host, keys_of, stats, tmp, figures):
    tag = f"{build.name}, {backend}"
    print(f"\n### {tag}\n")
    idle = host.status_kib("VmRSS")
    print("| list | entries | median ms | runs | statements per call | database ms per call | median / database |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    for label, van, tm, runs in PERIODS:
        raw = host.fetch("zr_getpublicatie_lijst", PcsDatumVanaf=van, PcsDatumTotMet=tm)  # warm-up
        if stats:
            stats.reset()
        times = []
        for _ in range(runs):
            t, raw = timed(lambda: host.fetch("zr_getpublicatie_lijst", PcsDatumVanaf=van, PcsDatumTotMet=tm))
            times.append(t)
        median = statistics.median(times) * 1000
        statements = floor = ratio = "n/a"
        if stats:
            n, ms = stats.totals()
            statements, floor = f"{n / runs:.0f}", f"{ms / runs:.2f}"
            ratio = f"{median / (ms / runs):.1f}×"
            figures[(build.name, backend, f"{label} list / database")] = median / (ms / runs)
        figures[(build.name, backend, f"{label} list ms")] = median
        print(f"| {label} {van}..{tm} (code {code_of(raw)}) | {entries_of(raw)} | {median:.0f} | {runs} | "
              f"{statements} | {floor} | {ratio} |")
    week = next(p for p in PERIODS if p[0] == "week")
    kept, fresh, stalls = keepalive_stalls(host, week[1], week[2])
    figures[(build.name, backend, "kept-alive week lists stalled")] = stalls
    print(f"\n48 warm week lists over one kept-alive connection: median {kept:.1f} ms against "
          f"{fresh:.1f} ms on new connections; {stalls} stalled (30 ms or more slower)")
    peak = host.status_kib("VmHWM")
    above = (peak - idle) / 1024
    figures[(build.name, backend, "year list memory above idle MiB")] = above
    print(f"\nresident memory: idle {idle / 1024:.1f} MiB, peak {peak / 1024:.1f} MiB, "
          f"peak above idle {above:.1f} MiB")

    calls = [(m, k) for m in MODULE_VIEWS for k in keys_of(MODULE_VIEWS[m], 60)]
    random.Random(1).shuffle(calls)
    for m, k in calls[:20]:
        host.fetch("zr_getpublicatie_detail", PcsSleutel=k, PcsModule=m)  # warm-up
    if stats:
        stats.reset()
    times, codes = [], {}
    for m, k in calls:
        t, raw = timed(lambda: host.fetch("zr_getpublicatie_detail", PcsSleutel=k, PcsModule=m))
        times.append(t)
        codes[code_of(raw)] = codes.get(code_of(raw), 0) + 1
    times.sort()
    median = statistics.median(times) * 1000
    p99 = times[min(len(times) - 1, int(len(times) * 0.99))] * 1000
    line = f"\ndetail: {len(times)} calls (codes {codes}), median {median:.1f} ms, p99 {p99:.1f} ms"
    figures[(build.name, backend, "detail median ms")] = median
    if stats:
        n, ms = stats.totals()
        floor = ms / len(times)
        figures[(build.name, backend, "detail / database")] = median / floor
        line += (f", {n / len(times):.1f} statements and {floor:.2f} ms of database time per call, "
                 f"median / database {median / floor:.1f}×")
    print(line)

    rate, failed, wrk_cpu, wall, server_cpu = detail_throughput(host, calls, tmp)
    figures[(build.name, backend, "detail calls/s at 25 clients")] = rate
    print(f"detail, {CLIENTS} clients (wrk, 4 threads): {rate:.0f} calls/s, {failed} failed; "
          f"wrk used {wrk_cpu:.1f} CPU-s ({100 * wrk_cpu / wall:.0f} % of one core), "
          f"koltserver {server_cpu:.1f} CPU-s over {wall:.1f} s")

    if backend == "SQLite":
        cpu0 = host.cpu_seconds()
        fetch, expected = year_list_fetch(host, tmp)
        warm, _ = year_lists_at_once(fetch, expected, CONCURRENT_YEAR_LISTS)
        # Three rounds when a round is short; the build before this work takes a minute a round.
        rounds = 3 if warm < 10 else 1
        single = statistics.median(year_lists_at_once(fetch, expected, 1)[0] for _ in range(3))
        runs = [year_lists_at_once(fetch, expected, CONCURRENT_YEAR_LISTS) for _ in range(rounds)]
        wall = statistics.median(w for w, _ in runs)
        ok = min(n for _, n in runs)
        figures[(build.name, backend, "20 year lists / one")] = wall / single
        print(f"{CONCURRENT_YEAR_LISTS} concurrent year lists, each by its own curl process: "
              f"{wall:.2f} s wall (median of {rounds} after a warm-up round; at least {ok} of each "
              f"round answered code 0), {host.cpu_seconds() - cpu0:.0f} CPU-s of koltserver in "
              f"all; one alone the same way {single:.2f} s; ratio {wall / single:.1f}×")


def keepalive_stalls(host, van, tm, calls=48):
    """Warm lists of one period over one kept-alive connection, as an ordinary client sends them,
    against the same list on a new connection each (where the client still acknowledges at once):
    (kept-alive median ms, new-connection median ms, kept-alive calls 30 ms or more slower than
    the new-connection median). A streamed answer whose last segment waits for the client's
    delayed ACK stalls by about 40 ms."""
    fresh = [timed(lambda: host.fetch("zr_getpublicatie_lijst", PcsDatumVanaf=van,
                                      PcsDatumTotMet=tm))[0] * 1000 for _ in range(12)]
    conn = http.client.HTTPConnection("127.0.0.1", host.port, timeout=600)
    body = envelope("zr_getpublicatie_lijst", PcsDatumVanaf=van, PcsDatumTotMet=tm).encode()
    headers = soap_headers("zr_getpublicatie_lijst")
    times = []
    for i in range(calls + 2):
        t0 = time.perf_counter()
        conn.request("POST", SOAP_PATH, body, headers)
        resp = conn.getresponse()
        resp.read()
        if resp.status != 200:
            raise RuntimeError(f"HTTP {resp.status}")
        if i >= 2:  # the first two warm the connection
            times.append((time.perf_counter() - t0) * 1000)
    conn.close()
    reference = statistics.median(fresh[2:])
    return statistics.median(times), reference, sum(1 for t in times if t >= reference + 30)


def year_list_fetch(host, tmp):
    """The curl command that fetches the year list to its last byte, and what it prints for an
    answer like the one fetched here and checked for processing code 0: a 200 of its length."""
    body = os.path.join(tmp, "year.xml")
    with open(body, "w") as f:
        f.write(envelope("zr_getpublicatie_lijst", PcsDatumVanaf="2025-01-01", PcsDatumTotMet="2025-12-31"))
    raw = host.fetch("zr_getpublicatie_lijst", PcsDatumVanaf="2025-01-01", PcsDatumTotMet="2025-12-31")
    expected = f"200 {len(raw)}" if code_of(raw) == "0" else "no answer with code 0"
    headers = soap_headers("zr_getpublicatie_lijst")
    fetch = ["curl", "-s", "-o", "/dev/null", "-w", "%{http_code} %{size_download}", "-X", "POST",
             "--data-binary", "@" + body, "-H", "Content-Type: " + headers["Content-Type"],
             "-H", "SOAPAction: " + headers["SOAPAction"], f"http://127.0.0.1:{host.port}{SOAP_PATH}"]
    return fetch, expected


def year_lists_at_once(fetch, expected, n):
    """(wall seconds, answers as expected) of n year lists started together, each fetched by its
    own curl process, so that the clients share no interpreter."""
    t0 = time.perf_counter()
    procs = [subprocess.Popen(fetch, stdout=subprocess.PIPE, text=True) for _ in range(n)]
    outputs = [p.communicate()[0] for p in procs]
    wall = time.perf_counter() - t0
    return wall, sum(1 for out in outputs if out.strip() == expected)


class Nginx:
    """nginx serving saved files on loopback, configured as close to koltserver as it goes."""

    def __init__(self, files, workers, tmp):
        self.dir = tempfile.mkdtemp(prefix="nginx-", dir=tmp)
        os.chmod(self.dir, 0o755)
        root = os.path.join(self.dir, "root")
        locations = []
        for path, (content_type, data) in files.items():
            name = os.path.join(root, path.strip("/").replace("/", "_") or "index")
            os.makedirs(root, mode=0o755, exist_ok=True)
            with open(name, "wb") as f:
                f.write(data)
            os.chmod(name, 0o644)
            # try_files, not alias: "/" would otherwise be taken for a directory (403).
            locations.append(f"location = {path} {{ default_type \"{content_type}\"; "
                             f"root {root}; try_files /{os.path.basename(name)} =404; }}")
        self.port = free_port()
        conf = os.path.join(self.dir, "nginx.conf")
        with open(conf, "w") as f:
            f.write(f"daemon off;\nworker_processes {workers};\npid {self.dir}/nginx.pid;\n"
                    f"error_log {self.dir}/error.log;\nevents {{ worker_connections 1024; }}\n"
                    f"http {{ access_log off; types {{}} keepalive_requests 1000000; "
                    f"server {{ listen 127.0.0.1:{self.port}; {' '.join(locations)} }} }}\n")
        self.proc = subprocess.Popen(["nginx", "-p", self.dir, "-c", conf], stderr=subprocess.DEVNULL)
        wait_for_port(self.port, self.proc, "nginx")
        for path, (_, data) in files.items():
            status, _, body = http_get(self.port, path)
            if status != 200 or body != data:
                self.stop()
                raise RuntimeError(f"nginx does not serve {path} as koltserver does (HTTP {status})")

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=30)


def bench_pages(build, sqlite_path, tmp, figures):
    print(f"\n### {build.name}, WSDL and service page against nginx\n")
    host = Host(build, f"Driver=SQLite\nDatabase={sqlite_path}")
    try:
        files = {}
        for path in (WSDL_PATH, "/"):
            status, content_type, data = host.get(path)
            if status != 200:
                raise RuntimeError(f"GET {path}: HTTP {status}")
            files[path] = (content_type, data)
        workers = io_threads()
        nginx = Nginx(files, workers, tmp)
        try:
            print(f"nginx: worker_processes {workers} (koltserver's I/O threads), access_log off, keep-alive; "
                  f"wrk -t2 -c{CLIENTS} -d10s, alternated three times\n")
            print("| page | bytes | koltserver req/s | nginx req/s | ratio per round | median ratio |")
            print("|---|---:|---:|---:|---|---:|")
            for label, path in (("WSDL", WSDL_PATH), ("service page", "/")):
                ours, theirs, ratios = [], [], []
                for _ in range(3):
                    k = run_wrk(f"http://127.0.0.1:{host.port}{path}", 10, CLIENTS, 2)
                    n = run_wrk(f"http://127.0.0.1:{nginx.port}{path}", 10, CLIENTS, 2)
                    if k[1] or n[1]:
                        raise RuntimeError(f"{label}: {k[1]} failed answers of koltserver, {n[1]} of nginx")
                    ours.append(k[0])
                    theirs.append(n[0])
                    ratios.append(k[0] / n[0])
                ratio = statistics.median(ratios)
                figures[(build.name, "", f"{label} / nginx")] = ratio
                print(f"| {label} | {len(files[path][1])} | {statistics.median(ours):.0f} | "
                      f"{statistics.median(theirs):.0f} | {', '.join(f'{r:.2f}' for r in ratios)} | {ratio:.2f} |")
        finally:
            nginx.stop()
    finally:
        host.stop()


class Build:
    def __init__(self, name, koltserver, library):
        self.name, self.koltserver, self.library = name, koltserver, library


def summary(builds, figures):
    now, base = builds[0].name, builds[1].name if len(builds) > 1 else None
    cores = os.cpu_count()
    scale_goal = 1.5 * CONCURRENT_YEAR_LISTS / min(CONCURRENT_YEAR_LISTS, cores)
    rows = [  # (backend, figure, goal text, test on (now, base))
        ("PostgreSQL", "detail / database", "≤ 3×", lambda n, b: n <= 3),
        ("PostgreSQL", "week list / database", "≤ 3×", lambda n, b: n <= 3),
        ("PostgreSQL", "year list / database", "≤ 3×", lambda n, b: n <= 3),
        ("PostgreSQL", "detail calls/s at 25 clients", "≥ 3× before", lambda n, b: b and n >= 3 * b),
        ("SQLite", "detail calls/s at 25 clients", "≥ 5× before", lambda n, b: b and n >= 5 * b),
        ("SQLite", "20 year lists / one", f"≤ {scale_goal:.1f}× ({cores} cores)", lambda n, b: n <= scale_goal),
        ("", "WSDL / nginx", "≥ 0.5", lambda n, b: n >= 0.5),
        ("", "service page / nginx", "≥ 0.5", lambda n, b: n >= 0.5),
        ("SQLite", "year list memory above idle MiB", "≤ 100", lambda n, b: n <= 100),
        ("PostgreSQL", "year list memory above idle MiB", "≤ 100", lambda n, b: n <= 100),
        ("SQLite", "kept-alive week lists stalled", "none", lambda n, b: n == 0),
        ("PostgreSQL", "kept-alive week lists stalled", "none", lambda n, b: n == 0),
        ("PostgreSQL", "detail median ms", "", None),
        ("PostgreSQL", "week list ms", "", None),
        ("PostgreSQL", "year list ms", "", None),
        ("PostgreSQL", "empty list / database", "", None),
        ("SQLite", "detail median ms", "", None),
        ("SQLite", "year list ms", "", None),
    ]
    print(f"\n## Summary ({now}" + (f" against {base}" if base else "") + ")\n")
    print("| backend | figure | before | now | now / before | goal | met |")
    print("|---|---|---:|---:|---:|---|---|")
    for backend, figure, goal, test in rows:
        n = figures.get((now, backend, figure))
        b = figures.get((base, backend, figure)) if base else None
        if n is None:
            continue
        def fmt(v):
            return "" if v is None else (f"{v:.2f}" if abs(v) < 10 else f"{v:.0f}")

        change = f"{n / b:.2f}×" if b else ""
        met = "" if test is None else ("yes" if test(n, b) else "no")
        print(f"| {backend} | {figure} | {fmt(b)} | {fmt(n)} | {change} | {goal} | {met} |")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--koltserver", required=True)
    ap.add_argument("--library", required=True)
    ap.add_argument("--baseline-koltserver")
    ap.add_argument("--baseline-library")
    ap.add_argument("--baseline-name", default="before")
    ap.add_argument("--sqlite")
    ap.add_argument("--pg", help="HOST:PORT:DB:USER")
    args = ap.parse_args()
    builds = [Build("now", args.koltserver, args.library)]
    if args.baseline_koltserver:
        builds.append(Build(args.baseline_name, args.baseline_koltserver, args.baseline_library))
    print(f"{os.cpu_count()} cores, load average {os.getloadavg()[0]:.1f} at the start; "
          "other work on the machine makes single figures noisy, the ratios side by side less so.")
    figures = {}
    tmp = tempfile.mkdtemp(prefix="zr-bench-run-")
    os.chmod(tmp, 0o755)
    try:
        for build in builds:
            print(f"\n## {build.name}: {build.koltserver}")
            if args.sqlite:
                sqlite_path = os.path.abspath(args.sqlite)
                db = sqlite3.connect(sqlite_path)

                def sqlite_keys(view, n):
                    return [r[0] for r in db.execute(f"select dnkey from {view} order by random() limit {n}")]

                host = Host(build, f"Driver=SQLite\nDatabase={sqlite_path}")
                try:
                    bench_backend(build, "SQLite", host, sqlite_keys, None, tmp, figures)
                finally:
                    host.stop()
            if args.pg:
                h, port, dbname, user = args.pg.split(":")
                stats = PgStats(h, port, dbname, user)
                host = Host(build, f"Driver=PGS\nHost={h}\nPort={port}\nDatabase={dbname}\nUser={user}\nPassword=")
                try:
                    bench_backend(build, "PostgreSQL", host, stats.keys, stats, tmp, figures)
                finally:
                    host.stop()
            if args.sqlite:
                bench_pages(build, os.path.abspath(args.sqlite), tmp, figures)
        summary(builds, figures)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
