#pragma once

#include <exception>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/Dataset.h"

namespace zr {

// The steps that decide whether a case lists a published procedure, read for all cases of a
// case query in one statement per kind of step instead of one per case. The database orders
// each statement by the case key first and then as the single case's statement would, so the
// first row of a key is the row that statement returned first; values are converted when asked
// for, so a value that does not convert fails at the case it belongs to.
class TProcedureStappen {
  public:
    // For these case keys (named by `sleutelkolom` in the step table): the first open step in
    // use without condition by deadline, and for the cases whose open step names no procedure,
    // the first handled step by descending sequence number. A statement that fails counts as
    // "no step", as it did for a single case. `dataset` is closed afterwards.
    void LeesHuidig(db::Dataset& dataset, std::string_view sleutelkolom,
                    const std::vector<long long>& sleutels);
    // For the keys read by LeesHuidig that have a current procedure: their first step (by key)
    // of one of the `procedures`. A failing statement is kept and thrown by Gepubliceerd, where
    // a single case's statement would have failed.
    void LeesGepubliceerd(db::Dataset& dataset, std::string_view sleutelkolom,
                          const std::vector<long long>& procedures);

    // The procedure of the case's open step, else of its handled step; 0 when there is none.
    // Throws ConversionError for a procedure key that is not an integer.
    long long Huidig(long long sleutel) const;
    // Whether the case has a step of a published procedure; `procedure` receives that step's
    // procedure key, nullopt when it is NULL.
    bool Gepubliceerd(long long sleutel, std::optional<long long>& procedure) const;

  private:
    using Eerste = std::unordered_map<long long, db::Value>;  // first row's procedure per key
    std::vector<long long> sleutels_;
    Eerste open_;
    Eerste afgehandeld_;
    Eerste gepubliceerd_;
    std::exception_ptr fout_;  // of the published-step statement
};

}  // namespace zr
