"""Runs koltserver with the service library in a temporary home, for end-to-end tests.

    with KoltHome() as home:               # KOLT.INI, WebServices/, a fresh SQLite database
        home.setting("Modules", dvstring="B")
        home.insert("TBPROCEDURES", DNKEY=1, DVPROCNAAM="Regulier")
        with KoltServer(home) as server:   # started on a free loopback port, stopped with SIGTERM
            document = server.call("zr_getpublicatie_lijst",
                                   PcsDatumVanaf="2009-01-01", PcsDatumTotMet="2009-01-31")

Paths come from the environment CTest sets (ZR_SOURCE_DIR, ZR_KOLTSERVER, ZR_SERVICE_LIBRARY);
without it they are looked up relative to this file in build/.
"""

import datetime
import http.client
import os
import re
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET
import zoneinfo

NAMESPACE = "urn:PublicatieZaroServiceIntf-IPublicatieZaroService"
ENDPOINT = "/soap/IPublicatieZaroService"
PUBLICATIE = "RuVo-Publicatielijst"
PARAMETERS = {
    "zr_getpublicatie_lijst": ("PcsDatumVanaf", "PcsDatumTotMet"),
    "zr_getpublicatie_detail": ("PcsSleutel", "PcsModule"),
}

_HERE = os.path.dirname(os.path.abspath(__file__))


def source_dir():
    return os.environ.get("ZR_SOURCE_DIR") or os.path.dirname(os.path.dirname(_HERE))


def koltserver_path():
    return os.environ.get("ZR_KOLTSERVER") or os.path.join(source_dir(), "build", "koltserver")


def library_path():
    return os.environ.get("ZR_SERVICE_LIBRARY") or os.path.join(
        source_dir(), "build", "WebServices", "Zr_Publicatie.so")


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def envelope(operation, **arguments):
    """A SOAP 1.1 rpc/encoded request as a client writes it; arguments are escaped."""
    parts = "".join(
        '<{0} xsi:type="xsd:string">{1}</{0}>'.format(name, _escape(str(value)))
        for name, value in arguments.items())
    return (
        '<?xml version="1.0" encoding="utf-8"?>'
        '<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/" '
        'xmlns:xsd="http://www.w3.org/2001/XMLSchema" '
        'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">'
        '<soap:Body soap:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/">'
        '<ns:{0} xmlns:ns="{1}">{2}</ns:{0}>'
        '</soap:Body></soap:Envelope>').format(operation, NAMESPACE, parts).encode("utf-8")


def soap_action(operation):
    return '"{}#{}"'.format(NAMESPACE, operation)


def _escape(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace("\r", "&#13;"))


def result_text(body):
    """The text of "return" in a SOAP response, exactly as sent (CR included)."""
    root = ET.fromstring(body)
    found = root.find(".//{*}Body/*/return")
    if found is None:
        raise AssertionError("no return element in " + body.decode("utf-8", "replace"))
    return found.text or ""


def fault(body):
    """(faultcode, faultstring) of a SOAP 1.1 fault response."""
    root = ET.fromstring(body)
    node = root.find(".//{*}Fault")
    if node is None:
        raise AssertionError("no fault in " + body.decode("utf-8", "replace"))
    return node.findtext("faultcode"), node.findtext("faultstring")


def processing_code(document):
    """The Verwerkingscode of a result document."""
    match = re.search(r"<Verwerkingscode>([^<]*)</Verwerkingscode>", document)
    if not match:
        raise AssertionError("no Verwerkingscode in " + document)
    return match.group(1)


def generate_municipality(home, cases, days):
    """Replaces the home's database by a municipality demo/permitgen.py generates: `cases` cases
    in the `days` days before today (Europe/Amsterdam's)."""
    sys.path.insert(0, os.path.join(source_dir(), "demo"))
    import permitgen
    today = datetime.datetime.now(zoneinfo.ZoneInfo("Europe/Amsterdam")).date()
    os.remove(home.database)
    sink = permitgen.Sink(home.database)
    permitgen.Generator(sink).generate(cases, today - datetime.timedelta(days=days),
                                       today - datetime.timedelta(days=1))
    sink.close()


