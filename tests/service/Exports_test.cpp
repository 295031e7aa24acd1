#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
        std::ofstream(home_ / "KOLT.INI")
            << "[KoltServer]\nWebServicesMap=WebServices\nTargetNameSpace=urn:exports\n"
            << "[Log]\nLevel=7\nBestand=" << (home_ / "zr.log").string() << "\n"
            << "[WebServices]\nP=1\n[P]\nOmschrijving=P\nDll=Zr_Publicatie.so\n"
            << db_.KoltIniSection() << "\n";
        handle_ =
            dlopen((home_ / "WebServices" / "Zr_Publicatie.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
        Resolve(version_, "kolt_extension_version");
        Resolve(init_, "kolt_extension_init");
        Resolve(handle_request_, "kolt_handle_request");
        Resolve(free_, "kolt_free_response");
        Resolve(terminate_, "kolt_extension_terminate");
        Resolve(encrypt_, "kolt_encrypt");
    }
    void TearDown() override {
        if (handle_) dlclose(handle_);
    }
    template <typename F>
    void Resolve(F& function, const char* name) {
        function = reinterpret_cast<F>(dlsym(handle_, name));
        ASSERT_NE(function, nullptr) << name;
    }
    KoltHost Host() {
        return KoltHost{this, [](void* self, const char* message) {
                            static_cast<ExportsTest*>(self)->terminateMessage_ = message;
                        }};
    }
    struct Answer {
        int status;
        std::string contentType, body;
    };
    Answer Call(const char* method, const char* path, const std::string& body = "",
                const char* soapAction = nullptr) {
        const KoltRequest request{method,     "",         path,        "",         "example.org",
                                  "text/xml", soapAction, body.data(), body.size()};
        KoltResponse response{};
        handle_request_(&request, &response);
        Answer answer{response.status, response.content_type ? response.content_type : "",
                      std::string(response.body, response.body_length)};
        free_(&response);
        EXPECT_EQ(response.internal, nullptr);
        return answer;
    }
    std::string Log() const {
        std::ifstream in(home_ / "zr.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    test::TestDatabase db_{test::Backend::Sqlite};
    fs::path home_ = db_.Folder() / "home";
    void* handle_ = nullptr;
    int (*version_)() = nullptr;
    int (*init_)(const char*, const KoltHost*) = nullptr;
    void (*handle_request_)(const KoltRequest*, KoltResponse*) = nullptr;
    void (*free_)(KoltResponse*) = nullptr;
    void (*terminate_)() = nullptr;
    int (*encrypt_)(const char*, char*, size_t) = nullptr;
    std::string terminateMessage_;
};

TEST_F(ExportsTest, ServesRequestsBetweenInitAndTerminate) {
    EXPECT_EQ(version_(), KOLT_EXTENSION_ABI_VERSION);
    const KoltHost host = Host();
    ASSERT_EQ(init_(home_.c_str(), &host), 0);
    EXPECT_EQ(init_(home_.c_str(), &host), -1);

    const Answer page = Call("GET", "/");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
    const Answer wsdl = Call("GET", "/wsdl");
    EXPECT_NE(wsdl.body.find("targetNamespace=\"urn:exports\""), std::string::npos);
    EXPECT_NE(wsdl.body.find("location=\"http://example.org/soap/IPublicatieZaroService\""),
              std::string::npos);
    const Answer call =
        Call("POST", "/soap/IPublicatieZaroService",
             "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
             "<zr_getpublicatie_detail><PcsSleutel> </PcsSleutel><PcsModule>B</PcsModule>"
             "</zr_getpublicatie_detail></s:Body></s:Envelope>",
             "\"urn:PublicatieZaroServiceIntf-IPublicatieZaroService#zr_getpublicatie_detail\"");
    EXPECT_EQ(call.status, 200);
    EXPECT_NE(call.body.find("&lt;Verwerkingscode&gt;300&lt;/Verwerkingscode&gt;"),
              std::string::npos)
        << call.body;
    EXPECT_TRUE(terminateMessage_.empty());

    terminate_();
    const std::string log = Log();
    const std::string closing = " terminated\r\n";
    ASSERT_GE(log.size(), closing.size());
    EXPECT_EQ(log.substr(log.size() - closing.size()), closing) << log;
    EXPECT_NE(log.rfind("! zr_tests_service terminated"), std::string::npos);
}

TEST_F(ExportsTest, AnswersEveryRequestEvenWithMissingParts) {
    const KoltHost host = Host();
    ASSERT_EQ(init_(home_.c_str(), &host), 0);
    const KoltRequest empty{nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, 0};
    KoltResponse response{};
    handle_request_(&empty, &response);
    EXPECT_EQ(response.status, 200);
    free_(&response);
    handle_request_(nullptr, &response);
    EXPECT_EQ(response.status, 500);
    free_(&response);
    terminate_();
}

TEST_F(ExportsTest, BeforeInitTheLibraryAnswers500) {
    KoltResponse response{};
    const KoltRequest request{"GET", "", "/", "", "", "", nullptr, nullptr, 0};
    handle_request_(&request, &response);
    EXPECT_EQ(response.status, 500);
    free_(&response);
}

TEST_F(ExportsTest, AMissingIniAsksTheHostToTerminate) {
    fs::remove(home_ / "KOLT.INI");
    const KoltHost host = Host();
    ASSERT_EQ(init_(home_.c_str(), &host), 0);
    EXPECT_EQ(Call("GET", "/").status, 200);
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
    EXPECT_EQ(std::string(out, length), Encrypt("secret", CredentialKey()));
    EXPECT_EQ(Decrypt(out, CredentialKey()), "secret");
    char small[4];
    EXPECT_EQ(encrypt_("secret", small, sizeof small), -1);
    EXPECT_EQ(encrypt_(nullptr, out, sizeof out), -1);
}

}  // namespace
}  // namespace zr
