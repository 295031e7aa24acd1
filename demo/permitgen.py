"""Generates a fictional municipality's permit database: cases of all five modules with their
locations, kinds, decisions, procedure steps, consents, applicants, architects, advices and
objection/appeal history, plus the publication settings.

Used by demo/make_demo_db.py (a small database for the demo) and by bench/make_bench_db.py
(a large one for the benchmarks). Rows go through `Sink.insert`, which only writes the columns
the target table has, so the generator follows the fixture schema as it grows.
"""

import datetime as dt
import glob
import os
import random
import sqlite3
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SECTIE = "RuVo-Publicatielijst"


def schema_files():
    single = os.path.join(ROOT, "tests", "fixtures", "schema.sql")
    if os.path.exists(single):
        return [single]
    return sorted(glob.glob(os.path.join(ROOT, "tests", "fixtures", "schema", "*.sql")))


def schema_sql():
    return "\n".join(open(f, encoding="utf-8").read() for f in schema_files())


def day(d):
    return None if d is None else d.strftime("%Y-%m-%d 00:00:00")


class Sink:
    """Writes rows into an SQLite database, skipping columns the table does not have."""

    def __init__(self, path):
        if os.path.exists(path):
            os.remove(path)
        self.db = sqlite3.connect(path)
        self.db.executescript(schema_sql())
        self.columns = {}
        self.pending = {}

    def _columns(self, table):
        if table not in self.columns:
            rows = self.db.execute(f"PRAGMA table_info({table})").fetchall()
            self.columns[table] = {r[1].upper() for r in rows}
        return self.columns[table]

    def insert(self, table, **values):
        cols = self._columns(table)
        if not cols:
            return
        row = {k.upper(): v for k, v in values.items() if k.upper() in cols}
        key = (table, tuple(row))
        self.pending.setdefault(key, []).append(tuple(row.values()))
        if len(self.pending[key]) >= 5000:
            self._flush(key)

    def _flush(self, key):
        table, names = key
        rows = self.pending.pop(key, [])
        if rows:
            marks = ", ".join("?" for _ in names)
            self.db.executemany(
                f"INSERT INTO {table} ({', '.join(names)}) VALUES ({marks})", rows)

    def close(self):
        for key in list(self.pending):
            self._flush(key)
        self.db.commit()
        self.db.close()


def psql_command(psql_args):
    """psql reading a script on standard input, stopping at its first error; psql_args are its
    connection arguments, a list or one string ("-h HOST -p PORT -U USER -d DATABASE")."""
    if isinstance(psql_args, str):
        psql_args = psql_args.split()
    return ["psql", "-q", "-v", "ON_ERROR_STOP=1", "-c", "SET client_min_messages = warning",
            "-f", "-"] + list(psql_args)


def copy_to_postgres(sqlite_path, psql_args):
    """Recreates the fixture schema in the PostgreSQL database of psql_args and copies every
    table of the SQLite database into it."""
    psql = psql_command(psql_args)
    db = sqlite3.connect(sqlite_path)
    tables = [r[0] for r in db.execute(
        "select name from sqlite_master where type='table' and name not like 'sqlite_%'")]
    drop = "".join(f"DROP TABLE IF EXISTS {t} CASCADE;\n" for t in tables)
    subprocess.run(psql, input=drop + schema_sql(), text=True, check=True,
                   stdout=subprocess.DEVNULL)
    for t in tables:
        cols = [r[1] for r in db.execute(f"PRAGMA table_info({t})")]
        rows = db.execute(f"select {', '.join(cols)} from {t}").fetchall()
        if not rows:
            continue
        lines = []
        for row in rows:
            lines.append("\t".join("\\N" if v is None else str(v).replace("\\", "\\\\")
                                   .replace("\t", "\\t").replace("\n", "\\n") for v in row))
        copy = (f"DELETE FROM {t};\nCOPY {t} ({', '.join(cols)}) FROM STDIN;\n" +
                "\n".join(lines) + "\n\\.\n")
        subprocess.run(psql, input=copy, text=True, check=True, stdout=subprocess.DEVNULL)
    db.close()


