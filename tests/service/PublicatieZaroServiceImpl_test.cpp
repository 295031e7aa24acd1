/*
 * Tests the service object beneath the SOAP layer: the processing codes of a failed set-up, the
 * log lines, the handling of database errors, and the table of operations with its Invoke
 * function. The database tests run per available backend, each creating a ServiceHome first and
 * then a TPublicatieZaroService, whose construction does the set-up. Tests that need an operation
 * to fail break the database between construction and call.
 */
#include "service/PublicatieZaroServiceImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "infrastructure/ULog.h"
#include "service/ServiceHome.h"

namespace zr {
namespace {

using test::ServiceHome;
using test::TestDatabase;

std::string LowerCase(std::string text) {
    // The cast matters: tolower is undefined for a negative char, which a byte above 127 can be.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Code(const std::string& document) {
    const auto start = document.find("<Verwerkingscode>");
    if (start == std::string::npos) return "<none>";
    const auto from = start + std::string("<Verwerkingscode>").size();
    return document.substr(from, document.find('<', from) - from);
}

class ServiceObjectTest : public ::testing::TestWithParam<test::Backend> {
  protected:
    TestDatabase db_{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Backends, ServiceObjectTest,
                         ::testing::ValuesIn(test::AvailableBackends()), test::BackendParamName);

TEST_P(ServiceObjectTest, SetUpFailuresBecomeProcessingCodes) {
    // The code belongs to the first call and nextCode to a second service object on the same home.
    // They differ only where the file is missing: the first object meets the failed load itself,
    // the second merely its outcome.
    const struct {
        const char* name;
        bool removeIni;
        std::string dllNaam;
        std::string section;
        std::string code;
        std::string nextCode;  // of the call after it
    } cases[] = {
        // The failed load stays published: the next worker finds no service in it.
        {"noConfiguration", true, test::kServiceDll, "", "100", "999"},
        {"libraryNotConfigured", false, "Other.dll", "", "999", "999"},
        {"databaseUnreachable", false, test::kServiceDll,
         "Driver=SQLite\nDatabase=/nonexistent/folder/x.db", "200", "200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty section keeps the test database's own connection lines.
        ServiceHome home(db_, 4, "urn:t", c.section);
        if (c.removeIni) home.RemoveIni();
        TPublicatieZaroService lijst(c.dllNaam);
        const std::string document = lijst.zr_getpublicatie_lijst("2009-01-01", "2009-01-31");
        EXPECT_EQ(Code(document), c.code) << document;
        // A document from a failed set-up holds the code but no Meta element.
        EXPECT_EQ(document.find("<Meta>"), std::string::npos);
        TPublicatieZaroService detail(c.dllNaam);
        EXPECT_EQ(Code(detail.zr_getpublicatie_detail("1", "B")), c.nextCode);
    }
}

TEST_P(ServiceObjectTest, PassesTheTextsUnchangedAndLogsTheResult) {
    ServiceHome home(db_, 4);
    TPublicatieZaroService service(test::kServiceDll);
    const std::string document = service.zr_getpublicatie_lijst("2009-01-01", "2009-01-31");
    const std::string log = home.Log();
    // Finding the heading first anchors the next search, so the two dates must come after it.
    const auto input =
        log.find("! TPublicatieZaroWorker - Invoerbericht_zr_getpublicatie_lijst\r\n");
    ASSERT_NE(input, std::string::npos) << log;
    EXPECT_NE(log.find("! TPublicatieZaroWorker - 2009-01-01 2009-01-31\r\n", input),
              std::string::npos);
    const auto terug = log.find("! TPublicatieZaroService - result terug\r\n");
    ASSERT_NE(terug, std::string::npos);
    // The result follows on one line, its own line breaks escaped.
    EXPECT_NE(log.find("! TPublicatieZaroService - " + EscapeLogData(document) + "\r\n", terug),
              std::string::npos)
        << log;
}

TEST_P(ServiceObjectTest, EachCallHasItsOwnDocument) {
    ServiceHome home(db_, 0);
    home.Setting("Modules", "B");
    // The service object is a temporary that is gone after this statement; the document is
    // returned by value and stays usable.
    const std::string lijst = TPublicatieZaroService(test::kServiceDll)
                                  .zr_getpublicatie_lijst("2009-01-01", "2009-01-31");
    const std::string detail =
        TPublicatieZaroService(test::kServiceDll).zr_getpublicatie_detail("1", "B");
    EXPECT_NE(lijst.find("<Aanvragen"), std::string::npos) << lijst;
    // The second document must hold nothing of the first: a buffer shared between calls would
    // leave the Aanvragen element in it.
    EXPECT_EQ(detail.find("<Aanvragen"), std::string::npos) << detail;
    EXPECT_EQ(Code(lijst), "0");
    EXPECT_EQ(Code(detail), "700");
}

TEST_P(ServiceObjectTest, ADatabaseErrorInTheOperationEscapesWithoutTheResultLines) {
    ServiceHome home(db_, 4);
    home.Setting("Modules", "B");
    TPublicatieZaroService service(test::kServiceDll);
    // After the set-up, so that only the operation's own reads fail.
    db_.Exec("DROP TABLE TBINITIALISATIE");
    EXPECT_THROW(service.zr_getpublicatie_lijst("2009-01-01", "2009-01-31"), std::exception);
    // The exception leaves the operation before the result is logged, so its heading must be
    // missing too.
    EXPECT_EQ(home.Log().find("result terug"), std::string::npos);
}

TEST_P(ServiceObjectTest, ADatabaseErrorGoesToTheClientAsItsMessageAndToTheLogWithItsStatement) {
    // Level 2 is enough for the error line, although it is too low for result documents.
    ServiceHome home(db_, 2);
    home.Setting("Modules", "B");
    TPublicatieZaroService service(test::kServiceDll);
    db_.Exec("DROP TABLE TBINITIALISATIE");
    std::string message;
    try {
        service.zr_getpublicatie_lijst("2009-01-01", "2009-01-31");
        // Records the failure without throwing, so a call that wrongly succeeds is not taken for
        // the expected exception.
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        message = e.what();
    }
    // PostgreSQL folds unquoted names to lower case and SQLite reports them as written, so the
    // comparison ignores case.
    EXPECT_NE(LowerCase(message).find("tbinitialisatie"), std::string::npos) << message;
    // The "Tbl" prefix and the statement in square brackets are for the log; the client's message
    // may contain neither.
    EXPECT_EQ(message.find("Tbl"), std::string::npos) << message;
    EXPECT_EQ(message.find(" ["), std::string::npos) << message;

    const std::string log = home.Log();
    const auto line = log.find("! TPublicatieZaroService - fout: Tbl");
    ASSERT_NE(line, std::string::npos) << log;
    // Cuts out just the error line, so that the checks below cannot match text elsewhere in the
    // log.
    const std::string text = log.substr(line, log.find("\r\n", line) - line);
    // The log line is one line; PostgreSQL's message spans several.
    std::string folded = message;
    std::replace(folded.begin(), folded.end(), '\n', ' ');
    EXPECT_NE(text.find(folded), std::string::npos) << text;
    EXPECT_NE(LowerCase(text).find(" [select "), std::string::npos) << text;
}

TEST(InvokeTest, CallsTheNamedMethodAndRefusesOthers) {
    // Echoes the method name and both arguments, which shows a wrong method as well as swapped
    // arguments.
    struct Recorder : IPublicatieZaroService {
        std::string zr_getpublicatie_lijst(const std::string& a, const std::string& b) override {
            return "lijst " + a + " " + b;
        }
        std::string zr_getpublicatie_detail(const std::string& a, const std::string& b) override {
            return "detail " + a + " " + b;
        }
    } recorder;
    const soap::InterfaceInfo& info = PublicatieZaroServiceInfo();
    EXPECT_EQ(Invoke(recorder, *info.Find("zr_getpublicatie_lijst"), {"a", "b"}), "lijst a b");
    EXPECT_EQ(Invoke(recorder, *info.Find("zr_getpublicatie_detail"), {"1", "B"}), "detail 1 B");
    // An operation the interface does not know must raise an error and not fall through to one of
    // the two methods.
    EXPECT_THROW(Invoke(recorder, soap::Operation{"zr_other", {}}, {}), std::logic_error);
    // Too few arguments are refused before the call, as the method needs two.
    EXPECT_THROW(Invoke(recorder, *info.Find("zr_getpublicatie_lijst"), {"a"}), std::logic_error);
}

TEST(InterfaceInfoTest, PublishesTheNamesClientsCall) {
    const soap::InterfaceInfo& info = PublicatieZaroServiceInfo();
    EXPECT_EQ(info.name, "IPublicatieZaroService");
    EXPECT_EQ(info.ns, "urn:PublicatieZaroServiceIntf-IPublicatieZaroService");
    ASSERT_NE(info.Find("zr_getpublicatie_lijst"), nullptr);
    // The order counts as much as the names, because Invoke passes its arguments by position.
    EXPECT_EQ(info.Find("zr_getpublicatie_lijst")->parameters,
              (std::vector<std::string>{"PcsDatumVanaf", "PcsDatumTotMet"}));
    EXPECT_EQ(info.Find("zr_getpublicatie_detail")->parameters,
              (std::vector<std::string>{"PcsSleutel", "PcsModule"}));
    // The action is the namespace, a '#' and the operation name.
    EXPECT_EQ(info.SoapAction(*info.Find("zr_getpublicatie_detail")),
              "urn:PublicatieZaroServiceIntf-IPublicatieZaroService#zr_getpublicatie_detail");
}

}  // namespace
}  // namespace zr
