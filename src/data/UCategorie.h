#pragma once

#include <array>
#include <string>
#include <string_view>

#include "data/UObjBouwverg.h"
#include "platform/db/DateTime.h"

namespace zr {

// The letters of the categories, for the tables that name one.
inline constexpr char kCategorieAanvragen = 'A';   // applications received
inline constexpr char kCategorieBesluiten = 'V';   // decisions and withdrawn applications
inline constexpr char kCategorieProcedures = 'P';  // procedures and draft decisions
inline constexpr char kCategorieMeldingen = 'M';   // notifications

// Everything the program knows of one category of publication: its letter, its captions and
// the date of a case that dates an entry of it. The checks, the list's selection, its Meta
// block's defaults and the open view's feed and map take them from here.
struct TCategorie {
    char letter;                // A, V, P or M: the letter of the settings and the list entries
    std::string_view titel;     // the caption of its entries: the Meta default, the feed's label
    std::string_view kortNaam;  // the short caption of a filter
    std::string_view tekst;     // the category text the case reader is given
    DateTime TObjBouwverg::*datum;  // what dates an entry of the category
};

// Every category, in the order the settings' letters are taken: A, V, P, M.
const std::array<TCategorie, 4>& Categorieen();
// The category of a letter (exact, upper case); null for a letter that names none.
const TCategorie* ZoekCategorie(char letter);
// The letters of every category, in the order of Categorieen(): "AVPM".
std::string CategorieLetters();
// The categories published when the "Categorieen" setting is empty, as the setting spells them.
std::string_view StandaardCategorieen();

}  // namespace zr
