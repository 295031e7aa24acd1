#include "publication/model/UPublAanvrSoorten.h"

#include "infrastructure/UBexLib.h"

namespace zr {

void TPublAanvrSoorten::Leeg() {
    rijen_.clear();
    zichtbaar_.clear();
    aantalPerSleutel_.clear();
}

void TPublAanvrSoorten::VoegToe(std::string_view vanToepOp, std::string_view keySoort,
                                db::Value sleutel) {
    // Appending may move the rows, so the visible set is rebuilt at the next ZetFilter.
    zichtbaar_.clear();
    aantalPerSleutel_.clear();
    std::string key = Utf8Left(keySoort, kKeySoortLengte);
    // A cut key is compared as the cut text, so it is bound back as that text too.
    if (key.size() != keySoort.size()) sleutel = key;
    rijen_.push_back({Utf8Left(vanToepOp, kVanToepOpLengte), std::move(key), std::move(sleutel)});
}

void TPublAanvrSoorten::ZetFilter(std::string_view vanToepOp) {
    zichtbaar_.clear();
    aantalPerSleutel_.clear();
    for (const TPublAanvrSoort& rij : rijen_) {
        if (rij.DvVanToepOp != vanToepOp) continue;
        zichtbaar_.push_back(&rij);
        ++aantalPerSleutel_[rij.DvKeySoort];
    }
}

std::size_t TPublAanvrSoorten::AantalZichtbaar(std::string_view keySoort) const {
    const auto it = aantalPerSleutel_.find(std::string(keySoort));
    return it == aantalPerSleutel_.end() ? 0 : it->second;
}

}  // namespace zr
