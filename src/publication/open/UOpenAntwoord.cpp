/*
 * Builds the open view's JSON answers and its problem documents, and maps the publication's
 * processing codes to HTTP statuses. Probleem fills in the title and hands its document to
 * JsonAntwoord, which serialises through JsonTekst, so errors and data are written by the same
 * rules.
 */
#include "publication/open/UOpenAntwoord.h"

namespace zr::open {

namespace {

std::string_view Titel(int status) {
    switch (status) {
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Error";
    }
}

}  // namespace

std::string JsonTekst(const nlohmann::ordered_json& document) {
    return document.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

TOpenAntwoord JsonAntwoord(int status, const nlohmann::ordered_json& document,
                           std::string_view type) {
    std::string tekst = JsonTekst(document);
    // JSON is UTF-8 by definition (RFC 8259): its media types take no charset parameter.
    return TOpenAntwoord{status, std::string(type), std::move(tekst)};
}

TOpenAntwoord Probleem(int status, std::string_view detail, std::optional<int> verwerkingscode) {
    nlohmann::ordered_json probleem = {
        {"type", "about:blank"}, {"title", Titel(status)}, {"status", status}, {"detail", detail}};
    if (verwerkingscode) probleem["verwerkingscode"] = *verwerkingscode;
    return JsonAntwoord(status, probleem, kProbleemJson);
}

int HttpStatus(int verwerkingscode) {
    switch (verwerkingscode) {
        case 0:
            return 200;
        case 300:
        case 711:
            return 400;
        case 700:
            return 404;
        // A code not listed here counts as a service that cannot serve, so a new client error
        // needs its own case.
        default:
            return 503;
    }
}

}  // namespace zr::open
