#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/http/ExtensionDispatcher.h"
#include "platform/http/ExtensionLibrary.h"
#include "platform/http/HostConfig.h"
#include "platform/http/KoltExtension.h"
#include "platform/http/Router.h"

namespace zr::http {

// What one library made of KOLT.INI read anew.
struct LibraryReload {
    std::string name;
    std::optional<bool> taken;  // nullopt: the library cannot reload
    std::vector<std::string> messages;
};

// The kept services' libraries, loaded and initialised, with the routing between them.
class ServiceLibraries {
  public:
    // Loads and initialises every service of config in order; host must outlive the object.
    // Throws std::runtime_error naming the library that failed; what was loaded before is
    // terminated and unloaded.
    ServiceLibraries(const HostConfig& config, const std::filesystem::path& home,
                     const KoltHost& host);
    ServiceLibraries(const ServiceLibraries&) = delete;
    ServiceLibraries& operator=(const ServiceLibraries&) = delete;
    // Terminates the libraries in reverse order and unloads them; the caller makes sure that no
    // request is running any more.
    ~ServiceLibraries();

    const RequestHandler& Handler() const { return *dispatcher_; }
    // The libraries' own lines for GET /metrics, one after the other.
    std::string Metrics() const;
    // Hands every library KOLT.INI anew, or with a refusal only its reason (see
    // ExtensionLibrary::Reload); in load order. Called while requests run, one at a time.
    std::vector<LibraryReload> Reload(const std::string& refusal) const;

  private:
    void TerminateAll() noexcept;

    std::vector<std::unique_ptr<ExtensionLibrary>> libraries_;
    std::vector<std::string> names_;  // the services' names, one per library
    std::size_t initialised_ = 0;
    std::unique_ptr<Router> router_;
    std::unique_ptr<ExtensionDispatcher> dispatcher_;
};

}  // namespace zr::http
