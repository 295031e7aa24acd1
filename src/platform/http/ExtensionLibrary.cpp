/*
 * Loads a service library and puts its C functions behind a C++ class. Load opens the library,
 * checks the interface version and resolves the entry points; Init has to succeed before requests
 * are passed on. For a call, RawRequest lays the request out as C pointers and WriterBridge leads
 * the library's callbacks back to the host's ResponseWriter, turning exceptions into return codes.
 * Some entry points are optional, and their methods answer with an empty value when the library
 * lacks them. The pointers are valid only until the destructor unloads the library.
 */
#include "platform/http/ExtensionLibrary.h"

#include <dlfcn.h>
#include <malloc.h>

#include <optional>

#include <stdexcept>
#include <string>
#include <vector>

namespace zr::http {

namespace {

// Answers from this size on are followed by a heap trim (see WriterBridge).
constexpr std::size_t kTrimAfterBytes = 1024 * 1024;

// dlerror clears the pending error as it returns it, so a second call for the same failure gives
// only "unknown error".
std::string LastDlError() {
    const char* text = dlerror();
    return text != nullptr ? text : "unknown error";
}

// Looks up a function the library must have and throws, with path and symbol named, when it is not
// there.
template <typename Function>
Function Resolve(void* handle, const std::filesystem::path& path, const char* symbol) {
    // Drops an error left by an earlier call, so that the message below tells of this lookup.
    dlerror();
    void* address = dlsym(handle, symbol);
    if (address == nullptr) {
        throw std::runtime_error(path.string() + " does not export " + symbol + ": " +
                                 LastDlError());
    }
    return reinterpret_cast<Function>(address);
}

}  // namespace

// RTLD_NOW binds the functions the library needs right away, so one that is missing fails the load
// and not a later request. RTLD_LOCAL keeps its symbols from serving libraries loaded after it, as
// they export the same kolt_ names.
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
        // The version first, so that a library of another version is told apart from a broken
        // one by the message.
        const int version = entries.version();
        if (version != KOLT_EXTENSION_ABI_VERSION) {
            throw std::runtime_error(path.string() + " speaks extension interface version " +
                                     std::to_string(version) + ", this host speaks " +
                                     std::to_string(KOLT_EXTENSION_ABI_VERSION) +
                                     ": build the library and the host from the same source");
        }
        entries.init = Resolve<decltype(entries.init)>(handle, path, "kolt_extension_init");
        entries.requestClass =
            Resolve<decltype(entries.requestClass)>(handle, path, "kolt_request_class");
        entries.handle = Resolve<decltype(entries.handle)>(handle, path, "kolt_handle_request");
        entries.terminate =
            Resolve<decltype(entries.terminate)>(handle, path, "kolt_extension_terminate");
        entries.encrypt = Resolve<decltype(entries.encrypt)>(handle, path, "kolt_encrypt");
        // Looked up without Resolve because the library may lack it, as may the three below: a
        // null pointer stays in entries, and the method that uses it must test for null first.
        entries.libraryVersion = reinterpret_cast<decltype(entries.libraryVersion)>(
            dlsym(handle, "kolt_library_version"));
        entries.check = reinterpret_cast<decltype(entries.check)>(dlsym(handle, "kolt_check"));
        entries.metrics =
            reinterpret_cast<decltype(entries.metrics)>(dlsym(handle, "kolt_metrics"));
        entries.reload = reinterpret_cast<decltype(entries.reload)>(dlsym(handle, "kolt_reload"));
        // Must stay the last step of the try block: once the object exists its destructor closes
        // the handle, and a throw after that would close it a second time.
        library = std::make_unique<ExtensionLibrary>(Key{}, path, handle, entries);
    } catch (...) {
        dlclose(handle);
        throw;
    }
    return library;
}

ExtensionLibrary::ExtensionLibrary(Key, std::filesystem::path path, void* handle,
                                   const Entries& entries)
    : path_(std::move(path)), handle_(handle), entries_(entries) {}

// Unloads only; the library's own shutdown runs through Terminate, which has to be called earlier.
// No call into the library may still be running here.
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

