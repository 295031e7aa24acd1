#!/usr/bin/env python3
"""The open view's items beside the SOAP list of the same period: the benchmark week and year,
every page at limit=10000 summed, median of several runs, on SQLite (and PostgreSQL when given).
The goal is at most 1.2 times the SOAP list's time.

usage: open_items.py --koltserver K --library L --sqlite DB [--pg host:port:db:user] [--runs N]
"""

import argparse
import json
import os
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_bench import PERIODS, Build, Host, entries_of, timed  # noqa: E402

ITEMS = "/open/v1/collections/publicaties/items?limit=10000&datetime={}/{}"


def get(host, path):
    """The raw body of one GET on a new connection, as the SOAP calls are timed."""
    status, _, data = host.get(path)
    if status != 200:
        raise RuntimeError(f"HTTP {status}: {data[:300]!r}")
    return data


def all_pages(host, van, tot):
    """Every page along the next links: the summed time of the requests (reading the pages'
    JSON for the next link is the client's work, not timed) and the number of features."""
    path = ITEMS.format(van, tot)
    seconds, features = 0.0, 0
    while path:
        t, raw = timed(lambda: get(host, path))
        seconds += t
        page = json.loads(raw)
        features += page["numberReturned"]
        path = next((l["href"].split(str(host.port), 1)[1] for l in page["links"]
                     if l["rel"] == "next"), None)
    return seconds, features


def measure(host, backend, runs):
    for name, van, tot, _ in PERIODS:
        if name not in ("week", "year"):
            continue
        soap = []
        items = []
        for _ in range(runs):
            t, raw = timed(lambda: host.fetch("zr_getpublicatie_lijst", PcsDatumVanaf=van,
                                              PcsDatumTotMet=tot))
            soap.append(t)
            t, features = all_pages(host, van, tot)
            items.append(t)
        s, i = statistics.median(soap), statistics.median(items)
        print(f"{backend:10} {name:5} SOAP list {entries_of(raw):6} entries {s * 1000:8.1f} ms   "
              f"items {features:6} features {i * 1000:8.1f} ms   items / list {i / s:5.2f}"
              f"  (goal <= 1.2)")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--koltserver", required=True)
    ap.add_argument("--library", required=True)
    ap.add_argument("--sqlite", required=True)
    ap.add_argument("--pg")
    ap.add_argument("--runs", type=int, default=3)
    args = ap.parse_args()
    build = Build("now", args.koltserver, args.library)
    backends = [("SQLite", f"Driver=SQLite\nDatabase={args.sqlite}")]
    if args.pg:
        h, port, dbname, user = args.pg.split(":")
        backends.append(("PostgreSQL", f"Driver=PGS\nHost={h}\nPort={port}\nDatabase={dbname}\n"
                                       f"User={user}\nPassword="))
    for backend, lines in backends:
        host = Host(build, lines)
        try:
            measure(host, backend, args.runs)
        finally:
            host.stop()


if __name__ == "__main__":
    main()