STRATEN = ["Kerkstraat", "Molenweg", "Dorpsstraat", "Stationsplein", "Lindelaan",
           "Ereprijsstraat", "Brouwersgracht", "Hoefslag", "Zuiderbrink", "Weverskade",
           "Pastoor Kühnenlaan", "Rue de l'Église", "Ütrechtseweg", "Beukenhof"]
VOORNAMEN = ["J.", "A.M.", "P.", "E.", "H.J.", "R.", "C.", "M.", "Th.", "L."]
ACHTERNAMEN = [("", "Jansen"), ("de", "Vries"), ("van", "Dijk"), ("", "Bakker"),
               ("van den", "Berg"), ("", "Smit"), ("", "Müller"), ("", "Geërts"),
               ("de", "Boer"), ("", "Hendriks")]
BEDRIJVEN = ["Bouwbedrijf Zuiderhaven B.V.", "Café De Gouden Leeuw", "Van Dijk Installaties",
             "Architectenbureau Linde & Stam", "Brasserie Ôde", "Garage Noordveen"]
GEMEENTES = [("1901", "Zuiderhaven", 155000, 463000), ("1902", "Noordveen", 158000, 470000)]

BOUW_SOORTEN = [(1, "Bouwvergunning regulier", "Bouwen", "T"),
                (2, "Sloopvergunning", "Slopen", "T"),
                (3, "Bouwvergunning licht", "Bouwen", "T"),
                (4, "Intern dossier", "", "F")]
BOUW_WERKZ = [(1, "Nieuwbouw woning"), (2, "Uitbreiding woning"), (3, "Dakkapel"),
              (4, "Sloop schuur"), (5, "Aanbouw serre")]
OV_SOORTEN = [("KAP", "Kapvergunning", "Kappen", "T"), ("UIT", "Uitritvergunning", "Uitweg", "T"),
              ("REC", "Reclamevergunning", "Reclame", "T"), ("INT", "Intern dossier overig", "", "F")]
OV_WERKZ = [(1, "Kappen van een eik"), (2, "Aanleggen van een uitrit"), (3, "Plaatsen lichtreclame")]
HOR_SOORTEN = [(1, "Drank- en horecavergunning", "Horeca", "T"),
               (2, "Exploitatievergunning", "Exploitatie", "T"), (3, "Ontheffing sluitingstijd", "", "F")]
HOR_ONDERNEMING = [(1, "Café"), (2, "Restaurant"), (3, "Cafetaria")]
MIL_SOORTEN = [(1, "Milieuvergunning oprichting", "Milieu", "T"),
               (2, "Milieuvergunning revisie", "Milieu", "T"),
               (3, "Melding activiteitenbesluit", "Milieumelding", "T"),
               (4, "Interne toets milieu", "", "F")]
OMG_SOORTEN = [(1, "Omgevingsvergunning regulier", "Bouwen", "R", "T"),
               (2, "Omgevingsvergunning uitgebreid", "Bouwen en milieu", "U", "T"),
               (3, "Melding omgeving", "Melding", "M", "T"),
               (4, "Vooroverleg", "", "R", "F")]
AARD_BESLUIT = [("VERL", "Verleend", "T"), ("WEIG", "Geweigerd", "F"), ("GDV", "Gedeeltelijk verleend", "T")]
HOR_AARD = [("VERL", "Verleend"), ("WEIG", "Geweigerd")]
PROCEDURES = [(1, 10, "Reguliere procedure", "T", "B"), (2, 20, "Uitgebreide procedure", "T", "B"),
              (3, 10, "Reguliere procedure overig", "T", "O"), (4, 30, "Interne toets", "F", "B")]
TOESTEMMING_SOORTEN = [(1, "Afwijken van het bestemmingsplan", "Afwijken bestemmingsplan"),
                       (2, "Kappen", "Kappen"), (3, "Milieuneutrale verandering", "Milieu")]
