"""A PostgreSQL that stops answering while 25 clients call: frozen (its processes stopped with
SIGSTOP: the kernel still accepts connections and acknowledges every byte, nothing answers) and
cut off (nftables drops its port on loopback). Every call is answered within the time limits of
KOLT.INI plus a margin, /health answers 503 within its two seconds, the WSDL and the service page
answer throughout, no request thread is left waiting, and once the server answers again the calls
answer as before. Runs its own private PostgreSQL (scripts/pg): the server other tests share is
never stopped. bench/database_hang.py runs the same phases and reports the latencies."""

import glob
import os
import re
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import unittest

import kolt
from kolt import KoltHome, KoltServer, envelope, fault, processing_code, result_text, soap_action

CLIENTS = 25
DETAIL_CLIENTS = 3  # the others ask for lists, which hold at most 20 request threads
CONNECT_TIMEOUT = 2
STATEMENT_TIMEOUT = 2
CLIENT_GRACE = 1  # a statement's own deadline runs this much past the server's timeout
# A call waits for at most one logon and one statement; queued behind the lists that hold the
# request threads it may wait for one more such call.
CALL_BOUND = 2 * (CONNECT_TIMEOUT + STATEMENT_TIMEOUT + CLIENT_GRACE)
MARGIN = 10
HEALTH_BOUND = 2
HEALTH_MARGIN = 2.5  # a loaded machine; well below the outage a waiting check would take
OUTAGE_SECONDS = 8

FAILED_CHECKS = (("code", "200"), ("code", "999"), ("code", "701"))

LIST = ("zr_getpublicatie_lijst", {"PcsDatumVanaf": "2009-01-05", "PcsDatumTotMet": "2009-01-11"})
DETAIL = ("zr_getpublicatie_detail", {"PcsSleutel": "1", "PcsModule": "B"})


def pg_script(*arguments):
    return subprocess.run([os.path.join(kolt.source_dir(), "scripts", "pg")] + list(arguments),
                          check=True, capture_output=True, text=True, timeout=120).stdout


def children(pid):
    found = []
    for stat in glob.glob("/proc/[0-9]*/stat"):
        try:
            with open(stat) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == pid:
            found.append(int(stat.split("/")[2]))
    return found


class PrivatePostgres:
    """scripts/pg's server in a folder of its own, with the fixture schema and settings."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="zr-e2e-hang-")
        os.chmod(self.folder, 0o755)
        self.port = kolt.free_port()
        pg_script("start", self.folder, str(self.port))
        for name in (os.path.join(kolt.source_dir(), "tests", "fixtures", "schema.sql"),
                     os.path.join(os.path.dirname(os.path.abspath(__file__)), "settings.sql")):
            subprocess.run(["psql", "-q", "-v", "ON_ERROR_STOP=1", "-h", self.folder, "-p",
                            str(self.port), "-U", "zr", "-d", "zr_test", "-f", name],
                           check=True, capture_output=True, timeout=120)
        self.frozen = []

    def freeze(self):
        """Stops the postmaster first, so that it forks no process after the list is taken."""
        with open(os.path.join(self.folder, "data", "postmaster.pid")) as f:
            postmaster = int(f.readline())
        os.kill(postmaster, signal.SIGSTOP)
        self.frozen = [postmaster] + children(postmaster)
        for pid in self.frozen[1:]:
            os.kill(pid, signal.SIGSTOP)

    def thaw(self):
        for pid in self.frozen:
            try:
                os.kill(pid, signal.SIGCONT)
            except ProcessLookupError:
                pass
        self.frozen = []

    def close(self):
        self.thaw()
        pg_script("stop", self.folder)
        shutil.rmtree(self.folder, ignore_errors=True)


class Partition:
    """An nftables table of its own that drops the port's packets both ways on loopback."""

    def __init__(self, port):
        self.port = port
        self.table = "zr_hang_%d" % os.getpid()
        self.active = False

    @staticmethod
    def available():
        return os.geteuid() == 0 and shutil.which("nft") is not None

    def cut(self):
        rules = ("table inet {0} {{\n  chain input {{\n    type filter hook input priority -10;\n"
                 "    iifname \"lo\" tcp dport {1} drop\n    iifname \"lo\" tcp sport {1} drop\n"
                 "  }}\n}}\n".format(self.table, self.port))
        subprocess.run(["nft", "-f", "-"], input=rules, text=True, check=True, timeout=30)
        self.active = True

    def heal(self):
        if self.active:
            subprocess.run(["nft", "delete", "table", "inet", self.table], check=True, timeout=30)
            self.active = False


