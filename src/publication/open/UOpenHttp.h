#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "publication/open/UOpenAntwoord.h"
#include "publication/open/UOpenDienst.h"

namespace zr::open {

// The version of the open view's API: the OpenAPI definition's info.version, sent with every
// answer as API-Version.
inline constexpr std::string_view kApiVersie = "1.0.0";

// The response headers a browser script of another site may read besides the safe ones.
inline constexpr std::string_view kZichtbareHeaders = "Content-Crs, API-Version, ETag, Link";

// A weak validator of `inhoud`, W/"<32 hex digits>": equal for equal bytes. Weak, as the items
// leave their time of writing out of it.
std::string Etag(std::string_view inhoud);

// Whether an If-None-Match field value names `etag`, compared weakly as RFC 9110 says for
// If-None-Match; "*" names every answer.
bool NoemtEtag(std::string_view ifNoneMatch, std::string_view etag);

// The answer to a CORS preflight (OPTIONS) of an open path: 204 allowing GET and HEAD from any
// origin with the request headers a cache revalidates with.
TOpenAntwoord Preflight();

// What every answer of the open view carries, whatever wrote it: API-Version; under /open/ the
// CORS headers; for GET and HEAD below 500 `Cache-Control: public, max-age=<maxAge>`, an ETag
// (the writer's own, or one over the body) and Vary (the writer's joined with the forwarding
// headers), and 304 without a body when the request's
// If-None-Match names that ETag; an answer of 500 and more `no-store`.
TOpenAntwoord Verstuur(const TOpenVerzoek& verzoek, TOpenAntwoord antwoord, int maxAge);

}  // namespace zr::open
