#include "platform/http/ExtensionLibrary.h"

#include <dlfcn.h>
#include <malloc.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace zr::http {

namespace {

// Answers from this size on are followed by a heap trim (see Handle).
constexpr std::size_t kTrimAfterBytes = 1024 * 1024;

std::string LastDlError() {
    const char* text = dlerror();
    return text != nullptr ? text : "unknown error";
}

template <typename Function>
Function Resolve(void* handle, const std::filesystem::path& path, const char* symbol) {
    dlerror();
    void* address = dlsym(handle, symbol);
    if (address == nullptr) {
        throw std::runtime_error(path.string() + " does not export " + symbol + ": " +
                                 LastDlError());
    }
    return reinterpret_cast<Function>(address);
}

}  // namespace

std::unique_ptr<ExtensionLibrary> ExtensionLibrary::Load(const std::filesystem::path& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        throw std::runtime_error("cannot load " + path.string() + ": " + LastDlError());
    }
    // Owned from here on, so that a missing symbol still unloads the library.
    std::unique_ptr<ExtensionLibrary> library;
    try {
        Entries entries{};
        entries.version =
            Resolve<decltype(entries.version)>(handle, path, "kolt_extension_version");
        entries.init = Resolve<decltype(entries.init)>(handle, path, "kolt_extension_init");
        entries.handle = Resolve<decltype(entries.handle)>(handle, path, "kolt_handle_request");
        entries.freeResponse =
            Resolve<decltype(entries.freeResponse)>(handle, path, "kolt_free_response");
        entries.terminate =
            Resolve<decltype(entries.terminate)>(handle, path, "kolt_extension_terminate");
        entries.encrypt = Resolve<decltype(entries.encrypt)>(handle, path, "kolt_encrypt");
        entries.libraryVersion = reinterpret_cast<decltype(entries.libraryVersion)>(
            dlsym(handle, "kolt_library_version"));
        library = std::make_unique<ExtensionLibrary>(Key{}, path, handle, entries);
    } catch (...) {
        dlclose(handle);
        throw;
    }
    const int version = library->entries_.version();
    if (version != KOLT_EXTENSION_ABI_VERSION) {
        throw std::runtime_error(path.string() + " speaks extension interface version " +
                                 std::to_string(version) + ", this host speaks " +
                                 std::to_string(KOLT_EXTENSION_ABI_VERSION));
    }
    return library;
}

ExtensionLibrary::ExtensionLibrary(Key, std::filesystem::path path, void* handle,
                                   const Entries& entries)
    : path_(std::move(path)), handle_(handle), entries_(entries) {}

ExtensionLibrary::~ExtensionLibrary() {
    dlclose(handle_);
}

void ExtensionLibrary::Init(const std::filesystem::path& home, const KoltHost& host) {
    const int result = entries_.init(home.c_str(), &host);
    if (result != 0) {
        throw std::runtime_error(path_.string() + ": kolt_extension_init failed with code " +
                                 std::to_string(result));
    }
}

OutgoingResponse ExtensionLibrary::Handle(const ExtensionRequest& request) const {
    const KoltRequest raw{request.method.c_str(),
                          request.scriptName.c_str(),
                          request.pathInfo.c_str(),
                          request.query.c_str(),
                          request.host.c_str(),
                          request.contentType.c_str(),
                          request.soapAction ? request.soapAction->c_str() : nullptr,
                          request.body.data(),
                          request.body.size()};
    KoltResponse response{};
    response.status = 500;
    entries_.handle(&raw, &response);
    OutgoingResponse copy;
    copy.status = response.status;
    if (response.content_type != nullptr) {
        copy.contentType = response.content_type;
    }
    if (response.body != nullptr) {
        copy.body.assign(response.body, response.body_length);
    }
    entries_.freeResponse(&response);
    if (copy.body.size() >= kTrimAfterBytes) {
        // A large answer leaves its working memory (result sets, document tree) free in this
        // request thread's malloc arena; without a trim every one of the 25 threads keeps its
        // own high-water mark resident.
        malloc_trim(0);
    }
    return copy;
}

void ExtensionLibrary::Terminate() {
    entries_.terminate();
}

std::string ExtensionLibrary::Version() const {
    const char* version = entries_.libraryVersion != nullptr ? entries_.libraryVersion() : nullptr;
    return version != nullptr ? version : "";
}

std::string ExtensionLibrary::Encrypt(const std::string& plain) const {
    std::vector<char> out(plain.size() * 4 + 64);
    for (int attempt = 0; attempt < 4; ++attempt) {
        const int length = entries_.encrypt(plain.c_str(), out.data(), out.size());
        if (length >= 0 && static_cast<std::size_t>(length) < out.size()) {
            return std::string(out.data(), static_cast<std::size_t>(length));
        }
        out.resize(out.size() * 4);
    }
    throw std::runtime_error(path_.string() + ": kolt_encrypt failed");
}

}  // namespace zr::http