namespace {

// The request in the library's terms; the texts stay borrowed from request.
struct RawRequest {
    // raw points into headers and peer as well as into request, so it is filled last, once headers
    // no longer grows. A copied or moved RawRequest would still point into the old one; use it
    // where it was made, and not after request is gone.
    explicit RawRequest(const ExtensionRequest& request) {
        if (request.headers != nullptr) {
            headers.reserve(request.headers->size());
            for (const HeaderField& field : *request.headers) {
                headers.push_back(KoltHeader{field.name.c_str(), field.value.c_str()});
            }
        }
        // Copied to give the library a text that ends in a zero character.
        peer.assign(request.peerAddress);
        // A missing SOAPAction goes over as null, which keeps it apart from an empty one. The body
        // has a length of its own and may hold zero bytes.
        raw = KoltRequest{request.method.c_str(),
                          request.scriptName.c_str(),
                          request.pathInfo.c_str(),
                          request.query.c_str(),
                          request.host.c_str(),
                          request.contentType.c_str(),
                          request.soapAction ? request.soapAction->c_str() : nullptr,
                          request.body.data(),
                          request.body.size(),
                          peer.c_str(),
                          request.peerPort,
                          headers.data(),
                          headers.size(),
                          static_cast<int>(request.version)};
    }
    std::vector<KoltHeader> headers;
    std::string peer;
    KoltRequest raw{};
};

// The C writer's functions, forwarding to the host's writer. Nothing may throw across.
struct WriterBridge {
    ResponseWriter& writer;
    // Shared by the calls running in the same library: how many of them have a large answer at the
    // moment.
    std::atomic<int>& largeAnswers;
    std::size_t written = 0;
    // Set once per call, so that the one increment in Write is matched by one decrement in the
    // destructor.
    bool large = false;

    // fetch_sub gives the count before the subtraction: with three large answers under way the
    // calls see 3, 2 and 1 as they end, and only the one that sees 1 trims.
    ~WriterBridge() {
        // A large answer leaves its working memory (result sets, document tree) free in this
        // request thread's malloc arena; without a trim every one of the 25 threads keeps its
        // own high-water mark resident. malloc_trim walks every arena and gives back each free
        // page on its own, and each such madvise interrupts every running thread of the
        // process: with 20 lists at once that was tens of thousands of interrupts and arena
        // locks taken from under the other lists. So only the last large answer to end trims,
        // once for all of them.
        if (large && largeAnswers.fetch_sub(1) == 1) {
            malloc_trim(0);
        }
    }

    static WriterBridge& Of(void* context) { return *static_cast<WriterBridge*>(context); }

    // Returns 0 when the host's writer accepted the start of the answer, else -1, also for an
    // exception.
    static int Start(void* context, int status, const char* contentType, const KoltHeader* headers,
                     size_t count, long long length) noexcept {
        try {
            std::vector<HeaderField> fields;
            // A null list counts as empty whatever count says, and a header without a name or a
            // value is left out.
            for (size_t i = 0; headers != nullptr && i < count; ++i) {
                if (headers[i].name != nullptr && headers[i].value != nullptr) {
                    fields.push_back(HeaderField{headers[i].name, headers[i].value});
                }
            }
            // A negative length means that the size is not known beforehand; 0 is a known size, an
            // empty body.
            const std::optional<std::size_t> size =
                length >= 0 ? std::optional<std::size_t>(static_cast<std::size_t>(length))
                            : std::nullopt;
            return Of(context).writer.Start(status, contentType != nullptr ? contentType : "",
                                            std::move(fields), size)
                       ? 0
                       : -1;
        } catch (...) {
            return -1;
        }
    }

    static int Write(void* context, const char* data, size_t length) noexcept {
        try {
            WriterBridge& bridge = Of(context);
            // Tested before data, so an empty piece with a null pointer is a success and not an
            // error.
            if (length == 0) return 0;
            if (data == nullptr) return -1;
            bridge.written += length;
            // The sum over the pieces counts, not the size of one: 1,000,000 bytes and then 48,576
            // reach the limit of 1,048,576 exactly and make the answer large.
            if (!bridge.large && bridge.written >= kTrimAfterBytes) {
                bridge.large = true;
                ++bridge.largeAnswers;
            }
            return bridge.writer.Write(std::string_view(data, length)) ? 0 : -1;
        } catch (...) {
            return -1;
        }
    }

    static void Report(void* context, const char* key, const char* value) noexcept {
        try {
            if (key != nullptr && value != nullptr) Of(context).writer.Report(key, value);
        } catch (...) {
            // A fact lost for the access log is no reason to fail the call.
        }
    }
};

}  // namespace

