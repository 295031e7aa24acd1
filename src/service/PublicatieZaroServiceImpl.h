#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "service/PublicatieZaroServiceIntf.h"
#include "worker/UPublicatieZaroWorker.h"

namespace zr {

// The invokable object of one SOAP call: owns the worker that does the call's work.
class TPublicatieZaroService : public IPublicatieZaroService {
  public:
    // Creates the worker and runs its Init, which reports set-up failures as its error status
    // rather than throwing. dllNaam: the library file name the worker picks its service by.
    // vandaag: the clock that dates the answers.
    explicit TPublicatieZaroService(std::string dllNaam = TZaroWorker::GetDllNaam(),
                                    DagKlok vandaag = &Today);

    std::string zr_getpublicatie_lijst(const std::string& PcsDatumVanaf,
                                       const std::string& PcsDatumTotMet) override;
    std::string zr_getpublicatie_detail(const std::string& PcsSleutel,
                                        const std::string& PcsModule) override;

    // The processing code of the last answer; empty when none was written.
    std::string Verwerkingscode() const { return FWorker->VerwerkingscodeTekst(); }

    // Whether a database error ended the last operation.
    bool DatabaseFout() const { return databaseFout_; }
    // What the call met of its database: its logon and the statements that failed.
    TDatabaseVerslag DatabaseVerslag() const {
        const TdmZaro* datamodule = FWorker->Datamodule();
        return datamodule ? datamodule->Verslag() : TDatabaseVerslag{};
    }

    // The list's document goes to sink as it is written instead of being returned whole; the
    // operation then answers only its first bytes.
    void StreamListInto(std::function<void(std::string_view)> sink) {
        FWorker->Parser()->StreamInto(std::move(sink));
    }

    static constexpr std::string_view kClassName = "TPublicatieZaroService";

  private:
    void Log(int level, std::string_view text) const;
    // Logs an error that ends the operation, at level 2, on one line.
    void LogFout(std::string text) const;
    // Logs the operation's name, runs it, then logs "result terug" and the result. An exception
    // leaves before the result lines, logged first; a database error leaves as a
    // std::runtime_error with the database's message only.
    std::string Wrap(std::string_view operation, const std::function<std::string()>& call);

    std::unique_ptr<TPublicatieZaroWorker> FWorker;
    bool databaseFout_ = false;
};

}  // namespace zr
