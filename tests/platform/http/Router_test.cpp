/*
 * Feeds request targets to a router and checks how each is split into a service index, a script
 * name, a path and a query. The index refers to the order of the names given to the constructor,
 * so that order matters in every expectation. Each table row pins all four fields.
 */
#include "platform/http/Router.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zr::http {
namespace {

struct RouteCase {
    const char* target;
    std::size_t service;
    const char* scriptName;
    const char* pathInfo;
    const char* query;
};

TEST(Router, SelectsTheLibraryByTheFirstPathSegment) {
    const Router router({"Zr_Publicatie", "Other"});
    // An unnamed library also gives index 0, so scriptName tells the cases apart: it is empty then
    // and the whole path stays in pathInfo. "/OTHER" gives index 1 and keeps the caller's
    // spelling.
    const RouteCase cases[] = {
        {"/soap/IPublicatieZaroService", 0, "", "/soap/IPublicatieZaroService", ""},
        {"/Zr_Publicatie.dll/soap/IPublicatieZaroService", 0, "/Zr_Publicatie.dll",
         "/soap/IPublicatieZaroService", ""},
        {"/zr_publicatie/wsdl/IPublicatieZaroService", 0, "/zr_publicatie",
         "/wsdl/IPublicatieZaroService", ""},
        {"/ZR_PUBLICATIE.DLL", 0, "/ZR_PUBLICATIE.DLL", "", ""},
        {"/Zr_Publicatie.so/", 0, "/Zr_Publicatie.so", "/", ""},
        {"/Other.so/soap", 1, "/Other.so", "/soap", ""},
        {"/OTHER", 1, "/OTHER", "", ""},
        {"/Other/wsdl?service=x&y", 1, "/Other", "/wsdl", "service=x&y"},
        {"http://example.org:8080/Other/soap", 1, "/Other", "/soap", ""},
        // A longer segment, an empty extension or a bare dot names no library.
        {"/Otherwise/soap", 0, "", "/Otherwise/soap", ""},
        {"/Other./soap", 0, "", "/Other./soap", ""},
        {"/", 0, "", "/", ""},
        {"/?wsdl", 0, "", "/", "wsdl"},
        {"", 0, "", "", ""},
        {"*", 0, "", "*", ""},
        {"http://example.org", 0, "", "", ""},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.target);
        const Route route = router.Select(c.target);
        EXPECT_EQ(route.service, c.service);
        EXPECT_EQ(route.scriptName, c.scriptName);
        EXPECT_EQ(route.pathInfo, c.pathInfo);
        EXPECT_EQ(route.query, c.query);
    }
}

TEST(Router, PrefersTheFirstOfTwoNamesThatBothMatch) {
    const Router router({"a", "A"});
    // Names match regardless of case, so both fit; index 0 wins although "A" is the exact
    // spelling.
    EXPECT_EQ(router.Select("/A/x").service, 0u);
}

TEST(Router, NeedsAService) {
    EXPECT_THROW(Router({}), std::invalid_argument);
}

}  // namespace
}  // namespace zr::http
