#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zr::soap {

inline constexpr const char* kEnvelope11Ns = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr const char* kEnvelope12Ns = "http://www.w3.org/2003/05/soap-envelope";
inline constexpr const char* kEncodingNs = "http://schemas.xmlsoap.org/soap/encoding/";
inline constexpr const char* kXsdNs = "http://www.w3.org/2001/XMLSchema";
inline constexpr const char* kXsiNs = "http://www.w3.org/2001/XMLSchema-instance";

// One RPC operation: all parameters and the result ("return") are strings.
struct Operation {
    std::string name;
    std::vector<std::string> parameters;  // in declaration order
};

// An invokable interface as it is published: its name, its operation namespace and operations.
struct InterfaceInfo {
    std::string name;
    std::string ns;
    std::vector<Operation> operations;

    const Operation* Find(std::string_view operationName) const;  // nullptr when unknown
    std::string SoapAction(const Operation& operation) const { return ns + "#" + operation.name; }
};

}  // namespace zr::soap
