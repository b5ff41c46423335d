// Paise of an amount, the one rounding rule for money: the same answer from the back end's
// own helper and from SQL's paise(), against one table of tie cases that the page's tests
// read too.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <fstream>

#include "core/money.hpp"
#include "core/rows.hpp"
#include "support.hpp"

namespace ostrivel::testing {
namespace {

json tie_cases() {
  std::ifstream file(std::string(OSTRIVEL_TEST_CASES) + "/money_ties.json");
  EXPECT_TRUE(file) << "the shared table of tie cases";
  return file ? json::parse(file)["cases"] : json::array();
}

TEST(MoneyTies, PrintedPaiseMatchesEveryCase) {
  const json cases = tie_cases();
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases)
    EXPECT_EQ(money::printed_paise(c["amount"].get<double>()), c["paise"].get<money::Paise>()) << c.dump();
}

TEST(MoneyTies, SqlPaiseMatchesEveryCase) {
  const json cases = tie_cases();
  ASSERT_FALSE(cases.empty());
  SQLite::Database conn(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  add_reader_functions(conn);
  SQLite::Statement query(conn, "SELECT paise(?1)");
  for (const auto& c : cases) {
    query.reset();
    query.bind(1, c["amount"].get<double>());
    ASSERT_TRUE(query.executeStep());
    EXPECT_EQ(query.getColumn(0).getInt64(), c["paise"].get<money::Paise>()) << c.dump();
  }
}

}  // namespace
}  // namespace ostrivel::testing
