/*
 * Checks which class the dispatcher gives a request before it is carried out. A Router built from
 * the library's name and the loaded service library go into an ExtensionDispatcher, and Classify
 * is asked about one request at a time. No request is executed.
 */
#include "platform/http/ExtensionDispatcher.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/http/ExtensionLibrary.h"
#include "platform/http/Router.h"

namespace zr::http {
namespace {

// The service library's own classes, with its heavy open-data calls counted per client; asking
// for a class needs no initialised library.
TEST(ExtensionDispatcher, CountsTheHeavyOpenDataCallsPerClientAndNoSoapCall) {
    const auto library = ExtensionLibrary::Load(ZR_SERVICE_LIBRARY);
    const Router router({"Zr_Publicatie"});
    // The dispatcher gets a plain pointer, so the library is declared before it and outlives it.
    const ExtensionDispatcher dispatcher(router, {library.get()});
    struct Case {
        const char* method;
        const char* target;
        const char* soapAction;
        RequestClass kind;
    };
    // A list of items and the feed count per client, with or without the library name in front of
    // the path. A single item is light, a SOAP call is heavy but not counted per client, and the
    // WSDL is answered inline.
    const Case cases[] = {
        {"GET", "/open/v1/collections/publicaties/items?limit=10", nullptr,
         RequestClass::HeavyPerClient},
        {"GET", "/Zr_Publicatie.dll/open/v1/feed.atom", nullptr, RequestClass::HeavyPerClient},
        {"GET", "/open/v1/collections/publicaties/items/B-1", nullptr, RequestClass::Light},
        {"POST", "/soap/IPublicatieZaroService",
         "\"urn:PublicatieZaroServiceIntf-IPublicatieZaroService#zr_getpublicatie_lijst\"",
         RequestClass::Heavy},
        {"GET", "/wsdl/IPublicatieZaroService", nullptr, RequestClass::Inline},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        IncomingRequest request;
        request.method = c.method;
        request.target = c.target;
        request.host = "h";
        // Without a SOAPAction the field keeps its default, since a string cannot be assigned from
        // a null pointer.
        if (c.soapAction != nullptr) request.soapAction = c.soapAction;
        EXPECT_EQ(dispatcher.Classify(request), c.kind);
    }
}

}  // namespace
}  // namespace zr::http
