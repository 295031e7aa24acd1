/*
 * Exercises the lending of pooled database connections through MaakConnectie, on the available
 * backends. A lease is a smart pointer whose deleter carries the pool, so the tests return a
 * connection by ending its scope or calling reset, and reach the pool's counts through that
 * deleter. They cover reuse, idle closing, replacement of a dead connection, a changed login, and
 * connections that must not be lent again after a timeout or an open transaction.
 */
#include "data/UConnectiePool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LogVanger.h"
#include "data/UConnectionAlgemeen.h"
#include "platform/db/Dataset.h"
#include "support/TestDatabase.h"

namespace zr {
namespace {

using test::Backend;

// The log lines without their time stamps.
std::vector<std::string> Regels(const std::string& tekst) {
    std::vector<std::string> regels;
    std::istringstream in(tekst);
    for (std::string regel; std::getline(in, regel);) {
        // Cutting at the unit name drops whatever precedes it, so two runs can be compared; lines
        // without that name are left out.
        const auto bron = regel.find("UConnectionAlgemeen");
        if (bron != std::string::npos) regels.push_back(regel.substr(bron));
    }
    return regels;
}

// Gives the first field of the first row as text, so callers compare counts with "0" and not with
// a number.
std::string Waarde(db::Connection& connection, const std::string& sql) {
    db::Dataset dataset("Controle");
    dataset.Attach(&connection);
    dataset.Open(sql);
    return dataset.Fields(0).AsString();
}

class PoolTest : public ::testing::TestWithParam<Backend> {
  protected:
    PoolTest() : db_(GetParam()) {}

    GeleendeConnectie Leen(const TWebService& service) {
        TConnectionKind kind = TConnectionKind::ckOnbekend;
        GeleendeConnectie connection = MaakConnectie(service, kind);
        // A failed expectation does not stop the test, so a null lease still reaches the caller.
        EXPECT_NE(connection, nullptr);
        return connection;
    }

    // The server process of a PostgreSQL connection, natively or through ODBC.
    std::string ServerProces(db::Connection& connection) {
        return Waarde(connection, "select pg_backend_pid()");
    }

