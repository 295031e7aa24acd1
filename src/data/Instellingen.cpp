// The settings lookups of the data module on TBINITIALISATIE.
#include "data/FZaroDatamodule.h"
#include "data/SluitBijEinde.h"
#include "data/SqlNaam.h"
#include "infrastructure/UBexLib.h"

namespace zr {
namespace {

// The value an N2 lookup gives for a missing row, so that readers can tell it from a stored 0.
constexpr double kGetalOntbreekt = 1.5E-45;
// 1900-01-01 00:00: the date a D lookup gives for a missing row.
constexpr DateTime kDatumOntbreekt{2.0};

// Both names are bound in upper case because the queries compare them with upper(DVSECTIE) and
// upper(DVITEM); a lower-case letter in the bound value would make the lookup miss.
db::Params SectieEnItem(std::string_view sectie, std::string_view item) {
    return {{"Sectie", UpperCase(sectie)}, {"Item", UpperCase(item)}};
}

}  // namespace

// Reads the column that `soort` selects, ignoring its case. `waarde` is returned only when `soort`
// is none of the five kinds handled below; for those five a missing row gives the kind's own
// fallback. So LeesGetal passes 0.0, yet gets 1.5E-45 when the row is missing.
db::Value TdmZaro::LeesInitialisatie(std::string_view sectie, std::string_view item,
                                     db::Value waarde, std::string_view soort) {
    // The field is read into the return value before this guard's destructor closes the dataset.
    SluitBijEinde sluit(TblInstel);
    TblInstel.Close();
    TblInstel.Open(
        "select * from TBINITIALISATIE where upper(DVSECTIE) = :Sectie"
        " and upper(DVITEM) = :Item",
        SectieEnItem(sectie, item));
    // Gevonden outlives the call, so a reader can consult it afterwards. For N1 it is the only way
    // to tell a missing row from a stored 0, as both return 0.
    Gevonden = !IsLeeg(TblInstel);

    const std::string kind = UpperCase(soort);
    if (kind == "S") {
        return Gevonden ? db::Value(TblInstel.FieldByName("DVSTRING").AsString())
                        : db::Value(std::string());
    }
    if (kind == "L") {
        return Gevonden ? db::Value(TblInstel.FieldByName("D1LOGIC").AsString())
                        : db::Value(std::string());
    }
    if (kind == "N1") {
        return Gevonden ? db::Value(TblInstel.FieldByName("DFNUMBER1").AsInteger())
                        : db::Value(0LL);
    }
    if (kind == "N2") {
        return Gevonden ? db::Value(TblInstel.FieldByName("DFNUMBER2").AsFloat())
                        : db::Value(kGetalOntbreekt);
    }
    if (kind == "D") {
        return Gevonden ? db::Value(TblInstel.FieldByName("DDDATUM").AsDateTime())
                        : db::Value(kDatumOntbreekt);
    }
    return waarde;
}

// std::get needs the alternative that the kind yields: "S" gives a std::string with or without a
// row. Changing the kind here means changing the type too.
std::string TdmZaro::LeesTekst(std::string_view sectie, std::string_view item) {
    return std::get<std::string>(LeesInitialisatie(sectie, item, std::string(), "S"));
}

std::string TdmZaro::LeesLogic(std::string_view sectie, std::string_view item) {
    return std::get<std::string>(LeesInitialisatie(sectie, item, std::string(), "L"));
}

double TdmZaro::LeesGetal(std::string_view sectie, std::string_view item) {
    return std::get<double>(LeesInitialisatie(sectie, item, 0.0, "N2"));
}

DateTime TdmZaro::LeesDatum(std::string_view sectie, std::string_view item) {
    return std::get<DateTime>(LeesInitialisatie(sectie, item, DateTime{}, "D"));
}

// A column name cannot be a bound parameter, so it enters the SQL text through SqlNaam, while
// section and item stay bound. A missing row and an empty column both read as "", and Gevonden
// keeps the value of an earlier lookup.
std::string TdmZaro::LeesInitialisatieKolom(std::string_view sectie, std::string_view item,
                                            std::string_view kolom) {
    try {
        SluitBijEinde sluit(TblInstel);
        TblInstel.Open("select " + SqlNaam(kolom) +
                           " from TBINITIALISATIE where upper(DvSectie) = :Sectie"
                           " and upper(DvItem) = :Item",
                       SectieEnItem(sectie, item));
        if (IsLeeg(TblInstel)) return "";
        return TblInstel.Fields(0).AsString();
    } catch (const std::exception&) {
        // A column this database lacks reads as an empty setting.
        return "";
    }
}

}  // namespace zr