class Clients:
    """25 clients calling without pause; every call recorded as (started, seconds, outcome), the
    outcome ("code", N) or ("fault", text) or ("error", text)."""

    def __init__(self, server, timeout=CALL_BOUND + 3 * MARGIN):
        self.server = server
        self.timeout = timeout
        self.calls = []
        self.lock = threading.Lock()
        self.stop = threading.Event()
        self.threads = [threading.Thread(target=self._run, args=(DETAIL if i < DETAIL_CLIENTS
                                                                 else LIST,))
                        for i in range(CLIENTS)]

    def answer(self, call):
        operation, arguments = call
        response = self.server.request(
            "POST", kolt.ENDPOINT, envelope(operation, **arguments),
            {"Content-Type": "text/xml; charset=utf-8", "SOAPAction": soap_action(operation)},
            timeout=self.timeout)
        if response.status == 200:
            return ("code", processing_code(result_text(response.body)))
        return ("fault", fault(response.body)[1] if response.status == 500 else response.status)

    def _run(self, call):
        while not self.stop.is_set():
            started = time.monotonic()
            try:
                outcome = self.answer(call)
            except Exception as e:  # noqa: BLE001 - recorded, judged by the test
                outcome = ("error", repr(e))
            with self.lock:
                self.calls.append((started, time.monotonic() - started, outcome, call[0]))

    def __enter__(self):
        for t in self.threads:
            t.start()
        return self

    def __exit__(self, *exc):
        self.stop.set()
        for t in self.threads:
            t.join()


def timed_get(server, path):
    started = time.monotonic()
    response = server.request("GET", path, timeout=CALL_BOUND + 3 * MARGIN)
    return response, time.monotonic() - started


def gauge(server, name):
    text = server.get("/metrics").text
    match = re.search(r"^%s (\d+)" % name, text, re.M)
    return int(match.group(1)) if match else None


def run_outage(server, stop_answering, answer_again, length=OUTAGE_SECONDS, drain=None,
               timeout=CALL_BOUND + 3 * MARGIN):
    """One outage under 25 clients; answers the calls answered during it, the probes of /health,
    the WSDL and the service page (path, seconds, status), and the calls in progress and
    requests queued once `drain` seconds (the longest call) have passed after the clients
    stopped, still during the outage."""
    probes = []
    with Clients(server, timeout) as clients:
        time.sleep(1.5)
        stop_answering()
        began = time.monotonic()
        try:
            while time.monotonic() < began + length:
                for path in ("/health", "/wsdl/IPublicatieZaroService", "/"):
                    response, seconds = timed_get(server, path)
                    probes.append((path, seconds, response.status))
                time.sleep(0.3)
        except BaseException:
            answer_again()
            raise
    # The clients have stopped; the server still does not answer. Every call has had its bound.
    busy = None
    deadline = time.monotonic() + (CALL_BOUND + MARGIN if drain is None else drain)
    while time.monotonic() < deadline:
        busy = (gauge(server, "koltserver_calls_in_progress"),
                gauge(server, "koltserver_requests_queued"))
        if busy == (0, 0):
            break
        time.sleep(0.2)
    answer_again()
    # Every call that was still waiting when the server stopped answering, or came after.
    during = [c for c in clients.calls if c[0] + c[1] >= began]
    return during, probes, busy


