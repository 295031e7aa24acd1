"""KOLT.INI read again at SIGHUP while calls run: running calls finish, new ones take the new log
level and database, a file that does not load is kept out and said so, and what only a restart
applies is named on stderr."""

import os
import shutil
import signal
import threading
import time
import unittest

from kolt import KoltHome, KoltServer, free_port, processing_code

LEVEL_2_LINE = "TPublicatieZaroService - zr_getpublicatie_lijst"
NOT_RELOADED = "KOLT.INI not reloaded, the running configuration stays: "


class ReloadTest(unittest.TestCase):
    def setUp(self):
        self.home = KoltHome(log_level=1)
        self.server = KoltServer(self.home).start()

    def tearDown(self):
        self.assertEqual(self.server.stop(), 0)
        self.home.close()

    def reload(self, signals=1):
        """Sends SIGHUP signals times at once and answers what stderr said once a reload is done
        (signals sent at once may arrive as one)."""
        before = len(self.server.stderr())
        for _ in range(signals):
            self.server.process.send_signal(signal.SIGHUP)
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            told = self.server.stderr()[before:]
            done = sum(told.count(outcome) for outcome in
                       ("KOLT.INI reloaded: requests from now on use it\n", NOT_RELOADED))
            if done >= 1 and told.endswith("\n"):
                return told
            time.sleep(0.02)
        raise AssertionError("no outcome of the reload on stderr: " + self.server.stderr())

    def ini(self):
        with open(os.path.join(self.home.path, "KOLT.INI")) as f:
            return f.read()

    def write(self, text):
        """Replaces KOLT.INI whole, as an editor saves it, so that a reload still under way reads
        either file, never half of one."""
        path = os.path.join(self.home.path, "KOLT.INI")
        with open(path + ".new", "w") as f:
            f.write(text)
        os.replace(path + ".new", path)

    def lijst_code(self):
        return processing_code(self.server.lijst("2009-01-01", "2009-01-31"))

    def test_calls_running_while_hangups_arrive_all_answer(self):
        failures, answered = [], []
        stop = threading.Event()

        def client(i):
            while not stop.is_set():
                try:
                    if i % 2:
                        answered.append(processing_code(
                            self.server.lijst("2009-01-01", "2009-01-31")) == "0")
                    else:
                        answered.append(processing_code(self.server.detail("1", "B")) == "700")
                except Exception as e:  # noqa: BLE001 - every failure is reported
                    failures.append(repr(e))

        clients = [threading.Thread(target=client, args=(i,)) for i in range(8)]
        for t in clients:
            t.start()
        try:
            good = self.ini()
            for level in (2, 1, 4, 1):
                self.write(good.replace("Level=1", "Level=%d" % level))
                # Two in quick succession: the second waits for the first and reads the same.
                self.assertIn("KOLT.INI reloaded", self.reload(signals=2))
        finally:
            stop.set()
            for t in clients:
                t.join(60)
        self.assertNotIn(NOT_RELOADED, self.server.stderr())
        self.assertEqual(failures, [])
        self.assertTrue(answered)
        self.assertTrue(all(answered))
        self.assertIsNone(self.server.process.poll())

    def test_a_level_change_is_visible_in_the_log(self):
        self.assertEqual(self.lijst_code(), "0")
        self.assertNotIn(LEVEL_2_LINE, self.home.log())
        self.home.log_level = 2
        self.home.write_ini()
        self.assertEqual(self.lijst_code(), "0")
        self.assertNotIn(LEVEL_2_LINE, self.home.log())  # an edit alone changes nothing
        self.reload()
        self.assertIn("TWebModulePool - KOLT.INI reloaded", self.home.log())
        self.assertEqual(self.lijst_code(), "0")
        self.assertIn(LEVEL_2_LINE, self.home.log())

    def test_a_changed_database_entry_takes_effect_for_new_calls(self):
        other = os.path.join(self.home.path, "ander.db")
        shutil.copy(self.home.database, other)
        with self.home.connect() as db:
            db.execute("ATTACH DATABASE ? AS ander", (other,))
            db.execute("UPDATE ander.TBINITIALISATIE SET DVSTRING = 'X' "
                       "WHERE upper(DVITEM) = 'MODULES'")
        self.assertEqual(self.lijst_code(), "0")
        self.assertEqual(self.server.get("/health").status, 200)
        self.write(self.ini().replace("Database=" + self.home.database, "Database=" + other))
        self.reload()
        self.assertEqual(self.lijst_code(), "701")  # the other database's settings
        self.assertEqual(self.server.get("/health").status, 200)
        self.write(self.ini().replace("Database=" + other, "Database=" + self.home.database))
        self.reload()
        self.assertEqual(self.lijst_code(), "0")

    def test_a_kolt_ini_that_does_not_load_is_kept_out_and_said_so(self):
        good = self.ini()
        self.assertEqual(self.lijst_code(), "0")  # the first request reads the file
        cases = (
            ("a Level that is no integer", good.replace("Level=1", "Level=abc"), "Level"),
            ("no service switched on", good.replace("Publicatie=1", "Publicatie=0"),
             "no usable service"),
            ("no file", None, "no KOLT.INI"),
        )
        for refused, (name, text, reason) in enumerate(cases, 1):
            with self.subTest(name):
                if text is None:
                    self.home.remove_ini()
                else:
                    self.write(text)
                told = self.reload()
                self.assertIn(NOT_RELOADED, told)
                self.assertIn(reason, told)
                self.assertNotIn("reloaded: requests", told)
                self.assertEqual(self.lijst_code(), "0")
                self.assertEqual(self.home.log().count(NOT_RELOADED), refused)
        self.write(good)
        self.assertIn("KOLT.INI reloaded", self.reload())

    def test_a_changed_port_is_named_as_needing_a_restart_and_the_rest_applies(self):
        port = self.server.port
        other = free_port()
        self.write(self.ini().replace("Port=%d" % port, "Port=%d" % other)
                   .replace("Level=1", "Level=2"))
        told = self.reload()
        self.assertIn("[KoltServer] Port changed from %d to %d: it needs a restart, until then "
                      "%d stays" % (port, other, port), told)
        self.assertIn("KOLT.INI reloaded", told)
        self.assertEqual(self.lijst_code(), "0")  # still on the port it started on
        self.assertIn(LEVEL_2_LINE, self.home.log())


if __name__ == "__main__":
    unittest.main()
