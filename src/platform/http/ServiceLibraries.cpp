/*
 * Loads and initialises the configured service libraries in order, then builds the router and
 * dispatcher over them. A library's position is the key they share: libraries_, names_, the
 * router's names and the dispatcher's pointers line up index by index. TerminateAll undoes the
 * work in reverse.
 */
#include "platform/http/ServiceLibraries.h"

#include <stdexcept>

namespace zr::http {

ServiceLibraries::ServiceLibraries(const HostConfig& config, const std::filesystem::path& home,
                                   const KoltHost& host) {
    std::vector<std::string> names;
    std::vector<const ExtensionLibrary*> borrowed;
    try {
        for (const HostService& service : config.services) {
            libraries_.push_back(ExtensionLibrary::Load(service.library));
            libraries_.back()->Init(home, host);
            // Counted only once Init has returned: if the third Init throws, two libraries are
            // terminated but three unloaded.
            ++initialised_;
            names.push_back(service.name);
            borrowed.push_back(libraries_.back().get());
        }
    } catch (...) {
        // The destructor does not run when the constructor throws, so the cleanup happens here.
        TerminateAll();
        throw;
    }
    names_ = names;
    router_ = std::make_unique<Router>(std::move(names));
    dispatcher_ = std::make_unique<ExtensionDispatcher>(*router_, std::move(borrowed));
}

std::string ServiceLibraries::Metrics() const {
    std::string text;
    for (const auto& library : libraries_) text += library->Metrics();
    return text;
}

std::vector<LibraryReload> ServiceLibraries::Reload(const std::string& refusal) const {
    std::vector<LibraryReload> outcomes;
    for (std::size_t i = 0; i < libraries_.size(); ++i) {
        LibraryReload outcome{names_[i], std::nullopt, {}};
        outcome.taken = libraries_[i]->Reload(
            refusal, [&outcome](std::string_view text) { outcome.messages.emplace_back(text); });
        outcomes.push_back(std::move(outcome));
    }
    return outcomes;
}

ServiceLibraries::~ServiceLibraries() {
    TerminateAll();
}

// Every Terminate runs before the first unload, so no library is unloaded while another still has
// to terminate.
void ServiceLibraries::TerminateAll() noexcept {
    while (initialised_ > 0) {
        --initialised_;
        libraries_[initialised_]->Terminate();
    }
    // Unloading in reverse order too: a later library may have been loaded against an earlier.
    while (!libraries_.empty()) {
        libraries_.pop_back();
    }
}

}  // namespace zr::http
