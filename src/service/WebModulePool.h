#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/http/Limits.h"
#include "service/FMain.h"

namespace zr {

inline constexpr std::size_t kMaxWebModules = 32;

// The web modules of the library: a request takes an idle one, or a new one while fewer than
// kMaxWebModules exist; modules stay for later requests until the pool is destroyed.
class TWebModulePool {
  public:
    explicit TWebModulePool(WebModuleSettings settings);
    ~TWebModulePool();  // destroys every module; no request may be running
    TWebModulePool(const TWebModulePool&) = delete;
    TWebModulePool& operator=(const TWebModulePool&) = delete;

    // Thread-safe. Answers 503 with the host's busy text when every module is in use.
    WebResponse Handle(const WebRequest& request);

    std::size_t Size() const;  // modules created so far

  private:
    std::unique_ptr<TWebModule1> Acquire();
    void Release(std::unique_ptr<TWebModule1> module);

    const WebModuleSettings settings_;
    mutable std::mutex lock_;
    std::vector<std::unique_ptr<TWebModule1>> idle_;
    std::size_t created_ = 0;
};

}  // namespace zr
