#pragma once
// The one shared state of the back end: the single SQLite connection behind a lock.
// The lock carries a poisoned mark: once a command ends abnormally while holding it,
// every later command answers "Database is busy" until the program restarts.
// Whatever a command leaves behind, the next one starts outside any transaction.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/log.hpp"
#include "core/result.hpp"

namespace ostrivel {

inline constexpr const char* kDatabaseBusy = "Database is busy";

class DbState {
 public:
  explicit DbState(std::unique_ptr<SQLite::Database> connection) : connection_(std::move(connection)) {}
  DbState(const DbState&) = delete;
  DbState& operator=(const DbState&) = delete;

  // Held for a body's whole run. Leaving its scope through an exception poisons the lock.
  class Guard {
   public:
    explicit Guard(DbState& owner)
        : owner_(&owner), lock_(owner.mutex_), exceptions_at_entry_(std::uncaught_exceptions()) {}
    Guard(Guard&& other) noexcept
        : owner_(std::exchange(other.owner_, nullptr)),
          lock_(std::move(other.lock_)),
          exceptions_at_entry_(other.exceptions_at_entry_) {}
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() {
      if (!owner_) return;
      if (std::uncaught_exceptions() > exceptions_at_entry_) owner_->poisoned_ = true;
      end_open_transaction(owner_->connection_->getHandle());
    }
    SQLite::Database& connection() { return *owner_->connection_; }

   private:
    DbState* owner_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_at_entry_;
  };

  // None when the lock is poisoned.
  std::optional<Guard> lock() {
    Guard guard(*this);
    if (poisoned_) return std::nullopt;
    return std::optional<Guard>(std::move(guard));
  }

  bool poisoned() const { return poisoned_; }

  // A transaction still open when the lock is let go (a COMMIT that failed and was not
  // rolled back, a savepoint never released) would hold the write lock against other
  // processes and refuse every later BEGIN: it is rolled back, and the fault logged.
  static void end_open_transaction(sqlite3* handle) noexcept {
    if (sqlite3_get_autocommit(handle)) return;
    for (sqlite3_stmt* s = sqlite3_next_stmt(handle, nullptr); s; s = sqlite3_next_stmt(handle, s))
      if (sqlite3_stmt_busy(s)) sqlite3_reset(s);
    const int rc = sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    try {
      if (rc == SQLITE_OK)
        log::target(log::kDb)->warn("Rolled back a transaction a command left open");
      else
        log::target(log::kDb)->error("Could not roll back a transaction a command left open: {}",
                                     sqlite3_errmsg(handle));
    } catch (...) {
      // the log is no reason to fail a command
    }
  }

  // Runs `body(connection)` under the lock. A poisoned lock answers "Database is busy";
  // an engine error the body lets through becomes the engine's message. Anything else
  // that escapes the body passes on (and poisons the lock on its way out).
  template <class F>
  auto with_connection(F&& body) -> std::invoke_result_t<F, SQLite::Database&> {
    auto guard = lock();
    if (!guard) return fail(kDatabaseBusy);
    try {
      return body(guard->connection());
    } catch (const SQLite::Exception& e) {
      return fail(e.what());
    }
  }

 private:
  std::mutex mutex_;
  bool poisoned_ = false;
  std::unique_ptr<SQLite::Database> connection_;
};

}  // namespace ostrivel
