#pragma once

#include <vector>

#include "platform/http/ExtensionLibrary.h"
#include "platform/http/RequestHandler.h"
#include "platform/http/Router.h"

namespace zr::http {

// Routes each request to one of the loaded service libraries.
class ExtensionDispatcher : public RequestHandler {
  public:
    // libraries[i] serves the router's name i; both are borrowed.
    ExtensionDispatcher(const Router& router, std::vector<const ExtensionLibrary*> libraries);

    // The library's class; its heavy calls under /open/ count per client.
    RequestClass Classify(const IncomingRequest& request) const noexcept override;
    bool Handle(const IncomingRequest& request, ResponseWriter& writer) const override;

  private:
    struct Forwarded {
        const ExtensionLibrary* library;
        ExtensionRequest request;  // borrows from the incoming request
    };
    Forwarded Forward(const IncomingRequest& request) const;

    const Router& router_;
    const std::vector<const ExtensionLibrary*> libraries_;
};

}  // namespace zr::http
