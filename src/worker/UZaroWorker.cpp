#include "worker/UZaroWorker.h"

#include <dlfcn.h>

#include "infrastructure/ULog.h"

namespace zr {
namespace {

// Any address inside this module: dladdr reports the file the code was loaded from.
void ModuleAnker() {}

}  // namespace

void TZaroWorker::Log(int level, std::string_view text) const {
    TktvLog::Instance().Log(level, ClassName(), text);
}

void TZaroWorker::LogData(int level, std::string_view text) const {
    TktvLog::Instance().LogData(level, ClassName(), text);
}

std::string TZaroWorker::GetDllNaam() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&ModuleAnker), &info) == 0 ||
        info.dli_fname == nullptr) {
        return {};
    }
    const std::string_view path(info.dli_fname);
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace zr
