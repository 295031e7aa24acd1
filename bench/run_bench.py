#!/usr/bin/env python3
"""Times the list and the detail over HTTP against koltserver on a benchmark database.

For each backend (SQLite file, PostgreSQL) it starts koltserver on a private home and reports:
  list, per period (week, month, year): entries, median response time, database statements
  per entry (PostgreSQL: from the server's transaction counter), and the host's peak resident
  memory above its idle size;
  detail: median and 99th-percentile response time of single calls, and the throughput of
  25 concurrent clients with the number of failed calls.

usage: run_bench.py --koltserver PATH --library PATH [--sqlite DB] [--pg HOST:PORT:DB:USER:SOCKET]
"""

import argparse
import concurrent.futures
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
import threading
import time
import xml.etree.ElementTree as ET

NS = "urn:PublicatieZaroServiceIntf-IPublicatieZaroService"
PERIODS = [("week", "2026-12-07", "2026-12-13", 15), ("month", "2026-11-01", "2026-11-30", 7),
           ("year", "2025-01-01", "2025-12-31", 3)]
MODULE_VIEWS = {"B": "VWBOUWVERGOBJSTRSP", "O": "VWOVVERGSTRAAT", "H": "VWHORECAVERGSTRAAT",
                "M": "VWMILVERGOBJSTRAAT", "W": "VWOMGVERGOBJSTRAAT"}


def envelope(operation, **params):
    body = "".join(f"<{k}>{v}</{k}>" for k, v in params.items())
    return (f'<?xml version="1.0" encoding="utf-8"?>'
            f'<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/">'
            f'<soap:Body><ns:{operation} xmlns:ns="{NS}">{body}</ns:{operation}></soap:Body>'
            f'</soap:Envelope>').encode()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Host:
    def __init__(self, koltserver, library, service_lines):
        self.home = tempfile.mkdtemp(prefix="zr-bench-")
        self.port = free_port()
        os.makedirs(os.path.join(self.home, "WebServices"))
        shutil.copy(library, os.path.join(self.home, "WebServices", "Zr_Publicatie.so"))
        with open(os.path.join(self.home, "KOLT.INI"), "w") as f:
            f.write(f"[KoltServer]\nListenAddress=127.0.0.1\nPort={self.port}\nWebServicesMap=WebServices\n"
                    f"[Log]\nLevel=0\n[WebServices]\nBench=1\n[Bench]\nOmschrijving=Benchmark\n"
                    f"Dll=Zr_Publicatie.so\n{service_lines}\n")
        self.proc = subprocess.Popen([koltserver, "--home", self.home], stderr=subprocess.DEVNULL)
        deadline = time.time() + 20
        while time.time() < deadline:
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=0.2).close()
                return
            except OSError:
                time.sleep(0.05)
        raise RuntimeError("koltserver did not start")

    def rss_kib(self, field):
        with open(f"/proc/{self.proc.pid}/status") as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
        return 0

    def call(self, operation, **params):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=300)
        conn.request("POST", "/soap/IPublicatieZaroService", envelope(operation, **params),
                     {"Content-Type": "text/xml; charset=utf-8", "SOAPAction": f'"{NS}#{operation}"'})
        resp = conn.getresponse()
        data = resp.read()
        conn.close()
        if resp.status != 200:
            raise RuntimeError(f"HTTP {resp.status}: {data[:300]!r}")
        ret = ET.fromstring(data).find(".//return")
        return ret.text or ""

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=30)
        shutil.rmtree(self.home, ignore_errors=True)


def timed(fn):
    t0 = time.perf_counter()
    result = fn()
    return time.perf_counter() - t0, result


def code_of(doc):
    m = re.search(r"<Verwerkingscode>(\d+)</Verwerkingscode>", doc)
    return m.group(1) if m else "?"


class PgCounter:
    def __init__(self, host, port, db, user):
        self.args = ["psql", "-h", host, "-p", port, "-U", user, "-d", db, "-Atc"]
        self.db = db

    def statements(self):
        sql = f"select xact_commit + xact_rollback from pg_stat_database where datname = '{self.db}'"
        time.sleep(0.6)  # the statistics collector reports with a short delay
        return int(subprocess.check_output(self.args + [sql], text=True).strip())

    def keys(self, view, n):
        out = subprocess.check_output(self.args + [f"select dnkey from {view} order by random() limit {n}"], text=True)
        return [int(x) for x in out.split()]


