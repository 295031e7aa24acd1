"""Debian's nginx, configured by packaging/nginx/koltserver.conf, in front of two koltserver
instances on loopback: both operations through it over TLS under /publicatie/, and a WSDL that
names the public https address."""

import http.client
import os
import re
import shutil
import ssl
import subprocess
import tempfile
import time
import unittest

import kolt
from kolt import KoltHome, KoltServer, envelope, free_port, processing_code, result_text, \
    soap_action

NGINX = shutil.which("nginx") or "/usr/sbin/nginx"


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

    def request(self, method, path, body=None, headers=None):
        connection = http.client.HTTPSConnection(
            "127.0.0.1", self.port, timeout=60, context=ssl._create_unverified_context())
        try:
            connection.request(method, path, body=body,
                               headers=dict({"Host": "localhost:%d" % self.port}, **(headers or {})))
            answer = connection.getresponse()
            return answer.status, answer.read()
        finally:
            connection.close()

    def get(self, path):
        return self.request("GET", path)

    def call(self, operation, **arguments):
        status, body = self.request(
            "POST", "/publicatie/soap/IPublicatieZaroService", envelope(operation, **arguments),
            {"Content-Type": "text/xml; charset=utf-8", "SOAPAction": soap_action(operation)})
        if status != 200:
            raise AssertionError("HTTP %d: %s" % (status, body[:2000]))
        return result_text(body)


def trusting_loopback(home):
    path = os.path.join(home.path, "KOLT.INI")
    with open(path) as f:
        text = f.read()
    with open(path, "w") as f:
        f.write(text.replace("[KoltServer]", "[KoltServer]\r\nTrustedProxies=127.0.0.1, ::1", 1))
    return home


def soap_calls(server):
    text = server.get("/metrics").text
    return sum(float(value) for value in re.findall(
        r'^koltserver_soap_calls_total\{[^}]*\} (\S+)$', text, re.M))


@unittest.skipUnless(os.path.exists(NGINX), "needs nginx")
class ReverseProxyTest(unittest.TestCase):
    def test_two_instances_behind_nginx_answer_both_operations_and_publish_the_public_address(self):
        with KoltHome(log_level=0) as first, KoltHome(log_level=0) as second:
            trusting_loopback(first)
            trusting_loopback(second)
            with KoltServer(first) as a, KoltServer(second) as b, \
                    Nginx([a.port, b.port]) as nginx:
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
                    self.assertIn('location="https://localhost:%d/publicatie/soap/%s"'
                                  % (nginx.port, wsdl), body.decode())
                status, page = nginx.get("/publicatie/")
                self.assertIn('href="/publicatie/wsdl/IPublicatieZaroService"', page.decode())

                self.assertEqual(nginx.get("/publicatie/health")[0], 200)
                self.assertEqual(nginx.get("/publicatie/metrics")[0], 403)

                # Straight to an instance, the address is the one the client used.
                direct = a.get("/wsdl/IPublicatieZaroService")
                self.assertIn('location="http://127.0.0.1:%d/soap/' % a.port, direct.text)


if __name__ == "__main__":
    unittest.main()
