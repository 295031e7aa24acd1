/*
 * Ties each category letter to its captions and to the TObjBouwverg date that dates its entries,
 * and answers lookups by walking that one table in order.
 */
#include "data/UCategorie.h"

namespace zr {

namespace {

// A and M share FOntvangstdatum, so the letter tells them apart, not the date member.
const std::array<TCategorie, 4> kCategorieen{{
    {kCategorieAanvragen, "Aangevraagde vergunningen", "Aanvragen", "Aanvragen",
     &TObjBouwverg::FOntvangstdatum},
    {kCategorieBesluiten, "Beschikkingen en afgebroken aanvragen", "Besluiten",
     "Besluiten verleend", &TObjBouwverg::FBesluitdatum},
    {kCategorieProcedures, "Procedures en ontwerpbesluiten", "Procedures", "Procedures",
     &TObjBouwverg::FOntwerpbesluitdatum},
    {kCategorieMeldingen, "Meldingen", "Meldingen", "Meldingen", &TObjBouwverg::FOntvangstdatum},
}};

}  // namespace

const std::array<TCategorie, 4>& Categorieen() {
    return kCategorieen;
}

const TCategorie* ZoekCategorie(char letter) {
    for (const TCategorie& categorie : kCategorieen) {
        if (categorie.letter == letter) return &categorie;
    }
    return nullptr;
}

std::string CategorieLetters() {
    std::string letters;
    for (const TCategorie& categorie : kCategorieen) letters.push_back(categorie.letter);
    return letters;
}

// A literal apart from the table: a category added there does not join this default by itself.
std::string_view StandaardCategorieen() {
    return "MAPV";
}

}  // namespace zr
