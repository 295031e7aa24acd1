#!/usr/bin/env python3
"""Hostile traffic against koltserver on loopback, full size: slow and half-sent connections
beside good clients, whole-database lists at once, with the host's peak resident memory, and
clients that read five years of open data slowly while others ask for a week, and open-data
items that ask for the whole database at once.
  bench/hostile.py --koltserver K --library L --db BENCH.db [--seconds 30] [--only crawl|items]
                   [--answers FILE]
Every loop is bounded in count and time and talks to loopback addresses (127.0.0.0/8) only."""

import argparse
import hashlib
import http.client
import json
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


CRAWL_PATH = "/open/v1/collections/publicaties/items?limit=10000&datetime={}/{}"
WEEK = ("2026-12-14", "2026-12-20")
WEEK_ITEMS = "/open/v1/collections/publicaties/items?limit=1000&datetime={}/{}".format(*WEEK)


def slow_get(port, path, source, rate, stop):
    """One GET from the loopback address source, its answer read at rate bytes a second until
    its end or the time stop: (status, bytes read, "end" | "stopped" | "cut")."""
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    # A small window, so that the reading pace reaches the server instead of the kernel's buffer.
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 64 * 1024)
    s.settimeout(60)
    status, total, first = 0, 0, b""
    try:
        s.bind((source, 0))
        s.connect(("127.0.0.1", port))
        s.sendall(f"GET {path} HTTP/1.1\r\nHost: bench\r\nConnection: close\r\n\r\n".encode())
        step = 0.1
        while time.monotonic() < stop:
            piece = s.recv(max(1, int(rate * step)))
            if not piece:
                return status, total, "end"
            if not status:
                first += piece
                if len(first) >= 12:
                    status = int(first[9:12])
            total += len(piece)
            time.sleep(step)
        return status, total, "stopped"
    except OSError:
        return status, total, "cut"
    finally:
        s.close()


def timed_get(port, path, source):
    """(status, seconds) of one GET from source, its answer read at once to its end."""
    start = time.monotonic()
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.settimeout(60)
    try:
        s.bind((source, 0))
        s.connect(("127.0.0.1", port))
        s.sendall(f"GET {path} HTTP/1.1\r\nHost: bench\r\nConnection: close\r\n\r\n".encode())
        raw = b""
        while True:
            piece = s.recv(1 << 20)
            if not piece:
                break
            raw += piece
        return int(raw[9:12]) if len(raw) >= 12 else 0, time.monotonic() - start
    except OSError:
        return 0, time.monotonic() - start
    finally:
        s.close()


def crawl(host, seconds, addresses, readers=20, rate=60_000):
    """readers clients, from one loopback address or from as many, each reading five years of
    open-data items at rate bytes a second (one that is refused tries again a second later),
    while a SOAP week list and a week of open-data items from another address are timed once a
    second."""
    port = host.port
    stop = time.monotonic() + 5 + seconds
    answers = []  # (status, bytes, ending) per crawling answer
    soap, items = [], []

    def reader(i):
        source = f"127.0.0.{2 + (i % addresses)}"
        while time.monotonic() < stop:
            result = slow_get(port, CRAWL_PATH.format(FIRST, LAST), source, rate, stop)
            answers.append(result)
            if result[0] != 200:
                time.sleep(1)

    def probe():
        # The crawlers first take their heavy calls.
        time.sleep(5)
        while time.monotonic() < stop:
            soap.append(call(port, "zr_getpublicatie_lijst", timeout=60,
                             PcsDatumVanaf=WEEK[0], PcsDatumTotMet=WEEK[1]))
            items.append(timed_get(port, WEEK_ITEMS, "127.0.0.250"))
            time.sleep(1)

    peak = Peak(host)
    threads = [threading.Thread(target=reader, args=(i,)) for i in range(readers)]
    threads.append(threading.Thread(target=probe))
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    statuses = {}
    for status, _, ending in answers:
        key = f"{status} {ending}"
        statuses[key] = statuses.get(key, 0) + 1
    read = sum(b for _, b, _ in answers) / 1e6
    worst = max([t for _, t in soap + items] or [0])

    def summary(results):
        ok = sum(1 for status, _ in results if status == 200)
        times = sorted(t for _, t in results)
        return (f"{ok}/{len(results)} 200, median {statistics.median(times or [0]):.3f} s, "
                f"max {max(times or [0]):.3f} s")

    print(f"{readers} readers at {rate / 1000:.0f} KB/s from {addresses} address(es), "
          f"{seconds} s: their answers {dict(sorted(statuses.items()))}, {read:.1f} MB read; "
          f"SOAP week list {summary(soap)}; open week items {summary(items)}; "
          f"peak RSS {peak.stop():.0f} MiB; goal (week within 2 s) "
          f"{'met' if worst <= 2 else 'missed'}")


