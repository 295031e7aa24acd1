"""The SOAP interface as clients meet it: WSDL and zeep, URLs, faults, hostile requests."""

import socket
import time
import unittest
import xml.etree.ElementTree as ET

import zeep

import kolt
from kolt import KoltHome, KoltServer, envelope, fault, processing_code, result_text, soap_action

WSDL = "{http://schemas.xmlsoap.org/wsdl/}"
LIJST = "zr_getpublicatie_lijst"
DETAIL = "zr_getpublicatie_detail"


class ServerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = KoltHome(log_level=0, target_namespace="http://example.org/zaro/")
        cls.server = KoltServer(cls.home).start()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        cls.home.close()

    def assert_good_call_works(self):
        self.assertEqual(processing_code(self.server.lijst("2009-01-01", "2009-01-31")), "0")


class WsdlAndZeepTest(ServerTest):
    def test_the_wsdl_names_the_interface_and_the_configured_namespace(self):
        response = self.server.get("/wsdl/IPublicatieZaroService")
        self.assertEqual(response.status, 200)
        self.assertEqual(response.header("content-type"), "text/xml; charset=utf-8")
        root = ET.fromstring(response.body)
        self.assertEqual(root.get("targetNamespace"), "http://example.org/zaro/")
        service = root.find(WSDL + "service")
        self.assertEqual(service.get("name"), "IPublicatieZaroServiceservice")
        port = service.find(WSDL + "port")
        self.assertEqual(port.get("name"), "IPublicatieZaroServicePort")
        address = port.find("{http://schemas.xmlsoap.org/wsdl/soap/}address").get("location")
        self.assertEqual(address, self.server.url())

    def test_the_address_follows_host_header_and_prefix(self):
        response = self.server.request("GET", "/Zr_Publicatie.dll/wsdl",
                                       headers={"Host": "www.example.org:81"})
        self.assertIn(b'location="http://www.example.org:81/Zr_Publicatie.dll/soap/'
                      b'IPublicatieZaroService"', response.body)

    def test_zeep_calls_both_operations(self):
        client = zeep.Client(self.server.url("/wsdl/IPublicatieZaroService"))
        lijst = client.service.zr_getpublicatie_lijst("2009-01-01", "2009-01-31")
        self.assertEqual(processing_code(lijst), "0")
        # The document arrives character for character, its CR LF included.
        self.assertTrue(lijst.startswith('<?xml version="1.0" encoding="ISO-8859-1" ?>\r\n'), lijst)
        by_http = self.server.lijst("2009-01-01", "2009-01-31")
        self.assertEqual(lijst, by_http)
        detail = client.service.zr_getpublicatie_detail(PcsSleutel="12345", PcsModule="B")
        self.assertEqual(processing_code(detail), "700")

    def test_zeep_receives_a_fault_as_an_exception(self):
        client = zeep.Client(self.server.url("/wsdl"))
        self.home.execute("ALTER TABLE TBINITIALISATIE RENAME TO TBINIT_WEG")
        try:
            with self.assertRaises(zeep.exceptions.Fault) as raised:
                client.service.zr_getpublicatie_lijst("2009-01-01", "2009-01-31")
            self.assertIn("TBINITIALISATIE", raised.exception.message)
        finally:
            self.home.execute("ALTER TABLE TBINIT_WEG RENAME TO TBINITIALISATIE")
        self.assert_good_call_works()


class UrlTest(ServerTest):
    def test_paths_reach_the_soap_endpoint_wsdl_or_page(self):
        body = envelope(LIJST, PcsDatumVanaf="2009-01-01", PcsDatumTotMet="2009-01-31")
        for path in ["/soap/IPublicatieZaroService", "/soap", "/Zr_Publicatie.dll/soap/IPublicatieZaroService",
                     "/zr_publicatie.DLL/soap/x", "/Zr_Publicatie/soap"]:
            with self.subTest(path=path):
                response = self.server.post(body, soap_action(LIJST), path=path)
                self.assertEqual(response.status, 200)
                self.assertEqual(response.header("content-type"), "text/xml; charset=utf-8")
                self.assertEqual(processing_code(result_text(response.body)), "0")
        for path in ["/", "/index.html", "/soap/IPublicatieZaroService"]:
            with self.subTest(page=path):
                response = self.server.get(path)
                self.assertEqual(response.status, 200)
                self.assertIn("text/html", response.header("content-type"))
                self.assertIn(b"IPublicatieZaroService", response.body)
                self.assertIn(b'href="/wsdl/IPublicatieZaroService"', response.body)