    // Makes the pooled connection unusable the way the world does: the server ends its session,
    // or the SQLite file is replaced by another one.
    void Breek(db::Connection& connection) {
        if (GetParam() == Backend::Sqlite) {
            const auto bestand = db_.Service().Database;
            const std::string nieuw = bestand + ".nieuw";
            // The connection is a temporary that closes at the end of this statement, before its
            // file is renamed.
            db::Connection::Open(db::Engine::Sqlite, "db=\"" + nieuw + "\"")
                ->Execute("create table MERKTEKEN (X integer)");
            // The idle connection keeps the old file's journal open; the new file gets its own.
            std::filesystem::remove(bestand + "-wal");
            std::filesystem::remove(bestand + "-shm");
            std::filesystem::rename(nieuw, bestand);
            return;
        }
        const std::string pid = ServerProces(connection);
        db_.Exec("select pg_terminate_backend(" + pid + ")");
        // pg_terminate_backend only signals the process, so its end is awaited: at most 500 rounds
        // with 10 ms of sleep, some five seconds.
        for (int i = 0; i < 500; ++i) {
            auto controle = db_.Connect();
            if (Waarde(*controle, "select count(*) from pg_stat_activity where pid = " + pid) ==
                "0") {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // FAIL returns from this helper only; the calling test runs on.
        FAIL() << "server process " << pid << " did not end";
    }

    test::TestDatabase db_;
};

TEST_P(PoolTest, LendsTheSameConnectionAgainWithTheSameLogLines) {
    std::vector<std::string> eerste;
    // Kept only to compare addresses; it is not dereferenced after the lease has ended.
    db::Connection* gebruikt = nullptr;
    {
        test::LogVanger log(9);
        GeleendeConnectie connection = Leen(db_.Service());
        gebruikt = connection.get();
        eerste = Regels(log.Tekst());
    }
    test::LogVanger log(9);
    GeleendeConnectie connection = Leen(db_.Service());
    EXPECT_EQ(connection.get(), gebruikt);
    EXPECT_EQ(Regels(log.Tekst()), eerste);
    EXPECT_EQ(Waarde(*connection, "select count(*) from TBINITIALISATIE"), "0");

    // Holding the pool separately lets its counts be read after the lease is given back.
    const auto pool = connection.get_deleter().pool;
    EXPECT_EQ(pool->Uitgeleend(), 1u);
    EXPECT_EQ(ConnectiePoolStand().uitgeleend, 1u);
    connection.reset();
    ASSERT_EQ(pool->Ongebruikt(), 1u);
    EXPECT_EQ(pool->Uitgeleend(), 0u);
    EXPECT_EQ(ConnectiePoolStand().ongebruikt, 1u);
    // The argument is a moment: connections idle since before it are closed. This one was returned
    // just now, so a limit one second ago keeps it, and a limit kPoolRusttijd ahead closes it.
    pool->SluitOngebruiktSinds(std::chrono::steady_clock::now() - std::chrono::seconds(1));
    EXPECT_EQ(pool->Ongebruikt(), 1u);
    pool->SluitOngebruiktSinds(std::chrono::steady_clock::now() + kPoolRusttijd);
    EXPECT_EQ(pool->Ongebruikt(), 0u);
}

TEST_P(PoolTest, ReplacesAConnectionThatNoLongerAnswersWithoutAWord) {
    std::string proces;
    {
        GeleendeConnectie connection = Leen(db_.Service());
        if (GetParam() != Backend::Sqlite) proces = ServerProces(*connection);
        Breek(*connection);
    }
    test::LogVanger log(9);
    GeleendeConnectie connection = Leen(db_.Service());
    EXPECT_FALSE(log.Bevat("fout met het maken van een connectie")) << log.Tekst();
    // The same number of lines as a plain successful call: driver text, "maak connectie" and "open
    // connectie".
    EXPECT_EQ(Regels(log.Tekst()).size(), 3u) << log.Tekst();
    if (GetParam() == Backend::Sqlite) {
        // MERKTEKEN exists only in the file that took the old one's place, so the query succeeds
        // only on a newly opened connection.
        EXPECT_EQ(Waarde(*connection, "select count(*) from MERKTEKEN"), "0");
    } else {
        EXPECT_NE(ServerProces(*connection), proces);
    }
}

TEST_P(PoolTest, AnotherLoginDrainsThePoolAndAnIdenticalReloadKeepsIt) {
    GeleendeConnectie geleend = Leen(db_.Service());
    const auto pool = geleend.get_deleter().pool;
    // The first lease is still out, so this one needs a second connection, which then becomes the
    // idle one.
    Leen(db_.Service()).reset();
    EXPECT_EQ(pool->Ongebruikt(), 1u);

    TWebService herladen = db_.Service();
    herladen.Omschrijving = "Andere omschrijving";
    // The temporary lease goes back at the end of the statement, which brings the idle count to
    // one again.
    EXPECT_EQ(Leen(herladen).get_deleter().pool, pool);
    EXPECT_EQ(pool->Ongebruikt(), 1u);

    TWebService ander = db_.Service();
    ander.Password += "-nieuw";  // the test servers let any password in
    GeleendeConnectie nieuw = Leen(ander);
    EXPECT_NE(nieuw.get_deleter().pool, pool);
    EXPECT_EQ(pool->Ongebruikt(), 0u);
    // This connection was lent before the login changed; on its return the old pool does not keep
    // it.
    geleend.reset();
    EXPECT_EQ(pool->Ongebruikt(), 0u);
}

TEST_P(PoolTest, AConnectionDroppedAfterATimeoutLeavesThePool) {
    std::shared_ptr<TConnectiePool> pool;
    {
        GeleendeConnectie connection = Leen(db_.Service());
        pool = connection.get_deleter().pool;
        connection->Drop("no answer within the statement timeout");
    }
    EXPECT_EQ(pool->Ongebruikt(), 0u);
    EXPECT_EQ(pool->Uitgeleend(), 0u);
    GeleendeConnectie connection = Leen(db_.Service());
    EXPECT_FALSE(connection->Dropped());
}

TEST_P(PoolTest, AConnectionLeftInATransactionIsNotLentAgain) {
    if (GetParam() == Backend::Odbc) {
        GTEST_SKIP() << "ODBC connections run in autocommit and cannot hold a transaction open";
    }
    std::shared_ptr<TConnectiePool> pool;
    {
        GeleendeConnectie connection = Leen(db_.Service());
        pool = connection.get_deleter().pool;
        connection->Execute("begin");
        // Without this check a "begin" without effect would make the rest of the test meaningless.
        ASSERT_TRUE(connection->InTransaction());
    }
    EXPECT_EQ(pool->Ongebruikt(), 0u);
    GeleendeConnectie connection = Leen(db_.Service());
    EXPECT_FALSE(connection->InTransaction());
}

INSTANTIATE_TEST_SUITE_P(Backends, PoolTest, ::testing::ValuesIn(test::AvailableBackends()),
                         test::BackendParamName);

}  // namespace
}  // namespace zr
