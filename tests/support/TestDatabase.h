#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "data/ConnectieSoorten.h"
#include "infrastructure/UConfiguratie.h"
#include "platform/db/Dataset.h"

namespace zr::test {

enum class Backend { Sqlite, Postgres, Odbc };

std::string BackendName(Backend b);  // "Sqlite", "Postgres", "Odbc"
// The driver kind a test database of the backend is configured as: SQLite, PGS, and the SQL
// Server kind for ODBC (which reaches the test PostgreSQL through its ODBC driver).
TConnectionKind KindOf(Backend b);
// SQLite always; PostgreSQL and ODBC-over-PostgreSQL when ZR_PG_HOST is set.
std::vector<Backend> AvailableBackends();
std::string BackendParamName(const ::testing::TestParamInfo<Backend>& info);

// A fresh database with the fixture schema (tests/fixtures/schema.sql)
// applied, in a private temporary folder. PostgreSQL databases are copied from a template that
// is built once per process; both are dropped again.
class TestDatabase {
  public:
    explicit TestDatabase(Backend backend);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    Backend backend() const { return backend_; }
    // A service entry whose connection settings reach this database.
    const zr::TWebService& Service() const { return service_; }
    // Runs one or more ';'-separated statements directly on the database (no parameters).
    void Exec(const std::string& sql) const;
    // A private temporary folder, removed with the database (also usable as a home folder).
    const std::filesystem::path& Folder() const { return folder_; }
    // "Driver=...\nHost=...\n..." lines of a KOLT.INI service section for this database, with
    // User and Password enciphered.
    std::string KoltIniSection() const;
    // A direct connection for checks.
    std::unique_ptr<zr::db::Connection> Connect() const;
    // A connection to this same PostgreSQL database natively or through ODBC, so both reads of
    // one row can be compared.
    std::unique_ptr<zr::db::Connection> ConnectThrough(Backend through) const;

  private:
    Backend backend_;
    std::filesystem::path folder_;
    std::string name_;  // database name (PostgreSQL) or file path (SQLite)
    zr::TWebService service_;
    // The PostgreSQL connection Exec reuses (opened on first use), so a test that inserts row by
    // row does not pay a server connection per statement.
    struct ExecSession;
    mutable std::unique_ptr<ExecSession> execSession_;
    mutable std::mutex execMutex_;
};

// The statements of the fixture schema, in order (split on ';' at line end).
std::vector<std::string> SchemaStatements();

// A test on a fresh database of the test PostgreSQL server, reached as `backend` (PostgreSQL
// itself or ODBC), with one connection open; skipped where no server runs.
template <Backend backend>
class ServerDatabaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (AvailableBackends().size() == 1) GTEST_SKIP() << "no PostgreSQL (ZR_PG_HOST)";
        database_ = std::make_unique<TestDatabase>(backend);
        connection_ = database_->Connect();
    }

    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<zr::db::Connection> connection_;
};

}  // namespace zr::test
