#pragma once
// Restaurant tables: the dining tables with their seats, floor and status; a deleted table
// keeps its row and its name, so its orders and reports still show it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/command_table.hpp"

namespace ostrivel::commands {

struct RestaurantTable {
  static constexpr const char* record_name = "RestaurantTable";
  std::int64_t id = 0;
  std::string name;
  std::int64_t capacity = 0;
  std::string status;
  std::int64_t position_x = 0;
  std::int64_t position_y = 0;
  std::string floor;
  bool is_active = false;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("id", s.id);
    v("name", s.name);
    v("capacity", s.capacity);
    v("status", s.status);
    v("position_x", s.position_x);
    v("position_y", s.position_y);
    v("floor", s.floor);
    v("is_active", s.is_active);
  }
};

// A new table as the tables page sends it; stored as sent, within the table's own rules.
struct CreateTable {
  static constexpr const char* record_name = "CreateTable";
  std::string name;
  std::int64_t capacity = 0;
  std::optional<std::int64_t> position_x;  // none: 0
  std::optional<std::int64_t> position_y;  // none: 0
  std::optional<std::string> floor;  // none: "Main"
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("name", s.name);
    v("capacity", s.capacity);
    v("position_x", s.position_x);
    v("position_y", s.position_y);
    v("floor", s.floor);
  }
};

Result<std::vector<RestaurantTable>> tables_get_all(DbState& db);
Result<std::int64_t> tables_create(DbState& db, CreateTable data);
Result<Null> tables_update_status(DbState& db, std::int64_t id, std::string status);
Result<Null> tables_delete(DbState& db, std::int64_t id);

void register_tables_commands(CommandTable& table);

}  // namespace ostrivel::commands
