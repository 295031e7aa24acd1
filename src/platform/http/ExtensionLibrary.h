#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/KoltExtension.h"
#include "platform/http/RequestHandler.h"

namespace zr::http {

// A request as the host hands it to a library.
struct ExtensionRequest {
    std::string method;
    std::string scriptName;
    std::string pathInfo;
    std::string query;
    std::string host;
    std::string contentType;
    std::optional<std::string> soapAction;
    std::string_view body;  // borrowed from the request read off the socket
    std::string_view peerAddress;
    unsigned short peerPort = 0;
    const std::vector<HeaderField>* headers = nullptr;  // borrowed; none when null
    unsigned version = 11;
};

// A service library loaded with dlopen; unloaded when destroyed. Terminate must have been called
// before, when Init succeeded: the owner decides when the last request has finished.
class ExtensionLibrary {
  public:
    // Loads the library and resolves its entry points; throws std::runtime_error with dlerror()'s
    // text or the missing symbol, and when its ABI version is not ours.
    static std::unique_ptr<ExtensionLibrary> Load(const std::filesystem::path& path);

    // The library's entry points, resolved by Load.
    struct Entries {
        int (*version)();
        int (*init)(const char*, const KoltHost*);
        int (*requestClass)(const KoltRequest*);
        int (*handle)(const KoltRequest*, const KoltResponseWriter*);
        void (*terminate)();
        int (*encrypt)(const char*, char*, size_t);
        const char* (*libraryVersion)();  // optional: nullptr when not exported
        int (*check)(const char*, void (*)(void*, int, const char*), void*);  // optional
        size_t (*metrics)(char*, size_t);                                     // optional
        int (*reload)(const char*, void (*)(void*, const char*), void*);      // optional
    };
    // Only Load makes one; the key keeps the constructor out of other hands.
    class Key {
        friend class ExtensionLibrary;
        Key() = default;
    };
    ExtensionLibrary(Key, std::filesystem::path path, void* handle, const Entries& entries);
    ExtensionLibrary(const ExtensionLibrary&) = delete;
    ExtensionLibrary& operator=(const ExtensionLibrary&) = delete;
    ~ExtensionLibrary();

    const std::filesystem::path& Path() const { return path_; }

    // Throws std::runtime_error when the library reports failure.
    void Init(const std::filesystem::path& home, const KoltHost& host);
    // Thread-safe and quick: whether the library counts the request among the heavy ones.
    RequestClass Classify(const ExtensionRequest& request) const noexcept;
    // Thread-safe; the library writes its answer through writer. True when the answer is
    // complete; false when it broke off, or when the library wrote nothing (then nothing was
    // started and the caller answers 500).
    bool Handle(const ExtensionRequest& request, ResponseWriter& writer) const;
    void Terminate();
    // The library's own version; empty when it does not report one.
    std::string Version() const;
    // Runs the library's checks of home, reporting each through line; nullopt when the library
    // has none, else whether every check passed.
    std::optional<bool> Check(
        const std::filesystem::path& home,
        const std::function<void(bool ok, std::string_view text)>& line) const;
    // The library's own lines for GET /metrics; empty when it has none.
    std::string Metrics() const;
    // Hands the library KOLT.INI anew (see kolt_reload), or with a refusal only its reason;
    // each of its messages goes to line. nullopt when the library cannot reload, else whether
    // it took the new configuration.
    std::optional<bool> Reload(const std::string& refusal,
                               const std::function<void(std::string_view text)>& line) const;
    // The library's cipher text for plain; throws std::runtime_error when it fails.
    std::string Encrypt(const std::string& plain) const;

  private:
    std::filesystem::path path_;
    void* handle_;
    Entries entries_;
    // Answers being written that have passed the trim size; the last to end trims the heap.
    mutable std::atomic<int> largeAnswers_{0};
};

}  // namespace zr::http
