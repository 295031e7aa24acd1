#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "platform/soap/SoapDispatcher.h"

namespace zr::open {

using TOpenAntwoord = soap::HttpAnswer;

inline constexpr std::string_view kJson = "application/json";
inline constexpr std::string_view kGeoJson = "application/geo+json";
inline constexpr std::string_view kOpenApi = "application/vnd.oai.openapi+json;version=3.0";
inline constexpr std::string_view kProbleemJson = "application/problem+json";
inline constexpr std::string_view kSchemaJson = "application/schema+json";
inline constexpr std::string_view kJsonLd = "application/ld+json";
inline constexpr std::string_view kAtom = "application/atom+xml";
inline constexpr std::string_view kHtml = "text/html";

// `document` as compact UTF-8 JSON, as every JSON answer writes it; texts that are not valid
// UTF-8 are written with U+FFFD in place of the broken bytes.
std::string JsonTekst(const nlohmann::ordered_json& document);

// `document` as UTF-8 JSON; texts that are not valid UTF-8 are written with U+FFFD in place of
// the broken bytes rather than failing the answer.
TOpenAntwoord JsonAntwoord(int status, const nlohmann::ordered_json& document,
                           std::string_view type);

// An RFC 9457 problem: type about:blank, the status's own title, `detail` for the client and,
// when the refusal came from the publication's checks, its processing code.
TOpenAntwoord Probleem(int status, std::string_view detail,
                       std::optional<int> verwerkingscode = std::nullopt);

// The HTTP status a processing code of the publication answers in the open view: 0 is 200,
// a period the checks refuse 400, a case that does not exist 404, a service that cannot serve
// (set-up, database version, settings) 503.
int HttpStatus(int verwerkingscode);

}  // namespace zr::open
