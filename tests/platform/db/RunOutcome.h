#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/db/QueryRunner.h"

// One statement's outcome on a connection, to compare two ways of running it.
namespace zr::db::test_outcome {

inline std::string Shown(const Value& value) {
    struct {
        std::string operator()(std::monostate) const { return "NULL"; }
        std::string operator()(const std::string& v) const { return "text '" + v + "'"; }
        std::string operator()(long long v) const { return "integer " + std::to_string(v); }
        std::string operator()(double v) const { return "double " + std::to_string(v); }
        std::string operator()(DateTime v) const { return "date " + std::to_string(v.days); }
    } show;
    return std::visit(show, value);
}

// The same variant holding the same value; NaN equals NaN.
inline bool Same(const Value& a, const Value& b) {
    if (a.index() != b.index()) return false;
    if (const auto* x = std::get_if<double>(&a)) {
        const double y = std::get<double>(b);
        return (std::isnan(*x) && std::isnan(y)) || *x == y;
    }
    return a == b;
}

// What one run gives: the rows, or the error's message.
struct Outcome {
    ResultSet rows;
    long long changed = 0;
    std::string error;
};

template <typename Runner>
Outcome RunWith(Runner run, Connection& connection, const std::string& sql, const Params& params,
                bool withRows) {
    Outcome outcome;
    try {
        outcome.changed = run(connection, sql, params, withRows ? &outcome.rows : nullptr);
    } catch (const DbError& e) {
        outcome.error = e.Message();
    }
    return outcome;
}

inline void ExpectSame(const Outcome& reference, const Outcome& own, const std::string& what) {
    EXPECT_EQ(own.error, reference.error) << what;
    if (!reference.error.empty()) return;  // what was read before the failure does not count
    EXPECT_EQ(own.changed, reference.changed) << what;
    EXPECT_EQ(own.rows.names, reference.rows.names) << what;
    ASSERT_EQ(own.rows.rows, reference.rows.rows) << what;
    ASSERT_EQ(own.rows.cells.size(), reference.rows.cells.size()) << what;
    for (std::size_t i = 0; i < own.rows.cells.size(); ++i) {
        EXPECT_TRUE(Same(own.rows.cells[i], reference.rows.cells[i]))
            << what << ", cell " << i << ": " << Shown(own.rows.cells[i]) << " instead of "
            << Shown(reference.rows.cells[i]);
    }
}

}  // namespace zr::db::test_outcome
