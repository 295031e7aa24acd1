"""Debian's nginx, configured by packaging/nginx/koltserver.conf, in front of two koltserver
instances on loopback: both operations through it over TLS under /publicatie/, a WSDL, open-data
links and a feed that name the public https address whatever the client sends, paging along
`next` to the last page, the map page in headless Chromium, and health and metrics closed under
every path the service answers them on."""

import contextlib
import datetime
import html
import http.client
import json
import os
import re
import shutil
import ssl
import subprocess
import tempfile
import time
import unittest
import urllib.parse
import xml.etree.ElementTree as ET
import zoneinfo

import kolt
from kolt import ENDPOINT, KoltHome, KoltServer, envelope, free_port, generate_municipality, \
    processing_code, result_text, soap_action


NGINX = shutil.which("nginx") or "/usr/sbin/nginx"
CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"
# The address the example serves: its server_name and location.
PUBLIC = "https://www.gemeente.example/publicatie"
ITEMS = "/open/v1/collections/publicaties/items"
ATOM = "{http://www.w3.org/2005/Atom}"
TODAY = datetime.datetime.now(zoneinfo.ZoneInfo("Europe/Amsterdam")).date()
WEEK = (TODAY - datetime.timedelta(days=7), TODAY - datetime.timedelta(days=1))
# A tile attribution that would run script if the page took it for HTML.
ATTRIBUTION = '<img src=x onerror="document.body.dataset.geraakt=1">\u00a9 Kadaster'


