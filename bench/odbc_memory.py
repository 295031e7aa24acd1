#!/usr/bin/env python3
"""Memory of a list read through ODBC: the host's peak resident memory against the bytes read.

On the benchmark municipality loaded into PostgreSQL (make_bench_db.py), gives the building-permit view a
column of unknown size (text) that every case row carries, filled with multi-byte text, fills
its VARCHAR(100) street names to their limit with two-byte characters, and lists one year
through ODBC (psqlODBC) and natively. Reports the bytes of text the list's case rows hold, the
host's peak resident memory, and whether it stays within 3 x the bytes read + 32 MiB.

bench/odbc_memory runs it on a fresh private PostgreSQL.

usage: odbc_memory.py --koltserver PATH --library PATH --pg HOST:PORT:DB:USER:SOCKET
                      [--text-kib N]
"""

import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_bench import Host, code_of, timed  # noqa: E402

PERIOD = ("2025-01-01", "2025-12-31")


def psql(args, sql):
    return subprocess.check_output(args + ["-Atc", sql], text=True).strip()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--koltserver", required=True)
    ap.add_argument("--library", required=True)
    ap.add_argument("--pg", required=True, help="HOST:PORT:DB:USER:SOCKET")
    ap.add_argument("--text-kib", type=int, default=64, help="size of the long text per case")
    a = ap.parse_args()
    host, port, db, user, socket_dir = a.pg.split(":")
    args = ["psql", "-q", "-h", socket_dir, "-p", port, "-U", user, "-d", db]
    # "ë€" is five bytes: two characters of two and three bytes, so pieces end on odd offsets.
    repeat = a.text_kib * 1024 // 5
    psql(args, "alter table VWBOUWVERGOBJSTRSP add column if not exists DVTOELICHTING text")
    psql(args, f"update VWBOUWVERGOBJSTRSP set DVTOELICHTING = repeat('ë€', {repeat}),"
               " DVOBJSTRAAT = repeat('ë', 100)")
    where = (f"(DDPUBLAANVRG between '{PERIOD[0]}' and '{PERIOD[1]}')"
             f" or (DDBESLUITDATUM between '{PERIOD[0]}' and '{PERIOD[1]}')"
             f" or (DDPUBLPROC between '{PERIOD[0]}' and '{PERIOD[1]}')")
    text_bytes = int(psql(args, "select coalesce(sum(octet_length(DVTOELICHTING)"
                                " + octet_length(DVOBJSTRAAT)), 0) from VWBOUWVERGOBJSTRSP"
                                f" where {where}"))
    print(f"list {PERIOD[0]} .. {PERIOD[1]}: building-permit rows hold {text_bytes / 2**20:.1f} MiB"
          f" of text ({a.text_kib} KiB per case)")
    limit_kib = (3 * text_bytes + 32 * 2**20) // 1024
    ok = True
    for name, lines in [
        ("ODBC (psqlODBC)", f"Driver=sql\nOdbcDriver=PostgreSQL Unicode\nHost={socket_dir}\n"
                            f"Database={db}\nUser={user}\nPassword="),
        ("native (libpq)", f"Driver=PGS\nHost={host}\nPort={port}\nDatabase={db}\nUser={user}\n"
                           "Password="),
    ]:
        server = Host(a.koltserver, a.library, lines)
        try:
            idle = server.rss_kib("VmRSS")
            seconds, doc = timed(lambda: server.call("zr_getpublicatie_lijst",
                                                     PcsDatumVanaf=PERIOD[0],
                                                     PcsDatumTotMet=PERIOD[1]))
            peak = server.rss_kib("VmHWM")
        finally:
            server.stop()
        within = peak <= limit_kib
        ok = ok and (within or not name.startswith("ODBC"))
        print(f"  {name:16} code {code_of(doc)}, {doc.count('<Aanvraag>')} entries,"
              f" {seconds:.2f} s, idle {idle / 1024:.0f} MiB, peak {peak / 1024:.0f} MiB"
              f" (limit {limit_kib / 1024:.0f} MiB: {'within' if within else 'OVER'})")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
