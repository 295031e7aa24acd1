"""GET /health: 200 while the service's database answers, 503 with the reason otherwise; every
other path keeps its old answer."""

import json
import unittest

from kolt import KoltHome, KoltServer


class HealthTest(unittest.TestCase):
    def test_answers_by_the_database(self):
        cases = [
            # (service section or None for the home's database, status, database text)
            (None, 200, "ok"),
            ("Omschrijving=P\nDll=Zr_Publicatie.so\nDriver=SQLite\nDatabase=/nonexistent/x.db",
             503, "no connection to the database"),
            ("Omschrijving=P\nDll=Zr_Publicatie.so\nDriver=NoSuchDriver", 503,
             "no connection to the database"),
        ]
        for service, status, database in cases:
            with self.subTest(service=service), KoltHome(log_level=1, service=service) as home, \
                    KoltServer(home) as server:
                for path in ("/health", "/Zr_Publicatie/health", "/zr_publicatie.dll/health"):
                    response = server.get(path)
                    self.assertEqual(response.status, status, path)
                    self.assertEqual(response.header("Content-Type"), "application/json")
                    body = json.loads(response.text)
                    self.assertEqual(body["status"], "ok" if status == 200 else "unavailable")
                    self.assertEqual(body["database"], database)
                if status != 200:
                    self.assertIn("THealthCheck - database niet beschikbaar: " + database,
                                  home.log())

    def test_other_paths_keep_the_service_page(self):
        with KoltHome(log_level=0) as home, KoltServer(home) as server:
            for method, path in (("GET", "/healthz"), ("GET", "/health/x"), ("POST", "/health")):
                response = server.request(method, path)
                self.assertEqual(response.status, 200, path)
                self.assertTrue(response.header("Content-Type").startswith("text/html"), path)


if __name__ == "__main__":
    unittest.main()
