#include "service/PublicatieZaroServiceImpl.h"

#include <utility>

#include "infrastructure/ULog.h"

namespace zr {

TPublicatieZaroService::TPublicatieZaroService(std::string dllNaam)
    : FWorker(std::make_unique<TPublicatieZaroWorker>(std::move(dllNaam))) {
    FWorker->Init();
}

void TPublicatieZaroService::Log(int level, std::string_view text) const {
    TktvLog::Instance().Log(level, kClassName, text);
}

std::string TPublicatieZaroService::zr_getpublicatie_lijst(const std::string& PcsDatumVanaf,
                                                           const std::string& PcsDatumTotMet) {
    Log(2, "zr_getpublicatie_lijst");
    std::string result = FWorker->zr_getpublicatie_lijst(PcsDatumVanaf, PcsDatumTotMet);
    Log(2, "result terug");
    Log(4, result);
    return result;
}

std::string TPublicatieZaroService::zr_getpublicatie_detail(const std::string& PcsSleutel,
                                                            const std::string& PcsModule) {
    Log(2, "zr_getpublicatie_detail");
    std::string result = FWorker->zr_getpublicatie_detail(PcsSleutel, PcsModule);
    Log(2, "result terug");
    Log(4, result);
    return result;
}

}  // namespace zr
