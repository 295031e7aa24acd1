/*
 * Builds errors from a message, a dataset name and a statement, and checks that what() joins them
 * as name, colon, message and bracketed statement. An empty part takes its colon or brackets with
 * it, and each part stays readable by itself.
 */
#include "platform/db/DbError.h"

#include <gtest/gtest.h>

namespace zr::db {
namespace {

TEST(DbErrorTest, JoinsTheMessageWithWhereItHappened) {
    const struct {
        const char* message;
        const char* dataset;
        const char* statement;
        const char* what;
    } cases[] = {
        {"no such table: X", "TblTbWorker", "select * from X",
         "TblTbWorker: no such table: X [select * from X]"},
        {"no such table: X", "", "insert into X values (1)",
         "no such table: X [insert into X values (1)]"},
        {"dataset is not open", "TblInstel", "", "TblInstel: dataset is not open"},
        {"no connection", "", "", "no connection"},
    };
    for (const auto& c : cases) {
        const DbError error(c.message, c.dataset, c.statement);
        EXPECT_STREQ(error.what(), c.what);
        EXPECT_EQ(error.Message(), c.message);
        EXPECT_EQ(error.DatasetName(), c.dataset);
        EXPECT_EQ(error.Statement(), c.statement);
    }
    const ConversionError conversion("'abc' is not a valid integer value for field 'DNKEY'");
    // This error is built from a message alone, so what() has nothing to add to it.
    EXPECT_EQ(conversion.Message(), conversion.what());
}

}  // namespace
}  // namespace zr::db
