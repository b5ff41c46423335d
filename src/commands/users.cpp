/*
 * Manages staff accounts and guards the last active administrator. Passwords go through the
 * passwords functions, so what is written is a hash, and a listing does not select it. Updating
 * and deleting share one pattern: open a transaction, count the active administrators, make the
 * change, let last_admin_refusal judge the result, and commit only if it has no objection.
 * Checking after the change lets one rule cover a new role, a deactivation, or both at once.
 */
#include "commands/users.hpp"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <SQLiteCpp/VariadicBind.h>

#include "core/passwords.hpp"
#include "core/rows.hpp"

namespace ostrivel::commands {
namespace {

std::int64_t active_admin_count(SQLite::Database& conn) {
  SQLite::Statement query(conn, "SELECT COUNT(id) FROM users WHERE role = ?1 AND is_active = 1");
  query.bind(1, "admin");
  // COUNT yields one row even when nothing matches, so the result of the step needs no check.
  query.executeStep();
  return query.getColumn(0).getInt64();
}

struct AccountState {
  std::string role;
  bool is_active = false;
};

// None means that no account has this id, which is different from an inactive account.
std::optional<AccountState> account_state(SQLite::Database& conn, std::int64_t id) {
  SQLite::Statement query(conn, "SELECT role, is_active FROM users WHERE id = ?1");
  query.bind(1, id);
  if (!query.executeStep()) return std::nullopt;
  return AccountState{query.getColumn(0).getString(), query.getColumn(1).getInt64() != 0};
}

// Inside a transaction that changed the account `id`: refuses the change when it took
// away the last active administrator. None when the change may stand.
std::optional<std::string> last_admin_refusal(SQLite::Database& conn, std::int64_t admins_before, std::int64_t id) {
  // The change may stand if there was no active administrator to lose or one remains. With two,
  // deactivating one goes from 2 to 1 and passes; with one, it goes from 1 to 0 and is refused.
  if (admins_before == 0 || active_admin_count(conn) > 0) return std::nullopt;
  // The account is read back as changed to choose the message: inactive now means it was
  // deactivated, otherwise its role was changed. If both happened, the deactivation is reported.
  auto after = account_state(conn, id);
  if (after && !after->is_active) return std::string(kLastAdminDeactivated);
  return std::string(kLastAdminDemoted);
}

// The SQL must take the value as ?1 and the id as ?2, the reverse of the parameter order here.
void update_column(SQLite::Database& conn, const char* sql, std::int64_t id, const std::string& value) {
  SQLite::Statement update(conn, sql);
  SQLite::bind(update, value, id);
  update.exec();
}

}  // namespace

// Inactive accounts are listed too, with is_active telling them apart.
Result<std::vector<User>> users_get_all(DbState& db) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::vector<User>> {
    SQLite::Statement query(conn, "SELECT id, username, full_name, role, is_active, created_at FROM users ORDER BY id");
    return read_rows<User>(query, [](RowReader& row) {
      User user;
      user.id = row.integer(0);
      user.username = row.text(1);
      user.full_name = row.text(2);
      user.role = row.text(3);
      user.is_active = row.flag(4);
      user.created_at = row.text(5);
      return user;
    });
  });
}

Result<std::int64_t> users_create(DbState& db, CreateUser data) {
  auto hash = passwords::hash(data.password);
  // A hashing failure returns before any database work, so no account is left half made.
  if (!hash) return fail(hash.error());
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::int64_t> {
    SQLite::Statement insert(conn,
                             "INSERT INTO users (username, password_hash, full_name, role) VALUES (?1, ?2, ?3, ?4)");
    SQLite::bind(insert, data.username, *hash, data.full_name, data.role);
    insert.exec();
    return conn.getLastInsertRowid();
  });
}

Result<Null> users_update(DbState& db, std::int64_t id, std::optional<std::string> full_name,
                          std::optional<std::string> role, std::optional<std::string> password,
                          std::optional<bool> is_active, std::optional<std::string> current_password) {
  // A new password is hashed before anything is written, so a hasher failure changes nothing.
  std::optional<std::string> new_hash;
  if (password) {
    auto hash = passwords::hash(*password);
    if (!hash) return fail(hash.error());
    new_hash = std::move(hash.value());
  }
  return db.with_connection([&](SQLite::Database& conn) -> Result<Null> {
    if (current_password) {
      SQLite::Statement query(conn, "SELECT password_hash FROM users WHERE id = ?1");
      query.bind(1, id);
      // An account without a stored hash gets the same answer as a missing one, since there is
      // nothing to verify against.
      if (!query.executeStep() || query.getColumn(0).isNull()) return fail(kNoSuchUser);
      if (!passwords::verify(*current_password, query.getColumn(0).getString())) return fail(kWrongCurrentPassword);
    }
    // This comes after the password check, so a call with only id and current_password just tests
    // that password and writes nothing.
    if (!full_name && !role && !new_hash && !is_active) return nullptr;

    // Every requested change or none; the role is checked by the table's own rule.
    SQLite::Transaction transaction(conn, SQLite::TransactionBehavior::IMMEDIATE);
    // Counted inside the transaction: IMMEDIATE takes the write lock at the start, so no other
    // connection can change the accounts between this count and the one after the updates.
    const std::int64_t admins_before = active_admin_count(conn);
    if (full_name)
      update_column(conn, "UPDATE users SET full_name = ?1, updated_at = datetime('now') WHERE id = ?2", id,
                    *full_name);
    if (role) update_column(conn, "UPDATE users SET role = ?1, updated_at = datetime('now') WHERE id = ?2", id, *role);
    if (new_hash)
      update_column(conn, "UPDATE users SET password_hash = ?1, updated_at = datetime('now') WHERE id = ?2", id,
                    *new_hash);
    if (is_active) {
      SQLite::Statement update(conn, "UPDATE users SET is_active = ?1, updated_at = datetime('now') WHERE id = ?2");
      SQLite::bind(update, *is_active ? 1 : 0, id);
      update.exec();
    }
    // Returning without a commit lets the transaction's destructor roll back the updates above; an
    // exception from one of them does the same.
    if (auto refusal = last_admin_refusal(conn, admins_before, id)) return fail(*refusal);
    transaction.commit();
    return nullptr;
  });
}

Result<Null> users_delete(DbState& db, std::int64_t id) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<Null> {
    SQLite::Transaction transaction(conn, SQLite::TransactionBehavior::IMMEDIATE);
    // An unknown id leaves the count as it was, so the call commits nothing new and succeeds.
    const std::int64_t admins_before = active_admin_count(conn);
    SQLite::Statement deactivate(conn, "UPDATE users SET is_active = 0 WHERE id = ?1");
    deactivate.bind(1, id);
    deactivate.exec();
    if (auto refusal = last_admin_refusal(conn, admins_before, id)) return fail(*refusal);
    transaction.commit();
    return nullptr;
  });
}

void register_users_commands(CommandTable& table) {
  // The listed argument names follow the handler's parameters after db, in the same order.
  table.add("users_get_all", users_get_all);
  table.add("users_create", users_create, {"data"});
  table.add("users_update", users_update, {"id", "fullName", "role", "password", "isActive", "currentPassword"});
  table.add("users_delete", users_delete, {"id"});
}

}  // namespace ostrivel::commands
