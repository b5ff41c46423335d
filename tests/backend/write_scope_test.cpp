// The writes of a derived table's filing stand or fall together: a scope of its own or a
// savepoint inside the caller's transaction, rolled back when left without its commit or
// when the commit fails, and never leaving half its writes to the caller's commit when
// its own undoing fails.
#include "db/derived/write_scope.hpp"
#include "clock_and_log.hpp"
#include "support.hpp"

namespace ostrivel::testing {
namespace {

class WriteScopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    conn_.exec(
        "PRAGMA foreign_keys = ON; CREATE TABLE kept (v INTEGER);"
        "CREATE TABLE owner (id INTEGER PRIMARY KEY);"
        "CREATE TABLE owned (owner_id INTEGER REFERENCES owner (id) DEFERRABLE INITIALLY DEFERRED)");
  }
  std::int64_t count(const char* table) {
    return conn_.execAndGet(std::string("SELECT COUNT(*) FROM ") + table).getInt64();
  }
  bool in_transaction() { return sqlite3_get_autocommit(conn_.getHandle()) == 0; }

  TempDir dir_;
  SQLite::Database conn_{(dir_.path() / "scope.db").string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE};
};

TEST_F(WriteScopeTest, OnItsOwnItsWritesStandWithTheCommitAndGoWithout) {
  {
    db::WriteScope scope(conn_, "filing");
    conn_.exec("INSERT INTO kept VALUES (1)");
  }
  EXPECT_EQ(count("kept"), 0);
  EXPECT_FALSE(in_transaction());
  {
    db::WriteScope scope(conn_, "filing");
    conn_.exec("INSERT INTO kept VALUES (1)");
    scope.commit();
  }
  EXPECT_EQ(count("kept"), 1);
}

TEST_F(WriteScopeTest, ACommitThatFailsIsRolledBack) {
  CapturedLog log(log::kDb);
  {
    db::WriteScope scope(conn_, "filing");
    conn_.exec("INSERT INTO kept VALUES (1); INSERT INTO owned VALUES (7)");  // no owner 7: refused at the commit
    EXPECT_THROW(scope.commit(), SQLite::Exception);
    EXPECT_TRUE(in_transaction());  // a refused COMMIT leaves the transaction open
  }
  EXPECT_FALSE(in_transaction());
  EXPECT_EQ(count("kept"), 0);
  EXPECT_EQ(count("owned"), 0);
  EXPECT_TRUE(log.errors().empty());
}

TEST_F(WriteScopeTest, InsideATransactionOnlyItsOwnWritesGo) {
  conn_.exec("BEGIN");
  conn_.exec("INSERT INTO kept VALUES (1)");
  {
    db::WriteScope scope(conn_, "filing");
    conn_.exec("INSERT INTO kept VALUES (2)");
  }
  ASSERT_TRUE(in_transaction());
  conn_.exec("COMMIT");
  EXPECT_EQ(conn_.execAndGet("SELECT group_concat(v) FROM kept").getString(), "1");
}

// The savepoint is gone (a statement inside released it): its writes cannot be undone
// alone, so the caller's transaction goes with them and its commit fails.
TEST_F(WriteScopeTest, ASavepointThatCannotBeRolledBackToTakesTheCallersTransactionWithIt) {
  CapturedLog log(log::kDb);
  conn_.exec("BEGIN");
  conn_.exec("INSERT INTO kept VALUES (1)");
  {
    db::WriteScope scope(conn_, "filing");
    conn_.exec("INSERT INTO kept VALUES (2); RELEASE filing");
  }
  EXPECT_FALSE(in_transaction());
  EXPECT_THROW(conn_.exec("COMMIT"), SQLite::Exception);
  EXPECT_EQ(count("kept"), 0);
  EXPECT_EQ(log.errors(),
            (std::vector<std::string>{"Could not undo filing: ROLLBACK TO filing failed: no such savepoint: filing"}));
}

// A transaction already ended inside the scope: nothing is left to undo, and that is told.
TEST_F(WriteScopeTest, ARollbackThatFailsIsLogged) {
  CapturedLog log(log::kDb);
  {
    db::WriteScope scope(conn_, "filing");
    conn_.exec("INSERT INTO kept VALUES (1); COMMIT");
  }
  EXPECT_EQ(log.errors(), (std::vector<std::string>{"Could not undo filing: ROLLBACK failed: cannot rollback - no "
                                                    "transaction is active"}));
}

}  // namespace
}  // namespace ostrivel::testing
