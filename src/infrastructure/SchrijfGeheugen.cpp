#include "infrastructure/SchrijfGeheugen.h"

#include <map>

namespace zr {

SchrijfGeheugen::Recht SchrijfGeheugen::BeginPoging() {
    const std::lock_guard guard(staat_);
    if (geweigerdTot_) {
        if (klok_() < *geweigerdTot_) return Recht::Geen;
        geweigerdTot_.reset();
        aanvaard_ = false;
    }
    if (aanvaard_) return Recht::Schrijven;
    if (proefBezig_) return Recht::Geen;
    proefBezig_ = true;
    return Recht::Proef;
}

void SchrijfGeheugen::EindePoging(Recht recht, Uitkomst uitkomst) {
    const std::lock_guard guard(staat_);
    if (recht == Recht::Proef) proefBezig_ = false;
    switch (uitkomst) {
        case Uitkomst::Geschreven:
            // A write taken while a refusal is remembered leaves the pause to run out.
            aanvaard_ = !geweigerdTot_;
            break;
        case Uitkomst::Geweigerd:
            // Also after writes that were taken: a primary that became a standby refuses now.
            aanvaard_ = false;
            geweigerdTot_ = klok_() + kPauze;
            break;
        case Uitkomst::Overgelaten:
            break;
    }
}

bool SchrijfGeheugen::BeginInvoegen() {
    const std::lock_guard guard(staat_);
    if (invoegen_) return false;
    invoegen_ = true;
    return true;
}

void SchrijfGeheugen::EindeInvoegen() {
    const std::lock_guard guard(staat_);
    invoegen_ = false;
}

std::shared_ptr<SchrijfGeheugen> SchrijfGeheugenVoor(const std::string& database) {
    static std::mutex lock;
    static std::map<std::string, std::shared_ptr<SchrijfGeheugen>> geheugens;
    const std::lock_guard guard(lock);
    if (const auto gevonden = geheugens.find(database); gevonden != geheugens.end()) {
        return gevonden->second;
    }
    // A memory that no configuration holds any more is forgotten when another database comes,
    // so that reloads naming ever new databases keep only the ones in use.
    std::erase_if(geheugens, [](const auto& paar) { return paar.second.use_count() == 1; });
    return geheugens.emplace(database, std::make_shared<SchrijfGeheugen>()).first->second;
}

}  // namespace zr
