#pragma once

#include "platform/soap/SoapInterface.h"
#include "platform/soap/SoapRequest.h"

namespace zr::soap {

// Reads a document/literal wrapped call, SOAP 1.1 only: the Body's first element is the wrapper
// named after the operation in the interface's namespace, and its children are the parameters,
// qualified in that namespace, each once, in any order; xsi:type on them is ignored. Throws
// Fault(Client), always in SOAP 1.1, naming the expected element for an envelope that is not
// SOAP 1.1's, a missing wrapper or one outside the namespace, and a parameter that is unknown,
// outside the namespace, repeated or missing; the load checks and the SOAPAction check are the
// rpc reader's.
SoapCall ParseLiteralRequest(const InterfaceInfo& info, const SoapHttpRequest& request);

}  // namespace zr::soap
