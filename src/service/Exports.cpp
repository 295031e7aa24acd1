// The C interface koltserver loads the service library through. No C++ exception leaves it.
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>

#include "Version.h"
#include "infrastructure/UBexLib.h"
#include "infrastructure/UConfiguratie.h"
#include "infrastructure/ULog.h"
#include "platform/http/KoltExtension.h"
#include "service/WebModulePool.h"
#include "worker/UZaroWorker.h"

#define ZR_EXPORT __attribute__((visibility("default")))

namespace {

// The library's state between init and terminate. The host calls init before, and terminate
// after, every request, so the pointer itself never changes while requests run.
struct Library {
    KoltHost host{};
    std::unique_ptr<zr::TWebModulePool> pool;
};
std::unique_ptr<Library> gLibrary;

// What a response's pointers refer to until the host frees it.
struct ResponseData {
    std::string contentType;
    std::string body;
};

const char* Text(const char* text) {
    return text ? text : "";
}

// The host program's title as the closing log line names it: its executable's name.
std::string ApplicationTitle() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("koltserver") : exe.stem().string();
}

void Fill(KoltResponse* response, int status, std::unique_ptr<ResponseData> data) {
    response->status = status;
    response->content_type = data->contentType.c_str();
    response->body = data->body.data();
    response->body_length = data->body.size();
    response->internal = data.release();
}

void FillError(KoltResponse* response, const char* message) noexcept {
    // Static texts need no allocation, so this answer is possible even out of memory.
    response->status = 500;
    response->content_type = "text/plain; charset=utf-8";
    response->body = message;
    response->body_length = std::strlen(message);
    response->internal = nullptr;
}

zr::WebResponse Handle(const KoltRequest& request) {
    zr::WebRequest web;
    web.method = Text(request.method);
    web.scriptName = Text(request.script_name);
    web.pathInfo = Text(request.path_info);
    web.host = Text(request.host);
    web.contentType = Text(request.content_type);
    if (request.soap_action) web.soapAction = request.soap_action;
    web.body =
        std::string_view(request.body ? request.body : "", request.body ? request.body_length : 0);
    return gLibrary->pool->Handle(web);
}

}  // namespace

extern "C" {

ZR_EXPORT int kolt_extension_version(void) {
    return KOLT_EXTENSION_ABI_VERSION;
}

ZR_EXPORT int kolt_extension_init(const char* home, const KoltHost* host) {
    try {
        if (!home || gLibrary) return -1;
        auto library = std::make_unique<Library>();
        if (host) library->host = *host;
        zr::Configuratie::SetProgrammaMap(home);
        zr::WebModuleSettings settings;
        settings.dllNaam = zr::TZaroWorker::GetDllNaam();
        const KoltHost callback = library->host;
        settings.requestTerminate = [callback](const std::string& message) {
            if (callback.request_terminate)
                callback.request_terminate(callback.context, message.c_str());
        };
        library->pool = std::make_unique<zr::TWebModulePool>(std::move(settings));
        gLibrary = std::move(library);
        return 0;
    } catch (...) {
        return -1;
    }
}

ZR_EXPORT void kolt_handle_request(const KoltRequest* request, KoltResponse* response) {
    if (!response) return;
    if (!request || !gLibrary) {
        FillError(response, "Internal Server Error: the service library is not initialised");
        return;
    }
    try {
        zr::WebResponse answer = Handle(*request);
        auto data = std::make_unique<ResponseData>();
        data->contentType = std::move(answer.contentType);
        data->body = std::move(answer.body);
        Fill(response, answer.status, std::move(data));
    } catch (const std::exception& e) {
        try {
            auto data = std::make_unique<ResponseData>();
            data->contentType = "text/plain; charset=utf-8";
            data->body = std::string("Internal Server Error: ") + e.what();
            Fill(response, 500, std::move(data));
        } catch (...) {
            FillError(response, "Internal Server Error");
        }
    } catch (...) {
        FillError(response, "Internal Server Error");
    }
}

ZR_EXPORT void kolt_free_response(KoltResponse* response) {
    if (!response) return;
    const std::unique_ptr<ResponseData> owned(static_cast<ResponseData*>(response->internal));
    response->internal = nullptr;
    response->body = nullptr;
    response->content_type = nullptr;
    response->body_length = 0;
}

ZR_EXPORT void kolt_extension_terminate(void) {
    try {
        // The web modules go first (each releases the configuration), then the log closes.
        gLibrary.reset();
        zr::TktvLog::Instance().Afsluiten(ApplicationTitle());
    } catch (...) {
        // Nothing may cross the interface; the host unloads the library either way.
    }
}

ZR_EXPORT const char* kolt_library_version(void) {
    return zr::kDllVersie;
}

ZR_EXPORT int kolt_encrypt(const char* plain, char* out, size_t out_size) {
    try {
        if (!plain || !out) return -1;
        const std::string cipher = zr::Encrypt(plain, zr::CredentialKey());
        if (cipher.size() + 1 > out_size) return -1;
        std::memcpy(out, cipher.c_str(), cipher.size() + 1);
        return static_cast<int>(cipher.size());
    } catch (...) {
        return -1;
    }
}

}  // extern "C"
