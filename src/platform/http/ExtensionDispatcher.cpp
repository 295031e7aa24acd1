/*
 * Carries each request from the host to the service library that its target names. Classify and
 * Handle both go through Forward, which asks the router for a service index and rebuilds the
 * request in the library's terms. Nothing is kept between the two calls, so the routing is done
 * anew in each.
 */
#include "platform/http/ExtensionDispatcher.h"

#include <stdexcept>

namespace zr::http {

namespace {

constexpr std::string_view kOpenPath = "/open/";

}  // namespace

ExtensionDispatcher::ExtensionDispatcher(const Router& router,
                                         std::vector<const ExtensionLibrary*> libraries)
    : router_(router), libraries_(std::move(libraries)) {}

ExtensionDispatcher::Forwarded ExtensionDispatcher::Forward(const IncomingRequest& request) const {
    Route route = router_.Select(request.target);
    // The index is valid only if the router's names and libraries_ were built in the same order;
    // this catches a list that is too short, not one in another order.
    if (route.service >= libraries_.size()) {
        throw std::logic_error("the router names a service that is not loaded");
    }
    Forwarded out{libraries_[route.service], {}};
    ExtensionRequest& forwarded = out.request;
    forwarded.method = request.method;
    forwarded.scriptName = std::move(route.scriptName);
    forwarded.pathInfo = std::move(route.pathInfo);
    forwarded.query = std::move(route.query);
    forwarded.host = request.host;
    forwarded.contentType = request.contentType;
    forwarded.soapAction = request.soapAction;
    forwarded.body = request.body;
    forwarded.peerAddress = request.peerAddress;
    forwarded.peerPort = request.peerPort;
    // A pointer to the caller's headers: the result must not outlive request.
    forwarded.headers = &request.headers;
    forwarded.version = request.version;
    return out;
}

RequestClass ExtensionDispatcher::Classify(const IncomingRequest& request) const noexcept {
    try {
        const Forwarded forwarded = Forward(request);
        const RequestClass kind = forwarded.library->Classify(forwarded.request);
        // The open-data view is public; SOAP calls come from the municipality's web site only.
        if (kind == RequestClass::Heavy && forwarded.request.pathInfo.starts_with(kOpenPath)) {
            return RequestClass::HeavyPerClient;
        }
        return kind;
    } catch (...) {
        // A routing error is hidden here but not lost: Handle routes again and lets the exception
        // through.
        return RequestClass::Light;
    }
}

bool ExtensionDispatcher::Handle(const IncomingRequest& request, ResponseWriter& writer) const {
    const Forwarded forwarded = Forward(request);
    return forwarded.library->Handle(forwarded.request, writer);
}

}  // namespace zr::http
