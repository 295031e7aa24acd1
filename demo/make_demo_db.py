#!/usr/bin/env python3
"""Builds the demo's SQLite database: a fictional municipality with about a hundred cases per
module over the 16 weeks up to the day the database is made (or up to --until), so that the
last week has a real list and the open view's feed and map show recent cases.
With --pg the same rows are loaded into a PostgreSQL database as well (its tables are made
anew); the database is named by a libpq connection string or URI.

usage: make_demo_db.py OUTPUT.db [--until YYYY-MM-DD] [--pg CONNINFO]
  e.g. make_demo_db.py /tmp/demo.db --pg postgresql://zaro@localhost/zaro
"""

import argparse
import datetime as dt
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import permitgen  # noqa: E402

# The cases are received over the weeks before the last day; nothing happens after it.
WEEKS = 16


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("output")
    parser.add_argument("--until", type=dt.date.fromisoformat, default=dt.date.today(),
                        metavar="YYYY-MM-DD",
                        help="the last day of the data (default: today), for a fixed database")
    parser.add_argument("--pg", metavar="CONNINFO",
                        help="PostgreSQL database to load, e.g. postgresql://zaro@localhost/zaro")
    args = parser.parse_args()
    sink = permitgen.Sink(args.output)
    permitgen.Generator(sink).generate(100, args.until - dt.timedelta(weeks=WEEKS), args.until)
    sink.close()
    if args.pg:
        permitgen.copy_to_postgres(args.output, ["-d", args.pg])


if __name__ == "__main__":
    main()
