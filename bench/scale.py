#!/usr/bin/env python3
"""Reads beyond one database and one koltserver, measured on one machine.

Replica: a koltserver on the primary and one on its hot standby (scripts/pg standby), the
detail's throughput of 25 clients for ten seconds on each, in turn, twice (wrk with the POST
script of run_bench.py), and the version-row writes the standby refused meanwhile (its log).

Cache: two koltservers on the primary behind packaging/nginx/koltserver.conf (TLS on loopback,
as tests/e2e/test_reverse_proxy.py runs it), and behind the same configuration with its cache
switched off, each with NGINX_WORKERS workers; one items page and the feed under wrk at 100 connections for 20 s each: the
rate through the cache against the rate without, and how many requests reached the instances and
statements the database per max-age (OpenData_MaxAge set to MAX_AGE seconds; koltserver's
metrics and pg_stat_statements).

usage: scale.py --koltserver PATH --library PATH --pg HOST:PORT:DB:USER
                --standby HOST:PORT --standby-log PATH
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "e2e"))

from run_bench import MODULE_VIEWS, Host, PgStats, detail_throughput, run_wrk  # noqa: E402

MAX_AGE = 10
NGINX_WORKERS = 4
CONNECTIONS = 100
SECONDS = 20
PAGES = [("items page", "/open/v1/collections/publicaties/items"
                        "?datetime=2026-12-01/2026-12-31&limit=100"),
         ("feed", "/open/v1/feed?dagen=14")]
# Counts wrk's answers by status; wrk reads a thread's globals by name.
# Each request comes from one of 1,000 clients (X-Forwarded-For, which nginx passes on behind its
# own address and koltserver reads behind a trusted proxy), so that the host's bound of four heavy
# open-data calls per client does not decide the rate; the cache's key ignores it.
STATUS_SCRIPT = r"""
local threads = {}
counts = {}
function setup(thread) table.insert(threads, thread) end
function request()
  local client = string.format("10.0.%d.%d", math.random(0, 3), math.random(1, 250))
  return wrk.format(nil, nil, {["X-Forwarded-For"] = client})
end
function response(status, headers, body) counts[status] = (counts[status] or 0) + 1 end
function done(summary, latency, requests)
  local total = {}
  for _, thread in ipairs(threads) do
    for status, n in pairs(thread:get("counts")) do total[status] = (total[status] or 0) + n end
  end
  for status, n in pairs(total) do io.write(string.format("STATUS %d %d\n", status, n)) end
