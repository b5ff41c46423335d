/*
 * Sets up an installation: it writes the business details as settings and, when one is given, an
 * administrator account, both in one transaction. `setup_provision` trims and checks its input and
 * hashes the password before that transaction opens, so the writing part works from prepared
 * values. Whether an active user exists matters twice: `setup_has_users` reports it, and
 * `setup_provision` then refuses an administrator, though it still accepts business details alone.
 */
#include "commands/setup.hpp"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <SQLiteCpp/VariadicBind.h>

#include <utility>
#include <vector>

#include "commands/settings.hpp"
#include "core/log.hpp"
#include "core/passwords.hpp"
#include "core/rows.hpp"
#include "core/text.hpp"
#include "db/seed.hpp"

namespace ostrivel::commands {
namespace {

// Deactivated users do not count. A failing query throws: `setup_provision` lets that end the
// command, while `setup_has_users` turns it into false.
std::int64_t active_users(SQLite::Database& conn) {
  SQLite::Statement query(conn, "SELECT COUNT(*) FROM users WHERE is_active = ?1");
  query.bind(1, 1);
  return query.executeStep() ? query.getColumn(0).getInt64() : 0;
}

// A failing query counts as no such user; the insert then tells the truth.
bool user_exists(SQLite::Database& conn, const std::string& username) {
  return ignoring_failure(log::kSetup,
                          [&] {
                            // There is no `is_active` filter, so a deactivated user's name is
                            // found too and that row is refreshed instead of a second one being
                            // inserted.
                            SQLite::Statement query(conn, "SELECT COUNT(*) FROM users WHERE username = ?1");
                            query.bind(1, username);
                            return query.executeStep() && query.getColumn(0).getInt64() > 0;
                          })
      .value_or(false);
}

// An account that has passed the checks, with its names trimmed; it carries the hash, not the
// plain password, to the writing step.
struct Administrator {
  std::string username;
  std::string full_name;
  std::string password_hash;
};

}  // namespace

Result<Null> setup_provision(DbState& db, BusinessDetails business, std::optional<AdminAccount> admin) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<Null> {
    const std::string name = text::trim(business.business_name);
    if (name.empty()) return fail(kBusinessNameRequired);

    const std::string gstin = business.business_gstin.value_or("");
    // All these keys are written on each successful run, so provisioning again without a phone
    // number replaces the earlier one with empty text. The GST switch follows the trimmed GSTIN: a
    // GSTIN of two spaces gives "false".
    const std::vector<std::pair<std::string, std::string>> settings = {
        {"business_name", name},
        {"business_email", business.business_email.value_or("")},
        {"business_phone", business.business_phone.value_or("")},
        {"business_address", business.business_address.value_or("")},
        {"business_gstin", gstin},
        {"business_state_code", business.business_state_code.value_or("")},
        {"business_mode", business.business_mode.value_or("retail")},
        {"gst_enabled", text::trim(gstin).empty() ? "false" : "true"},
    };

    // Every check comes before the first write, so a refusal changes nothing.
    std::optional<Administrator> administrator;
    if (admin) {
      Administrator a;
      a.username = text::trim(admin->username);
      if (a.username.empty()) return fail(kSignInNameRequired);
      if (passwords::has_nul(admin->password)) return fail(passwords::kPasswordHasNul);
      // The length is in bytes, not characters: in UTF-8, "ééé" counts as 6.
      if (admin->password.size() < kMinPasswordBytes) return fail(kPasswordTooShort);
      // Once anyone can sign in, accounts are managed from inside the application: this
      // door must not hand out (or take over) an administrator account.
      if (active_users(conn) > 0) return fail(kAdministratorAlreadySetUp);
      a.full_name = text::trim(admin->full_name);
      if (a.full_name.empty()) a.full_name = a.username;
      // Hashing here keeps its work, and its possible failure, outside the write lock taken below.
      auto hash = passwords::hash(admin->password);
      if (!hash) return fail(hash.error());
      a.password_hash = std::move(hash.value());
      administrator = std::move(a);
    }

    // IMMEDIATE takes the write lock at the start. If a statement below throws, the destructor
    // rolls back, so settings are not kept without the administrator they came with.
    SQLite::Transaction transaction(conn, SQLite::TransactionBehavior::IMMEDIATE);
    for (const auto& [key, value] : settings) set_setting(conn, key, value);
    if (administrator) {
      if (user_exists(conn, administrator->username)) {
        SQLite::Statement refresh(conn,
                                  "UPDATE users SET password_hash = ?1, full_name = ?2, role = ?3, is_active = ?4, "
                                  "updated_at = datetime('now') WHERE username = ?5");
        // Besides the new password and name, this makes the existing row an active administrator
        // again, whatever its role was.
        SQLite::bind(refresh, administrator->password_hash, administrator->full_name, "admin", 1,
                     administrator->username);
        refresh.exec();
      } else {
        SQLite::Statement insert(
            conn, "INSERT INTO users (username, password_hash, full_name, role) VALUES (?1, ?2, ?3, ?4)");
        SQLite::bind(insert, administrator->username, administrator->password_hash, administrator->full_name, "admin");
        insert.exec();
      }
    }
    transaction.commit();
    log::target(log::kSetup)->info("Business provisioned locally");
    return nullptr;
  });
}

// Takes the lock itself instead of using `with_connection`, so that a failed lock can answer false
// rather than an error.
Result<bool> setup_has_users(DbState& db) {
  auto guard = db.lock();
  if (!guard) return false;
  // The wizard only asks whether to offer the first administrator: a count that cannot be
  // taken answers false, as a poisoned lock does.
  return ignoring_failure(log::kSetup, [&] { return active_users(guard->connection()) > 0; }).value_or(false);
}

Result<Null> setup_load_sample_data(DbState& db) {
  return db.with_connection([](SQLite::Database& conn) { return db::load_sample_data(conn); });
}

void register_setup_commands(CommandTable& table) {
  table.add("setup_provision", setup_provision, {"business", "admin"});
  table.add("setup_has_users", setup_has_users);
  table.add("setup_load_sample_data", setup_load_sample_data);
}

}  // namespace ostrivel::commands