class Response:
    def __init__(self, status, headers, body):
        self.status = status
        self.headers = headers
        self.body = body

    def header(self, name):
        return self.headers.get(name.lower())

    @property
    def text(self):
        return self.body.decode("utf-8")


class KoltHome:
    """A temporary home folder: KOLT.INI, WebServices/Zr_Publicatie.so and a SQLite database
    built from tests/fixtures/schema.sql plus the settings of tests/e2e/settings.sql."""

    def __init__(self, log_level=7, target_namespace=None, service=None, settings=True,
                 user=None, password=None):
        self.path = tempfile.mkdtemp(prefix="zr-e2e-")
        self.database = os.path.join(self.path, "zaro.db")
        self.log_file = os.path.join(self.path, "log", "Zr_Publicatie.log")
        os.makedirs(os.path.join(self.path, "WebServices"))
        os.makedirs(os.path.dirname(self.log_file))
        os.symlink(library_path(), os.path.join(self.path, "WebServices", "Zr_Publicatie.so"))
        self._build_database(settings)
        self.log_level = log_level
        self.target_namespace = target_namespace
        self.service = service
        self.user = user
        self.password = password
        self.write_ini()

    # ---- layout
    def write_ini(self, service=None, extra=""):
        """(Re)writes KOLT.INI; service replaces the [Publicatie] section's lines when given."""
        lines = ["[KoltServer]", "ListenAddress=127.0.0.1", "Port=%d" % self.port(),
                 "WebServicesMap=WebServices"]
        if self.target_namespace is not None:
            lines.append("TargetNameSpace=" + self.target_namespace)
        lines += ["", "[Log]", "Level=%d" % self.log_level, "Bestand=" + self.log_file,
                  "", "[WebServices]", "Publicatie=1", "", "[Publicatie]"]
        section = service or self.service
        if section is None:
            section = ("Omschrijving=Publicatie van vergunningen\nDll=Zr_Publicatie.so\n"
                       "Driver=SQLite\nDatabase=" + self.database)
            if self.user is not None:
                section += "\nUser=" + self.user
            if self.password is not None:
                section += "\nPassword=" + self.password
        lines.append(section)
        with open(os.path.join(self.path, "KOLT.INI"), "w") as ini:
            ini.write("\r\n".join(lines) + "\r\n" + extra)

    def port(self):
        if not hasattr(self, "_port"):
            self._port = free_port()
        return self._port

    def add_library(self, name):
        """Another copy of the service library under name in WebServices/."""
        shutil.copy(library_path(), os.path.join(self.path, "WebServices", name))

    def remove_ini(self):
        os.remove(os.path.join(self.path, "KOLT.INI"))

    # ---- database
    def _build_database(self, settings):
        files = [os.path.join(source_dir(), "tests", "fixtures", "schema.sql")]
        if settings:
            files.append(os.path.join(_HERE, "settings.sql"))
        with sqlite3.connect(self.database) as db:
            for name in files:
                with open(name, encoding="utf-8") as f:
                    db.executescript(f.read())

    def connect(self):
        return sqlite3.connect(self.database)

    def execute(self, sql, parameters=()):
        """Runs one statement; answers the rows of a query."""
        with self.connect() as db:
            rows = db.execute(sql, parameters).fetchall()
        return rows

    def insert(self, table, **columns):
        """Inserts one row; dates as 'YYYY-MM-DD HH:MM:SS' texts."""
        names = ", ".join(columns)
        marks = ", ".join("?" for _ in columns)
        self.execute("INSERT INTO {} ({}) VALUES ({})".format(table, names, marks),
                     tuple(columns.values()))

    def setting(self, item, section=PUBLICATIE, **values):
        """Replaces a TBINITIALISATIE row: values by column (DVSTRING, D1LOGIC, DFNUMBER1,
        DFNUMBER2, DDDATUM), given in lower or upper case."""
        self.execute("DELETE FROM TBINITIALISATIE WHERE upper(DVSECTIE) = upper(?) "
                     "AND upper(DVITEM) = upper(?)", (section, item))
        columns = {"DVSECTIE": section, "DVITEM": item}
        columns.update({k.upper(): v for k, v in values.items()})
        self.insert("TBINITIALISATIE", **columns)

    def remove_setting(self, item, section=PUBLICATIE):
        self.execute("DELETE FROM TBINITIALISATIE WHERE upper(DVSECTIE) = upper(?) "
                     "AND upper(DVITEM) = upper(?)", (section, item))

    def log(self):
        try:
            with open(self.log_file, "rb") as f:
                return f.read().decode("utf-8", "replace")
        except FileNotFoundError:
            return ""

    def close(self):
        shutil.rmtree(self.path, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class KoltServer:
    """koltserver --home <home>, on the home's port."""

    def __init__(self, home, wait=15.0):
        self.home = home
        self.port = home.port()
        self.process = None
        self.wait = wait
        self.returncode = None

    def start(self):
        self._stdout = open(os.path.join(self.home.path, "koltserver.out"), "wb")
        self._stderr = open(os.path.join(self.home.path, "koltserver.err"), "wb")
        self.process = subprocess.Popen([koltserver_path(), "--home", self.home.path],
                                        stdout=self._stdout, stderr=self._stderr)
        deadline = time.monotonic() + self.wait
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError("koltserver ended with %d: %s" % (self.process.returncode,
                                                                    self.stderr()))
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=0.5):
                    return self
            except OSError:
                time.sleep(0.05)
        self.stop()
        raise RuntimeError("koltserver did not listen on port %d: %s" % (self.port, self.stderr()))

    def stop(self, timeout=30):
        """SIGTERM and wait; answers the exit code."""
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.process:
            self.returncode = self.process.returncode
            self._stdout.close()
            self._stderr.close()
            self._check_sanitizers()
        return self.returncode

    def _check_sanitizers(self):
        """A sanitizer build reports on stderr; a report fails the test that ran the server."""
        text = self.stderr()
        for marker in ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                       "WARNING: ThreadSanitizer"):
            if marker in text:
                raise AssertionError("koltserver reported: " + text[-4000:])

    def wait_for_exit(self, timeout=30):
        self.returncode = self.process.wait(timeout)
        return self.returncode

    def stderr(self):
        if not self._stderr.closed:
            self._stderr.flush()
        with open(os.path.join(self.home.path, "koltserver.err"), "rb") as f:
            return f.read().decode("utf-8", "replace")

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    # ---- HTTP
    def url(self, path=ENDPOINT):
        return "http://127.0.0.1:%d%s" % (self.port, path)

    def request(self, method, path, body=None, headers=None, timeout=60):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        try:
            connection.request(method, path, body=body, headers=headers or {})
            answer = connection.getresponse()
            return Response(answer.status, {k.lower(): v for k, v in answer.getheaders()},
                            answer.read())
        finally:
            connection.close()

    def get(self, path):
        return self.request("GET", path)

    def post(self, body, soap_action=None, path=ENDPOINT, content_type="text/xml; charset=utf-8"):
        headers = {"Content-Type": content_type}
        if soap_action is not None:
            headers["SOAPAction"] = soap_action
        return self.request("POST", path, body, headers)

    def call(self, operation, path=ENDPOINT, **arguments):
        """Calls an operation by HTTP and answers its result document; fails on a fault."""
        response = self.post(envelope(operation, **arguments), soap_action(operation), path)
        if response.status != 200:
            raise AssertionError("HTTP %d: %s" % (response.status, response.text))
        return result_text(response.body)

    def lijst(self, vanaf, totmet):
        return self.call("zr_getpublicatie_lijst", PcsDatumVanaf=vanaf, PcsDatumTotMet=totmet)

    def detail(self, sleutel, module):
        return self.call("zr_getpublicatie_detail", PcsSleutel=sleutel, PcsModule=module)
