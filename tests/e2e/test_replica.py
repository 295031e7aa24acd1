"""A streaming replica in hot standby, made with pg_basebackup -R from a private primary
(scripts/pg start and standby): koltserver pointed at the standby answers every SOAP operation
and every open-data request as the one pointed at the primary does, byte for byte; the standby
refuses the version row once, and calls starting together, further calls and a reload of the
same KOLT.INI do not ask it again; a reload that names the primary writes the row at once.
Skipped without PostgreSQL's server programs (Debian's postgresql package)."""

import datetime
import glob
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zoneinfo

import kolt
from kolt import KoltHome, KoltServer, processing_code

BINDIR = (sorted(glob.glob("/usr/lib/postgresql/*/bin")) or [""])[-1]
HAS_SERVER = all(os.path.exists(os.path.join(BINDIR, p)) for p in ("initdb", "pg_basebackup"))
PUBLIC_URL = "https://www.gemeente.example/publicatie"
ITEMS = "/open/v1/collections/publicaties/items"
REFUSED = re.compile(r"ERROR:  cannot execute (?:INSERT|UPDATE) in a read-only transaction")
LITERAL = "/soap/IPublicatieZaroServiceLiteral"


def scripts_pg(*arguments):
    out = subprocess.run([os.path.join(kolt.source_dir(), "scripts", "pg")] + list(arguments),
                         check=True, capture_output=True, text=True, timeout=180).stdout
    return dict(re.findall(r"(\w+)=(\S+)", out))


def literal_envelope(operation, **arguments):
    """A document/literal wrapped request."""
    parts = "".join("<ns:{0}>{1}</ns:{0}>".format(k, v) for k, v in arguments.items())
    return ('<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body>'
            '<ns:{0} xmlns:ns="{1}">{2}</ns:{0}></soap:Body></soap:Envelope>').format(
                operation, kolt.NAMESPACE, parts).encode()


