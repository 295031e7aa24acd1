"""koltserver --check: one line per check, exit 0 only when nothing failed, never a password;
and what a start says of the same mistakes."""

import os
import socket
import subprocess
import unittest

import kolt
from kolt import KoltHome, KoltServer

PG = {name: os.environ.get("ZR_PG_" + name, "") for name in ("HOST", "PORT", "USER", "DB")}


def check(home, env=None, as_user=()):
    done = subprocess.run(list(as_user) + [kolt.koltserver_path(), "--home", home.path, "--check"],
                          capture_output=True, text=True, timeout=120, env=env)
    return done.returncode, done.stdout + done.stderr


def add_lines(home, section, *lines):
    """Adds lines to the top of a section of the home's KOLT.INI."""
    path = os.path.join(home.path, "KOLT.INI")
    with open(path, newline="") as f:
        text = f.read()
    head = "[%s]\r\n" % section
    assert head in text, text
    with open(path, "w", newline="") as f:
        f.write(text.replace(head, head + "".join(line + "\r\n" for line in lines), 1))


def nonlocal_bind():
    try:
        with open("/proc/sys/net/ipv4/ip_nonlocal_bind") as f:
            return f.read().strip() != "0"
    except OSError:
        return False


def hold_port(home):
    """A listener on the home's port, as another program would hold it, until the home goes."""
    holder = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    holder.bind(("127.0.0.1", home.port()))
    holder.listen(1)
    home.holder = holder


