#pragma once

#include <string>
#include <string_view>

#include "data/SluitBijEinde.h"
#include "platform/db/Dataset.h"
#include "platform/db/DateTime.h"

// Small reading aids shared by the case and parcel-address objects.
namespace zr::rij {

inline std::string Tekst(const db::Dataset& dataset, std::string_view kolom) {
    return dataset.FieldByName(kolom).AsString();
}
inline long long Geheel(const db::Dataset& dataset, std::string_view kolom) {
    return dataset.FieldByName(kolom).AsInteger();
}
inline DateTime Datum(const db::Dataset& dataset, std::string_view kolom) {
    return dataset.FieldByName(kolom).AsDateTime();
}
inline bool IsNull(const db::Dataset& dataset, std::string_view kolom) {
    return dataset.FieldByName(kolom).IsNull();
}

// Closes the dataset when the scope ends, also when an exception passes through.
using Sluiter = SluitBijEinde;

std::string GeheelTekst(long long waarde);
// The parameter values as one text, to remember a lookup's result under.
std::string ParamTekst(const db::Params& params);

}  // namespace zr::rij
