/*
 * Sends a ready answer with its exact length, skipping the body when Start fails.
 */
#include "platform/http/RequestHandler.h"

namespace zr::http {

bool WriteWhole(ResponseWriter& writer, const OutgoingResponse& response) {
    return writer.Start(response.status, response.contentType, response.headers,
                        response.body.size()) &&
           writer.Write(response.body);
}

}  // namespace zr::http