class CheckTest(unittest.TestCase):
    def test_reports_each_problem_with_what_to_do(self):
        cases = [
            # (name, how the home is broken, exit code, a line the output must hold; {ini} and
            # {port} stand for the home's KOLT.INI and port)
            ("in order", lambda home: None, 0, "ok   [Publicatie] logged on to the database"),
            ("readable by all", lambda home: os.chmod(os.path.join(home.path, "KOLT.INI"), 0o644),
             1, "KOLT.INI is readable by every user"),
            # Without a log the cause of a failed logon is the one the log would get.
            ("no database", lambda home: home.write_ini(
                service="Omschrijving=P\nDll=Zr_Publicatie.so\nDriver=SQLite\n"
                        "Database=/nonexistent/x.db"),
             1, "FAIL [Publicatie] cannot log on to the database: database file not found: "
                "/nonexistent/x.db; KOLT.INI [Publicatie] Database\n"),
            ("unknown driver", lambda home: home.write_ini(
                service="Omschrijving=P\nDll=Zr_Publicatie.so\nDriver=Oracle\nDatabase=x"),
             1, "FAIL [Publicatie] cannot log on to the database: Driver 'Oracle' is none of Ora, "
                "Ora TNS, Ora NET, sql, MSS, PGS, PGR, SQLite; KOLT.INI [Publicatie] Driver\n"),
            # A mistyped key means its default: a warning, the check still passes.
            ("unknown key", lambda home: add_lines(home, "KoltServer", "Prot=18090"), 0,
             "WARN {ini}:2: [KoltServer] Prot = \"18090\": unknown key, ignored; did you mean "
             "Port?\n"),
            ("unknown service key", lambda home: add_lines(home, "Publicatie", "Databse=x.db"), 0,
             "WARN {ini}:14: [Publicatie] Databse = \"x.db\": unknown key, ignored; did you mean "
             "Database?\n"),
            ("port held by another program", hold_port, 1,
             "FAIL cannot listen on 127.0.0.1:{port}: Address already in use: give [KoltServer] "
             "ListenAddress an address of this machine"),
            ("address of another machine",
             lambda home: add_lines(home, "KoltServer", "ListenAddress=192.0.2.1"), 1,
             "FAIL cannot listen on 192.0.2.1:{port}: Cannot assign requested address"),
            ("spool folder missing",
             lambda home: add_lines(home, "KoltServer", "SpoolMap=/nonexistent-zr-spool"), 1,
             "FAIL cannot use /nonexistent-zr-spool for spool files: No such file or directory: "
             "name a folder the service may write in [KoltServer] SpoolMap\n"),
            ("log folder missing", lambda home: add_lines(
                home, "Log", "Level=1", "Bestand=/nonexistent-zr/Zr_Publicatie.log"), 1,
             "FAIL [Publicatie] log file /nonexistent-zr/Zr_Publicatie.log is not used: its "
             "folder /nonexistent-zr/ cannot be reached: No such file or directory\n"),
            ("no log, no log folder needed", lambda home: add_lines(
                home, "Log", "Level=0", "Bestand=/nonexistent-zr/Zr_Publicatie.log"), 0,
             "ok   [Publicatie] no log ([Log] Level=0)\n"),
            ("trusted proxy no network", lambda home: add_lines(
                home, "KoltServer", "TrustedProxies=127.0.0.1, 10.0.0.0/33"), 1,
             "FAIL [Publicatie] KOLT.INI [KoltServer] TrustedProxies: 10.0.0.0/33 is no address "
             "or network; it is left out\n"),
            ("public url no url", lambda home: add_lines(
                home, "KoltServer", "PublicUrl=www.example.nl/publicatie"), 1,
             "FAIL [Publicatie] KOLT.INI [KoltServer] PublicUrl: www.example.nl/publicatie is no "
             "http:// or https:// URL"),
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
                if name == "address of another machine" and nonlocal_bind():
                    self.skipTest("this machine binds addresses it does not have")
                breaking(home)
                if hasattr(home, "holder"):
                    self.addCleanup(home.holder.close)
                if name != "readable by all":
                    os.chmod(os.path.join(home.path, "KOLT.INI"), 0o600)
                returncode, output = check(home)
                self.assertEqual(returncode, code, output)
                self.assertIn(line.format(ini=os.path.join(home.path, "KOLT.INI"),
                                          port=home.port()), output)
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

    def test_a_kolt_ini_it_may_not_read_names_the_reason_and_the_user(self):
        with KoltHome(log_level=0) as home:
            ini = os.path.join(home.path, "KOLT.INI")
            os.chmod(ini, 0o600)
            os.chmod(home.path, 0o755)
            # As root every file is readable: the check then runs as a user without rights.
            as_user = (("setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups")
                       if os.geteuid() == 0 else ())
            if not as_user:
                os.chmod(ini, 0o000)
            user = "nobody" if as_user else subprocess.run(
                ["id", "-un"], capture_output=True, text=True).stdout.strip()
            returncode, output = check(home, as_user=as_user)
            self.assertEqual(returncode, 1, output)
            self.assertIn("FAIL cannot open %s: Permission denied (koltserver runs as user %s, "
                          "uid " % (ini, user), output)

    @unittest.skipUnless(PG["HOST"], "needs the test PostgreSQL (ZR_PG_HOST)")
    def test_postgresql_without_a_port_takes_libpqs_default(self):
        with KoltHome(log_level=0, service=(
                "Omschrijving=P\nDll=Zr_Publicatie.so\nDriver=PGS\nHost=%s\nDatabase=%s\n"
                "User=%s" % (PG["HOST"], PG["DB"] or "postgres", PG["USER"]))) as home:
            os.chmod(os.path.join(home.path, "KOLT.INI"), 0o600)
            # The test server listens on a port of its own, which only PGPORT names.
            returncode, output = check(home, env=dict(os.environ, PGPORT=PG["PORT"]))
            self.assertIn("ok   [Publicatie] logged on to the database\n", output)
            returncode, output = check(home, env=dict(os.environ, PGPORT="1"))
            self.assertIn("port 1 failed", output)
            self.assertIn("; KOLT.INI [Publicatie] Host, Port\n", output)


class StartWarningsTest(unittest.TestCase):
    def test_a_start_serves_and_warns_of_what_check_fails_on(self):
        with KoltHome(log_level=1) as home:
            add_lines(home, "KoltServer", "Prot=18090", "TrustedProxies=10.0.0.0/33",
                      "PublicUrl=ftp://x")
            add_lines(home, "Log", "Bestand=/nonexistent-zr/Zr_Publicatie.log")
            ini = os.path.join(home.path, "KOLT.INI")
            with KoltServer(home) as server:
                self.assertEqual(server.get("/wsdl/IPublicatieZaroService").status, 200)
                stderr = server.stderr()
            for line in (
                    "koltserver: warning: %s:2: [KoltServer] Prot = \"18090\": unknown key, "
                    "ignored; did you mean Port?\n" % ini,
                    "Zr_Publicatie: warning: KOLT.INI [KoltServer] TrustedProxies: 10.0.0.0/33 is "
                    "no address or network; it is left out\n",
                    "Zr_Publicatie: warning: KOLT.INI [KoltServer] PublicUrl: ftp://x is no "
                    "http:// or https:// URL",
                    "Zr_Publicatie: warning: log file /nonexistent-zr/Zr_Publicatie.log is not "
                    "used: its folder /nonexistent-zr/ cannot be reached"):
                self.assertIn(line, stderr)


if __name__ == "__main__":
    unittest.main()
