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
    Fault(FaultCode code, const std::string& message, int httpStatus = 500,
          SoapVersion version = SoapVersion::Soap11)
        : std::runtime_error(message), code_(code), httpStatus_(httpStatus), version_(version) {}

    FaultCode Code() const { return code_; }
    int HttpStatus() const { return httpStatus_; }
    // The SOAP version the answer is written in: the request's, once its envelope is known.
    SoapVersion Version() const { return version_; }

  private:
    FaultCode code_;
    int httpStatus_;
    SoapVersion version_;
};

}  // namespace zr::soap
