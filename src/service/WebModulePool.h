#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/http/Limits.h"
#include "service/FMain.h"

namespace zr {

inline constexpr std::size_t kMaxWebModules = 32;

// What a reload of KOLT.INI came to, with the lines the operator is told.
struct HerlaadUitslag {
    bool geladen = false;  // the new configuration is in place; else the running one stays
    std::vector<std::string> meldingen;
};

// The web modules of the library: a request takes an idle one, or a new one while fewer than
// kMaxWebModules exist; modules stay for later requests until the pool is destroyed or a reload
// replaces them.
class TWebModulePool {
  public:
    explicit TWebModulePool(WebModuleSettings settings);
    ~TWebModulePool();  // destroys every module and releases the configuration; no request runs
    TWebModulePool(const TWebModulePool&) = delete;
    TWebModulePool& operator=(const TWebModulePool&) = delete;

    // Thread-safe. Answers 503 with the host's busy text when every module is in use.
    WebResponse Handle(const WebRequest& request);

    // Reads KOLT.INI anew and publishes it, with its log settings, for the requests that start
    // from now on; a running request finishes on its module and configuration, and its module is
    // then replaced. A file that does not load, or configures no service for this library, leaves
    // the running configuration in place. With a refusal (the host would not take the file) it
    // only logs that the running configuration stays. Thread-safe; reloads run one at a time.
    HerlaadUitslag Herlaad(const std::string& refusal = {});

    std::size_t Size() const;  // modules created so far and not replaced

  private:
    struct Module {
        std::unique_ptr<TWebModule1> module;
        std::uint64_t generatie = 0;  // the reload it was made after
    };
    Module Acquire();
    void Release(Module module);

    const WebModuleSettings settings_;
    std::mutex herlaadLock_;  // one reload at a time
    mutable std::mutex lock_;
    std::vector<Module> idle_;
    std::size_t created_ = 0;
    std::uint64_t generatie_ = 0;
};

}  // namespace zr
