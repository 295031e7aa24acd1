#pragma once

// The one fixture of the detail tests: a fixture database on one backend with a home whose
// KOLT.INI connects to it, and the detail operation run by a fresh worker.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/db/Dataset.h"
#include "publication/detail/UDetailOperatie.h"
#include "support/TestDatabase.h"
#include "support/TestWorker.h"

namespace zr::test::detail {

class DetailTest : public ::testing::TestWithParam<Backend> {
  protected:
    DetailTest() { Nieuw(); }

    // Starts again on an empty fixture database, for a test of several independent cases.
    void Nieuw() {
        home_.reset();
        db_ = std::make_unique<TestDatabase>(GetParam());
        home_ = std::make_unique<TestHome>(*db_, 4);
    }

    // The response document of the detail operation.
    std::string Detail(std::string_view sleutel = "123", std::string_view module = "B") {
        return TDetailOperatie(*MaakWorker()).Voer(sleutel, module);
    }
    // Replaces every row of the setting `item` by one of `soort` (see ZetInstelling).
    void Instelling(std::string_view sectie, std::string_view item, std::string_view soort,
                    std::optional<std::string> waarde) {
        Db().Exec("DELETE FROM TBINITIALISATIE WHERE DVITEM = " + db::QuotedStr(item));
        ZetInstelling(Db(), sectie, item, soort, std::move(waarde));
    }

    const TestDatabase& Db() const { return *db_; }
    const TestHome& Home() const { return *home_; }

  private:
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<TestHome> home_;
};

}  // namespace zr::test::detail
