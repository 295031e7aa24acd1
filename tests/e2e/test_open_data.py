"""The open-data view through koltserver on a generated municipality: GDAL's OGC API client reads
the collection, the JSON answers match their schemas, the Atom feed is valid Atom, the map page
works in headless Chromium, and refused requests answer problem documents."""

import datetime
import html.parser
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.parse
import xml.etree.ElementTree as ET
import xml.sax.saxutils
import zoneinfo

import jsonschema

from kolt import (PUBLICATIE, KoltHome, KoltServer, envelope, koltserver_path, result_text,
                  soap_action, source_dir)

sys.path.insert(0, os.path.join(source_dir(), "demo"))
import permitgen  # noqa: E402
from test_literal_binding import literal_envelope, literal_result  # noqa: E402

API = "/open/v1"
ITEMS = API + "/collections/publicaties/items"
ATOM = "{http://www.w3.org/2005/Atom}"
FIXTURES = os.path.join(source_dir(), "tests", "fixtures", "open")
# The service's days are Europe/Amsterdam's, whatever the machine's time zone.
TODAY = datetime.datetime.now(zoneinfo.ZoneInfo("Europe/Amsterdam")).date()
# The generated cases lie in the 110 days before today; the demo week is the one before today.
WEEK = (TODAY - datetime.timedelta(days=7), TODAY - datetime.timedelta(days=1))


def schema(name):
    with open(os.path.join(FIXTURES, "ogcapi-geojson.schema.json"), encoding="utf-8") as f:
        root = json.load(f)
    return dict(root, **{"$ref": "#/$defs/" + name})


def artefacts():
    folder = os.path.join(os.path.dirname(koltserver_path()), "test-artefacts")
    os.makedirs(folder, exist_ok=True)
    return folder