ITEMS = "/open/v1/collections/publicaties/items?"
# Single requests whose answers are compared as well: later pages, the filters and a box.
ITEMS_CHECKED = ["datetime=../..&limit=100&offset=20000", "datetime=../..&limit=500&categorie=V",
                 "datetime=../..&limit=300&module=W,M&offset=700",
                 "datetime=../..&limit=200&offset=50&bbox=156000,465000,159000,470000&bbox-crs="
                 "http://www.opengis.net/def/crs/EPSG/0/28992"]


def items_get(port, query, source):
    """(status, seconds, the body without its timeStamp and with the port of its links as PORT, its
    ETag) of one GET of the items: two hosts give the same text for the same answer."""
    start = time.monotonic()
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=600, source_address=(source, 0))
    try:
        conn.request("GET", ITEMS + query)
        resp = conn.getresponse()
        body = resp.read()
        seconds = time.monotonic() - start
        document = json.loads(body) if resp.status == 200 else {}
        document.pop("timeStamp", None)
        text = json.dumps(document).replace(f"127.0.0.1:{port}/", "127.0.0.1:PORT/")
        return resp.status, seconds, text, resp.getheader("ETag")
    except OSError:
        return 0, time.monotonic() - start, "", None
    finally:
        conn.close()


def whole_items(host, concurrent, limit, answers):
    """concurrent items requests for the whole database at once (datetime=../..), each from its
    own loopback address so that none is refused for its address; the host's peak memory and the
    answers' digests, which answers records or compares."""
    port = host.port
    query = f"datetime=../..&limit={limit}"
    results = [None] * concurrent

    def one(i):
        results[i] = items_get(port, query, f"127.0.1.{1 + i}")

    peak = Peak(host)
    threads = [threading.Thread(target=one, args=(i,)) for i in range(concurrent)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    mib = peak.stop()
    ok = sum(1 for r in results if r[0] == 200)
    digests = {hashlib.sha256(r[2].encode()).hexdigest()[:16] for r in results if r[0] == 200}
    answers[query] = sorted(digests)
    goal = 300 if limit == 1 else 1024
    print(f"{concurrent} items at once, {query}: {ok}/{concurrent} 200, slowest "
          f"{max(r[1] for r in results):.1f} s, {len(digests)} distinct answer(s); peak RSS "
          f"{mib:.0f} MiB; goal (below {goal} MiB) {'met' if mib < goal else 'missed'}")


def checked_items(host, answers):
    for query in ITEMS_CHECKED:
        status, seconds, body, _ = items_get(host.port, query, "127.0.0.1")
        answers[query] = [hashlib.sha256(body.encode()).hexdigest()[:16], status]
        print(f"items {query}: {status} in {seconds:.2f} s, "
              f"{len(json.loads(body).get('features', [])) if body else 0} features")


def items(host, recorded):
    """The whole-database items and the checked requests; with recorded (a file), their answers
    are compared with the ones it holds, or written to it when it does not exist yet."""
    answers = {}
    whole_items(host, 40, 1, answers)
    whole_items(host, 20, 10000, answers)
    checked_items(host, answers)
    if not recorded:
        return
    if not os.path.exists(recorded):
        with open(recorded, "w") as f:
            json.dump(answers, f, indent=1)
        print(f"answers recorded in {recorded}")
        return
    with open(recorded) as f:
        before = json.load(f)
    differ = [q for q in answers if before.get(q) != answers[q]]
    print(f"answers against {recorded}: "
          f"{'all the same' if not differ else 'different for ' + ', '.join(differ)}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--koltserver", required=True)
    ap.add_argument("--library", required=True)
    ap.add_argument("--db", required=True)
    ap.add_argument("--seconds", type=int, default=30)
    ap.add_argument("--first", default="2020-01-01", help="the whole database's first day")
    ap.add_argument("--last", default="2026-12-31")
    ap.add_argument("--only", choices=["crawl", "items"],
                    help="run only the slow readers, or only the whole-database items")
    ap.add_argument("--answers", help="file of the items' answer digests to compare with")
    ap.add_argument("--crawl-seconds", type=int, default=60)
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
        if args.only is None:
            attack(host, args.seconds)
            lists(host, 1)
            lists(host, 25)
        if args.only in (None, "items"):
            items(host, args.answers)
        if args.only in (None, "crawl"):
            crawl(host, args.crawl_seconds, addresses=1)
            crawl(host, args.crawl_seconds, addresses=20)
    finally:
        host.stop()


if __name__ == "__main__":
    main()
