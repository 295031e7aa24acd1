"""The demo data loaded into PostgreSQL with the README's one command answers as the SQLite demo
does. Needs the PostgreSQL that scripts/test starts (ZR_PG_*); skipped without it."""

import os
import re
import subprocess
import sys
import unittest
import uuid

import kolt
from kolt import KoltHome, KoltServer, processing_code

PG = {name: os.environ.get("ZR_PG_" + name, "") for name in ("HOST", "PORT", "USER", "DB")}


def psql(database, sql):
    subprocess.run(["psql", "-q", "-v", "ON_ERROR_STOP=1", "-h", PG["HOST"], "-p", PG["PORT"],
                    "-U", PG["USER"], "-d", database, "-c", sql],
                   check=True, capture_output=True, text=True, timeout=60)


def cases(document):
    """(key, module) of every list entry, in order."""
    return [(key, module) for module, key in re.findall(
        r"<Module>(\w)</Module>.*?<Zaaknummer>(\d+)</Zaaknummer>", document)]


@unittest.skipUnless(PG["HOST"], "needs the test PostgreSQL (ZR_PG_HOST)")
class DemoOnPostgresTest(unittest.TestCase):
    def setUp(self):
        self.database = "zr_demo_" + uuid.uuid4().hex[:12]
        psql(PG["DB"] or "postgres", "create database " + self.database)
        self.addCleanup(psql, PG["DB"] or "postgres", "drop database " + self.database)

    def test_the_demo_loads_into_postgresql_in_one_command_and_answers_alike(self):
        with KoltHome(log_level=0) as sqlite_home:
            demo_db = os.path.join(sqlite_home.path, "demo.db")
            subprocess.run([sys.executable, os.path.join(kolt.source_dir(), "demo",
                                                         "make_demo_db.py"), demo_db,
                            "--until", "2026-12-18",
                            "--pg", "postgresql://%s@%s:%s/%s" % (PG["USER"], PG["HOST"],
                                                                  PG["PORT"], self.database)],
                           check=True, capture_output=True, timeout=300)
            sqlite_home.write_ini(service="Omschrijving=Demo\nDll=Zr_Publicatie.so\n"
                                  "Driver=SQLite\nDatabase=" + demo_db)
            with KoltHome(log_level=0, service=(
                    "Omschrijving=Demo\nDll=Zr_Publicatie.so\nDriver=PGS\nHost=%s\nPort=%s\n"
                    "Database=%s\nUser=%s" % (PG["HOST"], PG["PORT"], self.database,
                                              PG["USER"]))) as pg_home, \
                    KoltServer(sqlite_home) as on_sqlite, KoltServer(pg_home) as on_pg:
                expected = on_sqlite.lijst("2026-12-14", "2026-12-20")
                answer = on_pg.lijst("2026-12-14", "2026-12-20")
                self.assertEqual(processing_code(answer), "0", answer)
                self.assertGreater(answer.count("<Aanvraag>"), 5)
                self.assertGreater(len(cases(answer)), 5)
                self.assertEqual(cases(answer), cases(expected))

                for key, module in cases(answer)[:3]:
                    detail = on_pg.detail(key, module)
                    self.assertEqual(processing_code(detail), "0", detail)
                    self.assertEqual(len(detail), len(on_sqlite.detail(key, module)))


if __name__ == "__main__":
    unittest.main()
