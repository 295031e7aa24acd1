/*
 * Keeps a shared count of body bytes within its limit, without a lock.
 */
#include "platform/http/RequestBody.h"

namespace zr::http {

bool BodyBudget::TryTake(std::size_t bytes) {
    std::size_t used = used_.load();
    do {
        // Subtracting avoids overflow: with limit 100 and 70 used, 30 fits, 31 does not.
        if (bytes > limit_ || used > limit_ - bytes) return false;
    } while (!used_.compare_exchange_weak(used, used + bytes));
    return true;
}

void BodyBudget::Give(std::size_t bytes) {
    used_.fetch_sub(bytes);
}

bool BodyCharge::Take(std::size_t bytes) {
    if (!budget_.TryTake(bytes)) {
        exhausted_ = true;
        return false;
    }
    taken_ += bytes;
    return true;
}

}  // namespace zr::http
