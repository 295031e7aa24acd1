#include "service/PublicatieZaroServiceImpl.h"

#include <utility>

#include "infrastructure/ULog.h"
#include "publication/detail/UDetailOperatie.h"
#include "publication/list/UPublicatieLijst.h"

namespace zr {

TPublicatieZaroService::TPublicatieZaroService(std::string dllNaam)
    : FWorker(std::make_unique<TPublicatieZaroWorker>(std::move(dllNaam))) {
    FWorker->Init();
}

void TPublicatieZaroService::Log(int level, std::string_view text) const {
    TktvLog::Instance().Log(level, kClassName, text);
}

std::string TPublicatieZaroService::Wrap(std::string_view operation,
                                         const std::function<std::string()>& call) const {
    Log(2, operation);
    std::string result = call();
    Log(2, "result terug");
    Log(4, result);
    return result;
}

std::string TPublicatieZaroService::zr_getpublicatie_lijst(const std::string& PcsDatumVanaf,
                                                           const std::string& PcsDatumTotMet) {
    return Wrap("zr_getpublicatie_lijst",
                [&] { return TLijstOperatie(*FWorker).Voer(PcsDatumVanaf, PcsDatumTotMet); });
}

std::string TPublicatieZaroService::zr_getpublicatie_detail(const std::string& PcsSleutel,
                                                            const std::string& PcsModule) {
    return Wrap("zr_getpublicatie_detail",
                [&] { return TDetailOperatie(*FWorker).Voer(PcsSleutel, PcsModule); });
}

}  // namespace zr
