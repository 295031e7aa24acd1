#include "platform/http/ExtensionDispatcher.h"

#include <stdexcept>

namespace zr::http {

ExtensionDispatcher::ExtensionDispatcher(const Router& router,
                                         std::vector<const ExtensionLibrary*> libraries)
    : router_(router), libraries_(std::move(libraries)) {}

OutgoingResponse ExtensionDispatcher::Handle(const IncomingRequest& request) const {
    Route route = router_.Select(request.target);
    if (route.service >= libraries_.size()) {
        throw std::logic_error("the router names a service that is not loaded");
    }
    ExtensionRequest forwarded;
    forwarded.method = request.method;
    forwarded.scriptName = std::move(route.scriptName);
    forwarded.pathInfo = std::move(route.pathInfo);
    forwarded.query = std::move(route.query);
    forwarded.host = request.host;
    forwarded.contentType = request.contentType;
    forwarded.soapAction = request.soapAction;
    forwarded.body = request.body;
    return libraries_[route.service]->Handle(forwarded);
}

}  // namespace zr::http
