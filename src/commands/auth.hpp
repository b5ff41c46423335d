#pragma once
// Sign-in and sessions: checking a user name and password against `users`, the session
// rows of `sessions` that keep a sign-in alive for 24 hours, and signing out.
#include <cstdint>
#include <optional>
#include <string>

#include "core/command_table.hpp"

namespace ostrivel::commands {

inline constexpr const char* kUserNotFound = "User not found";
inline constexpr const char* kInvalidPassword = "Invalid password";

// A session lives this long after its sign-in.
inline constexpr std::int64_t kSessionSeconds = 86400;

struct SessionUser {
  static constexpr const char* record_name = "SessionUser";
  std::int64_t id = 0;
  std::string username;
  std::string full_name;
  std::string role;
  bool is_active = false;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("id", s.id);
    v("username", s.username);
    v("full_name", s.full_name);
    v("role", s.role);
    v("is_active", s.is_active);
  }
};

// All four members are always present; a refused sign-in carries `error`.
struct LoginResponse {
  static constexpr const char* record_name = "LoginResponse";
  bool success = false;
  std::optional<SessionUser> user;
  std::optional<std::string> token;
  std::optional<std::string> error;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("success", s.success);
    v("user", s.user);
    v("token", s.token);
    v("error", s.error);
  }
};

// The clock's current time in UTC as "YYYY-MM-DD HH:MM:SS", shifted by `offset_seconds`.
std::string utc_text(std::int64_t offset_seconds = 0);

Result<LoginResponse> auth_login(DbState& db, std::string username, std::string password);
Result<std::optional<LoginResponse>> auth_get_session(DbState& db, std::string token);
Result<Null> auth_logout(DbState& db);

void register_auth_commands(CommandTable& table);

}  // namespace ostrivel::commands
