/*
 * Prepares the selection for the publication list: which kinds of case are published, which
 * municipalities count and which procedures qualify. VoegSoortenToe fills FSoorten, and
 * GepubliceerdeProcedures later tests against it, so the kinds must be loaded first. Koppel
 * empties both the entries and the kinds.
 */
#include "publication/model/UObjPublicatieVerzoeken.h"

#include "data/UObjRij.h"
#include "infrastructure/UBexLib.h"

namespace zr {

namespace {

// The rest of a municipality list after a comma is read up to this length.
constexpr std::size_t kGemeentenRestLengte = 999;

// Numbers from 1, so index 0 gives the "Gemeente1" that the single-code filter spells out in its
// SQL.
std::string ParameterNaam(std::size_t index) {
    return "Gemeente" + std::to_string(index + 1);
}

}  // namespace

void TObjPublicatieVerzoeken::Koppel(TdmZaro& datamodule) {
    TZaroClass::Koppel(datamodule);
    FVerzoeken.clear();
    FSoorten.Leeg();
}

// `tabel` and `extra` become part of the SQL text, so values belong in `params`; `extra` must
// start with a blank.
void TObjPublicatieVerzoeken::VoegSoortenToe(std::string_view vanToepOp, std::string_view tabel,
                                             std::string_view sleutelkolom, std::string_view extra,
                                             const db::Params& params) {
    db::Dataset& tabelset = FDatamodule->TblTbWorker;
    const rij::Sluiter sluiter(tabelset);
    db::Params alle{{"Publiceren", std::string("T")}};
    alle.insert(alle.end(), params.begin(), params.end());
    tabelset.Open(
        std::string("select * from ").append(tabel).append(" where DlPubliceren = :Publiceren") +
            std::string(extra),
        alle);
    for (tabelset.First(); !tabelset.Eof(); tabelset.Next()) {
        const db::Field sleutel = tabelset.FieldByName(sleutelkolom);
        FSoorten.VoegToe(vanToepOp, sleutel.AsString(), sleutel.AsVariant());
    }
}

bool TObjPublicatieVerzoeken::HeeftCategorie(char letter) const {
    return FCategorieen.find(letter) != std::string::npos;
}

// A blank value or data model 3.0 gives an empty filter, which leaves the selection unrestricted.
// The list "A, B,,C" becomes three parameters in an in-list: the blank is trimmed and the empty
// piece skipped.
TGemeenteFilter TObjPublicatieVerzoeken::GemeenteFilter(std::string_view waarde) const {
    TGemeenteFilter filter;
    if (IsBlank(waarde) || FDatamodule->DatamodelVersie() == "3.0") return filter;
    if (waarde.find(',') == std::string_view::npos) {
        // A single code is compared as stored, blanks included.
        filter.sql = " and DVGEMCODE = :Gemeente1 ";
        filter.params.push_back({ParameterNaam(0), std::string(waarde)});
        return filter;
    }
    std::vector<std::string> codes;
    const auto neem = [&codes](std::string_view stuk) {
        std::string code = Trim(stuk);
        if (!code.empty()) codes.push_back(std::move(code));
    };
    std::string rest(waarde);
    for (auto komma = rest.find(','); komma != std::string::npos; komma = rest.find(',')) {
        // The piece is a view into `rest`, so it must be copied before the next line overwrites
        // that string.
        neem(std::string_view(rest).substr(0, komma));
        rest = Trim(Utf8Left(std::string_view(rest).substr(komma + 1), kGemeentenRestLengte));
    }
    neem(rest);
    // A value of only commas and blanks ends here as no filter, as "in ()" is not valid SQL.
    if (codes.empty()) return filter;
    filter.sql = " and DVGEMCODE in (";
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (i > 0) filter.sql += ", ";
        filter.sql += ":" + ParameterNaam(i);
        filter.params.push_back({ParameterNaam(i), std::move(codes[i])});
    }
    filter.sql += ") ";
    return filter;
}

// Returns the keys of published procedures of the module whose number also occurs among the
// visible kinds. The filter set on FSoorten stays in place after the return.
std::vector<long long> TObjPublicatieVerzoeken::GepubliceerdeProcedures(char module) {
    FSoorten.ZetFilter(std::string("P") + module);
    std::vector<long long> sleutels;
    db::Dataset& temp = FDatamodule->TblTemp;
    const rij::Sluiter sluiter(temp);
    temp.Open(
        "select DNKEY, DNVOLGNR from TBPROCEDURES where DlPubliceren = :Publiceren and "
        "upper(DVVANTOEPOP) = :Module",
        {{"Publiceren", std::string("T")}, {"Module", UpperCase(std::string(1, module))}});
    for (temp.First(); !temp.Eof(); temp.Next()) {
        // The number is looked up as text, the form in which VoegSoortenToe also registers each
        // key.
        if (FSoorten.AantalZichtbaar(temp.FieldByName("DNVOLGNR").AsString()) > 0)
            sleutels.push_back(temp.FieldByName("DNKEY").AsInteger());
    }
    return sleutels;
}

}  // namespace zr
