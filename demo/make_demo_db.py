#!/usr/bin/env python3
"""Builds the demo's SQLite database: a fictional municipality with about a hundred cases per
module over the autumn of 2026, so that the week of 14 to 20 December 2026 has a real list.
With --pg the same rows are loaded into a PostgreSQL database as well (its tables are made
anew); the database is named by a libpq connection string or URI.

usage: make_demo_db.py OUTPUT.db [--pg CONNINFO]
  e.g. make_demo_db.py /tmp/demo.db --pg postgresql://zaro@localhost/zaro
"""

import argparse
import datetime as dt
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import permitgen  # noqa: E402


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("output")
    parser.add_argument("--pg", metavar="CONNINFO",
                        help="PostgreSQL database to load, e.g. postgresql://zaro@localhost/zaro")
    args = parser.parse_args()
    sink = permitgen.Sink(args.output)
    permitgen.Generator(sink).generate(100, dt.date(2026, 9, 1), dt.date(2026, 12, 18))
    sink.close()
    if args.pg:
        permitgen.copy_to_postgres(args.output, ["-d", args.pg])


if __name__ == "__main__":
    main()
