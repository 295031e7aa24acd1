/*
 * Carries out one SOAP call on the worker it owns and logs how it went. Each operation hands Wrap
 * a lambda that builds a list or detail operation around that worker; Wrap logs the name, runs the
 * lambda and logs either the answer or the error. Init runs in the constructor, so its outcome is
 * settled before either operation starts.
 */
#include "service/PublicatieZaroServiceImpl.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include "infrastructure/ULog.h"
#include "platform/db/DbError.h"
#include "publication/detail/UDetailOperatie.h"
#include "publication/list/UPublicatieLijst.h"

namespace zr {

TPublicatieZaroService::TPublicatieZaroService(std::string dllNaam, DagKlok vandaag)
    : FWorker(std::make_unique<TPublicatieZaroWorker>(std::move(dllNaam), vandaag)) {
    FWorker->Init();
}

void TPublicatieZaroService::Log(int level, std::string_view text) const {
    TktvLog::Instance().Log(level, kClassName, text);
}

void TPublicatieZaroService::LogFout(std::string text) const {
    // One line per failure, whatever line breaks the statement text holds.
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    Log(2, "fout: " + text);
}

std::string TPublicatieZaroService::Wrap(std::string_view operation,
                                         const std::function<std::string()>& call) {
    Log(2, operation);
    std::string result;
    try {
        result = call();
    } catch (const db::DbError& e) {
        // The operator needs where it failed; the client gets the database's message alone,
        // without the statement and the dataset, which describe the database's inside.
        databaseFout_ = true;
        LogFout(e.what());
        // A throw from this handler does not enter the std::exception handler below it, so the
        // error is logged once.
        throw std::runtime_error(e.Message());
    } catch (const std::exception& e) {
        LogFout(e.what());
        // Rethrows the same object, so the caller still sees its own type.
        throw;
    }
    Log(2, "result terug");
    const TXmlBouwer& bouwer = *FWorker->Parser();
    // A streamed answer comes back as its first bytes only, so its full size is taken from the XML
    // builder.
    TktvLog::Instance().LogData(4, kClassName, result,
                                bouwer.Streamed() ? bouwer.StreamedSize() : result.size());
    return result;
}

std::string TPublicatieZaroService::zr_getpublicatie_lijst(const std::string& PcsDatumVanaf,
                                                           const std::string& PcsDatumTotMet) {
    // The lambda can hold the arguments by reference because Wrap runs it before returning.
    return Wrap("zr_getpublicatie_lijst",
                [&] { return TLijstOperatie(*FWorker).Voer(PcsDatumVanaf, PcsDatumTotMet); });
}

std::string TPublicatieZaroService::zr_getpublicatie_detail(const std::string& PcsSleutel,
                                                            const std::string& PcsModule) {
    return Wrap("zr_getpublicatie_detail",
                [&] { return TDetailOperatie(*FWorker).Voer(PcsSleutel, PcsModule); });
}

}  // namespace zr
