/*
 * Tests the database fixture itself on each available backend: creation with the schema, isolation
 * between two instances, removal at the end of their life, and the connection settings meant for
 * the service. Rows go in through Exec and are read back through a Dataset attached to a
 * connection from Connect. A separate test checks how the schema files are cut into statements.
 */
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "infrastructure/UBexLib.h"

namespace zr::test {
namespace {

class TestDatabaseTest : public ::testing::TestWithParam<Backend> {};

TEST_P(TestDatabaseTest, HoldsTheFixtureSchemaAndIsPrivate) {
    // Declared outside the block so that the path is still known once both databases are
    // destroyed, which must remove the folder.
    std::filesystem::path folder;
    {
        TestDatabase first(GetParam());
        TestDatabase second(GetParam());
        folder = first.Folder();
        EXPECT_TRUE(std::filesystem::is_directory(folder));
        EXPECT_NE(first.Folder(), second.Folder());
        first.Exec(
            "INSERT INTO TBPROCEDURES (DNKEY, DVPROCNAAM) VALUES (1, 'a');"
            "INSERT INTO TBPROCEDURES (DNKEY, DVPROCNAAM) VALUES (2, 'b')");
        const auto connection = first.Connect();
        db::Dataset ds("TblTemp");
        ds.Attach(connection.get());
        ds.Open("select count(*) as N from TBPROCEDURES");
        EXPECT_EQ(ds.FieldByName("N").AsInteger(), 2);
        ds.Open("select * from TBINITIALISATIE");
        EXPECT_TRUE(ds.HasField("DVSECTIE"));

        const auto other = second.Connect();
        // The same dataset now reads the second database; a count of 0 shows that the two rows
        // went to the first only.
        ds.Attach(other.get());
        ds.Open("select count(*) as N from TBPROCEDURES");
        EXPECT_EQ(ds.FieldByName("N").AsInteger(), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_P(TestDatabaseTest, DescribesItsConnectionForTheService) {
    const TestDatabase database(GetParam());
    const TWebService& service = database.Service();
    const std::string section = database.KoltIniSection();
    EXPECT_NE(section.find("Driver=" + service.Driver + "\n"), std::string::npos) << section;
    EXPECT_NE(section.find("Database=" + service.Database + "\n"), std::string::npos) << section;
    // The password must appear as Encrypt gives it under CredentialKey, never as plain text. The
    // newline makes the match run to the end of the value.
    EXPECT_NE(section.find("Password=" + Encrypt(service.Password, CredentialKey()) + "\n"),
              std::string::npos)
        << section;
    EXPECT_EQ(section.find("Password=" + service.Password + "\n"), std::string::npos) << section;
    switch (GetParam()) {
        case Backend::Sqlite:
            EXPECT_EQ(service.Driver, "SQLite");
            EXPECT_TRUE(std::filesystem::path(service.Database).is_absolute());
            EXPECT_TRUE(std::filesystem::exists(service.Database));
            break;
        case Backend::Postgres:
            EXPECT_EQ(service.Driver, "PGS");
            EXPECT_EQ(service.UserRaw, service.User);
            break;
        case Backend::Odbc:
            EXPECT_EQ(service.Driver, "sql");
            EXPECT_EQ(service.OdbcDriver, "PostgreSQL Unicode");
            EXPECT_EQ(service.Instance, "");
            break;
    }
}

// A backend that AvailableBackends does not return gets no test here at all, rather than a skipped
// one.
INSTANTIATE_TEST_SUITE_P(Backends, TestDatabaseTest, ::testing::ValuesIn(AvailableBackends()),
                         BackendParamName);

TEST(SchemaStatementsTest, SplitsTheFixtureFilesIntoStatements) {
    const std::vector<std::string> statements = SchemaStatements();
    ASSERT_FALSE(statements.empty());
    for (const std::string& statement : statements) {
        // A semicolon at a line end separates statements, so finding one inside means that two
        // were left joined.
        EXPECT_EQ(statement.find(";\n"), std::string::npos) << statement;
        EXPECT_NE(statement.find_first_not_of(" \t\r\n"), std::string::npos);
    }
}

}  // namespace
}  // namespace zr::test