ADVIESINSTANTIES = ["Welstandscommissie", "Brandweer Zuiderhaven", "Omgevingsdienst", "Monumentencommissie"]

SETTINGS = [
    ("Modules", "S", "BOMHW"), ("Categorieen", "S", "AVPM"), ("DatumOndergrens", "D", "2020-01-01"),
    ("GeenNummer0", "L", "T"), ("GeenNummer9999", "L", "T"), ("AanvragerPubliceren", "L", "T"),
    ("PublicatieGemeentes", "S", "1901,1902"),
    ("Stap Milieu Besluit", "S", "Besluit verzonden"),
    ("Stap Milieu Ontwerpbesluit", "S", "Ontwerpbesluit ter inzage"),
    ("XCOORDINAATZW", "N2", 140000), ("YCOORDINAATZW", "N2", 450000),
    ("XCOORDINAATNO", "N2", 175000), ("YCOORDINAATNO", "N2", 485000),
    ("Name_publicaties", "S", "Bekendmakingen Zuiderhaven"), ("Template", "S", "default"),
    ("show_index_title", "L", "T"), ("Map_version", "S", "osm"), ("Map_index_zoom", "N2", 12),
    ("Map_def_lat", "N2", 463000), ("Map_def_lon", "N2", 155000),
    ("Map_index_zoom_1901", "N2", 13), ("Map_def_lat_1901", "N2", 463000), ("Map_def_lon_1901", "N2", 155000),
    ("Map_index_zoom_1902", "N2", 14), ("Map_def_lat_1902", "N2", 470000), ("Map_def_lon_1902", "N2", 158000),
    ("info_htm_basis", "S", "<p>Bezwaar maken? Lees %info_htm_var1%.</p>"),
    ("info_htm_var1", "S", "<a href=\"https://www.zuiderhaven.example/bezwaar\">bezwaar en beroep</a>"),
]
# How much of the procedure history the case page shows (DFNUMBER2): every completed step in
# step order, and every advice.
STATUSINFO = [("Procedurestappen", 2), ("Adviezen", 2)]


