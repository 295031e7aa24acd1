"""The items in their other formats and orders through koltserver on a generated municipality:
JSON-FG checked against its requirements and read by GDAL as GeoJSON, CSV as RFC 4180 and read by
GDAL's CSV driver, f and Accept choosing between them, sortby, the phase and postcode filters and
the queryables."""

import csv
import datetime
import io
import json
import os
import subprocess
import tempfile
import unittest
import urllib.parse
import zoneinfo

import jsonschema

from kolt import KoltHome, KoltServer, generate_municipality

API = "/open/v1"
COLLECTION = API + "/collections/publicaties"
ITEMS = COLLECTION + "/items"
CRS84 = "http://www.opengis.net/def/crs/OGC/1.3/CRS84"
RD = "http://www.opengis.net/def/crs/EPSG/0/28992"
EPSG4326 = "http://www.opengis.net/def/crs/EPSG/0/4326"
JSONFG_CORE = "http://www.opengis.net/spec/json-fg-1/0.2/conf/core"
TODAY = datetime.datetime.now(zoneinfo.ZoneInfo("Europe/Amsterdam")).date()
PERIOD = "datetime=%s/%s" % (TODAY - datetime.timedelta(days=70), TODAY)
ALL = PERIOD + "&limit=10000"


def quote(value):
    return urllib.parse.quote(value, safe="")


