"""The publication list of one month through koltserver: the whole document, text for text, over
plain HTTP and through zeep with the served WSDL."""

import datetime
import unittest

import zeep

from kolt import KoltHome, KoltServer

DECLARATION = '<?xml version="1.0" encoding="ISO-8859-1" ?>\r\n'

META = (
    "<Meta><coordinaatstelsel>R</coordinaatstelsel><legenda>BOMHW</legenda>"
    "<categorie_legenda>AVPM</categorie_legenda>"
    "<categorie_M_title>Meldingen</categorie_M_title>"
    "<categorie_A_title>Aangevraagde vergunningen</categorie_A_title>"
    "<categorie_P_title>Procedures en ontwerpbesluiten</categorie_P_title>"
    "<categorie_V_title>Beschikkingen en afgebroken aanvragen</categorie_V_title>"
    "<module_B_title>Bouw/Sloop gestart voor 2012</module_B_title>"
    "<module_H_title>Horeca</module_H_title><module_M_title>Milieu</module_M_title>"
    "<module_D_title>Diversen, apv</module_D_title><module_O_title>Omgeving</module_O_title>"
    "<template>default</template><show_index_title>true</show_index_title>"
    "<name_publicaties>Bekendmakingen</name_publicaties>"
    "<marker_def_title>Bekendmaking</marker_def_title><map_version>OSM</map_version>"
    "<map_index_type>road</map_index_type><map_index_zoom>11</map_index_zoom>"
    "<map_def_info>bex</map_def_info><map_def_lat>486826</map_def_lat>"
    "<map_def_lon>124439</map_def_lon>"
    "<more_info><![CDATA[<a href=\"info.html\">Meer informatie</a>]]></more_info>"
    "<back_to_index>Naar het weekoverzicht</back_to_index>"
    "<map_zoom_gemeente>"
    "<gemeente><gemeentecode>0363</gemeentecode><gemeentenaam>Amsterdam</gemeentenaam>"
    "<gemeentezoom>14</gemeentezoom><gemeente_def_lat>486826</gemeente_def_lat>"
    "<gemeente_def_lon>124439</gemeente_def_lon></gemeente>"
    "<gemeente><gemeentecode>0344</gemeentecode><gemeentenaam>Utrecht</gemeentenaam>"
    "<gemeentezoom>12</gemeentezoom><gemeente_def_lat>486826</gemeente_def_lat>"
    "<gemeente_def_lon>124439</gemeente_def_lon></gemeente>"
    "</map_zoom_gemeente></Meta>")


def address(straat="", huisnummer="", postcode="?", plaats="", x="", y="", ident="", kadgem="",
            sectie="", perceel="", gemcode="", gemnaam=""):
    def element(name, text):
        return "<%s>%s</%s>" % (name, text, name) if text else "<%s/>" % name
    return ("<Perceeladresgegevens>" + element("LokatieStraat", straat) +
            element("LokatieHuisnummer", huisnummer) + "<LokatieHuisletter/>"
            "<LokatieHuisnummertoevoeging/><LokatieHuisnrinfo/>" +
            element("LokatiePostcode", postcode) + element("LokatiePlaats", plaats) +
            element("X_coordinaat", x) + element("Y_coordinaat", y) +
            element("Identificatienr", ident) + element("KadGemeente", kadgem) +
            element("KadSectie", sectie) + element("KadPerceelnr", perceel) + "<Polygoon/>" +
            element("GemeenteCode", gemcode) + element("GemeenteNaam", gemnaam) +
            "</Perceeladresgegevens>")


