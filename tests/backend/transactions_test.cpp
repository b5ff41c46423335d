// Transactions on the one stored file: two processes writing it queue for each other
// within the busy timeout, and whatever a command leaves open, the next starts clean.
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "sales_fixture.hpp"

namespace ostrivel::testing {
namespace {

class TransactionsTest : public SalesTest {
 protected:
  // Alternating bills and a report over this year and the next (whose whole days are filed,
  // so it writes too); the number of refused calls.
  int write_in_turns(DbState& state, int rounds) {
    int refused = 0;
    const std::string bill_args = args(bill(json::array({line(kTea, 1, 20)}), 20));
    const json range = {{"from", "2026-01-01"}, {"to", "2027-12-31"}, {"limit", 5}};
    for (int i = 0; i < rounds; ++i) {
      if (!invoke_command(command_table(), state, "sales_create", json::parse(bill_args)).ok) ++refused;
      if (!invoke_command(command_table(), state, "reports_top_products", range).ok) ++refused;
    }
    return refused;
  }
};

// The desktop program and the browser bridge on one data folder: every write of each
// waits for the other's instead of being refused as "database is locked".
TEST_F(TransactionsTest, TwoProcessesWritingOneFileRefuseNothing) {
  constexpr int kRounds = 150;
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto other = app_setup(data_dir());
    char byte = 'r';
    if (!other || write(ready[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1) _exit(255);
    _exit(std::min(write_in_turns(**other, kRounds), 254));
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ASSERT_EQ(write(go[1], &byte, 1), 1);
  const int refused_here = write_in_turns(db(), kRounds);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "calls refused in the other process";
  EXPECT_EQ(refused_here, 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(DISTINCT invoice_number) FROM sales"), 2 * kRounds);
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products WHERE id = 1"), 50 - 2 * kRounds);
  for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
}

// A body whose COMMIT fails and that lets the transaction be: the next command is not
// refused with "cannot start a transaction within a transaction", and what the failed
// body wrote is gone.
TEST_F(TransactionsTest, ATransactionLeftOpenByAFailedCommitEndsWithItsCommand) {
  exec_raw(
      "CREATE TABLE notes_parent (id INTEGER PRIMARY KEY);"
      "CREATE TABLE notes (parent_id INTEGER REFERENCES notes_parent(id) DEFERRABLE INITIALLY DEFERRED)");
  CapturedLog db_log(log::kDb);
  auto failed = db().with_connection([](SQLite::Database& conn) -> Result<Null> {
    conn.exec("BEGIN IMMEDIATE");
    conn.exec("INSERT INTO notes (parent_id) VALUES (7)");
    conn.exec("COMMIT");  // refused at commit: the transaction stays open
    return nullptr;
  });
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "FOREIGN KEY constraint failed");
  EXPECT_EQ(db_log.texts(spdlog::level::warn),
            (std::vector<std::string>{"Rolled back a transaction a command left open"}));

  ok("settings_set_multiple", R"({"settings":{"shop_name":"Island Stores"}})");
  sell(bill(json::array({line(kTea, 1, 20)}), 20));
  EXPECT_EQ(scalar_text("SELECT value FROM settings WHERE key = 'shop_name'"), "Island Stores");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM notes"), 0);
}

}  // namespace
}  // namespace ostrivel::testing
