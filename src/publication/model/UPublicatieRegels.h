#pragma once

// The publish rules: what of a record, as the model reads it, an answer may show. The records
// hold the values as read; each answer's writer applies the rules its own format asks for (the
// SOAP list cuts the IPM type, the detail does not; the open view hides natural persons).

#include <cstddef>
#include <string>
#include <string_view>

#include "data/UObjBouwverg.h"
#include "data/UObjContactadres.h"

namespace zr {

// The works and what is built, as the list's Activiteit, the detail's Bouwwerkzaamheid and the
// open view's description show them.
inline constexpr std::size_t kOmschrijvingLengte = 100;
// The IPM type as the list shows it; the detail shows it whole.
inline constexpr std::size_t kIpmTypeLengte = 50;

// Which house numbers the settings "GeenNummer0" and "GeenNummer9999" hide.
struct THuisnummerRegel {
    bool geenNummer0 = false;
    bool geenNummer9999 = false;
};

// The house number as published: "" for 0 or 9999 when the rule hides it; anything else as
// stored ("00" stays).
std::string HuisnummerTekst(const THuisnummerRegel& regel, const std::string& waarde);

// A postcode as published: every blank deleted (may leave nothing).
std::string PostcodeZonderSpaties(std::string_view postcode);

// The works, a blank (only when there are works) and what is built, cut to kOmschrijvingLengte
// characters.
std::string Omschrijving(const TObjBouwverg& zaak);

// The IPM type cut to kIpmTypeLengte characters.
std::string IpmTypeKort(const TObjBouwverg& zaak);

// The company name of a party where natural persons are not published: the name when it holds
// a letter or digit, else "". What the field holds ("-", a no-break space, "n.v.t.") cannot tell
// a person from a company, and a one-person business's address is its owner's home, so no
// party's name, street, number or postcode goes out with it.
std::string BedrijfsnaamZonderPersonen(const TObjContactadres& partij);

}  // namespace zr
