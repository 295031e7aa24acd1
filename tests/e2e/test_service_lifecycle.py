"""The service under load and over its lifetime: concurrent calls, the log, a graceful stop."""

import concurrent.futures
import subprocess
import unittest

import kolt
from kolt import KoltHome, KoltServer, processing_code


def encipher(home, plain):
    done = subprocess.run([kolt.koltserver_path(), "--home", home.path, "--encrypt"],
                          input=plain + "\n", capture_output=True, text=True, timeout=30)
    if done.returncode != 0:
        raise AssertionError("--encrypt failed: " + done.stderr)
    return done.stdout.strip()


class ConcurrencyTest(unittest.TestCase):
    def test_25_concurrent_calls_on_sqlite_all_succeed(self):
        with KoltHome(log_level=4) as home, KoltServer(home) as server:
            def call(i):
                if i % 2:
                    return server.lijst("2009-01-01", "2009-01-31")
                return server.detail(str(i), "B")

            with concurrent.futures.ThreadPoolExecutor(max_workers=25) as pool:
                documents = list(pool.map(call, range(25)))
            for i, document in enumerate(documents):
                self.assertEqual(processing_code(document), "0" if i % 2 else "700", document)
            rows = home.execute("SELECT DISTINCT DVSTRING FROM TBINITIALISATIE WHERE "
                                "upper(DVITEM) = 'VERSIENUMMER'")
            self.assertEqual(rows, [("3.1.2.1",)])


class LogTest(unittest.TestCase):
    def test_no_secret_reaches_the_log(self):
        with KoltHome(log_level=7) as home:
            user, password = "zaro_lezer", "Geheim-Wachtwoord-42"
            enciphered_user = encipher(home, user)
            enciphered_password = encipher(home, password)
            home.user, home.password = enciphered_user, enciphered_password
            home.write_ini()
            with KoltServer(home) as server:
                server.lijst("2009-01-01", "2009-01-31")
                server.detail("1", "B")
            log = home.log()
            self.assertIn("TPublicatieZaroWorker - ok datamodule aangemaakt", log)
            for secret in (user, password, enciphered_user, enciphered_password):
                self.assertNotIn(secret, log)

    def test_sigterm_writes_the_closing_line(self):
        with KoltHome(log_level=1) as home:
            server = KoltServer(home).start()
            server.detail("1", "B")
            self.assertEqual(server.stop(), 0)
            lines = home.log().split("\r\n")
            self.assertEqual(lines[-1], "")
            self.assertRegex(lines[-2], r"^\d\d:\d\d:\d\d ! koltserver terminated$")

    def test_the_log_opens_with_its_first_lines(self):
        with KoltHome(log_level=1) as home, KoltServer(home) as server:
            server.get("/")
            lines = home.log().split("\r\n")
            self.assertRegex(lines[0], r"^\d\d:\d\d:\d\d ! Created New Log File$")


if __name__ == "__main__":
    unittest.main()
