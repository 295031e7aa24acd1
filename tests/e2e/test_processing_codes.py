"""Every processing code of the response envelope, over HTTP through koltserver."""

import os
import unittest

import kolt
from kolt import KoltHome, KoltServer, processing_code


class ProcessingCodesTest(unittest.TestCase):
    """One server; each case changes the database the next call reads."""

    @classmethod
    def setUpClass(cls):
        cls.home = KoltHome(log_level=4)
        cls.server = KoltServer(cls.home).start()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        cls.home.close()

    def setUp(self):
        self.home.setting("Modules", dvstring="BOMHW")
        self.home.remove_setting("DatumOndergrens")
        self.home.execute("UPDATE VWADM_DATABASE_INFO SET DATABASEVERSIE = '3.1.2'")

    def test_a_good_list_call_answers_0(self):
        document = self.server.lijst("2009-01-01", "2009-01-31")
        self.assertEqual(processing_code(document), "0")
        self.assertIn("<DatumVanaf>2009-01-01</DatumVanaf><DatumTotMet>2009-01-31</DatumTotMet>",
                      document)
        self.assertIn("<Meta>", document)

    def test_list_checks(self):
        cases = [
            ("start not a date", ("2009-1-1", "2009-01-31"), None, "300"),
            ("end not a date", ("2009-01-01", "2009-02-30"), None, "300"),
            ("end before start passes", ("2009-01-01", "2008-12-31"), None, "0"),
            ("start before the lower bound", ("2009-12-31", "2010-01-31"), "2010-01-01", "711"),
            ("start on the lower bound", ("2010-01-01", "2010-01-31"), "2010-01-01", "0"),
        ]
        for name, (vanaf, totmet), ondergrens, code in cases:
            with self.subTest(name):
                self.home.remove_setting("DatumOndergrens")
                if ondergrens:
                    self.home.setting("DatumOndergrens", dddatum=ondergrens + " 00:00:00")
                self.assertEqual(processing_code(self.server.lijst(vanaf, totmet)), code)

    def test_modules_setting(self):
        for value, code in [("b o m", "0"), ("B,O", "701"), (None, "701"), ("", "701")]:
            with self.subTest(modules=value):
                self.home.remove_setting("Modules")
                if value is not None:
                    self.home.setting("Modules", dvstring=value)
                self.assertEqual(processing_code(self.server.lijst("2009-01-01", "2009-01-31")),
                                 code)

    def test_an_old_database_answers_204(self):
        self.home.execute("UPDATE VWADM_DATABASE_INFO SET DATABASEVERSIE = '3.1.1'")
        self.assertEqual(processing_code(self.server.lijst("2009-01-01", "2009-01-31")), "204")
        self.assertEqual(processing_code(self.server.detail("1", "B")), "204")

    def test_detail_checks(self):
        cases = [("   ", "B", "300"), ("1", "b", "300"), ("1", "BO", "300"),
                 ("987654", "B", "700"), ("1", "W", "700")]
        for sleutel, module, code in cases:
            with self.subTest(sleutel=sleutel, module=module):
                self.assertEqual(processing_code(self.server.detail(sleutel, module)), code)

    def test_input_errors_are_logged_at_level_4(self):
        self.server.detail("1", "BO")
        self.assertIn("TPublicatieZaroWorker - Foute invoer: module voldoet niet", self.home.log())


class SetUpFailureTest(unittest.TestCase):
    """Failures of the worker's set-up answer their code without a Meta block."""

    def run_home(self, home, prepare=None):
        with KoltServer(home) as server:
            if prepare:
                prepare(home)
            lijst = server.lijst("2009-01-01", "2009-01-31")
            detail = server.detail("", "x")
            return lijst, detail, server

    def test_an_unreachable_database_answers_200(self):
        with KoltHome(service="Omschrijving=P\nDll=Zr_Publicatie.so\nDriver=SQLite\n"
                              "Database=/nonexistent-folder/zaro.db") as home:
            lijst, detail, _ = self.run_home(home)
            for document in (lijst, detail):
                self.assertEqual(processing_code(document), "200")
                self.assertNotIn("<Meta>", document)
            self.assertIn("TPublicatieZaroWorker - maak datamodule", home.log())

    def test_a_library_without_configured_service_answers_999(self):
        # KOLT.INI changes after the host started: the web module reads it on its first
        # request and finds only a service for another library.
        with KoltHome() as home:
            home.add_library("Ander.so")

            def configure_other(h):
                h.write_ini(service="Omschrijving=Ander\nDll=Ander.so\nDriver=SQLite\n"
                                    "Database=" + h.database)

            lijst, detail, _ = self.run_home(home, configure_other)
            for document in (lijst, detail):
                self.assertEqual(processing_code(document), "999")
                self.assertNotIn("<Meta>", document)
            log = home.log()
            self.assertIn("TPublicatieZaroWorker - bepaal dll-naam", log)
            self.assertIn("TPublicatieZaroWorker - fout", log)

    def test_a_missing_configuration_answers_999_and_stops_the_host(self):
        # The web module's failed load stays the process-wide configuration, so the worker
        # finds no service in it (999; 100 needs a worker without any configuration object).
        with KoltHome() as home:
            server = KoltServer(home).start()
            try:
                home.remove_ini()
                document = server.lijst("2009-01-01", "2009-01-31")
                self.assertEqual(processing_code(document), "999")
                self.assertNotEqual(server.wait_for_exit(30), 0)
                self.assertIn("KOLT.INI", server.stderr())
            finally:
                server.stop()


if __name__ == "__main__":
    unittest.main()
