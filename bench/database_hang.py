#!/usr/bin/env python3
"""How long calls wait for a PostgreSQL that stops answering, under 25 clients: the phases of
tests/e2e/test_database_hang.py (a private server frozen with SIGSTOP, then its port dropped by
nftables on loopback when run as root), with the latencies the test only bounds.
  bench/database_hang.py [--connect 2] [--statement 2] [--outage 8]
koltserver and the library come from build/ (or ZR_KOLTSERVER, ZR_SERVICE_LIBRARY)."""

import argparse
import os
import statistics
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "e2e"))
import test_database_hang as hang  # noqa: E402
from kolt import KoltHome, KoltServer  # noqa: E402


def spread(values):
    if not values:
        return "-"
    values = sorted(values)
    p90 = values[min(len(values) - 1, int(len(values) * 0.9))]
    return "%.2f / %.2f / %.2f s" % (statistics.median(values), p90, values[-1])


def outcome_name(outcome):
    kind, value = outcome
    if kind == "code":
        return "code " + value
    if kind == "fault" and "statement timeout" in str(value):
        return "fault (statement timeout)"
    return "%s %s" % (kind, str(value)[:60])


def phase(name, pg, stop_answering, answer_again, arguments):
    service = ("Omschrijving=Publicatie\nDll=Zr_Publicatie.so\nDriver=PGS\nHost=127.0.0.1\n"
               "Port=%d\nDatabase=zr_test\nUser=zr\nConnectTimeout=%d\nStatementTimeout=%d"
               % (pg.port, arguments.connect, arguments.statement))
    longest = 2 * (arguments.connect + arguments.statement + hang.CLIENT_GRACE)
    with KoltHome(log_level=0, service=service) as home, KoltServer(home) as server:
        clients = hang.Clients(server, timeout=longest + 60)
        expected = {call[0]: clients.answer(call) for call in (hang.LIST, hang.DETAIL)}
        during, probes, busy = hang.run_outage(server, stop_answering, answer_again,
                                               length=arguments.outage, drain=longest + 10,
                                               timeout=longest + 60)
        _, recovery = hang.answers_again(clients, expected, longest + 30)
    print("## %s (ConnectTimeout=%d, StatementTimeout=%d, %d s, %d clients)"
          % (name, arguments.connect, arguments.statement, arguments.outage, hang.CLIENTS))
    print("calls answered during the outage: %d; median / 90th percentile / longest" % len(during))
    by_outcome = {}
    for _, seconds, outcome, operation in during:
        by_outcome.setdefault((operation, outcome_name(outcome)), []).append(seconds)
    for (operation, outcome), seconds in sorted(by_outcome.items()):
        print("  %-24s %-28s %4d  %s" % (operation, outcome, len(seconds), spread(seconds)))
    for path in ("/health", "/wsdl/IPublicatieZaroService", "/"):
        seconds = [p[1] for p in probes if p[0] == path]
        statuses = sorted({p[2] for p in probes if p[0] == path})
        print("  GET %-30s %4d  %s  status %s" % (path, len(seconds), spread(seconds), statuses))
    print("calls in progress, requests queued %d s after the clients stopped: %s"
          % (longest + 10, busy))
    print("answering as before, /health 200, after the server answers again: %.1f s" % recovery)
    print()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--connect", type=int, default=hang.CONNECT_TIMEOUT)
    parser.add_argument("--statement", type=int, default=hang.STATEMENT_TIMEOUT)
    parser.add_argument("--outage", type=int, default=hang.OUTAGE_SECONDS)
    arguments = parser.parse_args()
    pg = hang.PrivatePostgres()
    try:
        phase("frozen (SIGSTOP)", pg, pg.freeze, pg.thaw, arguments)
        if hang.Partition.available():
            partition = hang.Partition(pg.port)
            try:
                phase("partition (nftables drop)", pg, partition.cut, partition.heal, arguments)
            finally:
                partition.heal()
        else:
            print("partition: skipped (needs root and nft)")
    finally:
        pg.close()


if __name__ == "__main__":
    main()
