"""koltserver --check: one line per check, exit 0 only when all is in order, never a password."""

import os
import subprocess
import unittest

import kolt
from kolt import KoltHome


def check(home):
    done = subprocess.run([kolt.koltserver_path(), "--home", home.path, "--check"],
                          capture_output=True, text=True, timeout=120)
    return done.returncode, done.stdout + done.stderr


class CheckTest(unittest.TestCase):
    def test_reports_each_problem_with_what_to_do(self):
        cases = [
            # (name, how the home is broken, exit code, a line the output must hold)
            ("in order", lambda home: None, 0, "ok   [Publicatie] logged on to the database"),
            ("readable by all", lambda home: os.chmod(os.path.join(home.path, "KOLT.INI"), 0o644),
             1, "KOLT.INI is readable by every user"),
            ("no database", lambda home: home.write_ini(
                service="Omschrijving=P\nDll=Zr_Publicatie.so\nDriver=SQLite\n"
                        "Database=/nonexistent/x.db"),
             1, "FAIL [Publicatie] cannot log on to the database"),
            ("missing view", lambda home: home.execute("DROP TABLE VWOVVERGSTRAAT"), 1,
             "FAIL [Publicatie] table or view VWOVVERGSTRAAT is missing"),
            ("missing column", lambda home: home.execute(
                "ALTER TABLE TBPROCEDURES DROP COLUMN DVPROCNAAM"),
             1, "FAIL [Publicatie] TBPROCEDURES lacks the column(s) DVPROCNAAM"),
            ("modules", lambda home: home.setting("Modules", dvstring="B,O"), 1,
             "FAIL [Publicatie] settings RuVo-Publicatielijst: Modules='B,O'"),
        ]
        for name, breaking, code, line in cases:
            with self.subTest(name), KoltHome(log_level=0) as home:
                breaking(home)
                if name != "readable by all":
                    os.chmod(os.path.join(home.path, "KOLT.INI"), 0o600)
                returncode, output = check(home)
                self.assertEqual(returncode, code, output)
                self.assertIn(line, output)
                if code == 0:
                    self.assertNotIn("FAIL", output)

    def test_never_shows_a_password(self):
        with KoltHome(log_level=0) as home:
            password = "Geheim-Wachtwoord-42"
            enciphered = subprocess.run(
                [kolt.koltserver_path(), "--home", home.path, "--encrypt"], input=password + "\n",
                capture_output=True, text=True, timeout=30).stdout.strip()
            home.password = enciphered
            home.write_ini()
            os.chmod(os.path.join(home.path, "KOLT.INI"), 0o600)
            returncode, output = check(home)
            self.assertEqual(returncode, 0, output)
            self.assertNotIn(password, output)
            self.assertNotIn(enciphered, output)


if __name__ == "__main__":
    unittest.main()
