#pragma once
// The writes of a derived table's filing, which stand or fall together.
#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <string>
#include <utility>

#include "core/log.hpp"

namespace ostrivel::db {

// Writes that stand or fall together: a transaction of their own, begun IMMEDIATE so that
// another process's write is waited out, or a savepoint inside the caller's transaction.
// Left without commit(), or when the commit fails, everything is rolled back. When a
// savepoint cannot be rolled back to, its writes cannot be undone alone: the caller's
// whole transaction is rolled back with them, so that its COMMIT fails rather than keeping
// half of them. A rollback that fails is logged.
class WriteScope {
 public:
  WriteScope(SQLite::Database& conn, std::string name)
      : conn_(conn), name_(std::move(name)), own_(sqlite3_get_autocommit(conn.getHandle()) != 0) {
    conn_.exec(own_ ? std::string("BEGIN IMMEDIATE") : "SAVEPOINT " + name_);
  }
  WriteScope(const WriteScope&) = delete;
  WriteScope& operator=(const WriteScope&) = delete;
  ~WriteScope() {
    if (done_) return;
    if (own_) {
      run("ROLLBACK");
    } else if (run("ROLLBACK TO " + name_)) {
      run("RELEASE " + name_);
    } else if (!sqlite3_get_autocommit(conn_.getHandle())) {
      run("ROLLBACK");
    }
  }
  void commit() {
    conn_.exec(own_ ? std::string("COMMIT") : "RELEASE " + name_);
    done_ = true;
  }

 private:
  // Runs one statement of the undoing; false, and logged, when the engine refused it.
  bool run(const std::string& sql) noexcept {
    if (sqlite3_exec(conn_.getHandle(), sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    log::target(log::kDb)->error("Could not undo {}: {} failed: {}", name_, sql, sqlite3_errmsg(conn_.getHandle()));
    return false;
  }

  SQLite::Database& conn_;
  std::string name_;
  bool own_;
  bool done_ = false;
};

}  // namespace ostrivel::db
