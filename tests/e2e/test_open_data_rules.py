"""The open-data view as the Dutch API Design Rules, OGC API - Features on coordinate systems and HTTP caching
ask, through koltserver on a generated municipality: the served OpenAPI document passes the
project's own Spectral ruleset, each listed coordinate system answers what PROJ's cs2cs computes,
answers carry validators that a client revalidates with (304), a browser on another site may read
them after a CORS preflight, and the DCAT-AP-NL catalogue entry reads as an RDF graph offline."""

import datetime
import json
import os
import subprocess
import tempfile
import time
import unittest
import urllib.parse
import zoneinfo

import rdflib
from rdflib.namespace import DCAT, DCTERMS, FOAF, RDF

from kolt import KoltHome, KoltServer, generate_municipality, source_dir

API = "/open/v1"
ITEMS = API + "/collections/publicaties/items"
TODAY = datetime.datetime.now(zoneinfo.ZoneInfo("Europe/Amsterdam")).date()
PERIOD = "datetime=%s/%s" % (TODAY - datetime.timedelta(days=60), TODAY)
LINT = os.path.join(source_dir(), "tests", "lint")
SPECTRAL = os.path.join(LINT, "node_modules", ".bin", "spectral")
RULESET = os.path.join(LINT, "open-data.spectral.yaml")
CRS84 = "http://www.opengis.net/def/crs/OGC/1.3/CRS84"
# Each listed system, the name cs2cs knows it by, and how close its answer must come to cs2cs's:
# the answers are rounded to a centimetre (seven decimals of a degree, two of a metre).
SYSTEMS = {
    CRS84: ("OGC:CRS84", 1.1e-7),
    "http://www.opengis.net/def/crs/EPSG/0/28992": ("EPSG:28992", 0.011),
    "http://www.opengis.net/def/crs/EPSG/0/4258": ("EPSG:4258", 1.1e-7),
    "http://www.opengis.net/def/crs/EPSG/0/4326": ("EPSG:4326", 1.1e-7),
}
CONTACT = {"OpenData_ContactNaam": "Team open data", "OpenData_ContactEmail": "open@gemeente.example",
           "OpenData_ContactUrl": "https://www.gemeente.example/open-data"}


def cs2cs(source, target, points):
    """The points transformed by PROJ's own command line tool, in each system's axis order."""
    text = "".join("%.10f %.10f\n" % point for point in points)
    out = subprocess.run(["cs2cs", "-f", "%.10f", source, target], input=text, check=True,
                         capture_output=True, text=True, timeout=60).stdout
    return [tuple(float(v) for v in line.split()[:2]) for line in out.splitlines()]


