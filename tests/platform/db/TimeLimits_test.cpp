#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/db/Connection.h"
#include "platform/db/QueryRunner.h"
#include "support/TestDatabase.h"

namespace zr::db {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Limits of a few seconds; a bound holds when it is met within this margin (a loaded machine).
constexpr TimeLimits kShort{2s, 1s};
constexpr auto kMargin = 10s;

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// A TCP port that takes connections into its kernel backlog and never answers them: what a
// frozen server looks like to a client that logs on.
class SilentListener {
  public:
    SilentListener() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (socket_ < 0 || bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(socket_, 16) != 0 ||
            getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("no listening socket");
        }
        port_ = ntohs(address.sin_port);
    }
    ~SilentListener() { ::close(socket_); }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    int Port() const { return port_; }

  private:
    int socket_;
    int port_ = 0;
};

struct Engines {
    Engine engine;
    const char* name;
};
constexpr Engines kServerEngines[] = {{Engine::Postgres, "PostgreSQL"}, {Engine::Odbc, "ODBC"}};

// A connect string to the test server's own database, which holds no tables of the service.
std::string ToTestServer(Engine engine) {
    if (engine == Engine::Postgres) {
        return "host=" + Env("ZR_PG_HOST") + " port=" + Env("ZR_PG_PORT") +
               " dbname=" + Env("ZR_PG_DB") + " user=" + Env("ZR_PG_USER");
    }
    return "DRIVER={PostgreSQL Unicode};SERVER=" + Env("ZR_PG_SOCKET") +
           ";DATABASE=" + Env("ZR_PG_DB") + ";UID=" + Env("ZR_PG_USER") + ";PWD=x";
}

class TimeLimitsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (Env("ZR_PG_HOST").empty()) GTEST_SKIP() << "no PostgreSQL (ZR_PG_HOST)";
    }
};

TEST_F(TimeLimitsTest, ALogonToAServerThatNeverAnswersRunsOutOfTheConnectTimeout) {
    const SilentListener silent;
    const std::string port = std::to_string(silent.Port());
    for (const Engines& e : kServerEngines) {
        const std::string target =
            e.engine == Engine::Postgres
                ? "host=127.0.0.1 port=" + port + " dbname=x user=zr"
                : "DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=" + port +
                      ";DATABASE=x;UID=zr;PWD=x";
        const auto start = Clock::now();
        try {
            Connection::Open(e.engine, target, kShort);
            ADD_FAILURE() << e.name << ": logged on to a silent port";
        } catch (const TimeoutError& error) {
            EXPECT_NE(std::string(error.what()).find("connect timeout of 2 s"), std::string::npos)
                << e.name << ": " << error.what();
        } catch (const DbError& error) {
            // psqlODBC reports libpq's text without a timeout state.
            EXPECT_NE(std::string(error.what()).find("timeout expired"), std::string::npos)
                << e.name << ": " << error.what();
        }
        EXPECT_LT(Clock::now() - start, kShort.connect + kMargin) << e.name;
    }
}

// The server's statement_timeout (PostgreSQL) and the driver's query timeout (ODBC) end a
// statement that runs too long; the connection is dropped and refuses every later statement.
TEST_F(TimeLimitsTest, AStatementPastTheStatementTimeoutFailsAndDropsTheConnection) {
    for (const Engines& e : kServerEngines) {
        const auto connection = Connection::Open(e.engine, ToTestServer(e.engine), kShort);
        ResultSet rows;
        db::Run(*connection, "select 1", {}, &rows);
        ASSERT_TRUE(connection->Answers("select 1")) << e.name;

        const auto start = Clock::now();
        EXPECT_THROW(db::Run(*connection, "select pg_sleep(30)", {}, nullptr), TimeoutError)
            << e.name;
        EXPECT_LT(Clock::now() - start, kShort.statement + kMargin) << e.name;
        EXPECT_TRUE(connection->Dropped()) << e.name;
        EXPECT_FALSE(connection->Answers("select 1")) << e.name;
        EXPECT_TRUE(connection->InTransaction()) << e.name << ": a pool would take it back";
        try {
            db::Run(*connection, "select 1", {}, &rows);
            ADD_FAILURE() << e.name << ": a dropped connection ran a statement";
        } catch (const DbError& error) {
            EXPECT_NE(std::string(error.what()).find("statement timeout of 1 s"), std::string::npos)
                << e.name << ": " << error.what();
        }
    }
}

// A server process that is stopped answers nothing, not even its own statement_timeout: the
// client's deadline ends the wait. Only this test's own server process is stopped, so the shared
// test server goes on serving the other tests.
TEST_F(TimeLimitsTest, AStatementOnAFrozenServerProcessEndsAtTheClientsDeadline) {
    const auto connection =
        Connection::Open(Engine::Postgres, ToTestServer(Engine::Postgres), kShort);
    ResultSet rows;
    db::Run(*connection, "select pg_backend_pid()", {}, &rows);
    const auto backend = static_cast<pid_t>(std::get<long long>(rows.cells.at(0)));
    ASSERT_EQ(kill(backend, SIGSTOP), 0) << "cannot stop the server process " << backend;
    const auto start = Clock::now();
    try {
        db::Run(*connection, "select 1", {}, &rows);
        ADD_FAILURE() << "a stopped server answered";
    } catch (const TimeoutError& error) {
        EXPECT_NE(std::string(error.what())
                      .find("no answer from the database within the "
                            "statement timeout of 1 s"),
                  std::string::npos)
            << error.what();
    }
    const auto took = Clock::now() - start;
    kill(backend, SIGCONT);
    EXPECT_GE(took, kShort.statement);
    EXPECT_LT(took, kShort.statement + kClientGrace + kMargin);
    EXPECT_TRUE(connection->Dropped());
    EXPECT_FALSE(connection->Answers("select 1"));
}

// The logon sets the statement timeout on the server; without limits the server keeps its own.
TEST_F(TimeLimitsTest, TheServerKeepsTheStatementTimeoutOfTheLogon) {
    const struct {
        TimeLimits limits;
        const char* shown;
    } cases[] = {{kShort, "1s"}, {TimeLimits{}, "0"}};
    for (const auto& c : cases) {
        const auto connection =
            Connection::Open(Engine::Postgres, ToTestServer(Engine::Postgres), c.limits);
        ResultSet rows;
        db::Run(*connection, "show statement_timeout", {}, &rows);
        EXPECT_EQ(std::get<std::string>(rows.cells.at(0)), c.shown);
    }
}

}  // namespace
}  // namespace zr::db
