#pragma once

#include "platform/db/Dataset.h"

namespace zr {

// Closes a borrowed dataset when the scope ends, also when an error passes through.
class SluitBijEinde {
  public:
    explicit SluitBijEinde(db::Dataset& dataset) : dataset_(dataset) {}
    ~SluitBijEinde() { dataset_.Close(); }
    SluitBijEinde(const SluitBijEinde&) = delete;
    SluitBijEinde& operator=(const SluitBijEinde&) = delete;

  private:
    db::Dataset& dataset_;
};

}  // namespace zr
