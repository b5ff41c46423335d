/*
 * Defines the account records, the refusal texts and the handlers that register_users_commands
 * makes callable. CreateUser carries a plain password in; User has no password member, so a
 * listing cannot return one.
 */
#pragma once
// Staff accounts in `users`: listing, creating, editing and deactivating them. Accounts
// are never removed, and the installation always keeps at least one active administrator
// once it has one.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/command_table.hpp"

namespace ostrivel::commands {

// Returned by users_update when current_password is given but does not match the stored hash.
inline constexpr const char* kWrongCurrentPassword = "Current password is incorrect";
inline constexpr const char* kNoSuchUser = "User not found";
inline constexpr const char* kLastAdminDeactivated = "Cannot deactivate the last active administrator";
inline constexpr const char* kLastAdminDemoted = "Cannot change the role of the last active administrator";

struct CreateUser {
  static constexpr const char* record_name = "CreateUser";
  std::string username;
  std::string password;
  std::string full_name;
  std::string role;
  // S can be deduced as const or not, so the same list can serve a visitor that reads the members
  // and one that fills them.
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("username", s.username);
    v("password", s.password);
    v("full_name", s.full_name);
    v("role", s.role);
  }
};

struct User {
  static constexpr const char* record_name = "User";
  std::int64_t id = 0;
  std::string username;
  std::string full_name;
  std::string role;
  bool is_active = false;
  std::string created_at;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("id", s.id);
    v("username", s.username);
    v("full_name", s.full_name);
    v("role", s.role);
    v("is_active", s.is_active);
    v("created_at", s.created_at);
  }
};

Result<std::vector<User>> users_get_all(DbState& db);
Result<std::int64_t> users_create(DbState& db, CreateUser data);
// An absent full_name, role, password or is_active leaves the stored value alone. current_password
// is never stored; it is compared with the stored hash before anything is written.
Result<Null> users_update(DbState& db, std::int64_t id, std::optional<std::string> full_name,
                          std::optional<std::string> role, std::optional<std::string> password,
                          std::optional<bool> is_active, std::optional<std::string> current_password);
Result<Null> users_delete(DbState& db, std::int64_t id);

void register_users_commands(CommandTable& table);

}  // namespace ostrivel::commands
