#!/usr/bin/env python3
"""What the database kinds cost: a list read through ODBC, and the detail on a read-only replica.

On the benchmark municipality loaded into PostgreSQL (make_bench_db.py):

1. ODBC memory. The building-permit view gets a column of unknown size (text) that every case
   row carries, filled with multi-byte text, and its VARCHAR(100) street names are filled to
   their limit with two-byte characters. A year's list runs through ODBC (psqlODBC) and natively;
   reported are the bytes of text the list's case rows hold, the host's peak resident memory, and
   whether it stays within 3 x the bytes read + 32 MiB.
2. Read-only replica. The detail's throughput at 25 clients (wrk, 10 s) under the writable
   owner, against a role that may only read and against one whose transactions are read-only,
   both with the version row missing, so that every call would take the insert path; the goal is
   at least 90 % of the writable figure.

bench/databases runs it on a fresh private PostgreSQL.

usage: databases.py --koltserver PATH --library PATH --pg HOST:PORT:DB:USER:SOCKET [--text-kib N]
"""

import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_bench import (MODULE_VIEWS, Build, Host, PgStats, code_of,  # noqa: E402
                       detail_throughput, entries_of, timed)

PERIOD = ("2025-01-01", "2025-12-31")


def odbc_memory(build, psql, host, port, db, user, socket_dir, text_kib):
    # "ë€" is five bytes: characters of two and three bytes, so pieces end on odd offsets.
    repeat = text_kib * 1024 // 5
    psql("alter table VWBOUWVERGOBJSTRSP add column if not exists DVTOELICHTING text")
    psql(f"update VWBOUWVERGOBJSTRSP set DVTOELICHTING = repeat('ë€', {repeat}),"
         " DVOBJSTRAAT = repeat('ë', 100)")
    where = " or ".join(f"({c} between '{PERIOD[0]}' and '{PERIOD[1]}')"
                        for c in ("DDPUBLAANVRG", "DDBESLUITDATUM", "DDPUBLPROC"))
    text_bytes = int(psql("select coalesce(sum(octet_length(DVTOELICHTING)"
                          " + octet_length(DVOBJSTRAAT)), 0) from VWBOUWVERGOBJSTRSP"
                          f" where {where}"))
    limit_kib = (3 * text_bytes + 32 * 2**20) // 1024
    print(f"\n### ODBC memory: list {PERIOD[0]} .. {PERIOD[1]}, building-permit rows hold"
          f" {text_bytes / 2**20:.1f} MiB of text ({text_kib} KiB per case)\n")
    print("| path | code | entries | seconds | idle MiB | peak MiB | limit MiB | within |")
    print("|---|---|---:|---:|---:|---:|---:|---|")
    within_odbc = False
    for name, lines in [
        ("ODBC (psqlODBC)", f"Driver=sql\nOdbcDriver=PostgreSQL Unicode\nHost={socket_dir}\n"
                            f"Database={db}\nUser={user}\nPassword="),
        ("native (libpq)", f"Driver=PGS\nHost={host}\nPort={port}\nDatabase={db}\nUser={user}\n"
                           "Password="),
    ]:
        server = Host(build, lines)
        try:
            idle = server.status_kib("VmRSS")
            seconds, raw = timed(lambda: server.fetch("zr_getpublicatie_lijst",
                                                      PcsDatumVanaf=PERIOD[0],
                                                      PcsDatumTotMet=PERIOD[1]))
            peak = server.status_kib("VmHWM")
        finally:
            server.stop()
        within = peak <= limit_kib
        within_odbc = within_odbc or (within and name.startswith("ODBC"))
        print(f"| {name} | {code_of(raw)} | {entries_of(raw)} | {seconds:.2f} | {idle / 1024:.0f}"
              f" | {peak / 1024:.0f} | {limit_kib / 1024:.0f} | {'yes' if within else 'no'} |")
    psql("alter table VWBOUWVERGOBJSTRSP drop column DVTOELICHTING")
    return within_odbc


def read_only_replica(build, psql, host, port, db, user):
    stats = PgStats(host, port, db, user)
    calls = [(m, k) for m in MODULE_VIEWS for k in stats.keys(MODULE_VIEWS[m], 60)]
    for role, extra in [("zr_bench_select", ""),
                        ("zr_bench_readonly", "alter role zr_bench_readonly set"
                                              " default_transaction_read_only = on;")]:
        psql(f"drop owned by {role}; drop role if exists {role}" if psql(
            f"select count(*) from pg_roles where rolname = '{role}'") != "0" else "select 1")
        grant = "select" if role == "zr_bench_select" else "select, insert, update"
        psql(f"create role {role} login; grant {grant} on all tables in schema public to {role};"
             + extra)
    print("\n### Read-only replica: detail calls/s at 25 clients, version row missing\n")
    print("| role | calls/s | failed | of writable |")
    print("|---|---:|---:|---:|")
    rates = {}
    with tempfile.TemporaryDirectory() as tmp:
        for role in (user, "zr_bench_select", "zr_bench_readonly"):
            psql("delete from TBINITIALISATIE where upper(DVITEM) = 'VERSIENUMMER'")
            server = Host(build, f"Driver=PGS\nHost={host}\nPort={port}\nDatabase={db}\n"
                                 f"User={role}\nPassword=")
            try:
                server.fetch("zr_getpublicatie_detail", PcsSleutel=calls[0][1],
                             PcsModule=calls[0][0])  # warm-up
                rate, failed, _, _, _ = detail_throughput(server, calls, tmp)
            finally:
                server.stop()
            rates[role] = rate
            share = rate / rates[user]
            print(f"| {'writable owner' if role == user else role} | {rate:.0f} | {failed} |"
                  f" {share:.0%} |")
    return all(rates[r] >= 0.9 * rates[user] for r in ("zr_bench_select", "zr_bench_readonly"))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--koltserver", required=True)
    ap.add_argument("--library", required=True)
    ap.add_argument("--pg", required=True, help="HOST:PORT:DB:USER:SOCKET")
    ap.add_argument("--text-kib", type=int, default=64, help="size of the long text per case")
    a = ap.parse_args()
    host, port, db, user, socket_dir = a.pg.split(":")
    build = Build("now", a.koltserver, a.library)
    args = ["psql", "-q", "-h", socket_dir, "-p", port, "-U", user, "-d", db, "-Atc"]

    def psql(sql):
        return subprocess.check_output(args + [sql], text=True).strip()

    memory_ok = odbc_memory(build, psql, host, port, db, user, socket_dir, a.text_kib)
    replica_ok = read_only_replica(build, psql, host, port, db, user)
    print(f"\nODBC memory within 3 x bytes + 32 MiB: {'yes' if memory_ok else 'no'};"
          f" read-only replica >= 90 % of writable: {'yes' if replica_ok else 'no'}")
    return 0 if memory_ok and replica_ok else 1


if __name__ == "__main__":
    sys.exit(main())