class FaultTest(ServerTest):
    def post_fault(self, body, action=None, content_type="text/xml; charset=utf-8"):
        response = self.server.post(body, action, content_type=content_type)
        self.assertEqual(response.status, 500, response.body)
        self.assertIn("text/xml", response.header("content-type"))
        return fault(response.body)

    def test_malformed_requests_answer_client_faults(self):
        good = envelope(LIJST, PcsDatumVanaf="2009-01-01", PcsDatumTotMet="2009-01-31")
        cases = [
            ("malformed XML", b"<soap:Envelope", None, "Malformed XML request"),
            ("not XML", b"hello", None, "Malformed XML request"),
            ("binary", bytes(range(256)) * 4, None, "Malformed XML request"),
            ("wrong envelope", good.replace(b"http://schemas.xmlsoap.org/soap/envelope/",
                                            b"urn:not-soap"), None, "is not SOAP's"),
            ("no envelope", b"<Document/>", None, "no SOAP envelope"),
            ("unknown operation", envelope("zr_verwijder", PcsSleutel="1"), None,
             "Operation 'zr_verwijder' is not supported"),
            ("missing parameter", envelope(DETAIL, PcsSleutel="1"), soap_action(DETAIL),
             "Parameter 'PcsModule' of zr_getpublicatie_detail is missing"),
            ("wrong SOAPAction", good, soap_action(DETAIL), "does not name operation"),
            ("DTD", b'<!DOCTYPE x [<!ENTITY a "b">]>' + good, None, "document type declaration"),
        ]
        for name, body, action, message in cases:
            with self.subTest(name):
                code, text = self.post_fault(body, action)
                self.assertEqual(code, "SOAP-ENV:Client")
                self.assertIn(message, text)
        self.assert_good_call_works()

    def test_soapaction_forms_that_name_the_operation_are_accepted(self):
        body = envelope(LIJST, PcsDatumVanaf="2009-01-01", PcsDatumTotMet="2009-01-31")
        for action in [None, "", '""', kolt.NAMESPACE + "#" + LIJST, soap_action(LIJST)]:
            with self.subTest(action=action):
                self.assertEqual(self.server.post(body, action).status, 200)

    def test_the_dialects_of_rpc_encoded_clients_get_the_same_answer(self):
        head = ('<e:Envelope xmlns:e="http://schemas.xmlsoap.org/soap/envelope/" '
                'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
                'xmlns:xsd="http://www.w3.org/2001/XMLSchema" '
                'xmlns:enc="http://schemas.xmlsoap.org/soap/encoding/"><e:Body>')
        tail = '</e:Body></e:Envelope>'
        dialects = {
            "default namespace, other types": (
                '<zr_getpublicatie_lijst xmlns="' + kolt.NAMESPACE + '">'
                '<PcsDatumVanaf xsi:type="xsd:date">2009-01-01</PcsDatumVanaf>'
                '<PcsDatumTotMet xsi:type="enc:string">2009-01-31</PcsDatumTotMet>'
                '</zr_getpublicatie_lijst>'),
            "unqualified, untyped": (
                '<zr_getpublicatie_lijst><PcsDatumTotMet>2009-01-31</PcsDatumTotMet>'
                '<PcsDatumVanaf>2009-01-01</PcsDatumVanaf></zr_getpublicatie_lijst>'),
            "multiRef": (
                '<n:zr_getpublicatie_lijst xmlns:n="' + kolt.NAMESPACE + '">'
                '<PcsDatumVanaf href="#id0"/><PcsDatumTotMet href="#id1"/>'
                '</n:zr_getpublicatie_lijst>'
                '<multiRef id="id0" enc:root="0" xsi:type="xsd:string">2009-01-01</multiRef>'
                '<multiRef id="id1" enc:root="0" xsi:type="xsd:string">2009-01-31</multiRef>'),
        }
        expected = result_text(self.server.post(
            envelope(LIJST, PcsDatumVanaf="2009-01-01", PcsDatumTotMet="2009-01-31")).body)
        for name, call in dialects.items():
            for action in [None, soap_action(LIJST), kolt.NAMESPACE + "#" + LIJST]:
                with self.subTest(name, action=action):
                    response = self.server.post((head + call + tail).encode(), action)
                    self.assertEqual(response.status, 200, response.body)
                    self.assertEqual(response.header("content-type"), "text/xml; charset=utf-8")
                    self.assertEqual(result_text(response.body), expected)

    def test_latin1_requests_are_read(self):
        body = ('<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body>'
                '<zr_getpublicatie_detail><PcsSleutel>1</PcsSleutel>'
                '<PcsModule>\u00e9</PcsModule></zr_getpublicatie_detail></s:Body></s:Envelope>')
        declared = '<?xml version="1.0" encoding="ISO-8859-1"?>' + body
        response = self.server.post(declared.encode("latin-1"))
        self.assertEqual(response.status, 200)
        self.assertEqual(processing_code(result_text(response.body)), "300")
        by_header = self.server.post(body.encode("latin-1"),
                                     content_type="text/xml; charset=ISO-8859-1")
        self.assertEqual(by_header.status, 200)
        # Undeclared, the byte is no UTF-8 and the request is refused.
        code, text = self.post_fault(body.encode("latin-1"))
        self.assertEqual(code, "SOAP-ENV:Client")
        self.assertIn("Parameter 'PcsModule' is not valid text", text)

    def test_a_soap12_envelope_gets_a_soap12_answer(self):
        body = ('<e:Envelope xmlns:e="http://www.w3.org/2003/05/soap-envelope"><e:Body>'
                '<zr_getpublicatie_lijst><PcsDatumVanaf>2009-01-01</PcsDatumVanaf>'
                '<PcsDatumTotMet>2009-01-31</PcsDatumTotMet></zr_getpublicatie_lijst>'
                '</e:Body></e:Envelope>').encode()
        response = self.server.post(body, content_type="application/soap+xml; charset=utf-8")
        self.assertEqual(response.status, 200)
        self.assertEqual(response.header("content-type"), "application/soap+xml; charset=utf-8")
        self.assertIn(b'xmlns:SOAP-ENV="http://www.w3.org/2003/05/soap-envelope"', response.body)
        self.assertEqual(processing_code(result_text(response.body)), "0")
        refused = self.server.post(body.replace(b"PcsDatumTotMet", b"Other"),
                                   content_type="application/soap+xml; charset=utf-8")
        self.assertEqual(refused.status, 500)
        self.assertEqual(refused.header("content-type"), "application/soap+xml; charset=utf-8")
        self.assertIn(b"<SOAP-ENV:Value>SOAP-ENV:Sender</SOAP-ENV:Value>", refused.body)
        self.assertIn(b"Parameter 'PcsDatumTotMet' of zr_getpublicatie_lijst is missing",
                      refused.body)

    def test_a_body_over_one_mebibyte_is_refused_and_the_next_call_works(self):
        response = self.server.post(b"<" + b"x" * (1024 * 1024 + 10) + b"/>")
        self.assertEqual(response.status, 413)
        self.assert_good_call_works()


