#include "service/WebModulePool.h"

#include <utility>

namespace zr {

TWebModulePool::TWebModulePool(WebModuleSettings settings) : settings_(std::move(settings)) {
    // Room for every module up front, so that handing one back never allocates.
    idle_.reserve(kMaxWebModules);
}

TWebModulePool::~TWebModulePool() = default;

std::unique_ptr<TWebModule1> TWebModulePool::Acquire() {
    {
        const std::lock_guard guard(lock_);
        if (!idle_.empty()) {
            std::unique_ptr<TWebModule1> module = std::move(idle_.back());
            idle_.pop_back();
            return module;
        }
        if (created_ >= kMaxWebModules) return nullptr;
        ++created_;
    }
    // Created outside the lock: a creation loads the configuration from disk.
    try {
        return std::make_unique<TWebModule1>(settings_);
    } catch (...) {
        const std::lock_guard guard(lock_);
        --created_;
        throw;
    }
}

void TWebModulePool::Release(std::unique_ptr<TWebModule1> module) {
    const std::lock_guard guard(lock_);
    idle_.push_back(std::move(module));
}

WebResponse TWebModulePool::Handle(const WebRequest& request) {
    std::unique_ptr<TWebModule1> module = Acquire();
    if (!module) return WebResponse{503, "text/html; charset=utf-8", http::kBusyText};
    // The module goes back to the pool also when its request throws.
    struct Lease {
        TWebModulePool& pool;
        std::unique_ptr<TWebModule1>& module;
        ~Lease() { pool.Release(std::move(module)); }
    } lease{*this, module};
    return module->Dispatch(request);
}

std::size_t TWebModulePool::Size() const {
    const std::lock_guard guard(lock_);
    return created_;
}

}  // namespace zr
