/*
 * Indexes one section's rows at construction, then finds and walks them by row number in the
 * result set. Sections sharing that set share its cursor, so Rij() holds only until another
 * section moves it.
 */
#include "data/UBewaardeSectie.h"

#include "infrastructure/UBexLib.h"

namespace zr {

TBewaardeSectie::TBewaardeSectie(std::string naam, std::shared_ptr<db::Dataset> rijen)
    : naam_(std::move(naam)), rijen_(std::move(rijen)) {
    for (rijen_->First(); !rijen_->Eof(); rijen_->Next()) {
        if (UpperCase(rijen_->FieldByName("DVSECTIE").AsString()) == naam_) {
            regels_.push_back(
                {rijen_->RecNo(), UpperCase(rijen_->FieldByName("DVITEM").AsString())});
        }
    }
}

bool TBewaardeSectie::Op(std::size_t positie) {
    // Stored even past the end, so Item() needs a preceding true.
    positie_ = positie;
    if (positie_ >= regels_.size()) return false;
    rijen_->MoveTo(regels_[positie_].rij);
    return true;
}

bool TBewaardeSectie::Eerste() {
    return Op(0);
}

bool TBewaardeSectie::Volgende() {
    return Op(positie_ + 1);
}

bool TBewaardeSectie::Zoek(std::string_view item) {
    const std::string gezocht = UpperCase(item);
    for (std::size_t i = 0; i < regels_.size(); ++i) {
        if (regels_[i].item == gezocht) return Op(i);
    }
    return false;
}

}  // namespace zr
