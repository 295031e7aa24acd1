#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/db/Dataset.h"
#include "platform/db/Utf16.h"
#include "support/TestDatabase.h"

namespace zr::db {
namespace {

using test::Backend;
using test::TestDatabase;

std::string Repeat(std::string_view piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// Texts through ODBC arrive as the native PostgreSQL read gives them, whatever their length
// and characters: a VARCHAR filled to its limit with multi-byte characters (two, three and four
// bytes, the last a pair of UTF-16 units), a 1 MB text with a character on an odd byte offset at
// every piece boundary, an empty text and NULL.
TEST(OdbcTextTest, TextsArriveAsTheNativeReadGivesThem) {
    if (test::AvailableBackends().size() == 1) GTEST_SKIP() << "no PostgreSQL (ZR_PG_HOST)";
    const TestDatabase database(Backend::Odbc);
    database.Exec("CREATE TABLE T_TEKST (DNKEY INTEGER, DVKORT VARCHAR(100), DVLANG TEXT)");
    const struct {
        int key;
        std::string kort;
        std::string lang;
    } rows[] = {
        {1, "Laan van " + Repeat("\xC3\xAB", 70) + Repeat("x", 10), "kort"},
        {2, Repeat("\xE2\x82\xAC", 50) + Repeat("\xF0\x9F\x8F\xA0", 50),
         "a" + Repeat("\xC3\xAB\xE2\x82\xAC\xF0\x9F\x8F\xA0z", 100'000)},
        {3, "", ""},
    };
    for (const auto& row : rows) {
        database.Exec("INSERT INTO T_TEKST VALUES (" + std::to_string(row.key) + ", '" + row.kort +
                      "', '" + row.lang + "')");
    }
    database.Exec("INSERT INTO T_TEKST VALUES (4, NULL, NULL)");

    const auto native = database.ConnectThrough(Backend::Postgres);
    const auto odbc = database.ConnectThrough(Backend::Odbc);
    Dataset viaNative("native");
    Dataset viaOdbc("odbc");
    viaNative.Attach(native.get());
    viaOdbc.Attach(odbc.get());
    const std::string sql = "select DNKEY, DVKORT, DVLANG from T_TEKST order by DNKEY";
    viaNative.Open(sql);
    viaOdbc.Open(sql);
    ASSERT_EQ(viaOdbc.RecordCount(), 4u);
    for (; !viaNative.Eof(); viaNative.Next(), viaOdbc.Next()) {
        const long long key = viaNative.FieldByName("DNKEY").AsInteger();
        ASSERT_EQ(viaOdbc.FieldByName("DNKEY").AsInteger(), key);
        for (const char* column : {"DVKORT", "DVLANG"}) {
            const Field n = viaNative.FieldByName(column);
            const Field o = viaOdbc.FieldByName(column);
            EXPECT_EQ(o.IsNull(), n.IsNull()) << key << column;
            EXPECT_TRUE(o.AsString() == n.AsString())
                << key << column << ": " << o.AsString().size() << " bytes via ODBC, "
                << n.AsString().size() << " natively";
        }
    }
    viaNative.First();
    EXPECT_EQ(viaNative.FieldByName("DVKORT").AsString(), rows[0].kort);
}

}  // namespace
}  // namespace zr::db
