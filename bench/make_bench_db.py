#!/usr/bin/env python3
"""Builds the benchmark database: 50,000 cases (10,000 per module) over five years, with the
demo's share of decisions, procedures, steps, consents and history, as SQLite, and optionally
loads the same rows into PostgreSQL.

usage: make_bench_db.py OUTPUT.db [--cases-per-module N] [--pg "psql connection args" [--load-only]]
  --load-only copies an existing OUTPUT.db into PostgreSQL without generating it again.
"""

import argparse
import datetime as dt
import os
import sqlite3
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "demo"))
import permitgen  # noqa: E402


def load_into_postgres(sqlite_path, psql_args):
    """Recreates the fixture schema in PostgreSQL, copies every table over and indexes it."""
    permitgen.copy_to_postgres(sqlite_path, psql_args)
    psql = permitgen.psql_command(psql_args)
    index = "".join(
        f"CREATE INDEX IF NOT EXISTS ix_{t}_{c} ON {t} ({c});\n" for t, c in INDEXES)
    subprocess.run(psql, input=index + "ANALYZE;\n", text=True, check=True, stdout=subprocess.DEVNULL)


# The production database indexes the date and key columns the service filters on.
INDEXES = [
    ("VWBOUWVERGOBJSTRSP", "DDPUBLAANVRG"), ("VWBOUWVERGOBJSTRSP", "DDBESLUITDATUM"),
    ("VWBOUWVERGOBJSTRSP", "DDPUBLPROC"), ("VWBOUWVERGOBJSTRSP", "DNKEY"),
    ("VWOVVERGSTRAAT", "DDPUBLAANVRG"), ("VWOVVERGSTRAAT", "DDBESLUITDATUM"),
    ("VWOVVERGSTRAAT", "DDPUBLPROC"), ("VWOVVERGSTRAAT", "DNKEY"),
    ("VWHORECAVERGSTRAAT", "DDAANVRAAGDATUM"), ("VWHORECAVERGSTRAAT", "DDDATUMBESLUIT"),
    ("VWHORECAVERGSTRAAT", "DNKEY"),
    ("VWMILVERGOBJSTRAAT", "DDPUBLAANVRG"), ("VWMILVERGOBJSTRAAT", "DNKEY"),
    ("VWOMGVERGOBJSTRAAT", "DDPUBLAANVRG"), ("VWOMGVERGOBJSTRAAT", "DDBESLUITDATUM"),
    ("VWOMGVERGOBJSTRAAT", "DDINGETROKKEN"), ("VWOMGVERGOBJSTRAAT", "DDONTWERPBESL"),
    ("VWOMGVERGOBJSTRAAT", "DNKEY"),
    ("TBTERMIJNBEWSTAPPEN", "DNKEYBOUWVERGUNNINGEN"), ("TBTERMIJNBEWSTAPPEN", "DNKEYOVVERGUNNINGEN"),
    ("TBTERMIJNBEWSTAPPEN", "DNKEYMILVERGUNNINGEN"), ("TBTERMIJNBEWSTAPPEN", "DDAFGEHANDELD"),
    ("VWFRMLOKATIES", "DNKEYPERCEELADRESSEN"), ("VWFRMALLEAANVRAGEN", "DNKEYMODULE"),
    ("VWTOESTEMMINGEN", "DDPUBLPROC"), ("VWTOESTEMMINGEN", "DNKEYOMGVERGUNNINGEN"),
    ("VWBOUWAVRCONTACTEN", "DNKEYBOUWVERGUNNINGEN"), ("VWOVAVRCONTACTEN", "DNKEYOVVERGUNNINGEN"),
    ("VWHORECAAVRCONTACTEN", "DNKEYHORECAVERGUNNINGEN"), ("VWMILVERGAVRCONTACTEN", "DNKEYMILVERGUNNINGEN"),
    ("VWOMGAVRCONTACTEN", "DNKEYOMGVERGUNNINGEN"), ("VWFRMTERMIJNBEWSTAPPEN", "DNKEYBOUWVERGUNNINGEN"),
    ("VWFRMTERMIJNBEWSTAPPEN", "DNKEYOVVERGUNNINGEN"), ("VWFRMTERMIJNBEWSTAPPEN", "DNKEYHORECAVERGUNNINGEN"),
    ("VWFRMTERMIJNBEWSTAPPEN", "DNKEYMILVERGUNNINGEN"), ("VWFRMTERMIJNBEWSTAPPEN", "DNKEYOMGVERGUNNINGEN"),
    ("VWADVIES_INSTANTIE", "DNKEYBOUWVERGUNNINGEN"), ("VWADVIES_INSTANTIE", "DNKEYOMGVERGUNNINGEN"),
    ("TBBOUWCONTACTENNN", "DNKEYBOUWVERGUNNINGEN"), ("TBOMGVERGCONTACTENNN", "DNKEYOMGVERGUNNINGEN"),
    ("TBTOESTEMMINGEN", "DNKEYOMGVERGUNNINGEN"),
]


def add_sqlite_indexes(path):
    db = sqlite3.connect(path)
    tables = {r[0].upper() for r in db.execute("select name from sqlite_master where type='table'")}
    for t, c in INDEXES:
        if t in tables:
            cols = {r[1].upper() for r in db.execute(f"PRAGMA table_info({t})")}
            if c in cols:
                db.execute(f"CREATE INDEX IF NOT EXISTS ix_{t}_{c} ON {t} ({c})")
    db.commit()
    db.execute("ANALYZE")
    db.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("output")
    ap.add_argument("--cases-per-module", type=int, default=10000)
    ap.add_argument("--pg", help="psql connection arguments, e.g. '-h /tmp/pg -p 5433 -U zr -d zr_bench'")
    ap.add_argument("--load-only", action="store_true")
    args = ap.parse_args()
    if args.load_only:
        load_into_postgres(args.output, args.pg)
        return
    sink = permitgen.Sink(args.output)
    permitgen.Generator(sink, seed=5).generate(args.cases_per_module, dt.date(2022, 1, 1), dt.date(2026, 12, 18))
    sink.close()
    add_sqlite_indexes(args.output)
    if args.pg:
        load_into_postgres(args.output, args.pg)


if __name__ == "__main__":
    main()
