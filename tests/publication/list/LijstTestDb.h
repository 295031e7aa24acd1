#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/FZaroDatamodule.h"
#include "publication/list/UObjPublicatieVerzoek.h"
#include "support/TestDatabase.h"
#include "support/TestWorker.h"

namespace zr::test {

// Column name and SQL literal of one inserted value.
using Kolommen = std::vector<std::pair<std::string, std::string>>;

// A SQL text literal.
inline std::string Q(const std::string& tekst) {
    std::string uit = "'";
    for (const char c : tekst) {
        uit += c;
        if (c == '\'') uit += '\'';
    }
    return uit + "'";
}

// A date literal as every backend stores it: "yyyy-mm-dd hh:nn:ss".
inline std::string D(const std::string& datum, const std::string& tijd = "00:00:00") {
    return Q(datum + " " + tijd);
}

// A fresh fixture database on one backend with a connected data module, and helpers to fill
// the case views, type tables and settings the list selection reads.
class LijstDbTest : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        database_ = std::make_unique<TestDatabase>(GetParam());
        dm_ = std::make_unique<TdmZaro>();
        ASSERT_TRUE(dm_->InitDatamodule(database_->Service()));
    }
    void TearDown() override {
        home_.reset();
        dm_.reset();
        database_.reset();
    }

    void Exec(const std::string& sql) const { database_->Exec(sql); }
    TdmZaro& Dm() { return *dm_; }
    TestDatabase& Database() { return *database_; }

    void Insert(const std::string& tabel, const Kolommen& kolommen) const {
        std::string namen;
        std::string waarden;
        for (const auto& [naam, waarde] : kolommen) {
            if (!namen.empty()) {
                namen += ", ";
                waarden += ", ";
            }
            namen += naam;
            waarden += waarde;
        }
        Exec("insert into " + tabel + " (" + namen + ") values (" + waarden + ")");
    }

    // A text setting of the publication section.
    void Instelling(const std::string& item, const std::string& tekst) const {
        Insert(
            "TBINITIALISATIE",
            {{"DVSECTIE", Q("RuVo-Publicatielijst")}, {"DVITEM", Q(item)}, {"DVSTRING", Q(tekst)}});
    }
    void Getal(const std::string& item, const std::string& getal) const {
        Insert(
            "TBINITIALISATIE",
            {{"DVSECTIE", Q("RuVo-Publicatielijst")}, {"DVITEM", Q(item)}, {"DFNUMBER2", getal}});
    }
    void Logisch(const std::string& item, const std::string& letter) const {
        Insert(
            "TBINITIALISATIE",
            {{"DVSECTIE", Q("RuVo-Publicatielijst")}, {"DVITEM", Q(item)}, {"D1LOGIC", Q(letter)}});
    }
    void DatabaseVersie(const std::string& versie) const {
        Exec("update VWADM_DATABASE_INFO set DATABASEVERSIE = " + Q(versie));
    }
    // A home whose KOLT.INI connects to this database, for tests that need a whole worker.
    TestHome& Home() {
        if (!home_) home_ = std::make_unique<TestHome>(*database_, 3);
        return *home_;
    }

  private:
    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<TdmZaro> dm_;
    std::unique_ptr<TestHome> home_;
};

// A worker whose house-number flags tests may set, for the writers.
class SchrijfWorker : public TPublicatieZaroWorker {
  public:
    SchrijfWorker() : TPublicatieZaroWorker(kTestDll) {}
    using TPublicatieZaroWorker::FGeenNummer0;
    using TPublicatieZaroWorker::FGeenNummer9999;
    // Writes one element under a fresh document and returns the document's text.
    template <typename Writer>
    std::string Schrijf(Writer&& schrijf) {
        StartDocument();
        TXMLItem& ouder = Parser()->AddItem(nullptr, "Ouder");
        schrijf(ouder);
        return Parser()->GetXML();
    }
};

// The list Meta block without municipalities, with every default after categorie_legenda.
inline constexpr const char* kMetaRest =
    "<categorie_M_title>Meldingen</categorie_M_title>"
    "<categorie_A_title>Aangevraagde vergunningen</categorie_A_title>"
    "<categorie_P_title>Procedures en ontwerpbesluiten</categorie_P_title>"
    "<categorie_V_title>Beschikkingen en afgebroken aanvragen</categorie_V_title>"
    "<module_B_title>Bouw/Sloop gestart voor 2012</module_B_title>"
    "<module_H_title>Horeca</module_H_title><module_M_title>Milieu</module_M_title>"
    "<module_D_title>Diversen, apv</module_D_title><module_O_title>Omgeving</module_O_title>"
    "<template>default</template><show_index_title>false</show_index_title>"
    "<name_publicaties>Bekendmakingen</name_publicaties>"
    "<marker_def_title>Bekendmaking</marker_def_title><map_version>bgt</map_version>"
    "<map_index_type>road</map_index_type><map_index_zoom>10</map_index_zoom>"
    "<map_def_info>bex</map_def_info><map_def_lat>486826</map_def_lat>"
    "<map_def_lon>124439</map_def_lon><more_info/>"
    "<back_to_index>Naar het weekoverzicht</back_to_index></Meta>";

inline std::string Meta(const std::string& stelsel, const std::string& legenda,
                        const std::string& categorieen) {
    const auto element = [](const std::string& naam, const std::string& tekst) {
        return tekst.empty() ? "<" + naam + "/>" : "<" + naam + ">" + tekst + "</" + naam + ">";
    };
    return "<Meta>" + element("coordinaatstelsel", stelsel) + element("legenda", legenda) +
           element("categorie_legenda", categorieen) + kMetaRest;
}

// The first element of that name in a written document, as text ("<naam>..</naam>" or "<naam/>");
// empty when there is none.
inline std::string Element(const std::string& xml, const std::string& naam) {
    const std::string leeg = "<" + naam + "/>";
    const std::string open = "<" + naam + ">";
    const auto legePlek = xml.find(leeg);
    const auto openPlek = xml.find(open);
    if (openPlek == std::string::npos) return legePlek == std::string::npos ? "" : leeg;
    if (legePlek != std::string::npos && legePlek < openPlek) return leeg;
    const std::string sluit = "</" + naam + ">";
    const auto einde = xml.find(sluit, openPlek);
    return einde == std::string::npos ? "" : xml.substr(openPlek, einde + sluit.size() - openPlek);
}

#define ZR_LIJST_DB_TEST_SUITE(suite)                                                   \
    INSTANTIATE_TEST_SUITE_P(Backends, suite, ::testing::ValuesIn(AvailableBackends()), \
                             BackendParamName)

}  // namespace zr::test