class OpenFormats(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = KoltHome(settings=False)
        generate_municipality(cls.home, 120, 60)
        # A street that a spreadsheet would run as a formula.
        cls.home.execute("UPDATE VWBOUWVERGOBJSTRSP SET DVOBJSTRAAT = '=HYPERLINK(\"x\",\"y\")' "
                         "WHERE DNKEY = (SELECT min(DNKEY) FROM VWBOUWVERGOBJSTRSP)")
        cls.server = KoltServer(cls.home).start()
        cls.folder = tempfile.TemporaryDirectory()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        cls.home.close()
        cls.folder.cleanup()

    def get(self, path, headers=None, status=200):
        response = self.server.request("GET", path, headers=headers)
        self.assertEqual(response.status, status, response.body[:500])
        return response

    def geojson(self, query):
        response = self.get(ITEMS + "?" + query)
        self.assertEqual(response.header("content-type"), "application/geo+json")
        return json.loads(response.body)

    def save(self, name, body):
        path = os.path.join(self.folder.name, name)
        with open(path, "wb") as f:
            f.write(body)
        return path

    # ---- JSON-FG
    def test_jsonfg_meets_its_requirements_and_reads_as_geojson(self):
        plain = self.geojson(ALL)
        response = self.get(ITEMS + "?" + ALL + "&f=jsonfg")
        self.assertEqual(response.header("content-type"), "application/vnd.ogc.fg+json")
        self.assertEqual(response.header("content-crs"), "<%s>" % RD)
        document = json.loads(response.body)
        self.assertEqual(document["type"], "FeatureCollection")
        self.assertIn(JSONFG_CORE, document["conformsTo"])
        self.assertEqual(document["coordRefSys"], RD)
        self.assertEqual(document["featureType"], "Bekendmaking")
        self.assertEqual(document["numberMatched"], plain["numberMatched"])
        self.assertTrue(all(l["type"] == "application/vnd.ogc.fg+json"
                            for l in document["links"] if l["rel"] in ("self", "next", "prev")))
        by_id = {f["id"]: f for f in plain["features"]}
        self.assertEqual([f["id"] for f in document["features"]], list(by_id))
        placed = 0
        for feature in document["features"]:
            with self.subTest(feature["id"]):
                same = by_id[feature["id"]]
                # Every member JSON-FG requires, GeoJSON's own unchanged.
                for member in ("type", "time", "place", "geometry", "properties"):
                    self.assertIn(member, feature)
                self.assertEqual(feature["featureType"], "Bekendmaking")
                self.assertEqual(feature["geometry"], same["geometry"])
                self.assertEqual(feature["properties"], same["properties"])
                date = same["properties"]["datum"]
                self.assertEqual(feature["time"], {"date": date} if date else None)
                self.assertEqual(feature["place"] is None, feature["geometry"] is None)
                if feature["place"]:
                    placed += 1
                    self.assertEqual(feature["place"]["type"], "Point")
                    # The stored grid point is the geometry's source: PROJ takes one to the other.
                    x, y = feature["place"]["coordinates"]
                    self.assertTrue(0 < x < 300000 and 300000 < y < 625000, (x, y))
                    lon, lat = self.cs2cs("EPSG:28992", "OGC:CRS84", x, y)
                    self.assertAlmostEqual(lon, feature["geometry"]["coordinates"][0], places=6)
                    self.assertAlmostEqual(lat, feature["geometry"]["coordinates"][1], places=6)
        self.assertGreater(placed, 10)
        # GDAL of this Debian predates its JSON-FG driver: the answer is GeoJSON to it.
        path = self.save("items.fg.json", response.body)
        listing = subprocess.run(["ogrinfo", "-ro", "-al", "-geom=NO", path], check=True,
                                 capture_output=True, text=True, timeout=120).stdout
        self.assertIn("using driver `GeoJSON'", listing)
        self.assertIn("Feature Count: %d" % len(by_id), listing)
        ids = [line.split("=", 1)[1].strip() for line in listing.splitlines()
               if line.strip().startswith("id (String) =")]
        self.assertEqual(ids, list(by_id))

    def cs2cs(self, source, target, x, y):
        out = subprocess.run(["cs2cs", "-f", "%.9f", source, target], input="%r %r\n" % (x, y),
                             check=True, capture_output=True, text=True, timeout=60).stdout
        first, second = out.split()[:2]
        return float(first), float(second)

    def test_jsonfg_has_no_place_where_wgs84_is_stored_and_refuses_another_crs(self):
        self.get(ITEMS + "?f=jsonfg&crs=" + quote(RD), status=400)
        self.get(ITEMS + "?f=jsonfg&crs=" + quote(CRS84))
        self.home.setting("Coordinaten", section="Programma", dvstring="WGS84")
        try:
            response = self.get(ITEMS + "?" + ALL + "&f=jsonfg")
            document = json.loads(response.body)
            self.assertEqual(document["coordRefSys"], CRS84)
            self.assertEqual(response.header("content-crs"), "<%s>" % CRS84)
            self.assertTrue(document["features"])
            self.assertTrue(all(f["place"] is None for f in document["features"]))
        finally:
            self.home.remove_setting("Coordinaten", section="Programma")

    # ---- CSV
    def csv_rows(self, query):
        response = self.get(ITEMS + "?" + query + "&f=csv")
        self.assertEqual(response.header("content-type"), "text/csv; charset=utf-8; header=present")
        text = response.body.decode("utf-8")
        # RFC 4180: every record ends in CRLF, no bare LF outside quotes.
        self.assertTrue(text.endswith("\r\n"))
        self.assertNotIn("\n", text.replace("\r\n", ""))
        return response, list(csv.reader(io.StringIO(text, newline="")))

    def test_csv_is_one_row_per_feature_in_the_asked_crs(self):
        for crs, columns in ((None, ["lon", "lat"]), (RD, ["x", "y"]), (EPSG4326, ["lat", "lon"])):
            with self.subTest(crs=crs):
                query = ALL + ("&crs=" + quote(crs) if crs else "")
                plain = self.geojson(query)
                response, rows = self.csv_rows(query)
                self.assertEqual(response.header("content-crs"), "<%s>" % (crs or CRS84))
                header, body = rows[0], rows[1:]
                self.assertEqual(header[0], "id")
                self.assertEqual(header[-2:], columns)
                self.assertEqual(len(body), plain["numberMatched"])
                for row, feature in zip(body, plain["features"]):
                    self.assertEqual(len(row), len(header))
                    self.assertEqual(row[0], feature["id"])
                    cells = dict(zip(header, row))
                    self.assertEqual(cells["module"], feature["properties"]["module"])
                    self.assertEqual(cells["categorieen"],
                                     ",".join(feature["properties"]["categorieen"]))
                    self.assertEqual(cells["datum"], feature["properties"]["datum"] or "")
                    point = [float(v) for v in row[-2:]] if row[-1] else None
                    self.assertEqual(point, feature["geometry"] and feature["geometry"]["coordinates"])

    def test_csv_cells_never_run_as_formulas(self):
        plain = self.geojson(ALL)
        _, rows = self.csv_rows(ALL)
        header = rows[0]
        street = header.index("straat")
        streets = {f["id"]: f["properties"]["straat"] for f in plain["features"]}
        found = False
        for row in rows[1:]:
            for cell in row:
                self.assertFalse(cell[:1] in ("=", "+", "@") or
                                 (cell[:1] == "-" and not _number(cell)), (row[0], cell))
            if streets[row[0]].startswith("="):
                found = True
                self.assertEqual(row[street], "'" + streets[row[0]])
        self.assertTrue(found, "the formula street is not in the period")

    def test_gdal_reads_the_csv(self):
        _, rows = self.csv_rows(ALL + "&crs=" + quote(RD))
        response = self.get(ITEMS + "?" + ALL + "&crs=" + quote(RD) + "&f=csv")
        path = self.save("items.csv", response.body)
        summary = subprocess.run(["ogrinfo", "-ro", "-al", "-so", "-oo", "X_POSSIBLE_NAMES=x",
                                  "-oo", "Y_POSSIBLE_NAMES=y", "-oo", "AUTODETECT_TYPE=YES", path],
                                 check=True, capture_output=True, text=True, timeout=120).stdout
        self.assertIn("using driver `CSV'", summary)
        self.assertIn("Geometry: Point", summary)
        self.assertIn("Feature Count: %d" % (len(rows) - 1), summary)
        self.assertIn("datum: Date", summary)

    # ---- choosing the format
    def test_f_and_accept_choose_and_caches_tell_them_apart(self):
        cases = (
            ({}, "", "application/geo+json"),
            ({"Accept": "text/csv"}, "", "text/csv"),
            ({"Accept": "application/vnd.ogc.fg+json"}, "", "application/vnd.ogc.fg+json"),
            ({"Accept": "text/html,application/xhtml+xml,*/*;q=0.8"}, "", "application/geo+json"),
            ({"Accept": "text/csv"}, "&f=json", "application/geo+json"),
            ({}, "&f=jsonfg", "application/vnd.ogc.fg+json"),
        )
        tags = {}
        for headers, f, expected in cases:
            with self.subTest(headers=headers, f=f):
                response = self.get(ITEMS + "?" + PERIOD + f, headers=headers)
                self.assertTrue(response.header("content-type").startswith(expected))
                self.assertIn("Accept", response.header("vary"))
                tags.setdefault((f, expected), set()).add(response.header("etag"))
                # A revalidation of that very answer is a 304.
                again = dict(headers, **{"If-None-Match": response.header("etag")})
                self.get(ITEMS + "?" + PERIOD + f, headers=again, status=304)
        # One URL, one validator per format: a cache that keeps them apart by Vary keeps each.
        self.assertTrue(all(len(same) == 1 for same in tags.values()), tags)
        self.assertEqual(len({tags[("", t)].pop() for t in ("application/geo+json", "text/csv",
                                                              "application/vnd.ogc.fg+json")}), 3)
        self.get(ITEMS + "?f=xml", status=400)

    def test_csv_pages_by_its_link_header(self):
        response, rows = self.csv_rows(PERIOD + "&limit=5")
        self.assertEqual(len(rows), 6)
        link = response.header("link")
        self.assertTrue(link.endswith('>; rel="next"'), link)
        self.assertIn("offset=5", link)

    # ---- sorting, filters, queryables, chosen properties
    def test_sortby_orders_every_page_alike(self):
        for sortby, key, reverse in (("datum", "datum", False), ("-datum", "datum", True),
                                     ("module", "module", False), ("-categorie", None, True)):
            with self.subTest(sortby=sortby):
                whole = self.geojson(ALL + "&sortby=" + quote(sortby))
                values = [(f["properties"][key] or "") if key else f["properties"]["categorieen"][0]
                          for f in whole["features"]]
                self.assertEqual(values, sorted(values, reverse=reverse))
                pages = []
                for offset in range(0, whole["numberMatched"], 9):
                    page = self.geojson(ALL.replace("limit=10000", "limit=9") + "&offset=%d" % offset
                                        + "&sortby=" + quote(sortby))
                    self.assertEqual(page["numberMatched"], whole["numberMatched"])
                    pages += [f["id"] for f in page["features"]]
                self.assertEqual(pages, [f["id"] for f in whole["features"]])
        # An unencoded '+' arrives as a blank and still means ascending.
        self.assertEqual(self.geojson(ALL + "&sortby=+datum")["features"],
                         self.geojson(ALL + "&sortby=datum")["features"])
        self.get(ITEMS + "?sortby=zaaknummer", status=400)

    def test_queryables_are_a_schema_and_each_one_filters(self):
        response = self.get(COLLECTION + "/queryables")
        self.assertEqual(response.header("content-type"), "application/schema+json")
        schema = json.loads(response.body)
        jsonschema.Draft202012Validator.check_schema(schema)
        self.assertEqual(schema["$id"], self.server.url(COLLECTION + "/queryables"))
        self.assertEqual(set(schema["properties"]), {"module", "categorie", "fase", "postcode"})
        collection = json.loads(self.get(COLLECTION).body)
        self.assertIn("http://www.opengis.net/def/rel/ogc/1.0/queryables",
                      [l["rel"] for l in collection["links"]])
        conformance = json.loads(self.get(API + "/conformance").body)["conformsTo"]
        self.assertIn("http://www.opengis.net/spec/ogcapi-features-3/1.0/conf/queryables-query-parameters",
                      conformance)
        features = self.geojson(ALL)["features"]
        first = features[0]["properties"]
        postcode = first["postcode"]
        for query, keep in (
                ("module=" + first["module"], lambda p: p["module"] == first["module"]),
                ("categorie=" + first["categorieen"][0],
                 lambda p: first["categorieen"][0] in p["categorieen"]),
                ("fase=" + quote(first["fase"].upper()), lambda p: p["fase"] == first["fase"]),
                ("postcode=" + quote(postcode[:4] + " " + postcode[4:].lower()),
                 lambda p: p["postcode"] == postcode)):
            with self.subTest(query=query):
                kept = self.geojson(ALL + "&" + query)
                expected = [f["id"] for f in features if keep(f["properties"])]
                self.assertTrue(expected)
                self.assertEqual([f["id"] for f in kept["features"]], expected)
                self.assertEqual(kept["numberMatched"], len(expected))
        self.get(ITEMS + "?postcode=1234", status=400)

    def test_properties_keep_a_subset_in_every_format(self):
        whole = self.geojson(ALL + "&properties=datum,module")
        self.assertTrue(all(list(f["properties"]) == ["module", "datum"] for f in whole["features"]))
        _, rows = self.csv_rows(ALL + "&properties=datum,module")
        self.assertEqual(rows[0], ["id", "datum", "module", "lon", "lat"])
        fg = json.loads(self.get(ITEMS + "?" + ALL + "&properties=fase&f=jsonfg").body)
        self.assertTrue(all(list(f["properties"]) == ["fase"] for f in fg["features"]))
        self.get(ITEMS + "?properties=geheim", status=400)


def _number(cell):
    try:
        float(cell)
        return True
    except ValueError:
        return False


if __name__ == "__main__":
    unittest.main()
