// Request dates come straight from the SOAP body: parsing them must never fail, and every
// date it accepts must print back as the same "yyyy-mm-dd" text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "worker/UZaroWorker2.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const zr::DateTime datum = zr::TZaroWorker2::StrToDatum(text);
    const std::string tekst = zr::TZaroWorker2::DatumTekst("yyyy-mm-dd", datum);
    if (datum.IsZero()) {
        if (!tekst.empty()) std::abort();
        return 0;
    }
    if (tekst.size() != 10 || zr::TZaroWorker2::StrToDatum(tekst) != datum) std::abort();
    return 0;
}
