"""GET /metrics: the Prometheus text format, counting the SOAP and open-view calls by operation
and processing code, their durations, database errors and the server's own state."""

import unittest

from prometheus_client.parser import text_string_to_metric_families

from kolt import KoltHome, KoltServer, envelope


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
                                 (items + "/B-99999999", 404),  # 700
                                 ("/open/v1/feed.atom", 200),  # 0
                                 ("/open/v1/conformance", 200)):  # reads no cases
                self.assertEqual(server.get(path).status, status, path)
            home.execute("DROP TABLE TBINITIALISATIE")
            fault = server.post(envelope("zr_getpublicatie_lijst", PcsDatumVanaf="2009-01-01",
                                         PcsDatumTotMet="2009-01-31"))
            self.assertEqual(fault.status, 500)

            response, samples = scrape(server)
            self.assertTrue(response.header("Content-Type").startswith("text/plain; version=0.0.4"))

            def value(name, **labels):
                return samples.get((name, tuple(sorted(labels.items()))))

            calls = "koltserver_soap_calls_total"
            counted = {("zr_getpublicatie_lijst", "0"): 1, ("zr_getpublicatie_lijst", "fault"): 1,
                       ("zr_getpublicatie_detail", "700"): 1, ("zr_getpublicatie_detail", "300"): 1,
                       ("open_items", "0"): 1, ("open_item", "700"): 1, ("open_feed", "0"): 1}
            # Exactly these: the open view's documents that read no cases count as no call.
            self.assertEqual({(dict(labels)["operation"], dict(labels)["code"]): n
                              for (name, labels), n in samples.items() if name == calls}, counted)
            durations = "koltserver_soap_call_duration_seconds"
            for operation in ("zr_getpublicatie_lijst", "zr_getpublicatie_detail"):
                self.assertEqual(value(durations + "_count", operation=operation), 2)
                self.assertEqual(value(durations + "_bucket", operation=operation, le="+Inf"), 2)
                self.assertGreater(value(durations + "_sum", operation=operation), 0)
            self.assertEqual(value("koltserver_http_responses_total", status="200"), 7)
            self.assertEqual(value("koltserver_http_responses_total", status="500"), 1)
            self.assertEqual(value("koltserver_database_errors_total"), 1)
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

    def test_only_the_root_path_is_the_metrics(self):
        with KoltHome(log_level=0) as home, KoltServer(home) as server:
            for path in ("/Zr_Publicatie/metrics", "/metrics/x", "/metricsx"):
                response = server.get(path)
                self.assertEqual(response.status, 200, path)
                self.assertTrue(response.header("Content-Type").startswith("text/html"), path)


if __name__ == "__main__":
    unittest.main()