def bench_backend(name, host, keys_of, counter):
    print(f"\n## {name}\n")
    idle = host.rss_kib("VmRSS")
    print("| list | entries | median ms | runs | statements per entry |")
    print("|---|---:|---:|---:|---:|")
    for label, van, tm, runs in PERIODS:
        host.call("zr_getpublicatie_lijst", PcsDatumVanaf=van, PcsDatumTotMet=tm)  # warm-up
        times, doc = [], ""
        for _ in range(runs):
            t, doc = timed(lambda: host.call("zr_getpublicatie_lijst", PcsDatumVanaf=van, PcsDatumTotMet=tm))
            times.append(t)
        entries = doc.count("<Aanvraag>")
        per_entry = "n/a"
        if counter:
            before = counter.statements()
            host.call("zr_getpublicatie_lijst", PcsDatumVanaf=van, PcsDatumTotMet=tm)
            per_entry = f"{(counter.statements() - before) / max(entries, 1):.1f}"
        print(f"| {label} {van}..{tm} (code {code_of(doc)}) | {entries} | "
              f"{statistics.median(times) * 1000:.0f} | {runs} | {per_entry} |")
    peak = host.rss_kib("VmHWM")
    print(f"\nresident memory: idle {idle / 1024:.1f} MiB, peak {peak / 1024:.1f} MiB, "
          f"peak above idle {(peak - idle) / 1024:.1f} MiB")

    calls = [(m, k) for m in MODULE_VIEWS for k in keys_of(MODULE_VIEWS[m], 60)]
    random.Random(1).shuffle(calls)
    for m, k in calls[:20]:
        host.call("zr_getpublicatie_detail", PcsSleutel=k, PcsModule=m)  # warm-up
    times = []
    for m, k in calls:
        t, doc = timed(lambda: host.call("zr_getpublicatie_detail", PcsSleutel=k, PcsModule=m))
        times.append(t)
    times.sort()
    p99 = times[min(len(times) - 1, int(len(times) * 0.99))]
    print(f"\ndetail: {len(times)} calls, median {statistics.median(times) * 1000:.1f} ms, "
          f"p99 {p99 * 1000:.1f} ms")

    stop_at = time.time() + 10
    done, failed = [0], [0]
    lock = threading.Lock()

    def client(i):
        j = i
        while time.time() < stop_at:
            m, k = calls[j % len(calls)]
            j += 25
            try:
                ok = code_of(host.call("zr_getpublicatie_detail", PcsSleutel=k, PcsModule=m)) == "0"
            except Exception:  # a failed call is counted, not fatal
                ok = False
            with lock:
                done[0] += 1
                failed[0] += 0 if ok else 1

    t0 = time.perf_counter()
    with concurrent.futures.ThreadPoolExecutor(25) as pool:
        list(pool.map(client, range(25)))
    elapsed = time.perf_counter() - t0
    print(f"detail, 25 concurrent clients: {done[0] / elapsed:.0f} calls/s over {elapsed:.1f} s, "
          f"{failed[0]} failed")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--koltserver", required=True)
    ap.add_argument("--library", required=True)
    ap.add_argument("--sqlite")
    ap.add_argument("--pg", help="HOST:PORT:DB:USER")
    args = ap.parse_args()
    if args.sqlite:
        db = sqlite3.connect(args.sqlite)

        def sqlite_keys(view, n):
            return [r[0] for r in db.execute(f"select dnkey from {view} order by random() limit {n}")]

        host = Host(args.koltserver, args.library, f"Driver=SQLite\nDatabase={os.path.abspath(args.sqlite)}")
        try:
            bench_backend("SQLite", host, sqlite_keys, None)
        finally:
            host.stop()
    if args.pg:
        h, port, dbname, user = args.pg.split(":")
        counter = PgCounter(h, port, dbname, user)
        host = Host(args.koltserver, args.library,
                    f"Driver=PGS\nHost={h}\nPort={port}\nDatabase={dbname}\nUser={user}\nPassword=")
        try:
            bench_backend("PostgreSQL (loopback)", host, counter.keys, counter)
        finally:
            host.stop()


if __name__ == "__main__":
    sys.exit(main())
