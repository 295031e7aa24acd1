#!/usr/bin/env python3
"""Builds the demo's SQLite database: a fictional municipality with about a hundred cases per
module over the autumn of 2026, so that the week of 14 to 20 December 2026 has a real list.

usage: make_demo_db.py OUTPUT.db
"""

import datetime as dt
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import permitgen  # noqa: E402


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sink = permitgen.Sink(sys.argv[1])
    permitgen.Generator(sink).generate(100, dt.date(2026, 9, 1), dt.date(2026, 12, 18))
    sink.close()


if __name__ == "__main__":
    main()
