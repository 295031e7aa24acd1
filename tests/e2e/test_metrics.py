"""GET /metrics: the Prometheus text format, counting the SOAP calls by operation and processing
code, the open view's requests by operation and HTTP status, their durations, failed database
work by kind, the database state, the server's own state and the process's figures; the text
passes promtool, and the example alert rules name only what the service serves."""

import os
import re
import shutil
import subprocess
import time
import unittest

from prometheus_client.parser import text_string_to_metric_families

import kolt
from kolt import KoltHome, KoltServer, envelope

RULES = os.path.join(kolt.source_dir(), "packaging", "prometheus", "koltserver-rules.yml")
RULE_TESTS = os.path.join(kolt.source_dir(), "packaging", "prometheus", "koltserver-rules_test.yml")


def scrape(server):
    response = server.get("/metrics")
    if response.status != 200:
        raise AssertionError("HTTP %d: %s" % (response.status, response.text))
    samples = {}
    for family in text_string_to_metric_families(response.text):
        for sample in family.samples:
            samples[(sample.name, tuple(sorted(sample.labels.items())))] = sample.value
    return response, samples


class MetricsTest(unittest.TestCase):
    def test_counts_calls_by_operation_and_code_and_reports_the_server(self):
        with KoltHome(log_level=0) as home, KoltServer(home) as server:
            server.lijst("2009-01-01", "2009-01-31")  # 0
            server.detail("1", "B")  # 700: no such case
            server.detail("", "B")  # 300: no key
            server.get("/wsdl/IPublicatieZaroService")
            items = "/open/v1/collections/publicaties/items"
            for path, status in ((items + "?datetime=2009-01-01/2009-01-31", 200),  # 0
                                 (items + "?datetime=gisteren", 400),
                                 (items + "/B-99999999", 404),  # 700
                                 ("/open/v1/feed.atom", 200),  # 0
                                 ("/open/v1/conformance", 200),  # reads no cases
                                 ("/open/v1/nothing", 404)):
                self.assertEqual(server.get(path).status, status, path)
            home.execute("DROP TABLE TBINITIALISATIE")
            fault = server.post(envelope("zr_getpublicatie_lijst", PcsDatumVanaf="2009-01-01",
                                         PcsDatumTotMet="2009-01-31"))
            self.assertEqual(fault.status, 500)

            response, samples = scrape(server)
            self.assertTrue(response.header("Content-Type").startswith("text/plain; version=0.0.4"))

            def value(name, **labels):
                return samples.get((name, tuple(sorted(labels.items()))))

            def family(name, *labels):
                return {tuple(dict(key)[label] for label in labels): n
                        for (sample, key), n in samples.items() if sample == name}

            # Exactly these: the open view counts in its own family, with its HTTP status.
            self.assertEqual(family("koltserver_soap_calls_total", "operation", "code"),
                             {("zr_getpublicatie_lijst", "0"): 1,
                              ("zr_getpublicatie_lijst", "fault"): 1,
                              ("zr_getpublicatie_detail", "700"): 1,
                              ("zr_getpublicatie_detail", "300"): 1})
            self.assertEqual(family("koltserver_open_requests_total", "operation", "status"),
                             {("open_items", "200"): 1, ("open_items", "400"): 1,
                              ("open_item", "404"): 1, ("open_feed", "200"): 1,
                              ("none", "200"): 1, ("none", "404"): 1})
            durations = "koltserver_soap_call_duration_seconds"
            for operation in ("zr_getpublicatie_lijst", "zr_getpublicatie_detail"):
                self.assertEqual(value(durations + "_count", operation=operation), 2)
                self.assertEqual(value(durations + "_bucket", operation=operation, le="+Inf"), 2)
                self.assertGreater(value(durations + "_sum", operation=operation), 0)
            self.assertEqual(value("koltserver_open_request_duration_seconds_count",
                                   operation="open_items"), 2)
            self.assertEqual(value("koltserver_http_responses_total", status="200"), 7)
            self.assertEqual(value("koltserver_http_responses_total", status="400"), 1)
            self.assertEqual(value("koltserver_http_responses_total", status="404"), 2)
            self.assertEqual(value("koltserver_http_responses_total", status="500"), 1)
            # The fault's statement and those the same call swallowed (its version row, its
            # settings read one at a time); no logon failed.
            self.assertEqual(value("koltserver_database_errors_total", kind="logon"), 0)
            self.assertGreaterEqual(value("koltserver_database_errors_total", kind="statement"), 2)
            self.assertEqual(value("koltserver_database_up"), 1)
            self.assertEqual(value("koltserver_busy_answers_total"), 0)
            self.assertEqual(value("koltserver_calls_in_progress"), 0)
            self.assertGreaterEqual(value("koltserver_open_connections"), 1)
            self.assertEqual(value("koltserver_request_threads"), 25)
            self.assertEqual(value("koltserver_requests_queued"), 0)
            # The library's own lines: its database pool, idle once the calls are answered.
            pool = "koltserver_database_pool_connections"
            self.assertGreaterEqual(value(pool, state="idle"), 1)
            self.assertEqual(value(pool, state="in_use"), 0)
            self.assertEqual(value("koltserver_database_pool_limit"), 25)
            # The process's own figures, under the names of Prometheus's process collector.
            self.assertGreater(value("process_resident_memory_bytes"), 0)
            self.assertGreaterEqual(value("process_virtual_memory_bytes"),
                                    value("process_resident_memory_bytes"))
            self.assertGreater(value("process_cpu_seconds_total"), 0)
            self.assertGreaterEqual(value("process_open_fds"), 4)  # at least a client's socket
            self.assertGreaterEqual(value("process_max_fds"), value("process_open_fds"))
            started = value("process_start_time_seconds")
            self.assertTrue(time.time() - 120 < started <= time.time(), started)

    @unittest.skipUnless(shutil.which("promtool"), "needs promtool (Debian package prometheus)")
    def test_promtool_accepts_the_text_and_the_rules_name_only_served_metrics(self):
        with KoltHome(log_level=0) as home, KoltServer(home) as server:
            server.lijst("2009-01-01", "2009-01-31")
            server.get("/open/v1/collections/publicaties/items?datetime=2009-01-01/2009-01-31")
            server.get("/health")
            text = server.get("/metrics").text
        linted = subprocess.run(["promtool", "check", "metrics"], input=text, text=True,
                                capture_output=True, timeout=60)
        self.assertEqual((linted.returncode, linted.stdout + linted.stderr), (0, ""))

        checked = subprocess.run(["promtool", "check", "rules", RULES], text=True,
                                 capture_output=True, timeout=60)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        tested = subprocess.run(["promtool", "test", "rules", RULE_TESTS], text=True,
                                capture_output=True, timeout=60)
        self.assertEqual(tested.returncode, 0, tested.stdout + tested.stderr)

        # A rule on a name the service does not serve would never fire.
        served = {line.split()[2] for line in text.splitlines() if line.startswith("# TYPE ")}
        with open(RULES, encoding="utf-8") as f:
            named = set(re.findall(r"\b((?:koltserver|process)_[a-z_]+?)(?:_bucket)?\b", f.read()))
        self.assertTrue(named)
        self.assertEqual(named - served, set())

    def test_only_the_root_path_is_the_metrics(self):
        with KoltHome(log_level=0) as home, KoltServer(home) as server:
            for path in ("/Zr_Publicatie/metrics", "/metrics/x", "/metricsx"):
                response = server.get(path)
                self.assertEqual(response.status, 200, path)
                self.assertTrue(response.header("Content-Type").startswith("text/html"), path)


if __name__ == "__main__":
    unittest.main()
