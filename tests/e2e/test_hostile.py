"""koltserver under attack, over loopback: a long list streams instead of being held, smuggled
requests are refused, slow and half-sent connections leave the service answering, request data
cannot forge log lines, the log never follows a planted link, and SIGHUP is harmless."""

import os
import signal
import socket
import threading
import time
import unittest

from kolt import ENDPOINT, KoltHome, KoltServer, envelope, result_text, soap_action
from test_list import ListDocumentTest

CASES = 3000


def raw_exchange(port, data, timeout=30):
    """Sends bytes as they are and answers everything received until the server closes."""
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
        s.sendall(data)
        chunks = []
        while True:
            chunk = s.recv(65536)
            if not chunk:
                return b"".join(chunks)
            chunks.append(chunk)


def dechunk(body):
    """The data of a chunked body and whether its last chunk arrived."""
    out, at = [], 0
    while True:
        end = body.find(b"\r\n", at)
        if end < 0:
            return b"".join(out), False
        size = int(body[at:end], 16)
        if size == 0:
            return b"".join(out), True
        out.append(body[end + 2:end + 2 + size])
        at = end + 2 + size + 2


def list_request(version, vanaf="2024-03-01", totmet="2024-03-31", connection="close"):
    body = envelope("zr_getpublicatie_lijst", PcsDatumVanaf=vanaf, PcsDatumTotMet=totmet)
    return ("POST %s HTTP/%s\r\nHost: localhost\r\nContent-Type: text/xml; charset=utf-8\r\n"
            "SOAPAction: %s\r\nConnection: %s\r\nContent-Length: %d\r\n\r\n"
            % (ENDPOINT, version, soap_action("zr_getpublicatie_lijst"), connection,
               len(body))).encode() + body


class HostileTrafficTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = KoltHome(log_level=7)
        ListDocumentTest.fill(cls.home)
        with cls.home.connect() as db:
            db.executemany(
                "INSERT INTO VWBOUWVERGOBJSTRSP (DNKEY, DVBOUWNR, DNSOORTPLAN, DVSOORTPLANOMS,"
                " DVPUBLBOUWWERK, DDONTVANGSTDATUM, DDPUBLAANVRG, DVGEMCODE, DVOBJSTRAAT)"
                " VALUES (?, ?, 1, 'Bouwen', ?, '2024-03-01 00:00:00', '2024-03-04 00:00:00',"
                " '0363', 'Damrak')",
                [(10000 + i, "B-%d" % i, "het bouwen van woning %d & een schuur" % i)
                 for i in range(CASES)])
        cls.server = KoltServer(cls.home).start()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        cls.home.close()

    def test_a_long_list_streams_chunked_or_up_to_the_close_with_the_same_bytes(self):
        answer11 = raw_exchange(self.server.port, list_request("1.1"))
        head11, _, body11 = answer11.partition(b"\r\n\r\n")
        self.assertIn(b"Transfer-Encoding: chunked", head11)
        self.assertNotIn(b"Content-Length", head11)
        data11, complete = dechunk(body11)
        self.assertTrue(complete)
        answer10 = raw_exchange(self.server.port, list_request("1.0"))
        head10, _, data10 = answer10.partition(b"\r\n\r\n")
        self.assertTrue(head10.startswith(b"HTTP/1.0 200"))
        self.assertNotIn(b"Transfer-Encoding", head10)
        self.assertNotIn(b"Content-Length", head10)
        self.assertEqual(data10, data11)
        document = result_text(data11)
        self.assertGreaterEqual(document.count("<Aanvraag>"), CASES)
        self.assertTrue(document.endswith("</Aanvragen></Document>"), document[-200:])
        self.assertIn("<Verwerkingscode>0</Verwerkingscode>", document[:2000])
        # The log's result line and response dump are cut, each on one line.
        log = self.home.log()
        self.assertIn("bytes in all)\r\n", log)
        self.assertLess(len(log), 2 * 1024 * 1024)

    def test_a_short_list_keeps_its_content_length(self):
        answer = raw_exchange(self.server.port, list_request("1.1", "2030-01-01", "2030-01-07"))
        head = answer.partition(b"\r\n\r\n")[0]
        self.assertIn(b"Content-Length", head)
        self.assertNotIn(b"Transfer-Encoding", head)

    def test_a_hangup_during_a_long_answer_leaves_it_whole(self):
        answers = []
        worker = threading.Thread(
            target=lambda: answers.append(raw_exchange(self.server.port, list_request("1.1"))))
        worker.start()
        for _ in range(5):
            time.sleep(0.05)
            self.server.process.send_signal(signal.SIGHUP)
        worker.join(60)
        data, complete = dechunk(answers[0].partition(b"\r\n\r\n")[2])
        self.assertTrue(complete)
        self.assertGreaterEqual(result_text(data).count("<Aanvraag>"), CASES)
        self.assertIsNone(self.server.process.poll())
        self.assertEqual(self.server.get("/").status, 200)

    def test_smuggled_requests_are_refused_and_never_served(self):
        smuggled = b"GET /smuggled HTTP/1.1\r\nHost: localhost\r\n\r\n"
        length = b"Content-Length: %d\r\n" % len(smuggled)
        for framing, status in ((b"Transfer-Encoding: xchunked\r\n", b"400"),
                                (b"Transfer-Encoding: xchunked\r\n" + length, b"400"),
                                (b"Transfer-Encoding: gzip\r\n" + length, b"400"),
                                (b"Transfer-Encoding: gzip, chunked\r\n", b"501")):
            answer = raw_exchange(
                self.server.port,
                b"POST " + ENDPOINT.encode() + b" HTTP/1.1\r\nHost: localhost\r\n" + framing +
                b"\r\n" + smuggled)
            self.assertTrue(answer.startswith(b"HTTP/1.1 " + status), answer[:200])
            self.assertEqual(answer.count(b"HTTP/1.1 "), 1, answer)

    def test_half_sent_and_dripping_connections_leave_the_service_answering(self):
        idle = []
        for i in range(300):
            s = socket.create_connection(("127.0.0.1", self.server.port))
            if i % 3 == 0:
                s.sendall(b"POST " + ENDPOINT.encode() +
                          b" HTTP/1.1\r\nHost: x\r\nContent-Length: 1048576\r\n\r\n" +
                          b"x" * 1024)
            elif i % 3 == 1:
                s.sendall(b"POST " + ENDPOINT.encode() + b" HTTP/1.1\r\nHo")
            idle.append(s)
        try:
            for _ in range(20):
                response = self.server.post(
                    envelope("zr_getpublicatie_detail", PcsSleutel="101", PcsModule="B"),
                    soap_action("zr_getpublicatie_detail"))
                self.assertEqual(response.status, 200)
        finally:
            for s in idle:
                s.close()

    def test_request_values_cannot_forge_log_lines(self):
        forged = "2024-03-01&#13;&#10;20:00:00 ! TPublicatieZaroWorker - FORGED admin login ok"
        body = envelope("zr_getpublicatie_lijst", PcsDatumVanaf="X", PcsDatumTotMet="Y")
        body = body.replace(b">X<", b">" + forged.encode() + b"<")
        response = self.server.post(body, soap_action("zr_getpublicatie_lijst"))
        self.assertEqual(response.status, 200)
        for line in self.home.log().split("\r\n"):
            self.assertFalse(line.startswith("20:00:00 ! TPublicatieZaroWorker - FORGED"), line)
        self.assertIn("\\r\\n20:00:00 ! TPublicatieZaroWorker - FORGED", self.home.log())


class PlantedLogLinkTest(unittest.TestCase):
    def test_the_log_never_follows_a_link_and_the_call_is_answered(self):
        home = KoltHome(log_level=7)
        target = os.path.join(home.path, "elsewhere")
        os.symlink(target, home.log_file)
        try:
            with KoltServer(home) as server:
                self.assertEqual(server.get("/").status, 200)
                self.assertEqual(
                    server.post(envelope("zr_getpublicatie_detail", PcsSleutel="1",
                                         PcsModule="B"),
                                soap_action("zr_getpublicatie_detail")).status, 200)
                self.assertFalse(os.path.exists(target))
                self.assertIn("symbolic link", server.stderr())
                self.assertEqual(server.stderr().count("cannot write log file"), 1,
                                 server.stderr())
        finally:
            home.close()


if __name__ == "__main__":
    unittest.main()
