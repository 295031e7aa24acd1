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

    OutgoingResponse Handle(const IncomingRequest& request) const override;

  private:
    const Router& router_;
    const std::vector<const ExtensionLibrary*> libraries_;
};

}  // namespace zr::http