// Codes other than heavy and inline count as light, as does a request that could not be laid out.
RequestClass ExtensionLibrary::Classify(const ExtensionRequest& request) const noexcept {
    try {
        const RawRequest raw(request);
        switch (entries_.requestClass(&raw.raw)) {
            case KOLT_REQUEST_HEAVY:
                return RequestClass::Heavy;
            case KOLT_REQUEST_INLINE:
                return RequestClass::Inline;
            default:
                return RequestClass::Light;
        }
    } catch (...) {
        return RequestClass::Light;
    }
}

bool ExtensionLibrary::Handle(const ExtensionRequest& request, ResponseWriter& writer) const {
    const RawRequest raw(request);
    // The request, the bridge and the callbacks live on this stack frame, so the library must not
    // use their pointers after kolt_handle_request returns. The bridge's destructor runs after
    // that return, when the library has finished with the call's memory.
    WriterBridge bridge{writer, largeAnswers_};
    const KoltResponseWriter callbacks{&bridge, &WriterBridge::Start, &WriterBridge::Write,
                                       &WriterBridge::Report};
    return entries_.handle(&raw.raw, &callbacks) == 0;
}

void ExtensionLibrary::Terminate() {
    entries_.terminate();
}

// Empty both when the library does not export the function and when the function returns null.
std::string ExtensionLibrary::Version() const {
    const char* version = entries_.libraryVersion != nullptr ? entries_.libraryVersion() : nullptr;
    return version != nullptr ? version : "";
}

// No value when the library has no kolt_check, which is not a failed check; otherwise true when it
// returned 0.
std::optional<bool> ExtensionLibrary::Check(
    const std::filesystem::path& home,
    const std::function<void(bool ok, std::string_view text)>& line) const {
    if (entries_.check == nullptr) return std::nullopt;
    // A C function pointer cannot carry a capture, so the callback gets line through the context
    // pointer. Both live until this method returns, and the library may call back only until then.
    struct Context {
        const std::function<void(bool, std::string_view)>& line;
        static void Line(void* context, int ok, const char* text) noexcept {
            try {
                static_cast<Context*>(context)->line(ok != 0, text != nullptr ? text : "");
            } catch (...) {
                // Nothing may cross back into the library.
            }
        }
    } context{line};
    return entries_.check(home.c_str(), &Context::Line, &context) == 0;
}

std::optional<bool> ExtensionLibrary::Reload(
    const std::string& refusal, const std::function<void(std::string_view text)>& line) const {
    if (entries_.reload == nullptr) return std::nullopt;
    struct Context {
        const std::function<void(std::string_view)>& line;
        static void Line(void* context, const char* text) noexcept {
            try {
                static_cast<Context*>(context)->line(text != nullptr ? text : "");
            } catch (...) {
                // Nothing may cross back into the library.
            }
        }
    } context{line};
    // Null tells the library to take the new file; a text tells it that the file was refused, and
    // why.
    return entries_.reload(refusal.empty() ? nullptr : refusal.c_str(), &Context::Line, &context) ==
           0;
}

// Asks for the text with a growing buffer. The library returns the length it needs: if that is
// 3000 for the first 1024 bytes, the second try offers 3001 and fits. The text may grow between
// two calls, hence more than two tries; after four the answer is empty.
std::string ExtensionLibrary::Metrics() const {
    if (entries_.metrics == nullptr) return {};
    std::string text(1024, '\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        const std::size_t length = entries_.metrics(text.data(), text.size());
        // A length equal to the buffer size counts as cut off, since no room was left for a
        // closing zero character.
        if (length < text.size()) {
            text.resize(length);
            return text;
        }
        text.assign(length + 1, '\0');
    }
    return {};
}

std::string ExtensionLibrary::Encrypt(const std::string& plain) const {
    // Starts with four times the plain text and 64 more, and each failed try makes it four times
    // as large: 10 characters give 104, 416, 1664 and 6656 bytes.
    std::vector<char> out(plain.size() * 4 + 64);
    for (int attempt = 0; attempt < 4; ++attempt) {
        const int length = entries_.encrypt(plain.c_str(), out.data(), out.size());
        // A negative result is not told apart from a buffer that is too small, so a lasting error
        // is also tried four times before the throw.
        if (length >= 0 && static_cast<std::size_t>(length) < out.size()) {
            return std::string(out.data(), static_cast<std::size_t>(length));
        }
        out.resize(out.size() * 4);
    }
    throw std::runtime_error(path_.string() + ": kolt_encrypt failed");
}

}  // namespace zr::http