def answers_again(clients, expected, limit):
    """Calls until a list and a detail answer as `expected` and /health answers 200; answers
    the last answers and the seconds it took."""
    began = time.monotonic()
    answers = None
    while time.monotonic() < began + limit:
        answers = {call[0]: clients.answer(call) for call in (LIST, DETAIL)}
        if answers == expected and clients.server.get("/health").status == 200:
            break
        time.sleep(0.2)
    return answers, time.monotonic() - began


@unittest.skipUnless(glob.glob("/usr/lib/postgresql/*/bin/pg_ctl"), "needs PostgreSQL")
class DatabaseHangTest(unittest.TestCase):
    def setUp(self):
        self.pg = PrivatePostgres()
        self.addCleanup(self.pg.close)
        self.service = ("Omschrijving=Publicatie\nDll=Zr_Publicatie.so\nDriver=PGS\n"
                        "Host=127.0.0.1\nPort=%d\nDatabase=zr_test\nUser=zr\n"
                        "ConnectTimeout=%d\nStatementTimeout=%d"
                        % (self.pg.port, CONNECT_TIMEOUT, STATEMENT_TIMEOUT))

    def check_outage(self, home, server, stop_answering, answer_again):
        clients = Clients(server)
        expected = {call[0]: clients.answer(call) for call in (LIST, DETAIL)}
        self.assertEqual(expected["zr_getpublicatie_lijst"], ("code", "0"))
        self.assertEqual(server.get("/health").status, 200)

        during, probes, busy = run_outage(server, stop_answering, answer_again)

        self.assertTrue(during, "no call answered during the outage")
        slow = [c for c in during if c[1] > CALL_BOUND + MARGIN]
        self.assertEqual(slow[:3], [], "calls past %d s + %d s" % (CALL_BOUND, MARGIN))
        # Each call is answered: as before it, or as a failed logon (200), a failed check (999),
        # a Modules setting read as empty because its lookup failed (701: that lookup reads a
        # failure as a missing row), or a fault that names the statement timeout.
        for started, seconds, outcome, operation in during:
            if outcome == expected[operation] or outcome in FAILED_CHECKS:
                continue
            self.assertEqual(outcome[0], "fault", (seconds, outcome))
            self.assertIn("statement timeout", outcome[1])
        outcomes = {c[2] for c in during}
        self.assertTrue(outcomes & set(FAILED_CHECKS) or
                        any(o[0] == "fault" for o in outcomes), outcomes)
        self.assertEqual(busy, (0, 0), "calls in progress, requests queued after the bound")

        # A check that waited for the database would hold its poll for the whole outage.
        health = [p for p in probes if p[0] == "/health"]
        self.assertGreaterEqual(len(health), 3)
        late = [p for p in health if p[1] > HEALTH_BOUND + HEALTH_MARGIN]
        self.assertEqual(late[:3], [], "/health past its %d s" % HEALTH_BOUND)
        # The first poll may still see the result from before the outage (kept for a second).
        self.assertEqual({p[2] for p in health[2:]}, {503})
        pages = [p for p in probes if p[0] != "/health"]
        self.assertEqual({p[2] for p in pages}, {200})
        self.assertLess(max(p[1] for p in pages), 1.0)

        # Answering again: the calls answer as before the outage, /health too.
        answers, _ = answers_again(clients, expected, CALL_BOUND + MARGIN)
        self.assertEqual(answers, expected)
        self.assertEqual(server.get("/health").status, 200)
        return during

    def test_a_frozen_server(self):
        with KoltHome(log_level=1, service=self.service) as home, KoltServer(home) as server:
            self.check_outage(home, server, self.pg.freeze, self.pg.thaw)
            log = home.log()
            if "fout met het maken van een connectie" in log:
                self.assertIn("ConnectTimeout", log)
            self.assertNotIn("Password", log.replace("User, Password", ""))

    @unittest.skipUnless(Partition.available(), "a partition needs root and nft (nftables)")
    def test_a_partition(self):
        partition = Partition(self.pg.port)
        self.addCleanup(partition.heal)
        with KoltHome(log_level=1, service=self.service) as home, KoltServer(home) as server:
            self.check_outage(home, server, partition.cut, partition.heal)


if __name__ == "__main__":
    unittest.main()
