#pragma once
// The writes of a derived table's filing, which stand or fall together.
#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <string>
#include <utility>

namespace ostrivel::db {

// Writes that stand or fall together: a transaction of their own, begun IMMEDIATE so that
// another process's write is waited out, or a savepoint inside the caller's transaction.
// Left without commit(), or when the commit fails, everything is rolled back.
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
      sqlite3_exec(conn_.getHandle(), "ROLLBACK", nullptr, nullptr, nullptr);
    } else {
      const std::string undo = "ROLLBACK TO " + name_ + "; RELEASE " + name_;
      sqlite3_exec(conn_.getHandle(), undo.c_str(), nullptr, nullptr, nullptr);
    }
  }
  void commit() {
    conn_.exec(own_ ? std::string("COMMIT") : "RELEASE " + name_);
    done_ = true;
  }

 private:
  SQLite::Database& conn_;
  std::string name_;
  bool own_;
  bool done_ = false;
};

}  // namespace ostrivel::db
