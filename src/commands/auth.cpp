#include "commands/auth.hpp"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <SQLiteCpp/VariadicBind.h>

#include <chrono>
#include <ctime>

#include "core/clock.hpp"
#include "core/log.hpp"
#include "core/passwords.hpp"
#include "core/rows.hpp"

namespace ostrivel::commands {
namespace {

LoginResponse refused_login(std::string error) {
  LoginResponse reply;
  reply.error = std::move(error);
  return reply;
}

struct StoredUser {
  SessionUser user;
  std::string password_hash;
};

// The user columns of a sign-in reply, read strictly; none when one is unreadable.
std::optional<SessionUser> read_session_user(SQLite::Statement& query) {
  RowReader row(query);
  SessionUser user;
  user.id = row.integer(0);
  user.username = row.text(1);
  user.full_name = row.text(2);
  user.role = row.text(3);
  user.is_active = row.flag(4);
  if (!row.ok()) return std::nullopt;
  return user;
}

// The active user with exactly this name (no trimming, case-sensitive), if any. A row
// that cannot be read counts as no user: nothing may be signed in on half a record.
std::optional<StoredUser> find_active_user(SQLite::Database& conn, const std::string& username) {
  SQLite::Statement query(conn,
                          "SELECT id, username, full_name, role, is_active, password_hash FROM users "
                          "WHERE username = ?1 AND is_active = 1");
  query.bind(1, username);
  if (!query.executeStep()) return std::nullopt;
  auto user = read_session_user(query);
  RowReader row(query);
  std::string password_hash = row.text(5);
  if (!user || !row.ok()) return std::nullopt;
  return StoredUser{std::move(*user), std::move(password_hash)};
}

// Ends the user's earlier sessions, opens the new one and records the sign-in: all three
// rows or none.
void open_session(SQLite::Database& conn, std::int64_t user_id, const std::string& token,
                  const std::string& expires_at) {
  SQLite::Transaction transaction(conn, SQLite::TransactionBehavior::IMMEDIATE);
  SQLite::Statement end_earlier(conn, "UPDATE sessions SET is_active = 0 WHERE user_id = ?1");
  end_earlier.bind(1, user_id);
  end_earlier.exec();

  SQLite::Statement insert_session(conn, "INSERT INTO sessions (user_id, token, expires_at) VALUES (?1, ?2, ?3)");
  SQLite::bind(insert_session, user_id, token, expires_at);
  insert_session.exec();

  SQLite::Statement record(conn,
                           "INSERT INTO activity_logs (user_id, action, entity_type, entity_id) "
                           "VALUES (?1, ?2, ?3, ?4)");
  SQLite::bind(record, user_id, "login", "user", user_id);
  record.exec();
  transaction.commit();
}

}  // namespace

std::string utc_text(std::int64_t offset_seconds) {
  const auto at = clock::now() + std::chrono::seconds(offset_seconds);
  const std::time_t t = std::chrono::system_clock::to_time_t(at);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buffer[32];
  const std::size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &tm);
  return std::string(buffer, n);
}

Result<LoginResponse> auth_login(DbState& db, std::string username, std::string password) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<LoginResponse> {
    // A failing look-up is answered like an unknown name.
    auto looked_up = ignoring_failure(log::kAuth, [&] { return find_active_user(conn, username); });
    std::optional<StoredUser> found = looked_up ? std::move(*looked_up) : std::nullopt;
    if (!found) return refused_login(kUserNotFound);
    if (!passwords::verify(password, found->password_hash)) return refused_login(kInvalidPassword);

    const std::string token = passwords::new_session_token();
    try {
      open_session(conn, found->user.id, token, utc_text(kSessionSeconds));
    } catch (const SQLite::Exception& e) {
      // Never hand out a token that was not stored.
      return refused_login(e.what());
    }
    LoginResponse reply;
    reply.success = true;
    reply.user = std::move(found->user);
    reply.token = token;
    return reply;
  });
}

Result<std::optional<LoginResponse>> auth_get_session(DbState& db, std::string token) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::optional<LoginResponse>> {
    // Live: the session is active, not yet expired at the current second, and its user
    // has not been deactivated since. Every failure reads as "no session".
    auto user = ignoring_failure(log::kAuth, [&]() -> std::optional<SessionUser> {
      SQLite::Statement query(conn,
                              "SELECT u.id, u.username, u.full_name, u.role, u.is_active "
                              "FROM sessions s JOIN users u ON s.user_id = u.id "
                              "WHERE s.token = ?1 AND s.is_active = 1 AND s.expires_at > ?2 AND u.is_active = 1");
      SQLite::bind(query, token, utc_text());
      if (!query.executeStep()) return std::nullopt;
      return read_session_user(query);
    });
    if (!user || !*user) return std::optional<LoginResponse>();
    LoginResponse reply;
    reply.success = true;
    reply.user = std::move(**user);
    reply.token = token;
    return std::optional<LoginResponse>(std::move(reply));
  });
}

Result<Null> auth_logout(DbState& db) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<Null> {
    // Any sign-out ends every session of every user. A failure is the engine's message:
    // the sessions are then still live, and the page must not pretend otherwise.
    SQLite::Statement end_all(conn, "UPDATE sessions SET is_active = 0");
    end_all.exec();
    return nullptr;
  });
}

void register_auth_commands(CommandTable& table) {
  table.add("auth_login", auth_login, {"username", "password"});
  table.add("auth_logout", auth_logout);
  table.add("auth_get_session", auth_get_session, {"token"});
}

}  // namespace ostrivel::commands