class Generator:
    def __init__(self, sink, seed=20261222):
        self.s = sink
        self.r = random.Random(seed)
        self.next_key = {"perceel": 1, "contact": 1}

    def kind(self, kinds):
        """About two in five cases are of a kind the municipality does not publish."""
        published = [k for k in kinds if k[-1] == "T"]
        hidden = [k for k in kinds if k[-1] != "T"]
        if hidden and self.r.random() < 0.4:
            return self.r.choice(hidden)
        return self.r.choice(published)

    def key(self, name):
        k = self.next_key[name]
        self.next_key[name] = k + 1
        return k

    def settings(self):
        for item, soort, waarde in SETTINGS:
            row = dict(dvsectie=SECTIE, dvitem=item)
            if soort == "S":
                row["dvstring"] = waarde
            elif soort == "L":
                row["d1logic"] = waarde
            elif soort == "N2":
                row["dfnumber2"] = waarde
            elif soort == "D":
                row["dddatum"] = waarde + " 00:00:00"
            self.s.insert("TBINITIALISATIE", **row)
        for item, modus in STATUSINFO:
            self.s.insert("TBINITIALISATIE", dvsectie="RUVO-STATUSINFO", dvitem=item, dfnumber2=modus)
        self.s.insert("TBINITIALISATIE", dvsectie="Programma", dvitem="Coordinaten", dvstring="RD")

    def code_tables(self):
        s = self.s
        for code, naam, _, _ in GEMEENTES:
            s.insert("TB33GEMEENTE", dvgemeentecode=code, dvomschrijving=naam)
        for k, oms, ipm, pub in BOUW_SOORTEN:
            s.insert("TBSOORTPLAN", dnkey=k, dvomschrijving=oms, dvipmoms=ipm, dlpubliceren=pub)
        for k, oms in BOUW_WERKZ:
            s.insert("TBBOUWWERKZ", dnkey=k, dvomschrijving=oms)
        for code, oms, ipm, pub in OV_SOORTEN:
            s.insert("TBSOORTOVVERG", dvcode=code, dvomschrijving=oms, dvipmoms=ipm, dlpubliceren=pub)
        for k, oms in OV_WERKZ:
            s.insert("TBOVWERKZ", dnkey=k, dvomschrijving=oms)
        for k, oms, ipm, pub in HOR_SOORTEN:
            s.insert("TBSOORTHORVERG", dnkey=k, dvomschrijving=oms, dvipmoms=ipm, dlpubliceren=pub)
        for k, oms in HOR_ONDERNEMING:
            s.insert("TBHORSRTONDERNEMING", dnkey=k, dvomschrijving=oms)
        for code, oms in HOR_AARD:
            s.insert("TBHORAARDBESLUIT", dvcode=code, dvomschrijving=oms)
        for k, oms, ipm, pub in MIL_SOORTEN:
            s.insert("TBSOORTMILVERG", dnkey=k, dvomschrijving=oms, dvipmoms=ipm, dlpubliceren=pub)
        for k, oms, ipm, proc, pub in OMG_SOORTEN:
            s.insert("TBSOORTOMGVERG", dnkey=k, dvomschrijving=oms, dvipmoms=ipm, dvsoortproc=proc,
                     dlpubliceren=pub)
        for code, oms, verl in AARD_BESLUIT:
            s.insert("TBAARDBESLUIT", dvcode=code, dvomschrijving=oms, dlverleend=verl)
        for k, volgnr, naam, pub, op in PROCEDURES:
            s.insert("TBPROCEDURES", dnkey=k, dnvolgnr=volgnr, dvprocnaam=naam, dlpubliceren=pub,
                     dvvantoepop=op)
        for k, oms, act in TOESTEMMING_SOORTEN:
            s.insert("TBSRTTOESTEMMING", dnkey=k, dvomschrijving=oms, dvipmactiviteit=act)

    # ---- shared parts of a case

    def location(self):
        r = self.r
        code, naam, cx, cy = r.choice(GEMEENTES)
        key = self.key("perceel")
        x, y = cx + r.randint(-4000, 4000), cy + r.randint(-4000, 4000)
        if r.random() < 0.03:
            x, y = 0, 0  # a location without coordinates
        polygoon = (f"<gml:Polygon><gml:outerBoundaryIs><gml:LinearRing><gml:coordinates>"
                    f"{x},{y} {x + 12},{y} {x + 12},{y + 9} {x},{y + 9} {x},{y}"
                    f"</gml:coordinates></gml:LinearRing></gml:outerBoundaryIs></gml:Polygon>")
        self.s.insert("TBPERCEELADRESSEN", dnkey=key, dnxcoordinaat=x, dnycoordinaat=y,
                      dvgmlpolygoon=polygoon)
        self.s.insert("VWFRMLOKATIES", dnkeyperceeladressen=key, dvgemeenteid=code,
                      dvgemeentenaam=naam)
        nummer = str(r.randint(1, 180))
        return key, dict(
            dvobjstraat=r.choice(STRATEN), dvobjhuisnummer=nummer,
            dvobjhuisletter=r.choice(["", "", "", "a", "B"]),
            dvobjhuisnrtoevoeg=r.choice(["", "", "", "2", "bis"]),
            dvobjhuisnrinfo="", dvobjpostcode=f"{r.randint(1000, 9999)} {r.choice(['AB', 'KL', 'XZ', 'EG'])}",
            dvobjplaats=naam, dvsectie=r.choice("ABCDK"), dvperceelnummer=str(r.randint(1, 9999)),
            dvidentificatiecode=f"{code}01000{r.randint(1000000, 9999999)}",
            dvdefkadgem=naam.upper()[:5] + "00", dvgemcode=code)

    def dates(self, start, end):
        r = self.r
        span = (end - start).days
        ontvangst = start + dt.timedelta(days=r.randint(0, max(span, 0)))
        publ = ontvangst + dt.timedelta(days=r.randint(1, 6))
        besluit = ontvangst + dt.timedelta(days=r.randint(20, 70)) if r.random() < 0.65 else None
        ingetrokken = None
        if besluit is None and r.random() < 0.08:
            ingetrokken = ontvangst + dt.timedelta(days=r.randint(10, 40))
        proc = ontvangst + dt.timedelta(days=r.randint(8, 20)) if r.random() < 0.35 else None
        # Nothing has happened after the last day of the data: later dates are still to come.
        publ, besluit, ingetrokken, proc = (d if d is not None and d <= end else None
                                            for d in (publ, besluit, ingetrokken, proc))
        return ontvangst, publ, besluit, ingetrokken, proc

    def past(self, d):
        """The date when it is not after the last day of the data, else None: still to come."""
        return d if d is not None and d <= self.end else None

    def person(self):
        r = self.r
        tussen, naam = r.choice(ACHTERNAMEN)
        bedrijf = r.choice(BEDRIJVEN) if r.random() < 0.3 else ""
        return dict(bedrijf=bedrijf, voorl=r.choice(VOORNAMEN), tussen=tussen, naam=naam,
                    straat=r.choice(STRATEN), huisnummer=str(r.randint(1, 250)),
                    huisletter=r.choice(["", "", "c"]), toev=r.choice(["", "", "1"]),
                    postcode=f"{r.randint(1000, 9999)} {r.choice(['AA', 'PQ', 'RT'])}",
                    plaats=r.choice(GEMEENTES)[1])

    def applicant(self, view, keycol, case_key):
        p = self.person()
        self.s.insert(view, **{keycol: case_key}, dvavrbedrijfsnaam=p["bedrijf"], dvavrvoorl=p["voorl"],
                      dvavrtussenv=p["tussen"], dvavrnaam=p["naam"], dvavrstraatnaam=p["straat"],
                      dvavrhuisnummer=p["huisnummer"], dvavrhuisletter=p["huisletter"],
                      dvavrhuisnrtoev=p["toev"], dvavrpostcode=p["postcode"], dvavrwoonplaats=p["plaats"])

    def architect(self, table, keycol, case_key):
        if self.r.random() > 0.4:
            return
        p = self.person()
        ck = self.key("contact")
        self.s.insert("TBCONTACTADRESSEN", dnkey=ck, dvbedrijfsnaam=p["bedrijf"] or "Architectenbureau Linde & Stam",
                      dvvoorletters=p["voorl"], dvvoorvoegsel=p["tussen"], dvachternaam=p["naam"],
                      dvstraatnaam=p["straat"], dvhuisnummer=p["huisnummer"], dvhuisletter=p["huisletter"],
                      dvhuisnummertoevoeging=p["toev"], dvpostcode=p["postcode"], dvwoonplaatsnaam=p["plaats"])
        self.s.insert(table, **{keycol: case_key}, dnkeycontactadressen=ck,
                      dvcodeadressoort="ARC")

    def status(self, module, case_key, nummer, besluit, ingetrokken, inrichting="", bezwaar="F"):
        status = ("Ingetrokken" if ingetrokken else "Besluit genomen" if besluit else "In behandeling")
        self.s.insert("VWFRMALLEAANVRAGEN", dnkeymodule=case_key, dvmodule=module, dvolonummer=f"OLO-{nummer}",
                      dvdmszaakcode=f"Z-{nummer}", dvstatus=status, dvinrichtingnaam=inrichting,
                      dlbezwaarberoep=bezwaar)

    def history(self, keycol, case_key, ontvangst, besluit):
        """Procedure steps shown on the case page, and the advices asked."""
        r = self.r
        stappen = ["Ontvangstbevestiging verzonden", "Aanvraag compleet", "Advies gevraagd",
                   "Ontwerpbesluit ter inzage", "Besluit verzonden"]
        for i, oms in enumerate(stappen[: r.randint(2, 5)]):
            afgehandeld = ontvangst + dt.timedelta(days=3 + 8 * i)
            if besluit is None and i >= 2:
                afgehandeld = None
            self.s.insert("VWFRMTERMIJNBEWSTAPPEN", **{keycol: case_key},
                          dntrmvolgnr=i + 1, dvtrmprocedurenaam="Reguliere procedure",
                          dvtrmomschrijving=oms, ddtrmafgehandeld=day(self.past(afgehandeld)), dlingebruik="T",
                          dvtrmvoorwjn="N", dlfataal="T" if i == 4 else "F")
        for _ in range(r.randint(0, 2)):
            self.s.insert("VWADVIES_INSTANTIE", **{keycol: case_key},
                          dvomschradviesinstantie=r.choice(ADVIESINSTANTIES),
                          dladviespositief=r.choice(["T", "T", "F"]),
                          ddadviesdatum=day(self.past(ontvangst + dt.timedelta(days=r.randint(5, 25)))))

    def steps(self, keycol, case_key, ontvangst, besluit, proc, procedures, stap_besluit):
        """Procedure steps the list reads: an open or finished step of a procedure."""
        r = self.r
        pk, volgnr = r.choice(procedures)
        for i in range(r.randint(1, 3)):
            afgehandeld = ontvangst + dt.timedelta(days=5 + 10 * i)
            if besluit is None and i > 0:
                afgehandeld = None
            oms = "Aanvraag beoordeeld"
            if stap_besluit and besluit is not None and i == 0:
                oms, afgehandeld = stap_besluit, besluit
            self.s.insert("TBTERMIJNBEWSTAPPEN", **{keycol: case_key},
                          dnkeyorgprocedure=pk, dnvolgnr=i + 1, dvtermijnomschrijving=oms,
                          dddeadline=day(ontvangst + dt.timedelta(days=14 + 10 * i)),
                          ddafgehandeld=day(self.past(afgehandeld)), dlingebruik="T", dvvoorwaardejn="N")

    # ---- modules

    def bouw(self, case_key, start, end, module="B"):
        r = self.r
        ontvangst, publ, besluit, ingetrokken, proc = self.dates(start, end)
        perceel, adres = self.location()
        if module == "B":
            soort = self.kind(BOUW_SOORTEN)
            werkz = r.choice(BOUW_WERKZ)
            nummer = f"B-{ontvangst.year}-{case_key:05d}"
            extra = dict(dvbouwnr=nummer, dnsoortplan=soort[0], dvsoortplanoms=soort[1], dnkeybouwwerkz=werkz[0])
            view, avr, nn, keycol = "VWBOUWVERGOBJSTRSP", "VWBOUWAVRCONTACTEN", "TBBOUWCONTACTENNN", "DNKEYBOUWVERGUNNINGEN"
            procedures = [(1, 10), (2, 20)]
            if r.random() < 0.04:
                perceel = None  # a case without a parcel key
        else:
            soort = self.kind(OV_SOORTEN)
            werkz = r.choice(OV_WERKZ)
            nummer = f"O-{ontvangst.year}-{case_key:05d}"
            extra = dict(dvvergunningsnr=nummer, dvcodesoortovverg=soort[0], dvsoortvergoms=soort[1],
                         dnkeyovwerkz=werkz[0])
            view, avr, nn, keycol = "VWOVVERGSTRAAT", "VWOVAVRCONTACTEN", "TBOVCONTACTENNN", "DNKEYOVVERGUNNINGEN"
            procedures = [(3, 10)]
        aard = r.choice(AARD_BESLUIT) if besluit else ("", "", "")
        self.s.insert(view, dnkey=case_key, **extra, dvpublbouwwerk=f"{werkz[1]} aan de {adres['dvobjstraat']}",
                      ddontvangstdatum=day(ontvangst), ddpublaanvrg=day(publ), ddbesluitdatum=day(besluit),
                      dvaardbesluit=aard[1], dvcodeaardbesluit=aard[0], ddpublproc=day(proc),
                      ddingetrokken=day(ingetrokken), dnperceelkey=perceel, **adres)
        self.status(module, case_key, nummer, besluit, ingetrokken)
        self.applicant(avr, keycol, case_key)
        self.architect(nn, keycol, case_key)
        self.steps(keycol, case_key, ontvangst, besluit, proc, procedures, None)
        self.history(keycol, case_key, ontvangst, besluit)

    def horeca(self, case_key, start, end):
        r = self.r
        ontvangst, _, besluit, ingetrokken, _ = self.dates(start, end)
        perceel, adres = self.location()
        soort = self.kind(HOR_SOORTEN)
        zaak = r.choice(["Café De Gouden Leeuw", "Brasserie Ôde", "Eetcafé 't Hoekje", "Snackbar Zuid"])
        nummer = f"H-{ontvangst.year}-{case_key:05d}"
        self.s.insert("VWHORECAVERGSTRAAT", dnkey=case_key, dvvergnummer=nummer, dnkeysoortverg=soort[0],
                      dvsoorthorvergoms=soort[1], dnkeysoortonderneming=r.choice(HOR_ONDERNEMING)[0],
                      dvzaaknaam=zaak, ddaanvraagdatum=day(ontvangst), dddatumbesluit=day(besluit),
                      dvcodeaardbesluit=r.choice(HOR_AARD)[0] if besluit else "",
                      ddingetrokken=day(ingetrokken), dnkeyperceeladressen=perceel, **adres)
        self.status("C", case_key, nummer, besluit, ingetrokken, inrichting=zaak)
        self.applicant("VWHORECAAVRCONTACTEN", "DNKEYHORECAVERGUNNINGEN", case_key)
        self.history("DNKEYHORECAVERGUNNINGEN", case_key, ontvangst, besluit)

    def milieu(self, case_key, start, end):
        r = self.r
        ontvangst, publ, besluit, ingetrokken, _ = self.dates(start, end)
        perceel, adres = self.location()
        soort = self.kind(MIL_SOORTEN)
        inrichting = r.choice(["Garage Noordveen", "Melkveebedrijf De Hoeve", "Bakkerij Müller", "Tankstation Zuid"])
        nummer = f"M-{ontvangst.year}-{case_key:05d}"
        aard = r.choice(AARD_BESLUIT) if besluit else ("", "", "")
        self.s.insert("VWMILVERGOBJSTRAAT", dnkey=case_key, dvvergnummer=nummer, dnkeysoortmilverg=soort[0],
                      dvsoortvergoms=soort[1], dvwerkzaamheid=r.choice(["Oprichten inrichting", "Uitbreiden opslag", "Veranderen werkplaats"]),
                      dvpublbouwwerk=f"{soort[1]} {inrichting}", dvinrichtingnaam=inrichting,
                      ddontvangstdatum=day(ontvangst), ddpublaanvrg=day(publ), ddbesluitdatum=day(besluit),
                      dvaardbesluit=aard[1], dvcodeaardbesluit=aard[0], ddingetrokken=day(ingetrokken),
                      dnkeyperceeladressen=perceel, **adres)
        self.status("E", case_key, nummer, besluit, ingetrokken, inrichting=inrichting)
        self.applicant("VWMILVERGAVRCONTACTEN", "DNKEYMILVERGUNNINGEN", case_key)
        self.architect("TBMILVERGCONTACTENNN", "DNKEYMILVERGUNNINGEN", case_key)
        self.steps("DNKEYMILVERGUNNINGEN", case_key, ontvangst, besluit, None, [(1, 10)], "Besluit verzonden")
        if besluit and r.random() < 0.5:
            self.s.insert("TBTERMIJNBEWSTAPPEN", dnkeymilvergunningen=case_key,
                          dnkeyorgprocedure=2, dnvolgnr=9, dvtermijnomschrijving="Ontwerpbesluit ter inzage",
                          dddeadline=day(besluit), ddafgehandeld=day(besluit - dt.timedelta(days=14)),
                          dlingebruik="T", dvvoorwaardejn="N")
        self.history("DNKEYMILVERGUNNINGEN", case_key, ontvangst, besluit)

    def omgeving(self, case_key, start, end):
        r = self.r
        ontvangst, publ, besluit, ingetrokken, proc = self.dates(start, end)
        perceel, adres = self.location()
        soort = self.kind(OMG_SOORTEN)
        nummer = f"W-{ontvangst.year}-{case_key:05d}"
        aard = r.choice(AARD_BESLUIT) if besluit else ("", "", "")
        ontwerp = (ontvangst + dt.timedelta(days=r.randint(15, 30))) if soort[3] == "U" else None
        ontwerp = ontwerp if ontwerp is not None and ontwerp <= end else None
        bezwaar = besluit is not None and r.random() < 0.3
        indiening = besluit + dt.timedelta(days=r.randint(10, 40)) if bezwaar else None
        bezwbesluit = indiening + dt.timedelta(days=r.randint(30, 80)) if bezwaar and r.random() < 0.6 else None
        beroep = bezwbesluit + dt.timedelta(days=20) if bezwbesluit and r.random() < 0.5 else None
        indiening, bezwbesluit, beroep = (d if d is not None and d <= end else None
                                          for d in (indiening, bezwbesluit, beroep))
        self.s.insert("VWOMGVERGOBJSTRAAT", dnkey=case_key, dvzaakcode=nummer, dnkeysoortomgverg=soort[0],
                      dvsoortaanvraag=soort[1], dvsoortproc=soort[3],
                      dvaanvraagnaam=r.choice(["Bouwen van een woning", "Kappen van drie eiken",
                                               "Verbouw van een café tot woningen", "Plaatsen zonnepanelen op een monument"]),
                      ddaanvraag=day(ontvangst), ddpublaanvrg=day(publ), ddbesluitdatum=day(besluit),
                      dvaardbesluit=aard[1], dvcodeaardbesluit=aard[0],
                      ddbeschverzonden=day(self.past(besluit + dt.timedelta(days=1))) if besluit else None,
                      ddontwerpbesl=day(ontwerp),
                      ddonherroepelijk=day(self.past(besluit + dt.timedelta(days=42))) if besluit and not bezwaar else None,
                      ddingetrokken=day(ingetrokken), ddindieningbezwaar=day(indiening),
                      ddbezwbesluit=day(bezwbesluit), dvbezwaardbesl="GEGR" if bezwbesluit else "",
                      ddrbindieningberoep=day(beroep), dnkeyperceeladressen=perceel, **adres)
        self.status("W", case_key, nummer, besluit, ingetrokken, bezwaar="T" if bezwaar else "F")
        self.applicant("VWOMGAVRCONTACTEN", "DNKEYOMGVERGUNNINGEN", case_key)
        self.architect("TBOMGVERGCONTACTENNN", "DNKEYOMGVERGUNNINGEN", case_key)
        self.history("DNKEYOMGVERGUNNINGEN", case_key, ontvangst, besluit)
        for _ in range(r.randint(0, 2)):
            srt = r.choice(TOESTEMMING_SOORTEN)
            self.s.insert("TBTOESTEMMINGEN", dnkeyomgvergunningen=case_key,
                          dnkeysrttoestemming=srt[0])
            self.s.insert("VWTOESTEMMINGEN", dnkeyomgvergunningen=case_key, dvtoestemmingnaam=srt[1],
                          dvwerkzaamheden=f"{srt[1]} ten behoeve van {adres['dvobjstraat']} {adres['dvobjhuisnummer']}",
                          ddpublproc=day(proc or publ), ddingetrokken=None)

    def generate(self, per_module, start, end):
        self.end = end
        self.settings()
        self.code_tables()
        makers = [(1001, lambda k: self.bouw(k, start, end, "B")), (2001, lambda k: self.bouw(k, start, end, "O")),
                  (3001, lambda k: self.horeca(k, start, end)), (4001, lambda k: self.milieu(k, start, end)),
                  (5001, lambda k: self.omgeving(k, start, end))]
        for first, make in makers:
            base = first if per_module < 1000 else first * 100
            for i in range(per_module):
                make(base + i)