def case(key, code, activiteit, ontvangst="", ontwerp="", besluit="", ipm="overig", fase="",
         activiteiten=()):
    def element(name, text):
        return "<%s>%s</%s>" % (name, text, name) if text else "<%s/>" % name
    return ("<VergunningGegevens><Zaaknummer>%d</Zaaknummer>" % key + element("Zaakcode", code) +
            element("Activiteit", activiteit) + element("Ontvangstdatum", ontvangst) +
            element("Ontwerpbesluitdatum", ontwerp) + element("Besluitdatum", besluit) +
            element("IPMType", ipm) +
            "".join("<IPMActiviteit>%s</IPMActiviteit>" % a for a in activiteiten) +
            element("IPMFase", fase) + "<OLOnummer/><DMScode/><Status/><Inrichting/>"
            "<BezwaarBeroep>false</BezwaarBeroep></VergunningGegevens>")


def entry(module, category, kind, location, record):
    return ("<Aanvraag><Indeling><Module>%s</Module><Categorie>%s</Categorie><Soort>%s</Soort>"
            "</Indeling>%s%s</Aanvraag>" % (module, category, kind, location, record))


class ListDocumentTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = KoltHome(log_level=3)
        cls.fill(cls.home)
        cls.server = KoltServer(cls.home).start()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        cls.home.close()

    @staticmethod
    def fill(home):
        home.setting("show_index_title", d1logic="T")
        home.setting("Map_version", dvstring="OSM")
        home.setting("Map_index_zoom", dfnumber2=11)
        home.setting("Map_index_zoom_0363", dfnumber2=14)
        home.setting("info_htm_basis", dvstring='<a href="%info_htm_var1%">Meer informatie</a>')
        home.setting("info_htm_var1", dvstring="info.html")
        home.setting("PublicatieGemeentes", dvstring="0363,0344")
        home.setting("Stap Milieu Besluit", dvstring="Besluit verzonden")
        home.insert("TB33GEMEENTE", DVGEMEENTECODE="0363", DVOMSCHRIJVING="Amsterdam")
        home.insert("TB33GEMEENTE", DVGEMEENTECODE="0344", DVOMSCHRIJVING="Utrecht")
        # Kinds; the second building kind is not published.
        home.insert("TBSOORTPLAN", DNKEY=1, DVIPMOMS="Bouwvergunning",
                    DLPUBLICEREN="T")
        home.insert("TBSOORTPLAN", DNKEY=2, DLPUBLICEREN="F")
        home.insert("TBSOORTOVVERG", DVCODE="KAP", DLPUBLICEREN="T")
        home.insert("TBSOORTHORVERG", DNKEY=7, DLPUBLICEREN="T")
        home.insert("TBSOORTMILVERG", DNKEY=3, DVOMSCHRIJVING="Oprichting", DLPUBLICEREN="T")
        home.insert("TBSOORTMILVERG", DNKEY=4, DVOMSCHRIJVING="Activiteiten melding",
                    DLPUBLICEREN="T")
        home.insert("TBSOORTOMGVERG", DNKEY=5, DVIPMOMS="Omgeving",
                    DVSOORTPROC="R", DLPUBLICEREN="T")
        home.insert("TBPROCEDURES", DNKEY=50, DNVOLGNR=9, DVPROCNAAM="Uitgebreide procedure",
                    DLPUBLICEREN="T", DVVANTOEPOP="B")
        home.insert("TBPERCEELADRESSEN", DNKEY=10, DNXCOORDINAAT=121000, DNYCOORDINAAT=487000)
        home.insert("VWFRMLOKATIES", DNKEYPERCEELADRESSEN=10, DVGEMEENTEID="0363",
                    DVGEMEENTENAAM="Amsterdam")
        home.insert("TBAARDBESLUIT", DVCODE="W", DLVERLEEND="F")
        # Module B: received and decided in the period, and a procedure published in it.
        home.insert("VWBOUWVERGOBJSTRSP", DNKEY=101, DVBOUWNR="B-101", DNSOORTPLAN=1,
                    DVSOORTPLANOMS="Bouwen", DVPUBLBOUWWERK="van een dakkapel",
                    DDONTVANGSTDATUM="2024-02-27 00:00:00", DDPUBLAANVRG="2024-03-04 00:00:00",
                    DDBESLUITDATUM="2024-03-28 00:00:00", DVCODEAARDBESLUIT="W",
                    DDPUBLPROC="2024-03-11 00:00:00", DNPERCEELKEY=10, DVOBJSTRAAT="Damrak",
                    DVOBJHUISNUMMER="1", DVOBJPOSTCODE="1012lg", DVOBJPLAATS="Amsterdam",
                    DVIDENTIFICATIECODE="0363200000000001", DVDEFKADGEM="ASD02", DVSECTIE="A",
                    DVPERCEELNUMMER="42", DVGEMCODE="0363")
        home.insert("TBTERMIJNBEWSTAPPEN", DNKEYBOUWVERGUNNINGEN=101,
                    DNKEYORGPROCEDURE=50, DNVOLGNR=1, DDDEADLINE="2024-04-01 00:00:00",
                    DLINGEBRUIK="T", DVVOORWAARDEJN="N")
        home.insert("VWBOUWVERGOBJSTRSP", DNKEY=102, DVBOUWNR="B-102", DNSOORTPLAN=2,
                    DDPUBLAANVRG="2024-03-04 00:00:00", DVGEMCODE="0363")
        # Another municipality's case is left out.
        home.insert("VWBOUWVERGOBJSTRSP", DNKEY=103, DVBOUWNR="B-103", DNSOORTPLAN=1,
                    DDPUBLAANVRG="2024-03-04 00:00:00", DVGEMCODE="0999")
        # Module O, M, H, W.
        home.insert("VWOVVERGSTRAAT", DNKEY=201, DVVERGUNNINGSNR="O-201", DVCODESOORTOVVERG="KAP",
                    DVSOORTVERGOMS="Kap", DVPUBLBOUWWERK="kappen van twee eiken",
                    DDONTVANGSTDATUM="2024-03-01 00:00:00", DDPUBLAANVRG="2024-03-02 00:00:00",
                    DVGEMCODE="0344")
        home.insert("VWMILVERGOBJSTRAAT", DNKEY=301, DVVERGNUMMER="M-301", DNKEYSOORTMILVERG=3,
                    DVSOORTVERGOMS="Oprichting", DVWERKZAAMHEID="Oprichten",
                    DVPUBLBOUWWERK="van een bakkerij", DDONTVANGSTDATUM="2024-03-05 00:00:00",
                    DVGEMCODE="0344")
        home.insert("TBTERMIJNBEWSTAPPEN", DNKEYMILVERGUNNINGEN=301,
                    DVTERMIJNOMSCHRIJVING="BESLUIT VERZONDEN",
                    DDAFGEHANDELD="2024-03-31 00:00:00")
        home.insert("VWMILVERGOBJSTRAAT", DNKEY=302, DVVERGNUMMER="M-302", DNKEYSOORTMILVERG=4,
                    DVSOORTVERGOMS="Activiteiten melding", DVPUBLBOUWWERK="melding",
                    DDONTVANGSTDATUM="2024-03-06 00:00:00", DDPUBLAANVRG="2024-03-07 00:00:00",
                    DVGEMCODE="0344")
        home.insert("VWHORECAVERGSTRAAT", DNKEY=401, DVVERGNUMMER="H-401", DNKEYSOORTVERG=7,
                    DVSOORTHORVERGOMS="Café", DDAANVRAAGDATUM="2024-03-08 00:00:00",
                    DVOBJSTRAAT="Plein", DVOBJHUISNUMMER="3", DVOBJPOSTCODE="3511 AB",
                    DVGEMCODE="0344")
        home.insert("VWOMGVERGOBJSTRAAT", DNKEY=501, DVZAAKCODE="W-501", DNKEYSOORTOMGVERG=5,
                    DVSOORTAANVRAAG="Regulier", DVSOORTPROC="R",
                    DVAANVRAAGNAAM="Verbouwen woning", DDAANVRAAG="2024-03-09 00:00:00",
                    DDONTWERPBESL="2024-03-20 00:00:00", DVGEMCODE="0363")
        home.insert("VWTOESTEMMINGEN", DNKEYOMGVERGUNNINGEN=501,
                    DVTOESTEMMINGNAAM="Afwijken van het bestemmingsplan voor de aanbouw",
                    DDPUBLPROC="2024-03-21 00:00:00")

    def expected(self):
        today = datetime.date.today().isoformat()
        bouw = address("Damrak", "1", "1012LG", "Amsterdam", "121000", "487000",
                       "0363200000000001", "ASD02", "A", "42", "0363", "Amsterdam")
        bouw_zaak = case(101, "B-101", "van een dakkapel", "2024-02-27", "2024-03-11",
                         "2024-03-28", "Bouwvergunning", "vergunning geweigerd")
        bouw_procedure = case(101, "B-101", "van een dakkapel", "2024-02-27", "2024-03-11",
                              "2024-03-28", "vrijstelling bestemmingsplan", "vergunning geweigerd")
        overig = case(201, "O-201", "kappen van twee eiken", "2024-03-01", fase="aanvraag ontvangen")
        milieu = case(301, "M-301", "Oprichten van een bakkerij", "2024-03-05",
                      fase="aanvraag ontvangen")
        melding = case(302, "M-302", "melding", "2024-03-06", fase="aanvraag ontvangen")
        horeca = case(401, "H-401", "het uitbaten van een ", "2024-03-08",
                      fase="aanvraag ontvangen")
        omgeving = case(501, "W-501", "Verbouwen woning", "2024-03-09", "2024-03-20",
                        ipm="Omgeving", fase="ontwerpbesluit genomen", activiteiten=())
        consent = case(501, "W-501", "Verbouwen woning", "2024-03-09", "2024-03-20",
                       ipm="Vrijstelling bestemmingsplan", fase="ontwerpbesluit genomen")
        entries = [
            entry("B", "A", "Bouwen", bouw, bouw_zaak),
            entry("B", "V", "Bouwen", bouw, bouw_zaak),
            entry("B", "P", "Uitgebreide procedure", bouw, bouw_procedure),
            entry("O", "A", "Kap", address(), overig),
            entry("M", "M", "Activiteiten melding", address(), melding),
            entry("M", "V", "Oprichting", address(), milieu),
            entry("H", "A", "Café", address("Plein", "3", "3511AB"), horeca),
            entry("W", "P", "Regulier", address(), omgeving),
            entry("W", "P", "Afwijken van het bestemmingsplan voor de", address(), consent),
        ]
        return (DECLARATION + "<Document><Versie>3.2</Versie><Datum>" + today +
                "</Datum><Verwerkingscode>0</Verwerkingscode><DatumVanaf>2024-03-01</DatumVanaf>"
                "<DatumTotMet>2024-03-31</DatumTotMet>" + META + "<Aanvragen>" +
                "".join(entries) + "</Aanvragen></Document>")

    def test_whole_document_over_http(self):
        document = self.server.lijst("2024-03-01", "2024-03-31")
        self.assertEqual(document, self.expected())

    def test_whole_document_through_zeep(self):
        client = zeep.Client(self.server.url("/wsdl/IPublicatieZaroService"))
        document = client.service.zr_getpublicatie_lijst("2024-03-01", "2024-03-31")
        self.assertEqual(document, self.expected())

    def test_refused_period_keeps_the_meta_block(self):
        document = self.server.lijst("2024-3-1", "2024-03-31")
        self.assertIn("<Verwerkingscode>300</Verwerkingscode>", document)
        self.assertIn("<DatumVanaf>1899-12-30</DatumVanaf>", document)
        self.assertTrue(document.endswith("</Meta><Aanvragen/></Document>"), document)


if __name__ == "__main__":
    unittest.main()
