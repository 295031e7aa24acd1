/*
 * Gives each test a throwaway database with the schema of schema.sql and a service entry that
 * describes how to reach it. On SQLite this is a file in a temporary folder; for the Postgres and
 * Odbc backends it is a database on the test server, copied from a template that the process
 * builds once. Exec runs set-up statements over a session of its own through libpq or sqlite3,
 * while Connect goes through the connect string and connection class of the service. The
 * destructor ends that session before it drops the database and removes the folder.
 */
#include "support/TestDatabase.h"

#include <libpq-fe.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "data/UConnectionAlgemeen.h"
#include "infrastructure/UBexLib.h"

namespace zr::test {

namespace {

constexpr const char* kPassword = "secret";

// A variable that is set but empty counts as not set, so an empty ZR_PG_PORT still gives 5432 and
// does not make std::stoi throw.
std::string Env(const char* name, const char* fallback = "") {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

// A service entry for the test PostgreSQL, reached natively or through its ODBC driver.
zr::TWebService PgService(Backend through, const std::string& database) {
    zr::TWebService service;
    service.Driver = std::string(SoortVan(KindOf(through))->driverTeksten[0]);
    service.Database = database;
    service.User = service.UserRaw = Env("ZR_PG_USER");
    service.Password = kPassword;
    service.Port = std::stoi(Env("ZR_PG_PORT", "5432"));
    if (through == Backend::Postgres) {
        service.Host = Env("ZR_PG_HOST");
    } else {
        // psqlODBC always asks for port 5432; the socket folder holds a link under that name.
        service.OdbcDriver = "PostgreSQL Unicode";
        service.Host = Env("ZR_PG_SOCKET");
    }
    return service;
}

// The connect string the service builds for the entry of a backend, with its user and password.
std::string ConnectStringOf(Backend backend, const zr::TWebService& service,
                            ConnectieParameters& parameters) {
    // The parameters go back to the caller because ConnectThrough needs the engine from them;
    // PgConnectString uses the string alone.
    if (!ZetConnectieParameters(service, KindOf(backend), parameters)) {
        throw std::invalid_argument("no connection for Driver=" + service.Driver);
    }
    return ConnectString(parameters, service.UserRaw, service.Password);
}

std::string PgConnectString(const std::string& database) {
    ConnectieParameters parameters;
    return ConnectStringOf(Backend::Postgres, PgService(Backend::Postgres, database), parameters);
}

struct PgCloser {
    void operator()(PGconn* c) const { PQfinish(c); }
};
using PgConnection = std::unique_ptr<PGconn, PgCloser>;

PgConnection PgConnect(const std::string& database) {
    // Owned before the status is looked at: libpq wants PQfinish for a failed connection too, and
    // its error message is read from that same object.
    PgConnection connection(PQconnectdb(PgConnectString(database).c_str()));
    if (PQstatus(connection.get()) != CONNECTION_OK) {
        throw std::runtime_error("cannot connect to PostgreSQL database " + database + ": " +
                                 PQerrorMessage(connection.get()));
    }
    // Drops server notices, such as the one DROP DATABASE IF EXISTS gives for a name that does not
    // exist; libpq would print them to stderr.
    PQsetNoticeProcessor(
        connection.get(), [](void*, const char*) {}, nullptr);
    return connection;
}

void PgExec(PGconn* connection, const std::string& sql) {
    PGresult* result = PQexec(connection, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    // Copied before PQclear, which frees the text together with the result.
    const std::string message = PQresultErrorMessage(result);
    PQclear(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY) {
        throw std::runtime_error("PostgreSQL: " + message + "[" + sql + "]");
    }
}

// Opens a connection per call to a database other than the one being made or dropped, as
// PostgreSQL does not drop the database a session is connected to. Pass one statement at a time:
// several in one PQexec form a transaction, in which CREATE and DROP DATABASE are refused.
void PgMaintenance(const std::string& sql) {
    PgExec(PgConnect(Env("ZR_PG_DB", "postgres")).get(), sql);
}

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};

using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;

// Test databases need no durability: no disk sync per statement.
SqliteHandle SqliteOpen(const std::string& file) {
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite can hand out a handle even when opening fails. Taking it over first gets it closed on
    // the throw, after its message has been read.
    SqliteHandle db(raw);
    if (rc != SQLITE_OK) {
        throw std::runtime_error("cannot open " + file + ": " + sqlite3_errmsg(raw));
    }
    // Waits up to 10 seconds for a lock held by another connection instead of failing at once with
    // a busy error. The WAL mode below lets readers go on while one connection writes.
    sqlite3_busy_timeout(raw, 10'000);
    sqlite3_exec(raw, "PRAGMA journal_mode = WAL; PRAGMA synchronous = OFF", nullptr, nullptr,
                 nullptr);
    return db;
}

void SqliteExec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is allocated by SQLite, so it is copied and then given back with
        // sqlite3_free before the throw.
        const std::string message = error != nullptr ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("SQLite: " + message + " [" + sql + "]");
    }
}

// Puts back the semicolons that SchemaStatements takes off, so the whole schema can go out in one
// call.
std::string SchemaScript() {
    std::string script;
    for (const std::string& statement : SchemaStatements()) script += statement + ";\n";
    return script;
}

// Databases left behind by test processes that died before their clean-up ran: the name
// carries the process id, and a process that no longer exists will not drop them.
void DropOrphans() {
    const PgConnection connection = PgConnect(Env("ZR_PG_DB", "postgres"));
    PGresult* result =
        PQexec(connection.get(), "select datname from pg_database where datname like 'zr\\_t%'");
    std::vector<std::string> orphans;
    for (int row = 0; row < PQntuples(result); ++row) {
        const std::string name = PQgetvalue(result, row, 0);
        static const std::regex kOwnName("zr_(tpl|t)_([0-9]{1,9})(_[0-9]+)?");
        std::smatch match;
        // A template name has no counter and a test database must have one: zr_tpl_123 and
        // zr_t_123_4 go on, zr_tpl_123_4 and zr_t_123 are left alone. At most nine digits keep the
        // process id within range, and a name that matches needs no quoting in the DROP below.
        if (!std::regex_match(name, match, kOwnName) || (match[1] == "tpl") == match[3].matched) {
            continue;
        }
        const pid_t pid = static_cast<pid_t>(std::stol(match[2]));
        // Signal 0 sends nothing and only asks whether the process exists. Only ESRCH counts as
        // gone: EPERM means that it runs under another user. Process id 0 is kept out because kill
        // takes it for the caller's own process group.
        if (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH) orphans.push_back(name);
    }
    PQclear(result);
    for (const std::string& name : orphans) {
        PgExec(connection.get(), "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
    }
}

// The template database of this process, built from the schema on first use and dropped at exit.
class PgTemplate {
  public:
    static const std::string& Name() {
        // A local static, so threads that come here together wait for one build. When the
        // constructor throws, the next call tries again.
        static PgTemplate instance;
        return instance.name_;
    }
    ~PgTemplate() {
        // An exception that left this destructor would end the process, so a failed drop is only
        // reported.
        try {
            PgMaintenance("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
        } catch (const std::exception& e) {
            std::cerr << "cannot drop " << name_ << ": " << e.what() << '\n';
        }
    }

  private:
    PgTemplate() : name_("zr_tpl_" + std::to_string(::getpid())) {
        DropOrphans();
        // DropOrphans keeps names with the id of a living process, and this process has that id. A
        // template left by an earlier process with the same id, or by a failed first try, is
        // therefore dropped here.
        PgMaintenance("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
        PgMaintenance("CREATE DATABASE " + name_ + " TEMPLATE template0 ENCODING 'UTF8'");
        // The connection is a temporary that closes at the end of this line. It must not stay
        // open: PostgreSQL refuses to copy a template database while another session is connected
        // to it.
        PgExec(PgConnect(name_).get(), SchemaScript());
    }
    std::string name_;
};

std::mutex& CreationMutex() {
    static std::mutex mutex;
    return mutex;
}

std::filesystem::path MakeTempFolder() {
    // mkdtemp replaces the six X characters in place, so it needs a writable string of our own,
    // which afterwards holds the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "zr-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder from " + pattern);
    }
    return pattern;
}

// True for empty text and for lines that are blank or start with two dashes. A comment followed by
// a statement is false, so it stays with that statement; a block comment counts as a statement.
bool BlankOrComment(const std::string& statement) {
    std::istringstream lines(statement);
    for (std::string line; std::getline(lines, line);) {
        const auto first = line.find_first_not_of(" \t\r");
        if (first != std::string::npos && line.compare(first, 2, "--") != 0) return false;
    }
    return true;
}

}  // namespace

std::string BackendName(Backend b) {
    switch (b) {
        case Backend::Sqlite:
            return "Sqlite";
        case Backend::Postgres:
            return "Postgres";
        case Backend::Odbc:
            break;
    }
    return "Odbc";
}

// Odbc maps to the SQL Server kind although a PostgreSQL server is behind it: PgService takes the
// driver text of that kind and names the PostgreSQL ODBC driver with it.
TConnectionKind KindOf(Backend b) {
    switch (b) {
        case Backend::Sqlite:
            return TConnectionKind::ckSqlite;
        case Backend::Postgres:
            return TConnectionKind::ckPgs;
        case Backend::Odbc:
            break;
    }
    return TConnectionKind::ckSqlServer;
}

// SQLite is always there; the two backends on the PostgreSQL server come together, once ZR_PG_HOST
// is filled.
std::vector<Backend> AvailableBackends() {
    std::vector<Backend> backends{Backend::Sqlite};
    if (!Env("ZR_PG_HOST").empty()) {
        backends.push_back(Backend::Postgres);
        backends.push_back(Backend::Odbc);
    }
    return backends;
}

std::string BackendParamName(const ::testing::TestParamInfo<Backend>& info) {
    return BackendName(info.param);
}

// Splits by line: a statement ends where the last character of a line, blanks aside, is a
// semicolon, which is left out. A semicolon in the middle of a line does not split, so "a; b;" on
// one line stays one statement.
std::vector<std::string> SchemaStatements() {
    const std::filesystem::path file =
        std::filesystem::path(ZR_SOURCE_DIR) / "tests" / "fixtures" / "schema.sql";
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    std::vector<std::string> statements;
    std::string statement;
    for (std::string line; std::getline(in, line);) {
        // A file with Windows line ends leaves a carriage return here, which would hide the
        // closing semicolon.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto last = line.find_last_not_of(" \t");
        if (last != std::string::npos && line[last] == ';') {
            statement += line.substr(0, last);
            if (!BlankOrComment(statement)) statements.push_back(statement);
            statement.clear();
        } else {
            statement += line + '\n';
        }
    }
    // Keeps a last statement that has no semicolon, and drops comments at the end of the file.
    if (!BlankOrComment(statement)) statements.push_back(statement);
    return statements;
}

TestDatabase::TestDatabase(Backend backend) : backend_(backend), folder_(MakeTempFolder()) {
    static std::atomic<int> counter{0};
    service_.Omschrijving = "Testdatabase";
    service_.DllBestand = "Zr_Publicatie.so";
    service_.Naam = "Zr_Publicatie";
    service_.Dll = (folder_ / service_.DllBestand).string();
    service_.Section = "Zr_Publicatie";
    service_.Password = kPassword;
    // As for an entry read from KOLT.INI; the login memory is left out, so that a test may copy
    // the entry and spoil its login without pausing the others.
    service_.VersieRij = std::make_shared<zr::SchrijfGeheugen>();
    // A constructor that throws gets no destructor call, so the folder made above is removed in
    // the handler.
    try {
        if (backend == Backend::Sqlite) {
            name_ = (folder_ / "zr.db").string();
            // One transaction: the schema is written with one sync instead of one per table.
            SqliteExec(SqliteOpen(name_).get(), "BEGIN;\n" + SchemaScript() + "COMMIT;\n");
            service_.Driver = std::string(SoortVan(KindOf(backend))->driverTeksten[0]);
            service_.Database = name_;
            service_.Port = 1521;
            return;
        }
        // DropOrphans reads this form back, for instance zr_t_4711_3 for the third server database
        // of process 4711. Change the two together.
        name_ = "zr_t_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
        {
            // Also covers the first PgTemplate::Name call, which builds the template. Nothing on
            // that path may take this mutex again.
            const std::lock_guard lock(CreationMutex());
            PgMaintenance("CREATE DATABASE " + name_ + " TEMPLATE " + PgTemplate::Name());
        }
        // Copied field by field, so that the section, the library and the VersieRij set above stay
        // as they are.
        const zr::TWebService server = PgService(backend, name_);
        service_.Driver = server.Driver;
        service_.Database = server.Database;
        service_.User = server.User;
        service_.UserRaw = server.UserRaw;
        service_.Host = server.Host;
        service_.Port = server.Port;
        service_.OdbcDriver = server.OdbcDriver;
    } catch (...) {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        throw;
    }
}

TestDatabase::~TestDatabase() {
    // Comes first, so that the SQLite file is closed before its folder goes and our own session is
    // gone before the database is dropped.
    execSession_.reset();
    if (backend_ != Backend::Sqlite) {
        try {
            PgMaintenance("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
        } catch (const std::exception& e) {
            std::cerr << "cannot drop " << name_ << ": " << e.what() << '\n';
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

// Only the handle of the database's own backend is filled; the other stays null.
struct TestDatabase::ExecSession {
    SqliteHandle sqlite;
    PgConnection postgres;
};

// Keeps one session for all calls, under a lock, so session settings and temporary tables last
// from one call to the next. When a PostgreSQL connection breaks, the statement running on it
// throws and the next call opens a new one.
void TestDatabase::Exec(const std::string& sql) const {
    const std::lock_guard lock(execMutex_);
    if (backend_ == Backend::Sqlite) {
        if (!execSession_)
            execSession_ = std::make_unique<ExecSession>(ExecSession{SqliteOpen(name_), {}});
        SqliteExec(execSession_->sqlite.get(), sql);
        return;
    }
    if (!execSession_ || PQstatus(execSession_->postgres.get()) != CONNECTION_OK) {
        execSession_ = std::make_unique<ExecSession>(ExecSession{{}, PgConnect(name_)});
    }
    PgExec(execSession_->postgres.get(), sql);
}

// ServiceHome looks this exact text up in KOLT.INI to replace it, so the lines and their order
// must be the same on each call as in the file.
std::string TestDatabase::KoltIniSection() const {
    const std::uint16_t key = zr::CredentialKey();
    std::string text = "Driver=" + service_.Driver + "\n";
    text += "Host=" + service_.Host + "\n";
    text += "Port=" + std::to_string(service_.Port) + "\n";
    text += "Instance=" + service_.Instance + "\n";
    text += "Database=" + service_.Database + "\n";
    if (!service_.OdbcDriver.empty()) text += "OdbcDriver=" + service_.OdbcDriver + "\n";
    text += "User=" + zr::Encrypt(service_.UserRaw, key) + "\n";
    text += "Password=" + zr::Encrypt(service_.Password, key) + "\n";
    return text;
}

std::unique_ptr<zr::db::Connection> TestDatabase::Connect() const {
    return ConnectThrough(backend_);
}

std::unique_ptr<zr::db::Connection> TestDatabase::ConnectThrough(Backend through) const {
    // Refuses a mix in either direction. A PostgreSQL database passes for both Postgres and Odbc,
    // whichever of the two it was made for.
    if ((through == Backend::Sqlite) != (backend_ == Backend::Sqlite)) {
        throw std::invalid_argument("a SQLite database is reached only through SQLite");
    }
    zr::TWebService service = service_;
    // The stored entry describes the route the database was made for, so the entry for the asked
    // route is built anew from the name.
    if (through != Backend::Sqlite) service = PgService(through, name_);
    ConnectieParameters parameters;
    const std::string connectString = ConnectStringOf(through, service, parameters);
    if (parameters.engine != zr::db::Engine::Odbc) {
        return zr::db::Connection::Open(parameters.engine, connectString);
    }
    // ODBC drivers switch the process locale while they connect: one connect at a time.
    static std::mutex odbcConnect;
    const std::lock_guard lock(odbcConnect);
    return zr::db::Connection::Open(parameters.engine, connectString);
}

}  // namespace zr::test

// The PostgreSQL ODBC driver keeps a few hundred bytes of every failed statement's error record;
// the leak checker of sanitized test runs is told that this is the driver's, not ours.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer looks this function up by its C name and leaves out leaks whose stack passes
    // through the library named here.
    return "leak:psqlodbcw.so\n";
}
