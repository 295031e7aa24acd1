#pragma once

#include <stdexcept>
#include <string>

namespace zr::soap {

enum class SoapVersion { Soap11, Soap12 };

// Who is to blame: the sender (a malformed or unanswerable request) or the service.
enum class FaultCode { Client, Server };

// A request the SOAP layer refuses; becomes a fault answer with the given HTTP status.
class Fault : public std::runtime_error {
  public:
    Fault(FaultCode code, const std::string& message, int httpStatus = 500)
        : std::runtime_error(message), code_(code), httpStatus_(httpStatus) {}

    FaultCode Code() const { return code_; }
    int HttpStatus() const { return httpStatus_; }

  private:
    FaultCode code_;
    int httpStatus_;
};

}  // namespace zr::soap
