// The C interface koltserver loads the service library through. No C++ exception leaves it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "Version.h"
#include "data/UConnectiePool.h"
#include "infrastructure/UBexLib.h"
#include "infrastructure/UConfiguratie.h"
#include "infrastructure/ULog.h"
#include "platform/http/KoltExtension.h"
#include "publication/open/UOpenDienst.h"
#include "service/UControle.h"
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

constexpr const char* kPlainText = "text/plain; charset=utf-8";

// Null fields of the C interface become empty text, since building a string or string_view from a
// null pointer is undefined.
const char* Text(const char* text) {
    return text ? text : "";
}

// The host program's title as the closing log line names it: its executable's name.
std::string ApplicationTitle() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("koltserver") : exe.stem().string();
}

// A log that cannot be written and proxy settings left out are told at start, rather than found
// missing after the first call (at log level 0 nothing else would tell them).
void ReportStartProblems() {
    bool ok = false;
    const auto configuratie =
        zr::TkvtConfiguratie::Laden(zr::Configuratie::ProgrammaMap(), zr::kKoltIni, ok);
    if (!ok || !configuratie) return;
    for (const std::string& problem : zr::StartProblemen(*configuratie)) {
        std::fprintf(stderr, "Zr_Publicatie: warning: %s\n", problem.c_str());
    }
}

zr::WebRequest ToWebRequest(const KoltRequest& request) {
    zr::WebRequest web;
    web.method = Text(request.method);
    web.scriptName = Text(request.script_name);
    web.pathInfo = Text(request.path_info);
    web.query = Text(request.query);
    web.host = Text(request.host);
    web.contentType = Text(request.content_type);
    // Left unset when the header is missing, which keeps a missing SOAPAction apart from an empty
    // one.
    if (request.soap_action) web.soapAction = request.soap_action;
    // A null body counts as length 0 whatever body_length says, so the view never spans a null
    // pointer.
    web.body =
        std::string_view(request.body ? request.body : "", request.body ? request.body_length : 0);
    web.peerAddress = Text(request.peer_address);
    for (size_t i = 0; request.headers && i < request.header_count; ++i) {
        web.headers.emplace_back(Text(request.headers[i].name), Text(request.headers[i].value));
    }
    return web;
}

// A whole answer through the host's writer; false when the client went away.
bool WriteAnswer(const KoltResponseWriter& writer, int status, const std::string& contentType,
                 std::string_view body,
                 const std::vector<std::pair<std::string, std::string>>& headers = {}) {
    // These fields hold bare pointers into the strings of headers, which must stay unchanged until
    // start returns.
    std::vector<KoltHeader> fields;
    for (const auto& [name, value] : headers)
        fields.push_back(KoltHeader{name.c_str(), value.c_str()});
    if (writer.start(writer.context, status, contentType.c_str(),
                     fields.empty() ? nullptr : fields.data(), fields.size(),
                     static_cast<long long>(body.size())) != 0) {
        return false;
    }
    // In pieces, so that the host sends a long answer as it goes instead of copying it whole.
    constexpr std::size_t kPiece = 64 * 1024;
    // A body of 150,000 bytes goes out as 65,536, 65,536 and 18,928; an empty one needs no write.
    // A nonzero return ends the loop, as the client is gone.
    for (std::size_t at = 0; at < body.size(); at += kPiece) {
        const std::string_view piece = body.substr(at, kPiece);
        if (writer.write(writer.context, piece.data(), piece.size()) != 0) return false;
    }
    return true;
}

// A streamed answer through the host's writer.
class WriterOutput : public zr::soap::AnswerOutput {
  public:
    explicit WriterOutput(const KoltResponseWriter& writer) : writer_(writer) {}
    bool Start(const std::string& contentType) override {
        // The status is fixed at 200 here, so an error found later can no longer change it, and
        // the length is unknown as the answer is still being made.
        return writer_.start(writer_.context, 200, contentType.c_str(), nullptr, 0,
                             KOLT_LENGTH_UNKNOWN) == 0;
    }
    bool Write(std::string_view bytes) override {
        return bytes.empty() || writer_.write(writer_.context, bytes.data(), bytes.size()) == 0;
    }

  private:
    // A reference, so the host's writer must outlive this object; both live within one
    // kolt_handle_request call.
    const KoltResponseWriter& writer_;
};

// The report callback is optional, and an empty value means there is nothing to tell, so callers
// need no test of their own.
void Report(const KoltResponseWriter& writer, const char* key, const std::string& value) {
    if (writer.report && !value.empty()) writer.report(writer.context, key, value.c_str());
}

