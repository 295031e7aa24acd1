#include "service/WebModulePool.h"

#include <filesystem>
#include <utility>

#include "infrastructure/UConfiguratie.h"
#include "infrastructure/ULog.h"

namespace zr {

namespace {

constexpr std::string_view kLogSource = "TWebModulePool";

}  // namespace

TWebModulePool::TWebModulePool(WebModuleSettings settings) : settings_(std::move(settings)) {
    // Room for every module up front, so that handing one back never allocates.
    idle_.reserve(kMaxWebModules);
}

TWebModulePool::~TWebModulePool() {
    idle_.clear();
    // The modules share the published configuration; it goes with the last of them.
    Configuratie::Vrijgeven();
}

TWebModulePool::Module TWebModulePool::Acquire() {
    std::uint64_t generatie = 0;
    {
        const std::lock_guard guard(lock_);
        if (!idle_.empty()) {
            Module module = std::move(idle_.back());
            idle_.pop_back();
            return module;
        }
        if (created_ >= kMaxWebModules) return {};
        ++created_;
        generatie = generatie_;
    }
    // Created outside the lock: the first creation loads the configuration from disk.
    try {
        return Module{std::make_unique<TWebModule1>(settings_), generatie};
    } catch (...) {
        const std::lock_guard guard(lock_);
        --created_;
        throw;
    }
}

void TWebModulePool::Release(Module module) {
    {
        const std::lock_guard guard(lock_);
        if (module.generatie == generatie_) {
            idle_.push_back(std::move(module));
            return;
        }
        // Made before a reload: it holds the settings of the configuration before.
        --created_;
    }
    // Destroyed here, outside the lock.
}

WebResponse TWebModulePool::Handle(const WebRequest& request) {
    Module module = Acquire();
    if (!module.module) return WebResponse{503, "text/html; charset=utf-8", http::kBusyText};
    // The module goes back to the pool also when its request throws.
    struct Lease {
        TWebModulePool& pool;
        Module& module;
        ~Lease() { pool.Release(std::move(module)); }
    } lease{*this, module};
    return module.module->Dispatch(request);
}

HerlaadUitslag TWebModulePool::Herlaad(const std::string& refusal) {
    const std::lock_guard reload(herlaadLock_);
    HerlaadUitslag uitslag;
    TktvLog& log = TktvLog::Instance();
    const auto weiger = [&](const std::string& reden) {
        // The log of the running configuration says why it stays; the text may span lines.
        const std::string tekst =
            "KOLT.INI not reloaded, the running configuration stays: " + reden;
        log.LogData(1, kLogSource, tekst);
        return tekst;
    };
    if (!refusal.empty()) {
        // The host has told the operator already.
        weiger(refusal);
        return uitslag;
    }
    const std::filesystem::path home = Configuratie::ProgrammaMap();
    bool ok = false;
    auto nieuw = TkvtConfiguratie::Laden(home, kKoltIni, ok);
    if (!ok) {
        uitslag.meldingen.push_back(weiger(std::string(kKoltIni) + " in " + home.string() +
                                           " could not be loaded or configures no usable service"));
        return uitslag;
    }
    if (nieuw->KiesWebService(settings_.dllNaam) == nullptr) {
        uitslag.meldingen.push_back(
            weiger(std::string(kKoltIni) + " configures no service for " + settings_.dllNaam));
        return uitslag;
    }

    Configuratie::Publiceer(nieuw);
    log.Herlaad(nieuw->LogBestand, nieuw->LogLevel);
    if (std::string problem = TktvLog::StartProblem(nieuw->LogBestand, nieuw->LogLevel);
        !problem.empty()) {
        uitslag.meldingen.push_back(std::move(problem));
    }
    // The database of the new entry answers the next health check, not a kept result.
    if (settings_.health) settings_.health->Vergeet();
    // Every module made before holds the settings it was made with (namespace, public address,
    // its WSDL); the idle ones go now, the busy ones when their request ends.
    std::vector<Module> vervangen;
    vervangen.reserve(kMaxWebModules);
    {
        const std::lock_guard guard(lock_);
        ++generatie_;
        created_ -= idle_.size();
        vervangen.swap(idle_);
    }
    vervangen.clear();
    log.Log(1, kLogSource, "KOLT.INI reloaded");
    uitslag.geladen = true;
    return uitslag;
}

std::size_t TWebModulePool::Size() const {
    const std::lock_guard guard(lock_);
    return created_;
}

}  // namespace zr