class Nginx:
    """nginx with the example configuration, its ports and certificate replaced."""

    def __init__(self, backends):
        self.folder = tempfile.mkdtemp(prefix="zr-nginx-")
        self.port = free_port()
        certificate = os.path.join(self.folder, "cert.pem")
        key = os.path.join(self.folder, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                        "-subj", "/CN=localhost", "-keyout", key, "-out", certificate],
                       check=True, capture_output=True, timeout=60)
        with open(os.path.join(kolt.source_dir(), "packaging", "nginx", "koltserver.conf")) as f:
            example = f.read()
        replacements = {
            "127.0.0.1:8080": "127.0.0.1:%d" % backends[0],
            "127.0.0.1:8081": "127.0.0.1:%d" % backends[1],
            "listen 443 ssl;": "listen 127.0.0.1:%d ssl;" % self.port,
            "/etc/ssl/certs/koltserver.pem": certificate,
            "/etc/ssl/private/koltserver.key": key,
            "/var/cache/nginx/koltserver": os.path.join(self.folder, "cache"),
        }
        for old, new in replacements.items():
            if old not in example:
                raise AssertionError("the example configuration lacks " + old)
            example = example.replace(old, new)
        with open(os.path.join(self.folder, "koltserver.conf"), "w") as f:
            f.write(example)
        temp = os.path.join(self.folder, "temp")
        os.makedirs(temp)
        user = "user root;\n" if os.geteuid() == 0 else ""
        with open(os.path.join(self.folder, "nginx.conf"), "w") as f:
            f.write(user + "daemon off;\nworker_processes 1;\n"
                    "error_log {0}/error.log;\npid {0}/nginx.pid;\nevents {{}}\nhttp {{\n"
                    "  access_log {0}/access.log;\n"
                    "  client_body_temp_path {1}/body;\n  proxy_temp_path {1}/proxy;\n"
                    "  fastcgi_temp_path {1}/fastcgi;\n  uwsgi_temp_path {1}/uwsgi;\n"
                    "  scgi_temp_path {1}/scgi;\n"
                    "  include {0}/koltserver.conf;\n}}\n".format(self.folder, temp))
        self.process = None

    def __enter__(self):
        self.process = subprocess.Popen([NGINX, "-p", self.folder, "-c",
                                         os.path.join(self.folder, "nginx.conf")],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError("nginx ended: " + self.process.stderr.read().decode())
            try:
                self.get("/publicatie/")
                return self
            except OSError:
                time.sleep(0.1)
        raise RuntimeError("nginx did not answer on port %d" % self.port)

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait(15)
        self.process.stderr.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def request(self, method, path, body=None, headers=None, source="127.0.0.1"):
        status, _, body = self.exchange(method, path, body, headers, source)
        return status, body

    def exchange(self, method, path, body=None, headers=None, source="127.0.0.1"):
        """Status, header fields (names in lower case) and body."""
        connection = http.client.HTTPSConnection(
            "127.0.0.1", self.port, timeout=60, context=ssl._create_unverified_context(),
            source_address=(source, 0))
        try:
            connection.request(method, path, body=body,
                               headers=dict({"Host": "localhost:%d" % self.port}, **(headers or {})))
            answer = connection.getresponse()
            fields = {k.lower(): v for k, v in answer.getheaders()}
            return answer.status, fields, answer.read()
        finally:
            connection.close()

    def get(self, path, **options):
        return self.request("GET", path, **options)

    def get_json(self, path):
        status, body = self.get(path)
        if status != 200:
            raise AssertionError("HTTP %d for %s: %s" % (status, path, body[:2000]))
        return json.loads(body)

    def url(self, path):
        return "https://127.0.0.1:%d%s" % (self.port, path)

    def call(self, operation, **arguments):
        status, body = self.request(
            "POST", "/publicatie/soap/IPublicatieZaroService", envelope(operation, **arguments),
            {"Content-Type": "text/xml; charset=utf-8", "SOAPAction": soap_action(operation)})
        if status != 200:
            raise AssertionError("HTTP %d: %s" % (status, body[:2000]))
        return result_text(body)


def trusting_loopback(home):
    """Trusts the proxy on loopback and keeps an access log, access.log in the home."""
    path = os.path.join(home.path, "KOLT.INI")
    with open(path) as f:
        text = f.read()
    with open(path, "w") as f:
        f.write(text.replace("[KoltServer]", "[KoltServer]\r\nTrustedProxies=127.0.0.1, ::1"
                             "\r\nAccessLog=access.log", 1))
    return home


def access_lines(*homes):
    lines = []
    for home in homes:
        path = os.path.join(home.path, "access.log")
        if os.path.exists(path):
            with open(path) as f:
                lines += f.read().splitlines()
    return lines


@contextlib.contextmanager
def behind_nginx(first, second):
    """An instance in each home, both trusting loopback, behind the example configuration."""
    trusting_loopback(first)
    trusting_loopback(second)
    with KoltServer(first) as a, KoltServer(second) as b, Nginx([a.port, b.port]) as nginx:
        yield a, b, nginx


def open_requests(server):
    """The open-data requests an instance answered, from its metrics."""
    text = server.get("/metrics").text
    return sum(float(value) for value in re.findall(
        r'^koltserver_open_requests_total\{[^}]*\} (\S+)$', text, re.M))


def local(url):
    """The path through the proxy of a link the service gave, which must name the public
    address."""
    if not url.startswith(PUBLIC + "/"):
        raise AssertionError(url + " does not name " + PUBLIC)
    return "/publicatie" + url[len(PUBLIC):]


def soap_calls(server):
    text = server.get("/metrics").text
    return sum(float(value) for value in re.findall(
        r'^koltserver_soap_calls_total\{[^}]*\} (\S+)$', text, re.M))


@unittest.skipUnless(os.path.exists(NGINX) and os.path.exists(CHROMIUM),
                     "needs nginx and chromium")
class ReverseProxyTest(unittest.TestCase):
    def test_two_instances_behind_nginx_answer_both_operations_and_publish_the_public_address(self):
        with KoltHome(log_level=0) as first, KoltHome(log_level=0) as second:
            with behind_nginx(first, second) as (a, b, nginx):
                for _ in range(4):
                    lijst = nginx.call("zr_getpublicatie_lijst", PcsDatumVanaf="2009-01-01",
                                       PcsDatumTotMet="2009-01-31")
                    self.assertEqual(processing_code(lijst), "0", lijst)
                    detail = nginx.call("zr_getpublicatie_detail", PcsSleutel="1", PcsModule="B")
                    self.assertEqual(processing_code(detail), "700", detail)
                self.assertGreater(soap_calls(a), 0)
                self.assertGreater(soap_calls(b), 0)
                self.assertEqual(soap_calls(a) + soap_calls(b), 8)

                for wsdl in ("IPublicatieZaroService", "IPublicatieZaroServiceLiteral"):
                    status, body = nginx.get("/publicatie/wsdl/" + wsdl)
                    self.assertEqual(status, 200)
                    self.assertIn('location="%s/soap/%s"' % (PUBLIC, wsdl), body.decode())
                status, page = nginx.get("/publicatie/")
                self.assertIn('href="/publicatie/wsdl/IPublicatieZaroService"', page.decode())

                self.assertEqual(nginx.get("/publicatie/health")[0], 200)
                self.assertEqual(nginx.get("/publicatie/metrics")[0], 403)

                # Straight to an instance, the address is the one the client used.
                direct = a.get("/wsdl/IPublicatieZaroService")
                self.assertIn('location="http://127.0.0.1:%d/soap/' % a.port, direct.text)

    def test_the_proxy_closes_health_and_metrics_and_names_only_the_host_it_serves(self):
        with KoltHome(log_level=0) as first, KoltHome(log_level=0) as second:
            with behind_nginx(first, second) as (a, _, nginx):
                closed = ["/Zr_Publicatie/health", "/zr_publicatie.x/health",
                          "/ZR_PUBLICATIE.DLL/Health", "/Zr_Publicatie//health",
                          "/%5Ar_Publicatie/health", "/zr_publicatie.x/health?x=1", "/HEALTH",
                          "/metrics", "/Zr_Publicatie/metrics", "/metrics?x=1"]
                # These paths are the service's health and the host's metrics when asked
                # directly.
                for path in ("/Zr_Publicatie/health", "/zr_publicatie.x/health",
                             "/ZR_PUBLICATIE.DLL/health", "/metrics"):
                    answer = a.get(path)
                    self.assertEqual(answer.status, 200, path)
                    self.assertRegex(answer.text, r'^\{"status"|^# HELP koltserver_', path)
                for path in closed:
                    with self.subTest(path=path):
                        self.assertEqual(nginx.get("/publicatie" + path)[0], 403)
                # Health stays open to the host itself, and only to it.
                self.assertEqual(nginx.get("/publicatie/health")[0], 200)
                self.assertEqual(nginx.get("/publicatie/health", source="127.0.0.2")[0], 403)

                # The access log names the client behind the proxy, not what it wrote itself.
                nginx.request("GET", "/publicatie/wsdl/IPublicatieZaroService?log",
                              headers={"X-Forwarded-For": "198.51.100.9"}, source="127.0.0.2")
                deadline = time.monotonic() + 5
                while not [l for l in access_lines(first, second) if "?log " in l]:
                    self.assertLess(time.monotonic(), deadline, access_lines(first, second))
                    time.sleep(0.05)
                line = [l for l in access_lines(first, second) if "?log " in l][0]
                self.assertTrue(line.startswith("127.0.0.1 - - ["), line)
                self.assertTrue(line.endswith(" - 127.0.0.2"), line)

                # Nothing the client sends makes the links name another site.
                forged = {"Host": "evil.example", "Forwarded": "host=evil.example;proto=http",
                          "X-Forwarded-Host": "evil.example", "X-Forwarded-Proto": "http",
                          "X-Forwarded-Prefix": "/evil"}
                status, body = nginx.request("GET", "/publicatie/wsdl/IPublicatieZaroService",
                                             headers=forged)
                self.assertEqual(status, 200)
                self.assertIn('location="%s/soap/IPublicatieZaroService"' % PUBLIC,
                              body.decode())
                status, body = nginx.request("GET", "/publicatie/open/v1/", headers=forged)
                self.assertEqual(status, 200)
                for link in json.loads(body)["links"]:
                    local(link["href"])
                self.assertNotIn(b"evil", body)

                # A Host that is no host name is refused on every path, SOAP included.
                for host in ("evil.example/<x>", "h" * 300):
                    for method, path in (("POST", ENDPOINT), ("GET", "/open/v1/"),
                                         ("GET", "/")):
                        answer = a.request(method, path, envelope("zr_getpublicatie_lijst"),
                                           {"Host": host, "Content-Type": "text/xml"})
                        self.assertEqual(answer.status, 400, (host[:20], path))

    def test_the_proxy_keeps_open_data_and_answers_304_from_its_cache(self):
        with KoltHome(log_level=0, settings=False) as first, \
                KoltHome(log_level=0, settings=False) as second:
            generate_municipality(first, 20, 30)
            shutil.copy(first.database, second.database)
            with behind_nginx(first, second) as (a, b, nginx):
                path = "/publicatie" + ITEMS + "?datetime=%s/%s&limit=50" % (
                    TODAY - datetime.timedelta(days=30), TODAY)
                served = lambda: sum(open_requests(server) for server in (a, b))
                status, fields, body = nginx.exchange("GET", path)
                self.assertEqual(status, 200, body[:500])
                self.assertEqual(fields["x-cache-status"], "MISS")
                self.assertEqual(fields["cache-control"], "public, max-age=60")
                etag = fields["etag"]
                asked = served()
                # A hit: the same bytes, the same validator, and no instance asked.
                status, again, cached = nginx.exchange("GET", path)
                self.assertEqual((status, again["x-cache-status"]), (200, "HIT"))
                self.assertEqual((again["etag"], cached), (etag, body))
                self.assertEqual(again["access-control-allow-origin"], "*")
                # The client's own validator: 304 from the cache, without a body.
                status, fields, empty = nginx.exchange("GET", path, headers={"If-None-Match": etag})
                self.assertEqual((status, empty), (304, b""))
                self.assertEqual(fields["x-cache-status"], "HIT")
                self.assertEqual(fields["etag"], etag)
                status, _, _ = nginx.exchange("GET", path, headers={"If-None-Match": '"anders"'})
                self.assertEqual(status, 200)
                self.assertEqual(served(), asked)
                # An Accept that chooses another format passes the cache both ways; f is kept.
                status, fields, csv = nginx.exchange("GET", path, headers={"Accept": "text/csv"})
                self.assertEqual((status, fields["x-cache-status"]), (200, "BYPASS"))
                self.assertTrue(fields["content-type"].startswith("text/csv"), fields)
                self.assertTrue(csv.startswith(b"id,"))
                status, fields, again = nginx.exchange("GET", path)
                self.assertEqual((fields["x-cache-status"], again), ("HIT", body))
                for _ in range(2):
                    status, fields, fg = nginx.exchange("GET", path + "&f=jsonfg")
                self.assertEqual((status, fields["x-cache-status"]), (200, "HIT"))
                self.assertEqual(fields["content-type"], "application/vnd.ogc.fg+json")
                asked = served()
                # Another query is another key.
                status, fields, _ = nginx.exchange("GET", path + "&offset=1")
                self.assertEqual((status, fields["x-cache-status"]), (200, "MISS"))
                # Straight to an instance, the request as nginx forwards it has the same
                # validator; without the forwarding headers the links, and so the answer, differ.
                forwarded = {"Host": "www.gemeente.example", "X-Forwarded-Proto": "https",
                             "X-Forwarded-Host": "www.gemeente.example",
                             "X-Forwarded-Prefix": "/publicatie"}
                direct = a.request("GET", ITEMS + path.split(ITEMS, 1)[1],
                                   headers=dict(forwarded, **{"If-None-Match": etag}))
                self.assertEqual(direct.status, 304)
                self.assertIn("X-Forwarded-Host", direct.header("vary"))
                own = a.request("GET", ITEMS + path.split(ITEMS, 1)[1],
                                headers={"If-None-Match": etag})
                self.assertEqual(own.status, 200)

    def test_open_data_pages_feed_and_map_through_the_proxy(self):
        with KoltHome(log_level=0, settings=False) as first, \
                KoltHome(log_level=0, settings=False) as second:
            generate_municipality(first, 40, 60)
            # Served by the map page itself, so the tiles load without the network.
            first.setting("OpenData_Tegels",
                          dvstring="/publicatie/kaart/images/marker-icon.png?{z}/{x}/{y}")
            first.setting("OpenData_TegelsBron", dvstring=ATTRIBUTION)
            shutil.copy(first.database, second.database)
            with behind_nginx(first, second) as (a, _, nginx):
                period = "datetime=%s/%s" % (TODAY - datetime.timedelta(days=60), TODAY)
                whole = a.get(ITEMS + "?" + period + "&limit=10000")
                self.assertEqual(whole.status, 200, whole.text)
                expected = [f["id"] for f in json.loads(whole.body)["features"]]
                self.assertGreater(len(expected), 30)

                # Along next to the last page, every link through the proxy.
                ids = []
                path = "/publicatie" + ITEMS + "?" + period + "&limit=7&offset=0"
                pages = 0
                while path:
                    page = nginx.get_json(path)
                    pages += 1
                    links = {l["rel"]: l["href"] for l in page["links"]}
                    self.assertEqual(local(links["self"]), path)
                    local(links["collection"])
                    if pages > 1:
                        local(links["prev"])
                    for feature in page["features"]:
                        ids.append(feature["id"])
                        self.assertEqual(
                            local(feature["properties"]["url"]),
                            "/publicatie" + ITEMS + "/" + feature["id"])
                    path = local(links["next"]) if "next" in links else None
                self.assertEqual(ids, expected)
                self.assertEqual(pages, (len(expected) + 6) // 7)
                item = nginx.get_json("/publicatie" + ITEMS + "/" + ids[0])
                self.assertEqual(item["id"], ids[0])
                for link in item["links"]:
                    local(link["href"])
                for document in ("/open/v1/", "/open/v1/collections",
                                 "/open/v1/collections/publicaties"):
                    for link in nginx.get_json("/publicatie" + document)["links"]:
                        self.assertEqual(nginx.get(local(link["href"]))[0], 200, link["href"])
                self.assertEqual(nginx.get_json("/publicatie/open/v1/api")["servers"][0]["url"],
                                 PUBLIC + "/open/v1")

                status, body = nginx.get("/publicatie/open/v1/feed.atom?dagen=30")
                self.assertEqual(status, 200)
                feed = ET.fromstring(body)
                self.assertEqual(local(feed.findtext(ATOM + "id")),
                                 "/publicatie/open/v1/feed.atom?dagen=30")
                for link in feed.findall(ATOM + "link"):
                    self.assertEqual(nginx.get(local(link.get("href")))[0], 200)
                entries = feed.findall(ATOM + "entry")
                self.assertTrue(entries)
                for entry in entries:
                    local(entry.findtext(ATOM + "id"))
                    for link in entry.findall(ATOM + "link"):
                        local(link.get("href"))

                located = [f for f in nginx.get_json(
                    "/publicatie" + ITEMS + "?datetime=%s/%s&limit=1000" % WEEK)["features"]
                    if f["geometry"]]
                self.assertTrue(located)
                for page in ("/publicatie/kaart?van=%s&tot=%s" % WEEK,
                             "/publicatie/kaart/?van=%s&tot=%s" % WEEK):
                    with self.subTest(page=page):
                        self.check_map(nginx.url(page), len(located))

    def check_map(self, url, markers):
        profile = tempfile.mkdtemp(prefix="zr-chromium-")
        try:
            chromium = [CHROMIUM, "--headless", "--disable-gpu", "--disable-quic",
                        "--no-first-run", "--disable-background-networking",
                        "--disable-component-update", "--disable-sync",
                        "--ignore-certificate-errors", "--user-data-dir=" + profile,
                        "--virtual-time-budget=15000"]
            if os.geteuid() == 0:
                chromium.append("--no-sandbox")
            dom = subprocess.run(chromium + ["--enable-logging=stderr", "--v=0", "--dump-dom",
                                             url], capture_output=True, text=True, timeout=120)
            self.assertEqual(dom.returncode, 0, dom.stderr[-2000:])
            self.assertIn('data-status="klaar"', dom.stdout)
            self.assertIn('data-markers="%d"' % markers, dom.stdout)
            self.assertEqual(dom.stdout.count("leaflet-marker-icon"), markers)
            # The attribution is shown as the text it is.
            self.assertIn(html.escape(ATTRIBUTION, quote=False), dom.stdout)
            self.assertNotIn("data-geraakt", dom.stdout)
            console = [line for line in dom.stderr.splitlines()
                       if "CONSOLE" in line or "Uncaught" in line]
            self.assertEqual(console, [])
        finally:
            shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
