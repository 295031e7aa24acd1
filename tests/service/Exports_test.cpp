/*
 * Loads the built service library with dlopen and drives it only through its exported C functions.
 * The fixture writes a home folder with a KOLT.INI, opens the library from there and looks up the
 * exports. A test then calls init, sends requests through Call and ends with terminate before
 * TearDown unloads the library; a few exports are also tried without init. What the library writes
 * comes back through C callbacks that fill an Answer, and its wish to stop arrives in
 * terminateMessage_.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "infrastructure/UBexLib.h"
#include "platform/http/KoltExtension.h"
#include "service/ServiceHome.h"

namespace zr {
namespace {

namespace fs = std::filesystem;

// The built service library, loaded from a home folder the way the host loads it.
class ExportsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(home_ / "WebServices");
        fs::create_symlink(ZR_SERVICE_LIBRARY, home_ / "WebServices" / "Zr_Publicatie.so");
        // The temporary stream closes at the end of this statement, so the settings are on disk
        // before a test calls init. Level 7 and the Bestand path produce the log that Log() reads
        // back.
        std::ofstream(home_ / "KOLT.INI")
            << "[KoltServer]\nWebServicesMap=WebServices\nTargetNameSpace=urn:exports\n"
            << "[Log]\nLevel=7\nBestand=" << (home_ / "zr.log").string() << "\n"
            << "[WebServices]\nP=1\n[P]\nOmschrijving=P\nDll=Zr_Publicatie.so\n"
            << db_.KoltIniSection() << "\n";
        // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a request.
        // RTLD_LOCAL keeps the library's symbols out of the global lookup, so the tests reach them
        // through handle_ alone.
        handle_ =
            dlopen((home_ / "WebServices" / "Zr_Publicatie.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        // A fatal failure in SetUp makes GoogleTest skip the test body but still run TearDown,
        // which is why TearDown checks handle_ for null.
        ASSERT_NE(handle_, nullptr) << dlerror();
        Resolve(version_, "kolt_extension_version");
        Resolve(init_, "kolt_extension_init");
        Resolve(handle_request_, "kolt_handle_request");
        Resolve(class_, "kolt_request_class");
        Resolve(libraryVersion_, "kolt_library_version");
        Resolve(terminate_, "kolt_extension_terminate");
        Resolve(encrypt_, "kolt_encrypt");
    }
    void TearDown() override {
        if (handle_) dlclose(handle_);
    }
    // F is deduced from the pointer member, and dlsym knows nothing of types. The signatures
    // declared with the members must therefore match the exports exactly; a mismatch would compile
    // and only go wrong at the call.
    template <typename F>
    void Resolve(F& function, const char* name) {
        function = reinterpret_cast<F>(dlsym(handle_, name));
        ASSERT_NE(function, nullptr) << name;
    }
    // The lambda captures nothing, so it converts to a plain C function pointer; the fixture
    // travels along as the context pointer. The message is copied into a string, so it may be read
    // after the callback returns.
    KoltHost Host() {
        return KoltHost{this, [](void* self, const char* message) {
                            static_cast<ExportsTest*>(self)->terminateMessage_ = message;
                        }};
    }
    // What the library wrote through the host's writer.
    struct Answer {
        int status = 0;
        std::string contentType, body;
        // Starts at -2, which no real body size can equal, so a start callback that never ran
        // cannot look like an announced length.
        long long length = -2;
        int starts = 0;
        int result = 0;
        std::map<std::string, std::string> reports;
    };
    // The writer keeps a bare pointer to the answer, so the answer has to outlive each call that
    // uses the writer. The callbacks return 0 to tell the library that the write succeeded.
    static KoltResponseWriter Writer(Answer& answer) {
        return KoltResponseWriter{&answer,
                                  [](void* context, int status, const char* type, const KoltHeader*,
                                     size_t, long long length) {
                                      Answer& a = *static_cast<Answer*>(context);
                                      a.status = status;
                                      a.contentType = type ? type : "";
                                      a.length = length;
                                      // Counted rather than flagged, so that Call can tell a
                                      // second start from a single one.
                                      ++a.starts;
                                      return 0;
                                  },
                                  [](void* context, const char* data, size_t length) {
                                      // The body may arrive in several pieces; appending by length
                                      // also keeps any zero bytes.
                                      static_cast<Answer*>(context)->body.append(data, length);
                                      return 0;
                                  },
                                  [](void* context, const char* key, const char* value) {
                                      static_cast<Answer*>(context)->reports[key] = value;
                                  }};
    }
    // The request borrows its pointers, including the body's, so the strings passed in must live
    // until the library has handled it.
    static KoltRequest Request(const char* method, const char* path, const std::string& body,
                               const char* soapAction) {
        return KoltRequest{method,     "",         path,        "",          "example.org",
                           "text/xml", soapAction, body.data(), body.size(), "127.0.0.1",
                           4321,       nullptr,    0,           11};
    }
    Answer Call(const char* method, const char* path, const std::string& body = "",
                const char* soapAction = nullptr) {
        const KoltRequest request = Request(method, path, body, soapAction);
        Answer answer;
        const KoltResponseWriter writer = Writer(answer);
        answer.result = handle_request_(&request, &writer);
        // Holds for each request sent this way, also for one refused with a 500: the library
        // starts exactly one response.
        EXPECT_EQ(answer.starts, 1);
        return answer;
    }
    std::string Log() const {
        // Binary mode keeps the carriage returns that the log checks compare.
        std::ifstream in(home_ / "zr.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    test::TestDatabase db_{test::Backend::Sqlite};
    // Built from db_, so it must stay declared after it: members are initialised in order of
    // declaration.
    fs::path home_ = db_.Folder() / "home";
    void* handle_ = nullptr;
    int (*version_)() = nullptr;
    int (*init_)(const char*, const KoltHost*) = nullptr;
    int (*handle_request_)(const KoltRequest*, const KoltResponseWriter*) = nullptr;
    int (*class_)(const KoltRequest*) = nullptr;
    const char* (*libraryVersion_)() = nullptr;
    void (*terminate_)() = nullptr;
    int (*encrypt_)(const char*, char*, size_t) = nullptr;
    std::string terminateMessage_;
};

TEST_F(ExportsTest, ServesRequestsBetweenInitAndTerminate) {
    EXPECT_EQ(version_(), KOLT_EXTENSION_ABI_VERSION);
    const KoltHost host = Host();
    ASSERT_EQ(init_(home_.c_str(), &host), 0);
    // A second init while the library is running is refused with -1, and the requests below show
    // that the first one stays in force.
    EXPECT_EQ(init_(home_.c_str(), &host), -1);

    const Answer page = Call("GET", "/");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
    const Answer wsdl = Call("GET", "/wsdl");
    EXPECT_NE(wsdl.body.find("targetNamespace=\"urn:exports\""), std::string::npos);
    EXPECT_NE(wsdl.body.find("location=\"http://example.org/soap/IPublicatieZaroService\""),
              std::string::npos);
    // The key is a single blank, so the service answers with processing code 300. That is an
    // outcome within the result and not a SOAP fault, hence HTTP status 200. The result is XML
    // carried as a string inside the envelope, so its tags are looked for in escaped form.
    const Answer call =
        Call("POST", "/soap/IPublicatieZaroService",
             "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
             "<zr_getpublicatie_detail><PcsSleutel> </PcsSleutel><PcsModule>B</PcsModule>"
             "</zr_getpublicatie_detail></s:Body></s:Envelope>",
             "\"urn:PublicatieZaroServiceIntf-IPublicatieZaroService#zr_getpublicatie_detail\"");
    EXPECT_EQ(call.status, 200);
    EXPECT_EQ(call.result, 0);
    // The length announced at the start must equal the bytes written afterwards, or a host that
    // passes it on as Content-Length would send a broken response.
    EXPECT_EQ(call.length, static_cast<long long>(call.body.size()));
    EXPECT_NE(call.body.find("&lt;Verwerkingscode&gt;300&lt;/Verwerkingscode&gt;"),
              std::string::npos)
        << call.body;
    EXPECT_EQ(call.reports.at("operation"), "zr_getpublicatie_detail");
    EXPECT_EQ(call.reports.at("processing_code"), "300");
    EXPECT_TRUE(page.reports.empty());
    EXPECT_TRUE(terminateMessage_.empty());

    // The closing line is written by terminate, so the log is read only after it.
    terminate_();
    const std::string log = Log();
    const std::string closing = " terminated\r\n";
    ASSERT_GE(log.size(), closing.size());
    // Compares the tail of the log, which proves that nothing is logged after the closing line.
    EXPECT_EQ(log.substr(log.size() - closing.size()), closing) << log;
    EXPECT_NE(log.rfind("! zr_tests_service terminated"), std::string::npos);
}

TEST_F(ExportsTest, AnswersEveryRequestEvenWithMissingParts) {
    const KoltHost host = Host();
    ASSERT_EQ(init_(home_.c_str(), &host), 0);
    // Each pointer is null and each number zero. The library still answers this with a normal 200,
    // while a null request gets a 500.
    const KoltRequest empty{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, 0,       nullptr, 0,       nullptr, 0,       0};
    Answer answer;
    const KoltResponseWriter writer = Writer(answer);
    EXPECT_EQ(handle_request_(&empty, &writer), 0);
    EXPECT_EQ(answer.status, 200);
    Answer none;
    const KoltResponseWriter noneWriter = Writer(none);
    EXPECT_EQ(handle_request_(nullptr, &noneWriter), 0);
    EXPECT_EQ(none.status, 500);
    // Without a writer there is nowhere to put an answer, so only here does the return value
    // itself report the failure.
    EXPECT_EQ(handle_request_(&empty, nullptr), -1);
    terminate_();
}

TEST_F(ExportsTest, ReportsWhatEachCallMetOfItsDatabase) {
    const KoltHost host = Host();
    ASSERT_EQ(init_(home_.c_str(), &host), 0);
    const std::string detail =
        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
        "<zr_getpublicatie_detail><PcsSleutel>1</PcsSleutel><PcsModule>B</PcsModule>"
        "</zr_getpublicatie_detail></s:Body></s:Envelope>";
    using Reports = std::map<std::string, std::string>;
    const Reports up{{"database_up", "1"}};
    // Keeps the reports whose key begins with "database"; rfind from position 0 can match only at
    // the start. Keys such as "interface" and "operation" drop out, so a whole map can be compared
    // at once.
    const auto database = [](const Answer& answer) {
        Reports reports;
        for (const auto& [key, value] : answer.reports) {
            if (key.rfind("database", 0) == 0) reports[key] = value;
        }
        return reports;
    };

    // The first health check asks the database; the next one shares its result and reports none.
    EXPECT_EQ(database(Call("GET", "/health")), up);
    EXPECT_EQ(database(Call("GET", "/health")), Reports{});

    const Answer soap = Call("POST", "/soap/IPublicatieZaroService", detail);
    EXPECT_EQ(soap.reports.at("interface"), "soap");
    EXPECT_EQ(database(soap), up);
    // The item does not exist, but finding that out took a query, so the 404 still reports the
    // database as up.
    const Answer item = Call("GET", "/open/v1/collections/publicaties/items/B-1");
    EXPECT_EQ(item.status, 404);
    EXPECT_EQ(item.reports.at("interface"), "open");
    EXPECT_EQ(database(item), up);
    // This path matches no resource and is answered without a query: the interface is reported,
    // the database is not.
    const Answer unknown = Call("GET", "/open/v1/nothing");
    EXPECT_EQ(unknown.reports.at("interface"), "open");
    EXPECT_EQ(database(unknown), Reports{});
    EXPECT_EQ(Call("GET", "/wsdl").reports, Reports{});

    // Statements that fail count whether they end the call (the detail's fault) or not (the
    // version row the call writes on, the settings it then reads one at a time).
    db_.Exec("DROP TABLE TBINITIALISATIE");
    const Answer fault = Call("POST", "/soap/IPublicatieZaroService", detail);
    EXPECT_EQ(fault.status, 500);
    EXPECT_EQ(fault.reports.at("database_error"), "1");
    // A lower bound, because the number of settings read one at a time may change; the detail's
    // own statement and the version row already make two.
    EXPECT_GE(std::stoi(fault.reports.at("database_statement_errors")), 2);
    EXPECT_EQ(fault.reports.count("database_logon_errors"), 0u);
    // Failing statements do not make the database count as down: the logon worked, so database_up
    // stays 1 and no logon error is reported.
    EXPECT_EQ(fault.reports.at("database_up"), "1");

    // A database that is gone: the logon fails, the call answers code 200.
    fs::rename(db_.Service().Database, db_.Folder() / "moved");
    for (const auto& [method, path] :
         {std::pair{"POST", "/soap/IPublicatieZaroService"},
          std::pair{"GET", "/open/v1/collections/publicaties/items/B-1"}}) {
        EXPECT_EQ(database(Call(method, path, detail)),
                  (Reports{{"database_logon_errors", "1"}, {"database_up", "0"}}))
            << path;
    }
    terminate_();
}

TEST_F(ExportsTest, BeforeInitTheLibraryAnswers500AndCannotReload) {
    // Without init there is no configuration to serve from, yet the host still receives a complete
    // response.
    EXPECT_EQ(Call("GET", "/").status, 500);
    int (*reload)(const char*, void (*)(void*, const char*), void*) = nullptr;
    // Looked up here and not in SetUp, as this is the only test that uses it.
    Resolve(reload, "kolt_reload");
    EXPECT_EQ(reload(nullptr, nullptr, nullptr), -1);
}

TEST_F(ExportsTest, SpeaksVersionTwoAndTellsListCallsAsHeavy) {
    EXPECT_EQ(version_(), 2);
    EXPECT_STREQ(libraryVersion_(), "3.1.2.1");
    const std::string list = "<Body><zr_getpublicatie_lijst/></Body>";
    const std::string detail = "<Body><zr_getpublicatie_detail/></Body>";
    struct Case {
        const char* method;
        const char* path;
        // A reference to one of the strings named around this struct, which therefore have to
        // outlive the table.
        const std::string& body;
        const char* action;
        int expected;
    };
    const std::string leeg;
    // The SOAPAction decides when it names an operation, even against the body: a detail body with
    // the list action is heavy, a list body with the detail action is light. With no action, or
    // the empty quoted one, the operation is taken from the body.
    const Case cases[] = {
        {"POST", "/soap/IPublicatieZaroService", list, nullptr, KOLT_REQUEST_HEAVY},
        {"POST", "/soap", list, "\"\"", KOLT_REQUEST_HEAVY},
        {"POST", "/soap", detail,
         "\"urn:PublicatieZaroServiceIntf-IPublicatieZaroService#zr_getpublicatie_lijst\"",
         KOLT_REQUEST_HEAVY},
        {"POST", "/soap", list,
         "\"urn:PublicatieZaroServiceIntf-IPublicatieZaroService#zr_getpublicatie_detail\"",
         KOLT_REQUEST_LIGHT},
        {"POST", "/soap", detail, nullptr, KOLT_REQUEST_LIGHT},
        // WSDL and service page wait on no database: the host may answer them on its I/O thread.
        {"GET", "/soap", list, nullptr, KOLT_REQUEST_INLINE},
        {"POST", "/wsdl", list, nullptr, KOLT_REQUEST_INLINE},
        {"GET", "/wsdl/IPublicatieZaroService", leeg, nullptr, KOLT_REQUEST_INLINE},
        {"GET", "/", leeg, nullptr, KOLT_REQUEST_INLINE},
    };
    for (const Case& c : cases) {
        const KoltRequest request = Request(c.method, c.path, c.body, c.action);
        EXPECT_EQ(class_(&request), c.expected) << c.method << " " << c.path << " " << c.body;
    }
    // A null request falls back to light. No test step here calls init, so the classification must
    // work without a configuration.
    EXPECT_EQ(class_(nullptr), KOLT_REQUEST_LIGHT);
}

TEST_F(ExportsTest, AMissingIniAsksTheHostToTerminate) {
    // SetUp has already written the file, so it has to go before init reads the settings.
    fs::remove(home_ / "KOLT.INI");
    const KoltHost host = Host();
    ASSERT_EQ(init_(home_.c_str(), &host), 0);
    EXPECT_EQ(Call("GET", "/").status, 200);
    // Init returns 0 and the page is served even so; the host learns of the missing file only
    // through this message. It is checked after the first call, so the test leaves open which of
    // the two sent it.
    EXPECT_NE(terminateMessage_.find("KOLT.INI"), std::string::npos);
    terminate_();
}

TEST_F(ExportsTest, ShowsNothingOfItsInsides) {
    // The library's own code is linked in but hidden, so it cannot clash with the host's.
    for (const char* inside : {"_ZN2zr7TktvLog8InstanceEv",
                               "_ZN2zr4soap12ParseRequestERKNS0_13InterfaceInfoERKNS0_"
                               "15SoapHttpRequestE"}) {
        EXPECT_EQ(dlsym(handle_, inside), nullptr) << inside;
    }
}

TEST_F(ExportsTest, EnciphersWithTheConfiguredKey) {
    char out[64];
    const int length = encrypt_("secret", out, sizeof out);
    ASSERT_GT(length, 0);
    // The expected text comes from the test's own copy of the cipher code, so the export and that
    // code must agree on both key and format.
    EXPECT_EQ(std::string(out, length), Encrypt("secret", CredentialKey()));
    // Here out is passed without its length, so this also relies on the library ending the text
    // with a zero byte.
    EXPECT_EQ(Decrypt(out, CredentialKey()), "secret");
    char small[4];
    // Four bytes cannot hold the enciphered text, and the call fails as a whole instead of
    // returning a truncated result. A null input gives the same -1.
    EXPECT_EQ(encrypt_("secret", small, sizeof small), -1);
    EXPECT_EQ(encrypt_(nullptr, out, sizeof out), -1);
}

}  // namespace
}  // namespace zr
