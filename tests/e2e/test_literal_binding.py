"""The document/literal interface IPublicatieZaroServiceLiteral: zeep over its WSDL, the WS-I Basic
Profile 1.1 rules of its WSDL and messages, and the faults of its endpoint."""

import re
import unittest
import xml.etree.ElementTree as ET

import zeep

import kolt
from kolt import KoltHome, KoltServer, envelope, fault, processing_code, soap_action

NS = kolt.NAMESPACE
ENDPOINT = "/soap/IPublicatieZaroServiceLiteral"
WSDL_PATH = "/wsdl/IPublicatieZaroServiceLiteral"
WSDL = "{http://schemas.xmlsoap.org/wsdl/}"
SOAP = "{http://schemas.xmlsoap.org/wsdl/soap/}"
XS = "{http://www.w3.org/2001/XMLSchema}"
ENV11 = "http://schemas.xmlsoap.org/soap/envelope/"
XSI = "{http://www.w3.org/2001/XMLSchema-instance}"
LIJST = "zr_getpublicatie_lijst"
DETAIL = "zr_getpublicatie_detail"
PERIOD = {"PcsDatumVanaf": "2009-01-01", "PcsDatumTotMet": "2009-01-31"}


def literal_envelope(operation, **arguments):
    """A document/literal wrapped request as a WS-I client writes it."""
    parts = "".join("<n:{0}>{1}</n:{0}>".format(name, value) for name, value in arguments.items())
    return ('<s:Envelope xmlns:s="{}"><s:Body><n:{} xmlns:n="{}">{}</n:{}></s:Body>'
            '</s:Envelope>').format(ENV11, operation, NS, parts, operation).encode("utf-8")


def literal_result(body):
    """The text of the qualified "return", the one child of the Body's one response element."""
    body = ET.fromstring(body).find("{%s}Body" % ENV11)
    assert len(body) == 1 and body[0].tag.startswith("{%s}zr_getpublicatie_" % NS), body[0].tag
    assert [child.tag for child in body[0]] == ["{%s}return" % NS], list(body[0])
    return body[0][0].text


def add_case(home):
    """One building case whose document carries markup characters and non-ASCII text."""
    home.insert("VWBOUWVERGOBJSTRSP", DNKEY=123, DVBOUWNR="BV-1",
                DVPUBLBOUWWERK="caf\u00e9 & <terras>", DDONTVANGSTDATUM="2009-01-05 00:00:00",
                DVOBJSTRAAT="Dorpsstraat", DVOBJPLAATS="Zo\u00eb")


class LiteralTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = KoltHome(log_level=4, target_namespace="http://example.org/zaro/")
        add_case(cls.home)
        cls.server = KoltServer(cls.home).start()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        cls.home.close()

    def post(self, body, action=None, path=ENDPOINT):
        return self.server.post(body, action, path)

    def wsdl(self):
        response = self.server.get(WSDL_PATH)
        self.assertEqual(response.status, 200)
        self.assertEqual(response.header("content-type"), "text/xml; charset=utf-8")
        return ET.fromstring(response.body)

    # ---- clients
    def test_zeep_gets_the_rpc_interfaces_documents(self):
        client = zeep.Client(self.server.url(WSDL_PATH))
        lijst = client.service.zr_getpublicatie_lijst(**PERIOD)
        self.assertEqual(processing_code(lijst), "0")
        self.assertEqual(lijst, self.server.call(LIJST, **PERIOD))
        for sleutel, module in [("123", "B"), ("1", "\u00e9")]:
            with self.subTest(module=module):
                detail = client.service.zr_getpublicatie_detail(PcsSleutel=sleutel,
                                                                PcsModule=module)
                self.assertIn("\r\n", detail)
                self.assertEqual(detail, self.server.detail(sleutel, module))

    def test_zeep_receives_a_fault_as_an_exception(self):
        client = zeep.Client(self.server.url(WSDL_PATH))
        self.home.execute("ALTER TABLE TBINITIALISATIE RENAME TO TBINIT_WEG")
        try:
            with self.assertRaises(zeep.exceptions.Fault) as raised:
                client.service.zr_getpublicatie_lijst(**PERIOD)
            self.assertIn("TBINITIALISATIE", raised.exception.message)
            response = self.post(literal_envelope(LIJST, **PERIOD))
            rpc = self.server.post(envelope(LIJST, **PERIOD))
        finally:
            self.home.execute("ALTER TABLE TBINIT_WEG RENAME TO TBINITIALISATIE")
        self.assertEqual(response.status, 500)
        self.assertEqual((response.status, response.body), (rpc.status, rpc.body))

    def test_a_call_is_processed_and_logged_as_the_rpc_interfaces(self):
        def lines(call):
            before = len(self.home.log())
            call()
            return [re.sub(r"^\d\d:\d\d:\d\d ", "", line)
                    for line in self.home.log()[before:].splitlines()]
        self.server.detail("123", "B")  # the log file's first lines come with the first call
        rpc = lines(lambda: self.server.detail("123", "B"))
        literal = lines(lambda: self.post(literal_envelope(DETAIL, PcsSleutel="123", PcsModule="B")))
        self.assertIn("! TPublicatieZaroService - zr_getpublicatie_detail", rpc)
        self.assertEqual(literal, rpc)

    # ---- the WSDL
    def test_the_wsdl_names_the_literal_interface(self):
        root = self.wsdl()
        self.assertEqual(root.get("targetNamespace"), "http://example.org/zaro/")
        schema = root.find(WSDL + "types/" + XS + "schema")
        self.assertEqual(schema.get("targetNamespace"), NS)
        self.assertEqual(schema.get("elementFormDefault"), "qualified")
        port = root.find(WSDL + "service/" + WSDL + "port")
        self.assertEqual(root.find(WSDL + "service").get("name"),
                         "IPublicatieZaroServiceLiteralservice")
        self.assertEqual(port.get("name"), "IPublicatieZaroServiceLiteralPort")
        self.assertEqual(port.find(SOAP + "address").get("location"), self.server.url(ENDPOINT))
        prefixed = self.server.request("GET", "/zr_publicatie.DLL/WSDL/ipublicatiezaroserviceliteral",
                                       headers={"Host": "www.example.org"})
        self.assertIn(b'location="http://www.example.org/zr_publicatie.DLL/soap/'
                      b'IPublicatieZaroServiceLiteral"', prefixed.body)

    def test_the_wsdl_follows_the_basic_profile(self):
        root = self.wsdl()
        messages = {m.get("name"): m for m in root.findall(WSDL + "message")}
        schema = root.find(WSDL + "types/" + XS + "schema")
        elements = {e.get("name"): e for e in schema.findall(XS + "element")}
        bindings = root.findall(WSDL + "binding")
        self.assertEqual(len(bindings), 1)
        binding = bindings[0]
        port_type = root.find(WSDL + "portType")
        # R2705: a document-literal binding, nothing rpc or encoded anywhere.
        self.assertEqual(binding.find(SOAP + "binding").get("style"), "document")
        self.assertNotIn(b"encoded", self.server.get(WSDL_PATH).body)
        for operation in port_type.findall(WSDL + "operation"):
            name = operation.get("name")
            with self.subTest(operation=name):
                bound = binding.find(WSDL + "operation[@name='%s']" % name)
                self.assertIn(bound.find(SOAP + "operation").get("style"), (None, "document"))
                for direction, wrapper in (("input", name), ("output", name + "Response")):
                    message = messages[operation.find(WSDL + direction).get("message")[4:]]
                    parts = message.findall(WSDL + "part")
                    # R2201/R2210: at most one part; R2204: parts name an element, not a type.
                    self.assertEqual(len(parts), 1)
                    self.assertIsNone(parts[0].get("type"))
                    # The wrapper convention: the request element is named after the operation.
                    self.assertEqual(parts[0].get("element"), "ns1:" + wrapper)
                    sequence = elements[wrapper].find(XS + "complexType/" + XS + "sequence")
                    self.assertTrue(all(child.get("type") == "xs:string"
                                        for child in sequence.findall(XS + "element")))
                    body = bound.find(WSDL + direction + "/" + SOAP + "body")
                    # R2706: literal; R2716: no namespace on soap:body of a document binding.
                    self.assertEqual(body.get("use"), "literal")
                    self.assertIsNone(body.get("namespace"))
                    self.assertIsNone(body.get("encodingStyle"))
                    self.assertIsNone(bound.find(WSDL + direction).get("message"))

    # ---- the messages
    def test_answers_carry_no_encoding_style_and_no_xsi_type(self):
        answers = {
            "lijst": self.post(literal_envelope(LIJST, **PERIOD), soap_action(LIJST)),
            "detail": self.post(literal_envelope(DETAIL, PcsSleutel="123", PcsModule="B")),
            "fault": self.post(literal_envelope(DETAIL)),
        }
        for name, response in answers.items():
            with self.subTest(name):
                self.assertEqual(response.header("content-type"), "text/xml; charset=utf-8")
                # R1005-R1007: no soap:encodingStyle on any element, in any namespace.
                for element in ET.fromstring(response.body).iter():
                    for attribute in element.attrib:
                        self.assertFalse(attribute.endswith("}encodingStyle"), name)
                        self.assertFalse(attribute.startswith(XSI), name)
        self.assertEqual(literal_result(answers["lijst"].body), self.server.call(LIJST, **PERIOD))

    def test_what_the_schema_does_not_describe_gets_a_soap11_client_fault(self):
        good = literal_envelope(LIJST, **PERIOD)
        cases = [
            ("wrapper outside the namespace", good.replace(NS.encode(), b"urn:other"),
             "Expected element '{%s}zr_getpublicatie_lijst'" % NS),
            ("unqualified parameters", envelope(LIJST, **PERIOD).replace(
                b' xsi:type="xsd:string"', b""),
             "Expected element '{%s}PcsDatumVanaf'" % NS),
            ("missing wrapper", literal_envelope(LIJST).replace(
                b'<n:zr_getpublicatie_lijst xmlns:n="%s"></n:zr_getpublicatie_lijst>' % NS.encode(),
                b""), "The SOAP Body holds no call: expected element '{%s}" % NS),
            ("SOAP 1.2 envelope", good.replace(ENV11.encode(),
                                               b"http://www.w3.org/2003/05/soap-envelope"),
             "Expected element '{%s}Envelope' (SOAP 1.1)" % ENV11),
        ]
        for name, body, message in cases:
            with self.subTest(name):
                response = self.post(body)
                self.assertEqual(response.status, 500)
                self.assertEqual(response.header("content-type"), "text/xml; charset=utf-8")
                code, text = fault(response.body)
                self.assertEqual(code, "SOAP-ENV:Client")
                self.assertIn(message, text)

    def test_xsi_type_on_a_parameter_is_ignored(self):
        typed = literal_envelope(LIJST, **PERIOD).replace(
            b"<n:PcsDatumVanaf>", b'<n:PcsDatumVanaf xmlns:i="http://www.w3.org/2001/'
                                  b'XMLSchema-instance" i:type="i:date">')
        response = self.post(typed)
        self.assertEqual(response.status, 200, response.body)
        self.assertEqual(literal_result(response.body), self.server.call(LIJST, **PERIOD))

    def test_other_soap_paths_keep_the_rpc_interface(self):
        rpc = envelope(LIJST, **PERIOD)
        for path in ["/soap/IPublicatieZaroServiceLiteral/x", "/soap/IPublicatieZaroServiceLiteralX",
                     "/Zr_Publicatie/soap/IPublicatieZaroService"]:
            with self.subTest(path=path):
                response = self.post(rpc, path=path)
                self.assertEqual(response.status, 200)
                self.assertIn(b'<return xsi:type="xsd:string">', response.body)
        wsdl = self.server.get("/wsdl/IPublicatieZaroServiceLiteral.wsdl")
        self.assertIn(b'<soap:binding style="rpc"', wsdl.body)


if __name__ == "__main__":
    unittest.main()
