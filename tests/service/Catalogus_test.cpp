// Every column of every table and view the service reads, on a whole list and the detail of
// cases of every module of the demo municipality, is in the catalogue --check verifies. SQLite's
// authorizer sees each column each statement reads, whatever its text.
#include "data/UCatalogus.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <utility>

#include "service/PublicatieZaroServiceImpl.h"
#include "service/ServiceHome.h"

namespace zr {
namespace {

// SQLite calls the authorizer on the thread that prepares the statement, so each insert and the
// final check take this lock.
std::mutex gReadsMutex;
// Holds upper-cased table and column names; as a set it counts a column once, however many
// statements read it.
std::set<std::pair<std::string, std::string>> gReads;

// Only records, and returns SQLITE_OK for each action, so the watched statements compile as they
// would without it.
int Authorize(void*, int action, const char* table, const char* column, const char*, const char*) {
    // A table name shorter than seven characters is compared whole, as substr clamps its length.
    // SQLite's own sqlite_ tables are skipped.
    if (action == SQLITE_READ && table != nullptr && column != nullptr &&
        std::string_view(table).substr(0, 7) != "sqlite_") {
        std::string upper = table;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        std::string name = column;
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const std::lock_guard lock(gReadsMutex);
        gReads.emplace(upper, name);
    }
    return SQLITE_OK;
}

int WatchConnection(sqlite3* db, char**, const sqlite3_api_routines*) {
    sqlite3_set_authorizer(db, &Authorize, nullptr);
    return SQLITE_OK;
}

// The comparison is exact, so it relies on both sides being upper case. The first object with the
// table's name decides.
bool InCatalogue(const std::string& table, const std::string& column) {
    for (const TCatalogusObject& object : Catalogus()) {
        if (object.naam != table) continue;
        return std::find(object.kolommen.begin(), object.kolommen.end(), column) !=
               object.kolommen.end();
    }
    return false;
}

TEST(Catalogus, HoldsEveryColumnTheListAndTheDetailsOfEveryModuleRead) {
    test::TestDatabase db(test::Backend::Sqlite);
    const auto demo = db.Folder() / "demo.db";
    const std::string command = std::string("/usr/bin/python3 ") + ZR_SOURCE_DIR +
                                "/demo/make_demo_db.py --until 2026-12-18 " + demo.string() +
                                " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    test::ServiceHome home(db, 0, "urn:t", "Driver=SQLite\nDatabase=" + demo.string() + "\n");
    // SQLite runs this hook for connections opened from here on, so it has to be registered before
    // the first service call.
    ASSERT_EQ(sqlite3_auto_extension(reinterpret_cast<void (*)()>(&WatchConnection)), SQLITE_OK);

    const std::string lijst = TPublicatieZaroService(test::kServiceDll)
                                  .zr_getpublicatie_lijst("2026-09-01", "2026-12-31");
    std::set<char> modules;
    const std::regex entry("<Module>(\\w)</Module>.*?<Zaaknummer>(\\d+)</Zaaknummer>");
    for (auto it = std::sregex_iterator(lijst.begin(), lijst.end(), entry);
         it != std::sregex_iterator() && modules.size() < 5; ++it) {
        const std::string module = (*it)[1];
        // Only the first case found of a module gets a detail call; insert reports false for a
        // module already seen.
        if (!modules.insert(module[0]).second) continue;
        const std::string detail =
            TPublicatieZaroService(test::kServiceDll).zr_getpublicatie_detail((*it)[2], module);
        EXPECT_NE(detail.find("<Verwerkingscode>0<"), std::string::npos) << detail;
    }
    // The hook is process-wide: left in place, it would also watch the connections of tests that
    // run later.
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&WatchConnection));
    EXPECT_EQ(modules.size(), 5u) << lijst.substr(0, 2000);

    const std::lock_guard lock(gReadsMutex);
    // Without this floor the loop below would pass on an empty set if the authorizer had never
    // run.
    EXPECT_GT(gReads.size(), 50u);
    for (const auto& [table, column] : gReads) {
        EXPECT_TRUE(InCatalogue(table, column)) << table << "." << column;
    }
}

}  // namespace
}  // namespace zr