class OpenDataRules(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = KoltHome(settings=False)
        generate_municipality(cls.home, 60, 50)
        for item, value in CONTACT.items():
            cls.home.setting(item, dvstring=value)
        cls.server = KoltServer(cls.home).start()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        cls.home.close()

    def get(self, path, headers=None, status=200):
        response = self.server.request("GET", path, headers=headers)
        self.assertEqual(response.status, status, path + ": " + response.text[:500])
        return response

    # ---- API Design Rules, core
    def lint(self, document):
        self.assertTrue(os.path.exists(SPECTRAL), "Spectral is missing: run scripts/setup")
        with tempfile.NamedTemporaryFile("w", suffix=".json") as f:
            json.dump(document, f)
            f.flush()
            run = subprocess.run([SPECTRAL, "lint", "-q", "-f", "json", "-F", "hint", "-r",
                                  RULESET, f.name], capture_output=True, text=True, timeout=300)
        return json.loads(run.stdout or "[]")

    def test_the_served_document_passes_the_ruleset_and_a_broken_one_does_not(self):
        response = self.get(API + "/openapi.json")
        self.assertEqual(response.header("content-type"),
                         "application/vnd.oai.openapi+json;version=3.0")
        self.assertEqual(response.header("access-control-allow-origin"), "*")
        document = json.loads(response.body)
        self.assertEqual(response.header("api-version"), document["info"]["version"])
        self.assertEqual(document["info"]["contact"],
                         {"name": CONTACT["OpenData_ContactNaam"],
                          "email": CONTACT["OpenData_ContactEmail"],
                          "url": CONTACT["OpenData_ContactUrl"]})
        self.assertEqual(document["servers"], [{"url": self.server.url(API)}])
        errors = [e for e in self.lint(document) if e["severity"] == 0]
        self.assertEqual(errors, [])
        # The rules catch what they are for.
        broken = json.loads(response.body)
        del broken["info"]["contact"]["email"]
        broken["paths"]["/feed.atom"] = broken["paths"].pop("/feed")
        broken["paths"]["/collections/"] = broken["paths"].pop("/collections")
        del broken["paths"]["/dcat"]["get"]["responses"]["200"]["headers"]["API-Version"]
        broken["paths"]["/conformance"]["get"]["responses"]["400"] = {
            "description": "x", "headers": {"API-Version": {"schema": {"type": "string"}}},
            "content": {"application/json": {"schema": {"type": "object"}}}}
        found = {e["code"] for e in self.lint(broken) if e["severity"] == 0}
        for rule in ["nlgov-info-contact", "nlgov-paths-kebab-case", "nlgov-no-trailing-slash",
                     "nlgov-version-header", "nlgov-problem-json"]:
            self.assertIn(rule, found)

    def test_every_answer_names_the_version_and_old_paths_keep_answering(self):
        for path, status, content_type in [
                (API, 200, "application/json"),
                (API + "/api", 200, "application/vnd.oai.openapi+json;version=3.0"),
                (API + "/api?f=html", 200, "text/html"),
                (API + "/api.html", 200, "text/html"),
                (API + "/feed", 200, "application/atom+xml"),
                (API + "/feed.atom", 200, "application/atom+xml"),
                (API + "/dcat", 200, "application/ld+json"),
                (API + "/nergens", 404, "application/problem+json"),
                (ITEMS + "?limit=0", 400, "application/problem+json"),
                ("/kaart", 200, "text/html")]:
            response = self.get(path, status=status)
            self.assertEqual(response.header("api-version"), "1.0.0", path)
            self.assertTrue(response.header("content-type").startswith(content_type), path)
            if status >= 400:
                problem = json.loads(response.body)
                self.assertEqual(problem["status"], status)
                self.assertTrue(problem["title"] and problem["detail"], path)
        # The SOAP side is as it was: no version header, no CORS.
        page = self.get("/")
        self.assertIsNone(page.header("api-version"))
        self.assertIsNone(page.header("access-control-allow-origin"))

    # ---- coordinate systems
    def test_each_listed_system_answers_what_proj_computes(self):
        collections = json.loads(self.get(API + "/collections").body)
        self.assertEqual(collections["collections"][0]["crs"], list(SYSTEMS))
        self.assertEqual(collections["crs"], list(SYSTEMS))
        query = ITEMS + "?" + PERIOD + "&limit=10000"
        base = json.loads(self.get(query).body)["features"]
        located = [f for f in base if f["geometry"]]
        self.assertGreater(len(located), 10)
        lonlat = [tuple(f["geometry"]["coordinates"]) for f in located]
        for uri, (name, margin) in SYSTEMS.items():
            with self.subTest(crs=uri):
                response = self.get(query + "&crs=" + urllib.parse.quote(uri, safe=""))
                self.assertEqual(response.header("content-crs"), "<%s>" % uri)
                features = json.loads(response.body)["features"]
                self.assertEqual([f["id"] for f in features], [f["id"] for f in base])
                answered = [tuple(f["geometry"]["coordinates"]) for f in features if f["geometry"]]
                expected = cs2cs("OGC:CRS84", name, lonlat)
                for got, want in zip(answered, expected):
                    self.assertAlmostEqual(got[0], want[0], delta=margin)
                    self.assertAlmostEqual(got[1], want[1], delta=margin)
                # And back: PROJ brings each answer home to the CRS84 position.
                for got, want in zip(cs2cs(name, "OGC:CRS84", answered), lonlat):
                    self.assertAlmostEqual(got[0], want[0], delta=2e-7)
                    self.assertAlmostEqual(got[1], want[1], delta=2e-7)
                # A box around the northern half, in this system's own axis order.
                north = 0 if name in ("EPSG:4326", "EPSG:4258") else 1
                south = sorted(p[north] for p in answered)[len(answered) // 2]
                east = (0, 300000) if name == "EPSG:28992" else (3.0, 7.5)
                top = 700000 if name == "EPSG:28992" else 54.0
                low, high = [east[0], east[0]], [east[1], east[1]]
                low[north], high[north] = south, top
                bbox = ",".join("%r" % v for v in low + high)
                inside = json.loads(self.get(
                    query + "&bbox=" + bbox + "&bbox-crs=" + urllib.parse.quote(uri, safe="")
                ).body)["features"]
                self.assertEqual([f["id"] for f in inside],
                                 [f["id"] for f in features
                                  if f["geometry"] and f["geometry"]["coordinates"][north] >= south])
        item = located[0]["id"]
        response = self.get(ITEMS + "/" + item + "?crs=" + urllib.parse.quote(
            "http://www.opengis.net/def/crs/EPSG/0/4326", safe=""))
        self.assertEqual(json.loads(response.body)["geometry"]["coordinates"],
                         [located[0]["geometry"]["coordinates"][1],
                          located[0]["geometry"]["coordinates"][0]])
        for refused in ["crs=http://www.opengis.net/def/crs/EPSG/0/3857",
                        "bbox=1,2,3,4&bbox-crs=http://www.opengis.net/def/crs/EPSG/0/3035"]:
            self.get(ITEMS + "?" + refused, status=400)

    # ---- caching
    def test_answers_revalidate_with_their_etag(self):
        for path in [API, API + "/collections", ITEMS + "?" + PERIOD, API + "/feed", API + "/dcat",
                     API + "/openapi.json", "/kaart", "/kaart/leaflet.js"]:
            with self.subTest(path=path):
                first = self.get(path)
                etag = first.header("etag")
                self.assertTrue(etag and etag.startswith('W/"'), etag)
                self.assertEqual(first.header("cache-control"), "public, max-age=60")
                again = self.get(path, headers={"If-None-Match": etag}, status=304)
                self.assertEqual(again.body, b"")
                self.assertEqual(again.header("etag"), etag)
                self.get(path, headers={"If-None-Match": 'W/"anders"'})
        # The items' time of writing is no part of their validator.
        first = self.get(ITEMS + "?" + PERIOD)
        time.sleep(1.1)
        second = self.get(ITEMS + "?" + PERIOD)
        self.assertNotEqual(json.loads(first.body)["timeStamp"], json.loads(second.body)["timeStamp"])
        self.assertEqual(first.header("etag"), second.header("etag"))
        # The operator's paths are never kept.
        self.assertEqual(self.get("/health").header("cache-control"), "no-store")

    def test_a_change_of_data_or_settings_changes_the_validator(self):
        path = ITEMS + "?" + PERIOD
        before = self.get(path).header("etag")
        dcat = self.get(API + "/dcat").header("etag")
        # Every parcel address ten metres east: the data, not the request, changed.
        self.home.execute("UPDATE TBPERCEELADRESSEN SET DNXCOORDINAAT = DNXCOORDINAAT + 10")
        try:
            moved = self.get(path, headers={"If-None-Match": before})
            self.assertNotEqual(moved.header("etag"), before)
        finally:
            self.home.execute("UPDATE TBPERCEELADRESSEN SET DNXCOORDINAAT = DNXCOORDINAAT - 10")
        self.get(path, headers={"If-None-Match": before}, status=304)
        self.home.setting("OpenData_MaxAge", dfnumber2=300)
        self.home.setting("OpenData_Licentie",
                          dvstring="https://creativecommons.org/licenses/by/4.0/")
        try:
            self.assertEqual(self.get(path).header("cache-control"), "public, max-age=300")
            licensed = self.get(API + "/dcat", headers={"If-None-Match": dcat})
            self.assertIn(b"creativecommons.org/licenses/by/4.0/", licensed.body)
            self.assertEqual(licensed.header("cache-control"), "public, max-age=300")
        finally:
            for item in ["OpenData_MaxAge", "OpenData_Licentie"]:
                self.home.remove_setting(item)

    # ---- CORS
    def test_a_browser_elsewhere_may_read_after_its_preflight(self):
        origin = {"Origin": "https://elders.example"}
        preflight = self.server.request("OPTIONS", ITEMS, headers=dict(origin, **{
            "Access-Control-Request-Method": "GET",
            "Access-Control-Request-Headers": "if-none-match"}))
        self.assertEqual(preflight.status, 204)
        self.assertEqual(preflight.body, b"")
        self.assertEqual(preflight.header("access-control-allow-origin"), "*")
        self.assertIn("GET", preflight.header("access-control-allow-methods"))
        self.assertIn("if-none-match", preflight.header("access-control-allow-headers").lower())
        answer = self.get(ITEMS + "?" + PERIOD, headers=origin)
        self.assertEqual(answer.header("access-control-allow-origin"), "*")
        exposed = {h.strip().lower() for h in answer.header("access-control-expose-headers").split(",")}
        self.assertEqual(exposed, {"content-crs", "api-version", "etag", "link"})
        # The SOAP paths send no CORS headers.
        for path in ["/wsdl/IPublicatieZaroService", "/"]:
            self.assertIsNone(self.get(path, headers=origin).header("access-control-allow-origin"))

    # ---- the catalogue entry
    def test_the_catalogue_entry_is_a_dcat_graph(self):
        landing = json.loads(self.get(API).body)
        link = next(l for l in landing["links"] if l["type"] == "application/ld+json")
        self.assertEqual(urllib.parse.urlsplit(link["href"]).path, API + "/dcat")
        response = self.get(API + "/dcat")
        self.assertEqual(response.header("content-type"), "application/ld+json")
        # No network: the context is inline, and rdflib would fail on a remote one here.
        graph = rdflib.Graph().parse(data=response.body, format="json-ld")
        datasets = list(graph.subjects(RDF.type, DCAT.Dataset))
        self.assertEqual(len(datasets), 1)
        dataset = datasets[0]
        for predicate in [DCTERMS.title, DCTERMS.description, DCTERMS.identifier,
                          DCTERMS.publisher, DCAT.contactPoint, DCTERMS.creator, DCAT.theme,
                          DCTERMS.accessRights, DCTERMS.license]:
            self.assertIsNotNone(graph.value(dataset, predicate), predicate)
        self.assertEqual(str(graph.value(dataset, DCTERMS.license)),
                         "http://creativecommons.org/publicdomain/zero/1.0/")
        publisher = graph.value(dataset, DCTERMS.publisher)
        self.assertEqual(str(publisher), CONTACT["OpenData_ContactUrl"])
        self.assertEqual(str(graph.value(publisher, FOAF.name)), CONTACT["OpenData_ContactNaam"])
        contact = graph.value(dataset, DCAT.contactPoint)
        vcard = rdflib.Namespace("http://www.w3.org/2006/vcard/ns#")
        self.assertEqual(str(graph.value(contact, vcard.hasEmail)),
                         "mailto:" + CONTACT["OpenData_ContactEmail"])
        urls = {}
        for distribution in graph.objects(dataset, DCAT.distribution):
            access = graph.value(distribution, DCAT.accessURL)
            self.assertIsNotNone(graph.value(distribution, DCTERMS.format))
            self.assertIsNotNone(graph.value(distribution, DCTERMS.license))
            media = str(graph.value(distribution, DCAT.mediaType)).split("/media-types/", 1)[1]
            urls[str(graph.value(distribution, DCTERMS.format)).rsplit("/", 1)[1]] = (str(access),
                                                                                     media)
        self.assertEqual(set(urls), {"GEOJSON", "JSON", "CSV", "ATOM"})
        for name, (url, media) in urls.items():
            parts = urllib.parse.urlsplit(url)
            answer = self.get(parts.path + ("?" + parts.query if parts.query else ""))
            self.assertTrue(answer.header("content-type").startswith(media), name)
        services = list(graph.subjects(RDF.type, DCAT.DataService))
        self.assertEqual(len(services), 1)
        self.assertEqual(graph.value(services[0], DCAT.servesDataset), dataset)
        description = graph.value(services[0], DCAT.endpointDescription)
        self.assertEqual(urllib.parse.urlsplit(str(description)).path, API + "/openapi.json")
        self.assertEqual(str(graph.value(services[0], DCAT.endpointURL)), self.server.url(API))


if __name__ == "__main__":
    unittest.main()