class OpenData(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = KoltHome(settings=False)
        os.remove(cls.home.database)
        sink = permitgen.Sink(cls.home.database)
        permitgen.Generator(sink).generate(100, TODAY - datetime.timedelta(days=110),
                                           TODAY - datetime.timedelta(days=1))
        sink.close()
        cls.server = KoltServer(cls.home).start()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        cls.home.close()

    def get_json(self, path, status=200, content_type="application/json"):
        response = self.server.get(path)
        self.assertEqual(response.status, status, response.text)
        self.assertTrue(response.header("content-type").startswith(content_type),
                        response.header("content-type"))
        return json.loads(response.body)

    def check(self, document, name):
        jsonschema.validate(document, schema(name), format_checker=jsonschema.FormatChecker())

    def all_items(self, query):
        """Every feature of the items, page by page along the next links."""
        features = []
        url = ITEMS + "?" + query
        while url:
            page = self.get_json(url, content_type="application/geo+json")
            self.check(page, "featureCollection")
            features += page["features"]
            url = next((urllib.parse.urlsplit(l["href"])._replace(scheme="", netloc="").geturl()
                        for l in page["links"] if l["rel"] == "next"), None)
        return features

    # ---- a real OGC API client
    def test_gdal_reads_the_layer_and_its_features(self):
        source = "OAPIF:" + self.server.url(API)
        summary = subprocess.run(["ogrinfo", "-ro", "-so", source, "publicaties"], check=True,
                                 capture_output=True, text=True, timeout=120).stdout
        self.assertIn("Layer name: publicaties", summary)
        self.assertIn("Geometry: Point", summary)
        listing = subprocess.run(["ogrinfo", "-ro", "-al", "-geom=NO", source], check=True,
                                 capture_output=True, text=True, timeout=120).stdout
        ids = [line.split("=", 1)[1].strip() for line in listing.splitlines()
               if line.strip().startswith("id (String) =")]
        expected = [f["id"] for f in self.all_items("limit=37")]
        self.assertTrue(expected)
        self.assertEqual(ids, expected)

    # ---- the documents and their schemas
    def test_documents_match_their_schemas(self):
        landing = self.get_json(API + "/")
        self.check(landing, "landingPage")
        self.check(self.get_json(API + "/conformance"), "conformance")
        self.check(self.get_json(API + "/collections"), "collections")
        collection = self.get_json(API + "/collections/publicaties")
        self.check(collection, "collection")
        self.assertIn("http://www.opengis.net/def/crs/EPSG/0/28992", collection["crs"])
        self.assertEqual(collection["storageCrs"], "http://www.opengis.net/def/crs/EPSG/0/28992")
        api = self.get_json(API + "/api", content_type="application/vnd.oai.openapi+json;version=3.0")
        self.check(api, "openapi")
        # Every link of the landing page answers.
        for link in landing["links"]:
            parts = urllib.parse.urlsplit(link["href"])
            path = parts.path + ("?" + parts.query if parts.query else "")
            response = self.server.get(path)
            self.assertEqual(response.status, 200, path)
            self.assertTrue(response.header("content-type").startswith(link["type"]), path)

    def test_items_pages_filters_and_single_items(self):
        week = "datetime=%s/%s" % WEEK
        features = self.all_items(week + "&limit=10")
        self.assertEqual(len({f["id"] for f in features}), len(features))
        whole = self.get_json(ITEMS + "?" + week + "&limit=10000", content_type="application/geo+json")
        self.assertEqual([f["id"] for f in whole["features"]], [f["id"] for f in features])
        self.assertEqual(whole["numberMatched"], len(features))
        # Filters keep the order of what they keep.
        kept = self.all_items(week + "&module=B,W&categorie=A,V")
        self.assertEqual([f["id"] for f in kept],
                         [f["id"] for f in features if f["properties"]["module"] in "BW"
                          and set(f["properties"]["categorieen"]) & {"A", "V"}])
        # A box around half of them, in WGS84 and in RD.
        located = [f for f in features if f["geometry"]]
        longitudes = sorted(f["geometry"]["coordinates"][0] for f in located)
        west = longitudes[len(longitudes) // 2]
        box = self.all_items(week + "&bbox=%r,50,8,54" % west)
        self.assertEqual([f["id"] for f in box],
                         [f["id"] for f in located if f["geometry"]["coordinates"][0] >= west])
        rd = self.all_items(week + "&bbox=0,300000,300000,700000&bbox-crs="
                            "http://www.opengis.net/def/crs/EPSG/0/28992")
        self.assertEqual([f["id"] for f in rd], [f["id"] for f in located])
        # The same features in the Dutch national grid, as the Content-Crs header says; the
        # settings' box (RD 140000 450000 to 175000 485000) holds every located one.
        response = self.server.get(ITEMS + "?" + week + "&limit=10000&crs="
                                   "http://www.opengis.net/def/crs/EPSG/0/28992")
        self.assertEqual(response.header("content-crs"),
                         "<http://www.opengis.net/def/crs/EPSG/0/28992>")
        grid = json.loads(response.body)["features"]
        self.assertEqual([f["id"] for f in grid], [f["id"] for f in features])
        for feature in grid:
            if feature["geometry"]:
                x, y = feature["geometry"]["coordinates"]
                self.assertTrue(140000 <= x <= 175000 and 450000 <= y <= 485000, feature["id"])
        self.assertEqual(self.server.get(ITEMS + "?" + week).header("content-crs"),
                         "<http://www.opengis.net/def/crs/OGC/1.3/CRS84>")
        # Each feature's own item is the case the SOAP detail publishes.
        for feature in features[:8]:
            item = self.get_json(urllib.parse.urlsplit(feature["properties"]["url"]).path,
                                 content_type="application/geo+json")
            self.check(item, "feature")
            self.assertEqual(item["id"], feature["id"])
            module, key = feature["id"].split("-")
            detail = ET.fromstring(self.server.detail(key, module).encode("utf-8"))
            self.assertEqual(item["properties"]["zaakcode"], detail.findtext(".//Zaakcode") or "")

    def test_persons_and_addresses_are_published_only_when_the_setting_allows(self):
        items = {}
        for feature in self.all_items("datetime=%s/%s" % (TODAY - datetime.timedelta(days=60), TODAY)):
            path = urllib.parse.urlsplit(feature["properties"]["url"]).path
            items[path] = self.get_json(path, content_type="application/geo+json")
        parties = [(path, role) for path, item in items.items()
                   for role in ("aanvrager", "architect") if role in item["properties"]]
        persons = [(path, role) for path, role in parties
                   if not items[path]["properties"][role]["bedrijfsnaam"].strip()]
        self.assertTrue(persons and len(persons) < len(parties))
        # Of every party only the town and a company name, whoever it is.
        for path, role in parties:
            self.assertEqual(set(items[path]["properties"][role]), {"bedrijfsnaam", "plaats"},
                             (path, role))
        self.home.setting("OpenData_Personen", d1logic="T")
        try:
            for path, role in [persons[0], next(p for p in parties if p not in persons)]:
                item = self.get_json(path, content_type="application/geo+json")
                module, key = item["id"].split("-")
                detail = expat(self.server.detail(key, module).encode("utf-8"))
                prefix = "Avr" if role == "aanvrager" else "Arc"
                for field, element in [("achternaam", "Achternaam"), ("straat", "Straat"),
                                       ("postcode", "Postcode")]:
                    self.assertEqual(item["properties"][role][field],
                                     detail.findtext(".//" + prefix + element) or "", (path, field))
        finally:
            self.home.remove_setting("OpenData_Personen")

    def test_an_item_has_one_id(self):
        feature = self.all_items("datetime=%s/%s" % WEEK)[0]
        module, key = feature["id"].split("-")
        self.assertEqual(self.get_json(ITEMS + "/" + feature["id"],
                                       content_type="application/geo+json")["id"], feature["id"])
        for other in ["%s-%08d" % (module, int(key)), "%s-+%s" % (module, key),
                      "%s-%s" % (module.lower(), key)]:
            with self.subTest(other=other):
                self.get_json(ITEMS + "/" + other, 404, "application/problem+json")

    # ---- Atom
    def test_feed_is_valid_atom_in_reverse_list_order(self):
        response = self.server.get(API + "/feed.atom?dagen=30")
        self.assertEqual(response.status, 200)
        self.assertTrue(response.header("content-type").startswith("application/atom+xml"))
        with tempfile.NamedTemporaryFile(suffix=".xml") as feed:
            feed.write(response.body)
            feed.flush()
            jing = subprocess.run(["jing", "-c", os.path.join(FIXTURES, "atom.rnc"), feed.name],
                                  capture_output=True, text=True)
            self.assertEqual(jing.stdout, "")
        root = ET.fromstring(response.body)
        entries = root.findall(ATOM + "entry")
        # The rules of RFC 4287 the grammar cannot say.
        self.assertTrue(root.findall(ATOM + "author") or
                        all(e.findall(ATOM + "author") for e in entries))
        ids = [e.findtext(ATOM + "id") for e in entries]
        self.assertEqual(len(set(ids)), len(ids))
        for entry in entries:
            self.assertTrue(urllib.parse.urlsplit(entry.findtext(ATOM + "id")).scheme)
            if entry.find(ATOM + "content") is None:
                self.assertTrue([l for l in entry.findall(ATOM + "link")
                                 if l.get("rel", "alternate") == "alternate"])
            self.assertTrue(entry.findtext(ATOM + "title").strip())
        first = TODAY - datetime.timedelta(days=29)
        items = self.all_items("datetime=%s/%s" % (first, TODAY))
        self.assertTrue(items)
        self.assertEqual([i.rsplit("/", 1)[1] for i in ids], [f["id"] for f in reversed(items)])

    # ---- the map page
    def test_map_page_shows_one_marker_per_located_item(self):
        page = "/kaart?van=%s&tot=%s" % WEEK
        expected = [f for f in self.all_items("datetime=%s/%s" % WEEK) if f["geometry"]]
        self.assertTrue(expected)
        profile = tempfile.mkdtemp(prefix="zr-chromium-")
        try:
            chromium = ["chromium", "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                        "--disable-background-networking", "--disable-component-update",
                        "--disable-sync", "--user-data-dir=" + profile, "--virtual-time-budget=15000"]
            if os.geteuid() == 0:
                chromium.append("--no-sandbox")
            dom = subprocess.run(chromium + ["--enable-logging=stderr", "--v=0", "--dump-dom",
                                             self.server.url(page)],
                                 capture_output=True, text=True, timeout=120)
            self.assertEqual(dom.returncode, 0, dom.stderr[-2000:])
            self.assertIn('data-status="klaar"', dom.stdout)
            self.assertIn('data-markers="%d"' % len(expected), dom.stdout)
            self.assertEqual(dom.stdout.count("leaflet-marker-icon"), len(expected))
            console = [line for line in dom.stderr.splitlines()
                       if "CONSOLE" in line or "Uncaught" in line]
            self.assertEqual(console, [])
            screenshot = os.path.join(artefacts(), "kaart.png")
            shot = subprocess.run(chromium + ["--window-size=1200,800", "--screenshot=" + screenshot,
                                              self.server.url(page)],
                                  capture_output=True, text=True, timeout=120)
            self.assertEqual(shot.returncode, 0, shot.stderr[-2000:])
            self.assertGreater(os.path.getsize(screenshot), 1000)
        finally:
            shutil.rmtree(profile, ignore_errors=True)

    # ---- refusals
    def test_refusals_answer_problem_documents(self):
        cases = [
            (ITEMS + "?foo=1", 400, None),
            (ITEMS + "?datetime=2026-13-01", 400, None),
            (ITEMS + "?bbox=1,2,3", 400, None),
            (ITEMS + "?limit=0", 400, None),
            (ITEMS + "?crs=http://www.opengis.net/def/crs/EPSG/0/3857", 400, None),
            (ITEMS + "?datetime=2019-01-01/2019-01-31", 400, 711),
            (ITEMS + "/B-99999999", 404, 700),
            (ITEMS + "/X-1", 404, None),
            (API + "/feed.atom?dagen=91", 400, None),
            (API + "/nergens", 404, None),
            ("/kaart/nergens.js", 404, None),
        ]
        for path, status, code in cases:
            with self.subTest(path=path):
                problem = self.get_json(path, status, "application/problem+json")
                self.check(problem, "problem")
                self.assertEqual(problem["status"], status)
                self.assertEqual(problem.get("verwerkingscode"), code)
        self.home.setting("Modules", dvstring="B,O")
        try:
            problem = self.get_json(ITEMS, 503, "application/problem+json")
            self.assertEqual(problem["verwerkingscode"], 701)
        finally:
            self.home.setting("Modules", dvstring="BOMHW")
        # A limit above the largest is clamped, not refused.
        page = self.get_json(ITEMS + "?limit=999999", content_type="application/geo+json")
        self.assertLessEqual(page["numberReturned"], 10000)


REPLACEMENT = "\ufffd"
# Stored texts that XML 1.0 cannot carry as they are, or that look like markup, and what a
# parser must read back from the SOAP envelope, the feed and the map page (None: only that the
# answer parses and the text is no markup). Bytes go into the database as they are.
HOSTILE = [
    (b"x\xc3\xff\xfe\x80\xef\xbf\xbey", "x" + REPLACEMENT * 5 + "y"),
    ("a\ufffeb\uffffc", "a" + REPLACEMENT + "b" + REPLACEMENT + "c"),
    ("a\x01b\x1fc", "a" + REPLACEMENT + "b" + REPLACEMENT + "c"),
    ("een\r\ntwee", "een\r\ntwee"),
    ("een\rtwee", "een\rtwee"),
    ("<![CDATA[" + "lang " * 400 + "]]>", None),
    ("<![cdata[x<y]]>", "<![cdata[x<y]]>"),
    ("<![CDATA[x]]><y/>", "<![CDATA[x]]><y/>"),
    ("<![CDATA[a]]>]]><![CDATA[b]]>", "<![CDATA[a]]>]]><![CDATA[b]]>"),
]
FIRST_KEY = 7001


def expat(body):
    """The root of an XML document read by expat, as UTF-8 whatever it declares."""
    parser = ET.XMLParser(encoding="utf-8")
    parser.feed(body)
    return parser.close()


def xmllint(test, body):
    check = subprocess.run(["xmllint", "--noout", "-"], input=body, capture_output=True)
    test.assertEqual(check.returncode, 0, check.stderr.decode("utf-8", "replace"))


def text_of(element):
    """An element's text with its children's, as a reader of the document sees it."""
    return "".join(element.itertext())


class HostileTextsThroughEveryWriter(unittest.TestCase):
    """The same stored texts through every writer: the SOAP list and detail documents and their
    envelope, the Atom feed, the GeoJSON answers and the map page all stay readable by a real
    parser, with what XML cannot carry replaced and CR kept."""

    @classmethod
    def setUpClass(cls):
        cls.home = home = KoltHome(log_level=3)
        cls.day = TODAY - datetime.timedelta(days=1)
        home.insert("TBSOORTPLAN", DNKEY=1, DVIPMOMS="Bouwvergunning", DLPUBLICEREN="T")
        # CAST stores the bytes as a TEXT value as they are (a bytes value would be a BLOB).
        with home.connect() as db:
            for i, (stored, _) in enumerate(HOSTILE):
                key = FIRST_KEY + i
                value = stored if isinstance(stored, bytes) else stored.encode("utf-8")
                db.execute("INSERT INTO VWBOUWVERGOBJSTRSP (DNKEY, DVBOUWNR, DNSOORTPLAN,"
                           " DVSOORTPLANOMS, DVPUBLBOUWWERK, DDONTVANGSTDATUM, DDPUBLAANVRG,"
                           " DVOBJSTRAAT, DVOBJPLAATS) VALUES (?, ?, 1, 'Bouwen', CAST(? AS TEXT),"
                           " ?, ?, CAST(? AS TEXT), CAST(? AS TEXT))",
                           (key, "B-%d" % key, value, "%s 00:00:00" % cls.day,
                            "%s 00:00:00" % cls.day, value, value))
                db.execute("INSERT INTO VWBOUWAVRCONTACTEN (DNKEYBOUWVERGUNNINGEN,"
                           " DVAVRBEDRIJFSNAAM, DVAVRNAAM, DVAVRWOONPLAATS)"
                           " VALUES (?, CAST(? AS TEXT), CAST(? AS TEXT), CAST(? AS TEXT))",
                           (key, value, value, value))
            for item, value in [("OpenData_Tegels", HOSTILE[0][0]),
                                ("OpenData_TegelsBron", "\u00a9 a\ufffe\x01\r\nb\rc".encode())]:
                db.execute("INSERT INTO TBINITIALISATIE (DVSECTIE, DVITEM, DVSTRING)"
                           " VALUES (?, ?, CAST(? AS TEXT))", (PUBLICATIE, item, value))
        cls.server = KoltServer(home).start()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        cls.home.close()

    def soap(self, operation, **arguments):
        response = self.server.post(envelope(operation, **arguments), soap_action(operation))
        self.assertEqual(response.status, 200, response.body[:2000])
        xmllint(self, response.body)
        expat(response.body)
        document = result_text(response.body)
        # The document/literal binding writes the same document into its own envelope.
        escaped = {name: xml.sax.saxutils.escape(value) for name, value in arguments.items()}
        literal = self.server.post(literal_envelope(operation, **escaped),
                                   path="/soap/IPublicatieZaroServiceLiteral")
        self.assertEqual(literal.status, 200, literal.body[:2000])
        xmllint(self, literal.body)
        self.assertEqual(literal_result(literal.body), document)
        return document, expat(document.encode("utf-8"))

    def test_soap_list_and_detail_documents(self):
        document, root = self.soap("zr_getpublicatie_lijst", PcsDatumVanaf=str(self.day),
                                   PcsDatumTotMet=str(self.day))
        self.assertEqual(root.findtext("Verwerkingscode"), "0", document[:2000])
        entries = {int(e.findtext(".//Zaaknummer")): e for e in root.iter("Aanvraag")}
        self.assertEqual(set(entries), {FIRST_KEY + i for i in range(len(HOSTILE))})
        for i, (_, expected) in enumerate(HOSTILE):
            with self.subTest(case=i):
                entry = entries[FIRST_KEY + i]
                self.assertEqual(list(entry.iter("y")), [])
                if expected is not None and "\r\n" not in expected:
                    # The document's own text, before a parser folds its line ends.
                    self.assertIn(expected.replace("&", "&amp;").replace("<", "&lt;")
                                  .replace(">", "&gt;").replace('"', "&quot;"), document)
                    self.assertEqual(text_of(entry.find(".//LokatieStraat")).replace("\n", "\r"),
                                     expected)
                detail, droot = self.soap("zr_getpublicatie_detail",
                                          PcsSleutel=str(FIRST_KEY + i), PcsModule="B")
                self.assertEqual(droot.findtext("Verwerkingscode"), "0", detail[:2000])
                self.assertEqual(list(droot.iter("y")), [])
        # A request's value is echoed as text, never as markup.
        for module in ["<![CDATA[x]]><y/>", "<![CDATA[x", "<![cdata[x]]>"]:
            with self.subTest(module=module):
                _, root = self.soap("zr_getpublicatie_detail", PcsSleutel=str(FIRST_KEY),
                                    PcsModule=module)
                self.assertEqual(root.findtext("Module"), module)
                self.assertEqual(list(root.iter("y")), [])

    def test_feed(self):
        response = self.server.get(API + "/feed.atom?dagen=2")
        self.assertEqual(response.status, 200, response.body[:2000])
        xmllint(self, response.body)
        root = expat(response.body)
        titles = {e.findtext(ATOM + "id").rsplit("-", 1)[1]: e.findtext(ATOM + "title")
                  for e in root.findall(ATOM + "entry")}
        for i, (_, expected) in enumerate(HOSTILE):
            with self.subTest(case=i):
                title = titles[str(FIRST_KEY + i)]
                if expected is not None:
                    self.assertEqual(title, expected)
                else:
                    self.assertTrue(title.startswith("<![CDATA[lang "))

    def test_geojson_answers(self):
        page = json.loads(self.server.get(ITEMS + "?datetime=%s" % self.day).body)
        features = {f["id"]: f for f in page["features"]}
        for i, (_, expected) in enumerate(HOSTILE):
            with self.subTest(case=i):
                feature_id = "B-%d" % (FIRST_KEY + i)
                response = self.server.get(ITEMS + "/" + feature_id)
                self.assertEqual(response.status, 200, response.body[:2000])
                item = json.loads(response.body.decode("utf-8"))
                if expected is not None and REPLACEMENT not in expected:
                    self.assertEqual(features[feature_id]["properties"]["straat"], expected)
                    self.assertEqual(item["properties"]["straat"], expected)
                    self.assertEqual(item["properties"]["aanvrager"]["plaats"], expected)
        # A problem that names what the request sent.
        for query in ["%C3%FF%EF%BF%BE=1", "datetime=%C3%FF%0D%01", "module=%EF%BF%BF"]:
            with self.subTest(query=query):
                response = self.server.get(ITEMS + "?" + query)
                self.assertEqual(response.status, 400, response.body[:2000])
                self.assertEqual(json.loads(response.body.decode("utf-8"))["status"], 400)

    def test_map_page(self):
        response = self.server.get("/kaart")
        self.assertEqual(response.status, 200, response.body[:2000])
        page = response.body.decode("utf-8")  # strict: fails on bytes that are no UTF-8
        self.assertFalse(re.search("[\x00-\x08\x0b-\x1f\ufffe\uffff]", page))
        values = []

        class Attributes(html.parser.HTMLParser):
            def handle_starttag(self, tag, attrs):
                values.extend(v for _, v in attrs if v)

        Attributes().feed(page)
        self.assertIn(HOSTILE[0][1], values)
        self.assertIn("\u00a9 a" + REPLACEMENT * 2 + "\r\nb\rc", values)


if __name__ == "__main__":
    unittest.main()