@unittest.skipUnless(HAS_SERVER, "needs PostgreSQL's initdb and pg_basebackup")
class ReplicaTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="zr-replica-")
        os.chmod(cls.folder, 0o755)  # as root the servers run as postgres
        cls.primary_dir = os.path.join(cls.folder, "primary")
        cls.standby_dir = os.path.join(cls.folder, "standby")
        cls.ports = (kolt.free_port(), kolt.free_port())
        try:
            cls.primary = scripts_pg("start", cls.primary_dir, str(cls.ports[0]))
            cls.psql(cls.primary_dir, cls.ports[0], "postgres", "create database zr_replica")
            subprocess.run([sys.executable, os.path.join(kolt.source_dir(), "demo",
                                                         "make_demo_db.py"),
                            os.path.join(cls.folder, "demo.db"), "--pg",
                            "postgresql://zr@127.0.0.1:%d/zr_replica" % cls.ports[0]],
                           check=True, capture_output=True, timeout=300)
            # Made after the data, as a replica of a running permit database is: the standby
            # follows the primary's WAL from then on.
            scripts_pg("standby", cls.primary_dir, cls.standby_dir, str(cls.ports[1]))
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        for folder in (cls.standby_dir, cls.primary_dir):
            subprocess.run([os.path.join(kolt.source_dir(), "scripts", "pg"), "stop", folder],
                           capture_output=True, timeout=120)
        shutil.rmtree(cls.folder, ignore_errors=True)

    @staticmethod
    def psql(folder, port, database, sql):
        return subprocess.run([os.path.join(BINDIR, "psql"), "-h", folder, "-p", str(port),
                               "-U", "zr", "-d", database, "-qAtX", "-v", "ON_ERROR_STOP=1",
                               "-c", sql], check=True, capture_output=True, text=True,
                              timeout=60).stdout.strip()

    def on_primary(self, sql):
        return self.psql(self.primary_dir, self.ports[0], "zr_replica", sql)

    def on_standby(self, sql):
        return self.psql(self.standby_dir, self.ports[1], "zr_replica", sql)

    def standby_log(self):
        with open(os.path.join(self.standby_dir, "server.log"), errors="replace") as f:
            return f.read()

    def home(self, port):
        home = KoltHome(log_level=1, service=self.section(port))
        path = os.path.join(home.path, "KOLT.INI")
        with open(path) as f:
            text = f.read()
        # One public address for both, so that their open answers and ETags compare.
        with open(path, "w") as f:
            f.write(text.replace("[KoltServer]", "[KoltServer]\r\nPublicUrl=" + PUBLIC_URL, 1))
        return home

    @staticmethod
    def section(port):
        return ("Omschrijving=Publicatie\nDll=Zr_Publicatie.so\nDriver=PGS\nHost=127.0.0.1\n"
                "Port=%d\nDatabase=zr_replica\nUser=zr" % port)

    def wait_for_standby(self, sql, expected):
        deadline = time.monotonic() + 30
        while self.on_standby(sql) != expected:
            self.assertLess(time.monotonic(), deadline, "the standby did not replay " + sql)
            time.sleep(0.05)

    def reload(self, server):
        before = len(server.stderr())
        server.process.send_signal(signal.SIGHUP)
        deadline = time.monotonic() + 20
        while "KOLT.INI reloaded" not in server.stderr()[before:]:
            self.assertLess(time.monotonic(), deadline, server.stderr())
            time.sleep(0.02)

    def test_the_standby_answers_as_the_primary_and_refuses_the_version_row_once(self):
        self.assertEqual(self.on_standby("select pg_is_in_recovery()"), "t")
        with self.home(self.ports[0]) as primary_home, self.home(self.ports[1]) as standby_home, \
                KoltServer(primary_home) as primary, KoltServer(standby_home) as standby:
            refused_before = len(REFUSED.findall(self.standby_log()))
            errors_before = self.standby_log().count("ERROR:")
            lijst = primary.lijst(*self.week())
            self.assertEqual(processing_code(lijst), "0", lijst)
            version = "select DVSTRING from TBINITIALISATIE where DVITEM = 'Versienummer'"
            written = self.on_primary(version)
            self.assertNotEqual(written, "")
            self.wait_for_standby(version, written)

            # Calls starting together find nothing known of the standby: one of them tries.
            cases = re.findall(r"<Module>(\w)</Module>.*?<Zaaknummer>(\d+)</Zaaknummer>", lijst)
            self.assertGreater(len(cases), 5)
            self.burst(standby, cases)
            self.compare_soap(primary, standby, cases)
            self.compare_open(primary, standby, cases)
            # A reload of the same file keeps what the service learnt of the standby.
            self.reload(standby)
            self.burst(standby, cases)
            log = self.standby_log()
            self.assertEqual(len(REFUSED.findall(log)) - refused_before, 1, log[-3000:])
            # And nothing else failed there.
            self.assertEqual(log.count("ERROR:") - errors_before, 1, log[-3000:])
            metrics = standby.get("/metrics").text
            self.assertRegex(metrics, r'koltserver_database_errors_total\{kind="statement"\} 1\b')
            self.assertRegex(metrics, r'koltserver_database_errors_total\{kind="logon"\} 0\b')

            # Pointed at the primary, the first call writes the row: the standby's refusal
            # belongs to the standby.
            self.on_primary("update TBINITIALISATIE set DVSTRING = 'oud' where DVITEM = "
                            "'Versienummer'")
            standby_home.write_ini(service=self.section(self.ports[0]))
            with open(os.path.join(standby_home.path, "KOLT.INI")) as f:
                text = f.read()
            with open(os.path.join(standby_home.path, "KOLT.INI"), "w") as f:
                f.write(text.replace("[KoltServer]", "[KoltServer]\r\nPublicUrl=" + PUBLIC_URL,
                                     1))
            self.reload(standby)
            self.assertEqual(processing_code(standby.lijst(*self.week())), "0")
            self.assertEqual(self.on_primary(version), written)

    @staticmethod
    def week():
        """The four weeks up to today, which the demo fills."""
        today = datetime.datetime.now(zoneinfo.ZoneInfo("Europe/Amsterdam")).date()
        return str(today - datetime.timedelta(days=28)), str(today)

    def burst(self, server, cases, threads=20, calls=3):
        failures = []
        start = threading.Barrier(threads)

        def client(n):
            try:
                start.wait()
                for i in range(calls):
                    module, key = cases[(n + i) % len(cases)]
                    detail = server.detail(key, module)
                    if processing_code(detail) != "0":
                        failures.append(detail[:500])
            except Exception as e:  # reported below, in the test's thread
                failures.append(repr(e))

        workers = [threading.Thread(target=client, args=(n,)) for n in range(threads)]
        for w in workers:
            w.start()
        for w in workers:
            w.join(120)
        self.assertEqual(failures, [])

    def compare_soap(self, primary, standby, cases):
        week = self.week()
        requests = [(kolt.ENDPOINT, kolt.envelope("zr_getpublicatie_lijst", PcsDatumVanaf=week[0],
                                                  PcsDatumTotMet=week[1]),
                     kolt.soap_action("zr_getpublicatie_lijst")),
                    (LITERAL, literal_envelope("zr_getpublicatie_lijst", PcsDatumVanaf=week[0],
                                               PcsDatumTotMet=week[1]),
                     kolt.soap_action("zr_getpublicatie_lijst"))]
        modules = {}
        for module, key in cases:
            modules.setdefault(module, key)
        for module, key in modules.items():
            requests.append((kolt.ENDPOINT, kolt.envelope("zr_getpublicatie_detail",
                                                          PcsSleutel=key, PcsModule=module),
                             kolt.soap_action("zr_getpublicatie_detail")))
            requests.append((LITERAL, literal_envelope("zr_getpublicatie_detail",
                                                       PcsSleutel=key, PcsModule=module),
                             kolt.soap_action("zr_getpublicatie_detail")))
        for path, body, action in requests:
            answers = [server.post(body, action, path) for server in (primary, standby)]
            self.assertEqual([a.status for a in answers], [200, 200], answers[1].text[:500])
            self.assertIn("Verwerkingscode&gt;0&lt;", answers[1].text)
            self.assertEqual(answers[1].body, answers[0].body, path)

    def compare_open(self, primary, standby, cases):
        module, key = cases[0]
        paths = ["/open/v1/", "/open/v1/conformance", "/open/v1/api", "/open/v1/openapi.json",
                 "/open/v1/dcat", "/open/v1/collections", "/open/v1/collections/publicaties",
                 ITEMS, ITEMS + "?limit=5&offset=3&module=B,W", ITEMS + "/%s-%s" % (module, key),
                 "/open/v1/feed?dagen=30", "/open/v1/feed.atom", "/kaart", "/health"]
        for path in paths:
            answers = [server.get(path) for server in (primary, standby)]
            self.assertEqual([a.status for a in answers], [200, 200],
                             (path, answers[1].text[:500]))
            if path == "/health":
                self.assertEqual(json.loads(answers[1].body)["status"], "ok")
                continue
            # The ETag is taken over the answer without its moment of writing.
            self.assertEqual(answers[1].header("etag"), answers[0].header("etag"), path)


if __name__ == "__main__":
    unittest.main()
