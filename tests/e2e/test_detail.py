"""The detail operation over HTTP through koltserver: one whole document per module, and the same
document through zeep with the served WSDL."""

import datetime
import unittest

import zeep

from kolt import KoltHome, KoltServer, PUBLICATIE


def kop(code, sleutel, module):
    return ('<?xml version="1.0" encoding="ISO-8859-1" ?>\r\n<Document><Versie>3.2</Versie>'
            "<Datum>%s</Datum><Verwerkingscode>%s</Verwerkingscode><Sleutel>%s</Sleutel>"
            "<Module>%s</Module>" % (datetime.date.today().isoformat(), code, sleutel, module))


def meta(stelsel="R"):
    return ("<Meta><coordinaatstelsel>%s</coordinaatstelsel>"
            "<documents_searchpath>documents/</documents_searchpath><template>default</template>"
            "<back_to_index>Naar het weekoverzicht</back_to_index>"
            "<show_detail_title>false</show_detail_title>"
            "<name_detail_title>Zaakgegevens</name_detail_title><map_version>bgt</map_version>"
            "<map_detail_type>road</map_detail_type><map_detail_zoom>19</map_detail_zoom>"
            "<aanvrager_title>Aanvrager</aanvrager_title><architect_title>Architect</architect_title>"
            "<locatie_title>Locatie</locatie_title><vergunning_title>Zaak</vergunning_title>"
            "<toetsing_title>Toetsing</toetsing_title><adviezen_title>Adviezen</adviezen_title>"
            "<toestemmingen_title>Onderdelen</toestemmingen_title>"
            "<bezwaarberoep_title>Bezwaar en beroep</bezwaarberoep_title><more_info/></Meta>"
            % stelsel)


SUFFIXEN = ["Bedrijfsnaam", "Voorletters", "Tussenvoegsel", "Achternaam", "Straat", "Huisnummer",
            "Huisletter", "Huisnummertoevoeging", "Postcode", "Plaats"]


def contact(naam, prefix, waarden):
    """The contact element with the ten values in their order ("" for an empty one)."""
    kinderen = "".join("<%s%s>%s</%s%s>" % (prefix, s, w, prefix, s) if w else "<%s%s/>" % (prefix, s)
                       for s, w in zip(SUFFIXEN, waarden))
    return "<%s>%s</%s>" % (naam, kinderen, naam)


def lokatie(straat, nummer, postcode, plaats, x="", y="", gemeente=("", "")):
    def el(naam, waarde):
        return "<%s>%s</%s>" % (naam, waarde, naam) if waarde else "<%s/>" % naam
    return ("<Perceeladresgegevens>" + el("LokatieStraat", straat) +
            el("LokatieHuisnummer", nummer) + "<LokatieHuisletter/><LokatieHuisnummertoevoeging/>"
            "<LokatieHuisnrinfo/>" + el("LokatiePostcode", postcode) + el("LokatiePlaats", plaats) +
            el("X_coordinaat", x) + el("Y_coordinaat", y) + "<Polygoon/>" +
            el("GemeenteCode", gemeente[0]) + el("GemeenteNaam", gemeente[1]) +
            "</Perceeladresgegevens>")


def vergunning(*waarden):
    namen = ["Inrichting", "Zaakcode", "Soortvergunning", "Bouwwerkzaamheid", "Ontvangstdatum",
             "Ontwerpbesluitdatum", "Besluitdatum", "AardBesluit", "Verzenddatum", "IPMType",
             "Status", "OLOnummer", "DMScode"]
    return "<VergunningGegevens>%s</VergunningGegevens>" % "".join(
        "<%s>%s</%s>" % (n, w, n) if w else "<%s/>" % n for n, w in zip(namen, waarden))