// Zero becomes empty text, which Report leaves out; 3 becomes "3".
std::string Count(unsigned long long count) {
    return count == 0 ? std::string() : std::to_string(count);
}

void ReportCall(const KoltResponseWriter& writer, const zr::CallReport& report) {
    Report(writer, KOLT_REPORT_INTERFACE, report.interface);
    Report(writer, KOLT_REPORT_OPERATION, report.operation);
    Report(writer, KOLT_REPORT_PROCESSING_CODE, report.processingCode);
    Report(writer, KOLT_REPORT_DATABASE_ERROR, report.databaseError ? "1" : "");
    Report(writer, KOLT_REPORT_CLIENT_ADDRESS, report.clientAddress);
    Report(writer, KOLT_REPORT_DATABASE_LOGON_ERRORS, Count(report.database.aanmeldingenMislukt));
    Report(writer, KOLT_REPORT_DATABASE_STATEMENT_ERRORS, Count(report.database.opdrachtenMislukt));
    // Three states: unset reports nothing, as the call learned nothing of the database, while a
    // known state gives 1 or 0.
    if (report.database.bereikbaar) {
        Report(writer, KOLT_REPORT_DATABASE_UP, *report.database.bereikbaar ? "1" : "0");
    }
}

}  // namespace

extern "C" {

ZR_EXPORT int kolt_extension_version(void) {
    return KOLT_EXTENSION_ABI_VERSION;
}

ZR_EXPORT int kolt_extension_init(const char* home, const KoltHost* host) {
    try {
        // A second init without a terminate in between is refused, as it would replace the library
        // under running requests.
        if (!home || gLibrary) return -1;
        auto library = std::make_unique<Library>();
        if (host) library->host = *host;
        // Set before the pool is made, since a module loads KOLT.INI from this folder.
        zr::Configuratie::SetProgrammaMap(home);
        zr::WebModuleSettings settings;
        settings.dllNaam = zr::TZaroWorker::GetDllNaam();
        settings.health = std::make_shared<zr::THealthCheck>(zr::DatabaseProbe(settings.dllNaam));
        // Copied, so that the callback holds no reference to the Library object that owns the pool
        // it goes into.
        const KoltHost callback = library->host;
        settings.requestTerminate = [callback](const std::string& message) {
            if (callback.request_terminate)
                callback.request_terminate(callback.context, message.c_str());
        };
        library->pool = std::make_unique<zr::TWebModulePool>(std::move(settings));
        // Published once the pool stands: a throw before this point leaves gLibrary empty, and
        // init can be tried again.
        gLibrary = std::move(library);
        ReportStartProblems();
        return 0;
    } catch (...) {
        return -1;
    }
}

// Sorts a request by cost without handling it: heavy ones first, then SOAP calls and open-data
// paths that read the database as light, the rest inline. A null request or a failure falls back
// to light, so that unsorted work is not run inline.
ZR_EXPORT int kolt_request_class(const KoltRequest* request) {
    try {
        if (!request) return KOLT_REQUEST_LIGHT;
        const zr::WebRequest web = ToWebRequest(*request);
        if (zr::TWebModule1::IsHeavy(web)) return KOLT_REQUEST_HEAVY;
        const bool database =
            zr::TWebModule1::IsSoapCall(web) || zr::open::TOpenDienst::LeestDatabase(web.pathInfo);
        return database ? KOLT_REQUEST_LIGHT : KOLT_REQUEST_INLINE;
    } catch (...) {
        return KOLT_REQUEST_LIGHT;
    }
}

ZR_EXPORT int kolt_handle_request(const KoltRequest* request, const KoltResponseWriter* writer) {
    // report may be null, but without start and write no answer is possible, not even an error.
    if (!writer || !writer->start || !writer->write) return -1;
    // Once the answer has started, a failure can only break it off.
    bool started = false;
    try {
        if (!request || !gLibrary) {
            started = true;
            return WriteAnswer(*writer, 500, kPlainText,
                               "Internal Server Error: the service library is not initialised")
                       ? 0
                       : -1;
        }
        // report and output are locals that web points to, so they must outlast Handle.
        zr::CallReport report;
        zr::WebRequest web = ToWebRequest(*request);
        web.report = &report;
        WriterOutput output(*writer);
        web.output = &output;
        const zr::WebResponse answer = gLibrary->pool->Handle(web);
        // Before the answer is written, so the figures reach the host even when the client leaves
        // halfway.
        ReportCall(*writer, report);
        // A streamed answer has already gone out through output; answer is then an empty
        // placeholder that must not be written.
        if (report.streamed) return report.broken ? -1 : 0;
        started = true;
        return WriteAnswer(*writer, answer.status, answer.contentType, answer.body, answer.headers)
                   ? 0
                   : -1;
    } catch (const std::exception& e) {
        if (started) return -1;
        // Building the message or writing it can throw again, and that must not cross the C
        // interface either.
        try {
            return WriteAnswer(*writer, 500, kPlainText,
                               std::string("Internal Server Error: ") + e.what())
                       ? 0
                       : -1;
        } catch (...) {
            return -1;
        }
    } catch (...) {
        return -1;
    }
}

// After this a request gets the 500 answer for an uninitialised library, and init is accepted
// again.
ZR_EXPORT void kolt_extension_terminate(void) {
    try {
        // The web modules go first (with the last the configuration), then the log closes.
        gLibrary.reset();
        // Pooled connections close while the database libraries are surely still loaded.
        zr::SluitConnectiePool();
        zr::TktvLog::Instance().Afsluiten(ApplicationTitle());
    } catch (...) {
        // Nothing may cross the interface; the host unloads the library either way.
    }
}

ZR_EXPORT const char* kolt_library_version(void) {
    return zr::kDllVersie;
}

// Returns 0 when the checks pass, 1 when they do not and -1 when they break off. The line callback
// gets the text as a pointer valid during the call.
ZR_EXPORT int kolt_check(const char* home, void (*line)(void* context, int ok, const char* text),
                         void* context) {
    if (!home || !line) return -1;
    try {
        const bool ok = zr::Controleer(home, zr::TZaroWorker::GetDllNaam(),
                                       [&](bool passed, const std::string& text) {
                                           line(context, passed ? 1 : 0, text.c_str());
                                       });
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        line(context, 0, e.what());
        return -1;
    } catch (...) {
        return -1;
    }
}

// Returns the full text length without its closing zero, as snprintf does, so the caller can see a
// cut: text of 600 bytes with out_size 256 copies 255 bytes and a zero and returns 600. A null out
// asks for the length alone, and 0 means failure.
ZR_EXPORT size_t kolt_metrics(char* out, size_t out_size) {
    try {
        const zr::PoolStand pool = zr::ConnectiePoolStand();
        const std::string text =
            "# HELP koltserver_database_pool_connections Connections of the database pool.\n"
            "# TYPE koltserver_database_pool_connections gauge\n"
            "koltserver_database_pool_connections{state=\"idle\"} " +
            std::to_string(pool.ongebruikt) +
            "\nkoltserver_database_pool_connections{state=\"in_use\"} " +
            std::to_string(pool.uitgeleend) +
            "\n# HELP koltserver_database_pool_limit Unused connections the pool keeps at most.\n"
            "# TYPE koltserver_database_pool_limit gauge\nkoltserver_database_pool_limit " +
            std::to_string(zr::kPoolMaximum) + "\n";
        if (out && out_size > 0) {
            const std::size_t copied = std::min(text.size(), out_size - 1);
            std::memcpy(out, text.data(), copied);
            out[copied] = '\0';
        }
        return text.size();
    } catch (...) {
        if (out && out_size > 0) out[0] = '\0';
        return 0;
    }
}

// Returns 0 when the new configuration is loaded, 1 when it is not and -1 without a library or on
// a throw. The messages are passed on in both of the first cases, and line may be null.
ZR_EXPORT int kolt_reload(const char* refusal, void (*line)(void* context, const char* text),
                          void* context) {
    try {
        if (!gLibrary) return -1;
        const zr::HerlaadUitslag uitslag = gLibrary->pool->Herlaad(Text(refusal));
        for (const std::string& melding : uitslag.meldingen) {
            if (line) line(context, melding.c_str());
        }
        return uitslag.geladen ? 0 : 1;
    } catch (...) {
        return -1;
    }
}

ZR_EXPORT int kolt_encrypt(const char* plain, char* out, size_t out_size) {
    try {
        if (!plain || !out) return -1;
        const std::string cipher = zr::Encrypt(plain, zr::CredentialKey());
        // The closing zero counts too: a cipher of 24 characters needs out_size 25 and returns 24.
        // Too small a buffer gets nothing written.
        if (cipher.size() + 1 > out_size) return -1;
        std::memcpy(out, cipher.c_str(), cipher.size() + 1);
        return static_cast<int>(cipher.size());
    } catch (...) {
        return -1;
    }
}

}  // extern "C"
