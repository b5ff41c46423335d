#pragma once
// Fixture rows for the team tools' tests: users, parties and services written straight
// into the database, the way the screens that own them would have left them.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "support.hpp"

namespace ostrivel::testing {

class TeamTest : public AppTest {
 protected:
  // A user row without a usable password: these tests never sign in through it.
  std::int64_t user_row(const std::string& username, const std::string& full_name, bool active = true) {
    return insert(
        "INSERT INTO users (username, password_hash, full_name, role, is_active) "
        "VALUES (?1, 'x', ?2, 'cashier', ?3)",
        {username, full_name, active ? "1" : "0"});
  }
  std::int64_t party_row(const std::string& name, const std::string& mobile = "") {
    return insert("INSERT INTO parties (name, mobile) VALUES (?1, NULLIF(?2, ''))", {name, mobile});
  }
  std::int64_t service_row(const std::string& name) {
    return insert("INSERT INTO services (name) VALUES (?1)", {name});
  }
  void exec(const std::string& sql) { raw().exec(sql); }

  // The keys of a reply object in the order they were sent.
  static std::vector<std::string> keys_of(const reply_json& object) {
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
    return keys;
  }

  // Binds the texts as ?1, ?2, ... (the columns' affinity turns "1" into a number).
  std::int64_t insert(const char* sql, std::initializer_list<std::string> values) {
    auto conn = raw();
    SQLite::Statement statement(conn, sql);
    int index = 0;
    for (const auto& value : values) statement.bind(++index, value);
    statement.exec();
    return conn.getLastInsertRowid();
  }
};

}  // namespace ostrivel::testing