end
"""
REFUSED = re.compile(r"ERROR:  cannot execute (?:INSERT|UPDATE) in a read-only transaction")


class Build:
    def __init__(self, koltserver, library):
        self.name, self.koltserver, self.library = "now", koltserver, library


def service_lines(host, port, db, user):
    return f"Driver=PGS\nHost={host}\nPort={port}\nDatabase={db}\nUser={user}"


def refused(log):
    with open(log, errors="replace") as f:
        return len(REFUSED.findall(f.read()))


def bench_replica(build, pg, standby, standby_log, stats, tmp):
    host, port, db, user = pg
    calls = [(m, k) for m in MODULE_VIEWS for k in stats.keys(MODULE_VIEWS[m], 60)]
    servers = {"primary": Host(build, service_lines(host, port, db, user)),
               "standby": Host(build, service_lines(standby[0], standby[1], db, user))}
    try:
        print("\n### Detail on the primary and on its hot standby, 25 clients, 10 s each\n")
        print("| database | round | calls/s | failed | refused version-row writes |")
        print("|---|---:|---:|---:|---:|")
        for m, k in calls[:20]:
            for server in servers.values():
                server.fetch("zr_getpublicatie_detail", PcsSleutel=k, PcsModule=m)
        rates = {name: [] for name in servers}
        for round_ in (1, 2):
            for name, server in servers.items():
                before = refused(standby_log)
                rate, failed, _, _, _ = detail_throughput(server, calls, tmp)
                rates[name].append(rate)
                print(f"| {name} | {round_} | {rate:,.0f} | {failed} | "
                      f"{refused(standby_log) - before} |")
        best = {name: max(r) for name, r in rates.items()}
        print(f"\nstandby / primary (best rounds): {best['standby'] / best['primary']:.2f}; "
              f"refused version-row writes on the standby since it started: "
              f"{refused(standby_log)}")
    finally:
        for server in servers.values():
            server.stop()


def upstream_requests(servers):
    """The open-data answers the instances gave so far, by HTTP status."""
    by_status = {}
    for server in servers:
        _, _, body = server.get("/metrics")
        for status, value in re.findall(
                rb'^koltserver_open_requests_total\{[^}]*status="(\d+)"[^}]*\} (\S+)$', body,
                re.M):
            by_status[status.decode()] = by_status.get(status.decode(), 0) + float(value)
    return by_status


def wrk_statuses(url, script):
    """(answers by status, wall seconds) of one wrk run."""
    args = ["wrk", "-t4", f"-c{CONNECTIONS}", f"-d{SECONDS}s", "--timeout", "30s", "-s", script,
            url]
    t0 = time.perf_counter()
    out = subprocess.run(args, check=True, capture_output=True, text=True).stdout
    wall = time.perf_counter() - t0
    return {int(k): int(v) for k, v in re.findall(r"^STATUS (\d+) (\d+)$", out, re.M)}, wall


def since(now, before):
    return {k: v - before.get(k, 0) for k, v in now.items() if v - before.get(k, 0)}


def bench_cache(build, pg, stats, tmp):
    from test_reverse_proxy import Nginx
    host, port, db, user = pg
    subprocess.run(stats.psql[:-1] + ["-d", db, "-qc",
                   "delete from TBINITIALISATIE where DVITEM = 'OpenData_MaxAge';"
                   "insert into TBINITIALISATIE (DVSECTIE, DVITEM, DFNUMBER2) values "
                   f"('RuVo-Publicatielijst', 'OpenData_MaxAge', {MAX_AGE})"], check=True)
    trusted = "TrustedProxies=127.0.0.1\n"
    servers = [Host(build, service_lines(host, port, db, user), server_lines=trusted)
               for _ in range(2)]
    cached = Nginx([s.port for s in servers])
    uncached = Nginx([s.port for s in servers])
    for proxy in (cached, uncached):
        # The test runs one worker; a server in front of a site runs one per core it may use.
        main_conf = os.path.join(proxy.folder, "nginx.conf")
        with open(main_conf) as f:
            text = f.read()
        with open(main_conf, "w") as f:
            f.write(text.replace("worker_processes 1;", f"worker_processes {NGINX_WORKERS};"))
    conf = os.path.join(uncached.folder, "koltserver.conf")
    with open(conf) as f:
        text = f.read()
    with open(conf, "w") as f:
        f.write(text.replace("proxy_cache koltserver_open;", "proxy_cache off;"))
    script = os.path.join(tmp, "statuses.lua")
    with open(script, "w") as f:
        f.write(STATUS_SCRIPT)
    print(f"\n### nginx in front of two koltservers, {CONNECTIONS} connections, {SECONDS} s, "
          f"max-age {MAX_AGE} s\n")
    print("| page | without cache | with cache | ratio | requests reaching koltserver per "
          "max-age | statements per max-age | statements per uncached request |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    try:
        with cached, uncached:
            for label, path in PAGES:
                url = "/publicatie" + path
                for proxy in (uncached, cached):
                    status, _ = proxy.get(url)
                    if status != 200:
                        raise RuntimeError(f"{label}: HTTP {status}")
                asked0 = upstream_requests(servers)
                stats.reset()
                answers_off, wall_off = wrk_statuses(uncached.url(url), script)
                statements_off, _ = stats.totals()
                off = since(upstream_requests(servers), asked0)
                # Past the instances' heavy slots the host answers 503; the rate counted is of
                # pages.
                pages_off = answers_off.get(200, 0) / wall_off
                per_request = statements_off / max(1.0, off.get("200", 0))
                time.sleep(MAX_AGE)  # the entry kept above has expired: the run starts stale
                asked0 = upstream_requests(servers)
                stats.reset()
                rate_on, bad_on, _, _ = run_wrk(cached.url(url), SECONDS, CONNECTIONS, 4)
                statements_on, _ = stats.totals()
                on = since(upstream_requests(servers), asked0)
                windows = SECONDS / MAX_AGE
                if bad_on:
                    raise RuntimeError(f"{label}: {bad_on} failed requests through the cache")
                print(f"| {label} | {pages_off:,.0f}/s (answers by status {answers_off}) | "
                      f"{rate_on:,.0f}/s | {rate_on / pages_off:.0f}× | "
                      f"{sum(on.values()) / windows:.1f} ({on}) | {statements_on / windows:.1f} | "
                      f"{per_request:.1f} |")
    finally:
        for server in servers:
            server.stop()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--koltserver", required=True)
    ap.add_argument("--library", required=True)
    ap.add_argument("--pg", required=True, help="HOST:PORT:DB:USER of the primary")
    ap.add_argument("--standby", required=True, help="HOST:PORT")
    ap.add_argument("--standby-log", required=True)
    ap.add_argument("--only", choices=("replica", "cache"))
    args = ap.parse_args()
    pg = args.pg.split(":")
    stats = PgStats(*pg)
    build = Build(args.koltserver, args.library)
    with tempfile.TemporaryDirectory(prefix="zr-scale-") as tmp:
        if args.only != "cache":
            bench_replica(build, pg, args.standby.split(":"), args.standby_log, stats, tmp)
        if args.only != "replica":
            bench_cache(build, pg, stats, tmp)


if __name__ == "__main__":
    main()