class HostileConnectionTest(ServerTest):
    def raw(self, data, read=True, timeout=10):
        with socket.create_connection(("127.0.0.1", self.server.port), timeout=timeout) as s:
            s.sendall(data)
            if not read:
                return b""
            chunks = []
            try:
                while True:
                    chunk = s.recv(65536)
                    if not chunk:
                        break
                    chunks.append(chunk)
            except socket.timeout:
                pass
            return b"".join(chunks)

    def test_binary_garbage_gets_400_and_the_next_call_works(self):
        answer = self.raw(bytes(range(256)) * 8 + b"\r\n\r\n")
        self.assertTrue(answer.startswith(b"HTTP/1.1 400"), answer[:80])
        self.assert_good_call_works()

    def test_a_half_sent_body_does_not_hold_up_other_calls(self):
        body = envelope(LIJST, PcsDatumVanaf="2009-01-01", PcsDatumTotMet="2009-01-31")
        stalled = []
        for _ in range(30):  # more than the host's request threads
            s = socket.create_connection(("127.0.0.1", self.server.port), timeout=30)
            s.sendall(b"POST /soap HTTP/1.1\r\nHost: x\r\nContent-Type: text/xml\r\n"
                      b"Content-Length: %d\r\n\r\n" % len(body) + body[:40])
            stalled.append(s)
        try:
            started = time.monotonic()
            self.assert_good_call_works()
            self.assertLess(time.monotonic() - started, 10)
        finally:
            for s in stalled:
                s.close()
        self.assert_good_call_works()


if __name__ == "__main__":
    unittest.main()
