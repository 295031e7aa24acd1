#include "data/UBewaardeSectie.h"

#include "infrastructure/UBexLib.h"

namespace zr {

TBewaardeSectie::TBewaardeSectie(std::string naam, std::shared_ptr<db::Dataset> rijen)
    : naam_(std::move(naam)), rijen_(std::move(rijen)) {}

bool TBewaardeSectie::OpEigenRij() {
    for (; !rijen_->Eof(); rijen_->Next()) {
        if (UpperCase(rijen_->FieldByName("DVSECTIE").AsString()) == naam_) return true;
    }
    return false;
}

bool TBewaardeSectie::Eerste() {
    rijen_->First();
    return OpEigenRij();
}

bool TBewaardeSectie::Volgende() {
    rijen_->Next();
    return OpEigenRij();
}

bool TBewaardeSectie::Zoek(std::string_view item) {
    const std::string gezocht = UpperCase(item);
    for (bool rij = Eerste(); rij; rij = Volgende()) {
        if (UpperCase(rijen_->FieldByName("DVITEM").AsString()) == gezocht) return true;
    }
    return false;
}

}  // namespace zr
