#!/usr/bin/env python3
"""Hostile traffic against koltserver on loopback, full size: slow and half-sent connections
beside good clients, and whole-database lists at once, with the host's peak resident memory.
  bench/hostile.py --koltserver K --library L --db BENCH.db [--seconds 30]
Every loop is bounded in count and time and talks to 127.0.0.1 only."""

import argparse
import http.client
import os
import socket
import statistics
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_bench import Build, Host, SOAP_PATH, envelope, soap_headers  # noqa: E402


SIZES = []
FIRST, LAST = "2020-01-01", "2026-12-31"


class Peak:
    """Samples the host's resident memory every 50 ms."""

    def __init__(self, host):
        self.host, self.peak, self.running = host, 0, True
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while self.running:
            self.peak = max(self.peak, self.host.status_kib("VmRSS"))
            time.sleep(0.05)

    def stop(self):
        self.running = False
        self.thread.join()
        return self.peak / 1024


def call(port, operation, timeout=120, **params):
    """Status and seconds of one call on its own connection; the answer is read and dropped, its
    size kept in SIZES."""
    start = time.monotonic()
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
    try:
        conn.request("POST", SOAP_PATH, envelope(operation, **params).encode(),
                     soap_headers(operation))
        resp = conn.getresponse()
        size = 0
        while True:
            piece = resp.read(1 << 20)
            if not piece:
                break
            size += len(piece)
        SIZES.append(size)
        return resp.status, time.monotonic() - start
    except OSError:
        return 0, time.monotonic() - start
    finally:
        conn.close()


def p99(values):
    return statistics.quantiles(values, n=100)[98] if len(values) >= 2 else (values or [0])[0]


def attack(host, seconds, half_open=1000, drippers=200, clients=4):
    port = host.port
    held = []
    for _ in range(half_open):
        s = socket.create_connection(("127.0.0.1", port))
        s.sendall(f"POST {SOAP_PATH} HTTP/1.1\r\nHost: x\r\nContent-Length: 1048576\r\n\r\n".encode()
                  + b"x" * 1024)
        held.append(s)
    drip = [socket.create_connection(("127.0.0.1", port)) for _ in range(drippers)]
    stop = time.monotonic() + seconds
    results = []

    def dripping():
        text = f"POST {SOAP_PATH} HTTP/1.1\r\nHost: x\r\n".encode()
        at = 0
        while time.monotonic() < stop:
            for s in list(drip):
                try:
                    s.send(text[at % len(text):at % len(text) + 1])
                except OSError:
                    drip.remove(s)
                    s2 = socket.create_connection(("127.0.0.1", port))
                    drip.append(s2)
            at += 1
            time.sleep(3)

    def good(i):
        while time.monotonic() < stop:
            if i % 2:
                results.append(call(port, "zr_getpublicatie_lijst", PcsDatumVanaf="2026-12-14",
                                    PcsDatumTotMet="2026-12-20"))
            else:
                results.append(call(port, "zr_getpublicatie_detail", PcsSleutel="1",
                                    PcsModule="B"))

    peak = Peak(host)
    threads = [threading.Thread(target=dripping)] + [
        threading.Thread(target=good, args=(i,)) for i in range(clients)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for s in held + drip:
        s.close()
    ok = sum(1 for status, _ in results if status == 200)
    print(f"attack {seconds}s: {half_open} half-open + {drippers} dripping connections; good calls "
          f"{ok}/{len(results)} answered 200, p99 {p99([t for _, t in results]):.3f} s; "
          f"peak RSS {peak.stop():.0f} MiB")


def lists(host, concurrent, seconds_cap=600):
    port = host.port
    results, details = [], []
    done = threading.Event()

    def one():
        results.append(call(port, "zr_getpublicatie_lijst", timeout=seconds_cap,
                            PcsDatumVanaf=FIRST, PcsDatumTotMet=LAST))

    def detail():
        while not done.is_set():
            details.append(call(port, "zr_getpublicatie_detail", PcsSleutel="1", PcsModule="B"))

    peak = Peak(host)
    watcher = threading.Thread(target=detail)
    watcher.start()
    threads = [threading.Thread(target=one) for _ in range(concurrent)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    done.set()
    watcher.join()
    ok = sum(1 for status, _ in results if status == 200)
    print(f"{concurrent} whole-database list(s) of {max(SIZES) / 1e6:.1f} MB: {ok}/{len(results)} "
          f"answered 200, slowest "
          f"{max(t for _, t in results):.1f} s; peak RSS {peak.stop():.0f} MiB; detail meanwhile "
          f"{sum(1 for s, _ in details if s == 200)}/{len(details)} 200, "
          f"p99 {p99([t for _, t in details]):.3f} s")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--koltserver", required=True)
    ap.add_argument("--library", required=True)
    ap.add_argument("--db", required=True)
    ap.add_argument("--seconds", type=int, default=30)
    ap.add_argument("--first", default="2020-01-01", help="the whole database's first day")
    ap.add_argument("--last", default="2026-12-31")
    args = ap.parse_args()
    global FIRST, LAST
    FIRST, LAST = args.first, args.last
    # The host runs in a folder of its own, where a relative path would name no database (and
    # every list would be a short error answer).
    db = os.path.abspath(args.db)
    host = Host(Build("now", args.koltserver, args.library), f"Driver=SQLite\nDatabase={db}")
    try:
        idle = host.status_kib("VmRSS") / 1024
        print(f"idle RSS {idle:.0f} MiB")
        attack(host, args.seconds)
        lists(host, 1)
        lists(host, 25)
    finally:
        host.stop()


if __name__ == "__main__":
    main()