class DetailTest(unittest.TestCase):
    """One server on one database holding a case of every module."""

    @classmethod
    def setUpClass(cls):
        cls.home = home = KoltHome(log_level=4)
        # Building: applicant, architect, all procedure steps, escaping in the activity.
        home.insert("TBPERCEELADRESSEN", DNKEY=501, DNXCOORDINAAT=155000, DNYCOORDINAAT=463000)
        home.insert("VWFRMLOKATIES", DNKEYPERCEELADRESSEN=501, DVGEMEENTEID="0363",
                    DVGEMEENTENAAM="Amsterdam")
        home.insert("TBBOUWWERKZ", DNKEY=3, DVOMSCHRIJVING="Bouwen")
        home.insert("TBSOORTPLAN", DNKEY=7, DVIPMOMS="bouwvergunning regulier")
        home.insert("VWBOUWVERGOBJSTRSP", DNKEY=123, DVBOUWNR="BV-1", DNSOORTPLAN=7,
                    DVSOORTPLANOMS="Regulier", DNKEYBOUWWERKZ=3,
                    DVPUBLBOUWWERK="van een garage & <berging>",
                    DDONTVANGSTDATUM="2009-01-05 00:00:00", DNPERCEELKEY=501,
                    DVOBJSTRAAT="Dorpsstraat", DVOBJHUISNUMMER="12", DVOBJPOSTCODE="1234ab",
                    DVOBJPLAATS="Amsterdam")
        home.insert("VWBOUWAVRCONTACTEN", DNKEYBOUWVERGUNNINGEN=123, DVAVRNAAM="Jansen",
                    DVAVRPOSTCODE="1234 ab", DVAVRWOONPLAATS="Zaandam")
        home.insert("TBBOUWCONTACTENNN", DNKEYBOUWVERGUNNINGEN=123,
                    DNKEYCONTACTADRESSEN=900, DVCODEADRESSOORT="ARC")
        home.insert("TBCONTACTADRESSEN", DNKEY=900, DVBEDRIJFSNAAM="Bureau Ontwerp",
                    DVACHTERNAAM="Vries", DVPOSTCODE="1000 AA")
        for volgnr, onderdeel, datum in [(2, "Besluit", "2009-03-02"), (1, "Ontvangst", "2009-01-05")]:
            home.insert("VWFRMTERMIJNBEWSTAPPEN", DNKEYBOUWVERGUNNINGEN=123, DNTRMVOLGNR=volgnr,
                        DVTRMPROCEDURENAAM="Regulier", DVTRMOMSCHRIJVING=onderdeel,
                        DDTRMAFGEHANDELD=datum + " 00:00:00", DLINGEBRUIK="T", DVTRMVOORWJN="N",
                        DLFATAAL="T")
        home.setting("Procedurestappen", section="RUVO-STATUSINFO", dfnumber2=2)
        home.setting("Adviezen", section="RUVO-STATUSINFO", dfnumber2=2)
        home.insert("VWADVIES_INSTANTIE", DNKEYBOUWVERGUNNINGEN=123,
                    DVOMSCHRADVIESINSTANTIE="Welstand", DLADVIESPOSITIEF="T")
        # Other permits: no parcel key, so an empty location.
        home.insert("TBSOORTOVVERG", DVCODE="KAP", DVIPMOMS="kapvergunning")
        home.insert("VWOVVERGSTRAAT", DNKEY=150, DVVERGUNNINGSNR="OV-4", DVCODESOORTOVVERG="KAP",
                    DVSOORTVERGOMS="Kapvergunning", DVPUBLBOUWWERK="kappen van twee eiken",
                    DVOBJSTRAAT="Laan", DVOBJPLAATS="Zaandam")
        # Hospitality: text outside ASCII, the fixed activity and the kind of business.
        home.insert("TBHORSRTONDERNEMING", DNKEY=2, DVOMSCHRIJVING="caf\u00e9")
        home.insert("VWHORECAVERGSTRAAT", DNKEY=200, DVVERGNUMMER="H-7", DNKEYSOORTONDERNEMING=2,
                    DVZAAKNAAM="Caf\u00e9 De Zo\u00eb", DVSOORTHORVERGOMS="Exploitatie",
                    DDAANVRAAGDATUM="2009-04-01 00:00:00", DVOBJSTRAAT="Marktplein",
                    DVOBJPLAATS="Zaandam")
        home.insert("VWFRMALLEAANVRAGEN", DNKEYMODULE=200, DVMODULE="C", DVSTATUS="Afgehandeld")
        # Environment: the establishment name and the activity from the case row.
        home.insert("VWMILVERGOBJSTRAAT", DNKEY=300, DVVERGNUMMER="M-2", DVWERKZAAMHEID="Oprichten",
                    DVPUBLBOUWWERK="van een bakkerij", DVINRICHTINGNAAM="Bakkerij Smit",
                    DVOBJSTRAAT="Industrieweg", DVOBJHUISNUMMER="3", DVOBJPOSTCODE="1500AA")
        # Environmental planning: WGS84 coordinates, objection and appeal, part permits.
        home.setting("Coordinaten", section="Programma", dvstring="WGS84")
        home.setting("BezwaarBeroepPubliceren", d1logic="T")
        home.insert("TBPERCEELADRESSEN", DNKEY=503, DNXCOORDINAAT=5123456, DNYCOORDINAAT=52123456)
        home.insert("VWOMGVERGOBJSTRAAT", DNKEY=400, DVZAAKCODE="W-1",
                    DVAANVRAAGNAAM="Plaatsen dakkapel", DDAANVRAAG="2010-01-04 00:00:00",
                    DDINDIENINGBEZWAAR="2010-04-01 00:00:00", DVBEZWAARDBESL="N",
                    DNKEYPERCEELADRESSEN=503, DVOBJSTRAAT="Dijk", DVOBJPLAATS="Zaandam")
        home.insert("VWTOESTEMMINGEN", DNKEYOMGVERGUNNINGEN=400, DVTOESTEMMINGNAAM="Bouwen",
                    DVWERKZAAMHEDEN="dakkapel plaatsen")
        home.insert("VWTOESTEMMINGEN", DNKEYOMGVERGUNNINGEN=400, DVTOESTEMMINGNAAM="Kappen",
                    DVWERKZAAMHEDEN="boom", DDINGETROKKEN="2010-02-15 00:00:00")
        cls.server = KoltServer(home).start()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        cls.home.close()

    EXPECTED = {
        ("123", "B"): kop("0", "123", "B") + meta("W") +
        contact("Aanvrager", "Avr", ["", "", "", "Jansen", "", "", "", "", "1234ab", "Zaandam"]) +
        contact("Architect", "Arc", ["Bureau Ontwerp", "", "", "Vries", "", "", "", "", "1000AA", ""]) +
        # Stored as RD whole numbers, read as WGS84 digits since the installation says so.
        lokatie("Dorpsstraat", "12", "1234AB", "Amsterdam", "1.55", "46.3", ("0363", "Amsterdam")) +
        vergunning("", "BV-1", "Regulier", "Bouwen van een garage &amp; &lt;berging&gt;",
                   "2009-01-05", "", "", "", "", "bouwvergunning regulier", "", "", "") +
        "<Toetsing><Procedurestap><ProcedureNaam>Regulier</ProcedureNaam>"
        "<ProcedureOnderdeel>Ontvangst</ProcedureOnderdeel><DatumAfgehandeld>2009-01-05"
        "</DatumAfgehandeld></Procedurestap><Procedurestap><ProcedureNaam>Regulier</ProcedureNaam>"
        "<ProcedureOnderdeel>Besluit</ProcedureOnderdeel><DatumAfgehandeld>2009-03-02"
        "</DatumAfgehandeld></Procedurestap></Toetsing>"
        "<Adviezen><Advies><Adviesinstantie>Welstand</Adviesinstantie><Advieswaarde>T"
        "</Advieswaarde><DatumAdvies/></Advies></Adviezen></Document>",
        ("00150", "O"): kop("0", "150", "O") + meta("W") +
        contact("Aanvrager", "Avr", [""] * 10) + lokatie("Laan", "", "?", "Zaandam") +
        vergunning("", "OV-4", "Kapvergunning", "kappen van twee eiken", "", "", "", "", "",
                   "kapvergunning", "", "", "") + "</Document>",
        ("200", "H"): kop("0", "200", "H") + meta("W") +
        contact("Aanvrager", "Avr", [""] * 10) + lokatie("Marktplein", "", "?", "Zaandam") +
        vergunning("Caf\u00e9 De Zo\u00eb", "H-7", "Exploitatie", "het uitbaten van een caf\u00e9",
                   "2009-04-01", "", "", "", "", "overig", "Afgehandeld", "", "") + "</Document>",
        ("300", "M"): kop("0", "300", "M") + meta("W") +
        contact("Aanvrager", "Avr", [""] * 10) + lokatie("Industrieweg", "3", "1500AA", "") +
        vergunning("Bakkerij Smit", "M-2", "", "Oprichten van een bakkerij", "", "", "", "", "",
                   "overig", "", "", "") + "</Document>",
        ("400", "W"): kop("0", "400", "W") + meta("W") +
        contact("Aanvrager", "Avr", [""] * 10) +
        lokatie("Dijk", "", "?", "Zaandam", "5.123456", "52.123456") +
        vergunning("", "W-1", "", "Plaatsen dakkapel", "2010-01-04", "", "", "", "", "overig", "",
                   "", "") +
        "<BezwaarBeroep><BezwaarIngediendDatum>2010-04-01</BezwaarIngediendDatum>"
        "<BezwaarUitspraakDatum/><BezwaarUitspraak>Niet ontvankelijk</BezwaarUitspraak>"
        "<BeroepRbIngediendDatum/><BeroepRbUitspraakDatum/><BeroepRbUitspraak/>"
        "<BeroepRvSIngediendDatum/><BeroepRvSUitspraakDatum/></BezwaarBeroep>"
        "<Toestemmingen><Toestemming><Toestemmingsnaam>Bouwen</Toestemmingsnaam>"
        "<Werkzaamheden>dakkapel plaatsen</Werkzaamheden></Toestemming></Toestemmingen>"
        "</Document>",
    }

    def test_whole_document_per_module_over_http(self):
        for (sleutel, module), verwacht in self.EXPECTED.items():
            with self.subTest(module=module):
                self.assertEqual(self.server.detail(sleutel, module), verwacht)

    def test_refused_and_unknown_requests(self):
        leeg = "<Perceeladresgegevens/><VergunningGegevens/></Document>"
        self.assertEqual(self.server.detail("123", "b"), kop("300", "123", "b") + meta("R") + leeg)
        self.assertEqual(self.server.detail("abc", "B"), kop("700", "0", "B") + meta("W") + leeg)
        self.assertIn("Foutcode 300", self.home.log())

    def test_zeep_receives_the_same_document(self):
        client = zeep.Client(self.server.url("/wsdl/IPublicatieZaroService"))
        for (sleutel, module), verwacht in self.EXPECTED.items():
            with self.subTest(module=module):
                document = client.service.zr_getpublicatie_detail(PcsSleutel=sleutel,
                                                                   PcsModule=module)
                self.assertEqual(document, verwacht)

    def test_a_database_error_is_a_fault(self):
        self.home.execute("ALTER TABLE VWBOUWAVRCONTACTEN RENAME TO VWBOUWAVR_WEG")
        try:
            client = zeep.Client(self.server.url("/wsdl"))
            with self.assertRaises(zeep.exceptions.Fault) as raised:
                client.service.zr_getpublicatie_detail(PcsSleutel="123", PcsModule="B")
            self.assertIn("VWBOUWAVRCONTACTEN", raised.exception.message.upper())
        finally:
            self.home.execute("ALTER TABLE VWBOUWAVR_WEG RENAME TO VWBOUWAVRCONTACTEN")
        self.assertEqual(self.server.detail("123", "B"), self.EXPECTED[("123", "B")])


if __name__ == "__main__":
    unittest.main()
