"""A PostgreSQL that stops for five seconds while 25 clients call: once it is back, every call
answers as before the outage, although the connections the service had pooled died with it; and
the metrics count every failed logon of an outage and show the database down and back.
Runs its own private PostgreSQL (scripts/pg), so other tests keep theirs."""

import glob
import os
import shutil
import subprocess
import tempfile
import threading
import time
import unittest

import kolt
from kolt import KoltHome, KoltServer, envelope, processing_code, result_text, soap_action
from test_metrics import scrape

CLIENTS = 25
OUTAGE_SECONDS = 5


def pg_script(*arguments):
    return subprocess.run([os.path.join(kolt.source_dir(), "scripts", "pg")] + list(arguments),
                          check=True, capture_output=True, text=True, timeout=120).stdout


@unittest.skipUnless(glob.glob("/usr/lib/postgresql/*/bin/pg_ctl"), "needs PostgreSQL")
class DatabaseOutageTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="zr-e2e-pg-")
        os.chmod(self.folder, 0o755)
        self.port = kolt.free_port()
        pg_script("start", self.folder, str(self.port))
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        self.addCleanup(pg_script, "stop", self.folder)
        for name in (os.path.join(kolt.source_dir(), "tests", "fixtures", "schema.sql"),
                     os.path.join(os.path.dirname(os.path.abspath(__file__)), "settings.sql")):
            subprocess.run(["psql", "-q", "-v", "ON_ERROR_STOP=1", "-h", self.folder, "-p",
                            str(self.port), "-U", "zr", "-d", "zr_test", "-f", name],
                           check=True, capture_output=True, timeout=120)

    def service(self):
        return ("Omschrijving=Publicatie\nDll=Zr_Publicatie.so\nDriver=PGS\nHost=127.0.0.1\n"
                "Port=%d\nDatabase=zr_test\nUser=zr" % self.port)

    def test_calls_after_the_database_is_back_all_answer_as_before(self):
        with KoltHome(log_level=0, service=self.service()) as home, KoltServer(home) as server:
            body = envelope("zr_getpublicatie_lijst", PcsDatumVanaf="2009-01-01",
                            PcsDatumTotMet="2009-01-31")
            headers = {"Content-Type": "text/xml; charset=utf-8",
                       "SOAPAction": soap_action("zr_getpublicatie_lijst")}

            def answer():
                response = server.request("POST", kolt.ENDPOINT, body, headers, timeout=60)
                code = processing_code(result_text(response.body)) if response.status == 200 else None
                return response.status, code

            expected = answer()
            self.assertEqual(expected[0], 200)
            calls = []  # (started, status, code)
            lock = threading.Lock()
            stop = threading.Event()

            def client():
                while not stop.is_set():
                    started = time.monotonic()
                    try:
                        status, code = answer()
                    except Exception as e:  # noqa: BLE001 - recorded, judged below
                        status, code = repr(e), None
                    with lock:
                        calls.append((started, status, code))

            threads = [threading.Thread(target=client) for _ in range(CLIENTS)]
            for t in threads:
                t.start()
            try:
                time.sleep(1.5)
                pg_script("stop", self.folder)
                time.sleep(OUTAGE_SECONDS)
                pg_script("start", self.folder, str(self.port))
                back = time.monotonic()
                time.sleep(3)
            finally:
                stop.set()
                for t in threads:
                    t.join()

            before = [c for c in calls if c[0] < back - OUTAGE_SECONDS - 1]
            after = [c for c in calls if c[0] >= back]
            self.assertTrue(before and after, "too few calls: %d" % len(calls))
            wrong = [c for c in after if (c[1], c[2]) != expected]
            self.assertEqual(wrong[:5], [], "%d of %d calls after the outage" % (len(wrong), len(after)))

    def test_the_metrics_count_the_outage_and_show_the_database_down_and_back(self):
        with KoltHome(log_level=0, service=self.service()) as home, KoltServer(home) as server:
            item = "/open/v1/collections/publicaties/items/B-1"

            def detail():
                return processing_code(server.detail("1", "B"))

            def metrics():
                samples = scrape(server)[1]
                return lambda name, **labels: samples.get((name, tuple(sorted(labels.items()))))

            self.assertEqual(detail(), "700")
            value = metrics()
            self.assertEqual(value("koltserver_database_up"), 1)
            self.assertEqual(value("koltserver_database_errors_total", kind="logon"), 0)
            statements = value("koltserver_database_errors_total", kind="statement")

            pg_script("stop", self.folder)
            # Every call answers: a processing code, a problem document, a failed health check.
            self.assertEqual([detail() for _ in range(3)], ["200"] * 3)
            self.assertEqual(server.get(item).status, 503)
            self.assertEqual(server.get("/health").status, 503)
            value = metrics()
            self.assertEqual(value("koltserver_database_up"), 0)
            self.assertEqual(value("koltserver_database_errors_total", kind="logon"), 5)
            self.assertEqual(value("koltserver_soap_calls_total",
                                   operation="zr_getpublicatie_detail", code="200"), 3)
            self.assertEqual(value("koltserver_open_requests_total",
                                   operation="open_item", status="503"), 1)

            pg_script("start", self.folder, str(self.port))
            # The pooled connections died with the server; the next logons find it again.
            self.assertEqual(detail(), "700")
            value = metrics()
            self.assertEqual(value("koltserver_database_up"), 1)
            self.assertEqual(value("koltserver_database_errors_total", kind="logon"), 5)
            self.assertEqual(value("koltserver_database_errors_total", kind="statement"),
                             statements)


if __name__ == "__main__":
    unittest.main()
