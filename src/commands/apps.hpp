#pragma once
// The integrations catalogue: fifteen outside services an administrator can mark as
// connected. Only the flag and the time of connecting are kept; nothing is contacted.
#include <optional>
#include <string>
#include <vector>

#include "core/command_table.hpp"

namespace ostrivel::commands {

struct AppIntegration {
  static constexpr const char* record_name = "AppIntegration";
  std::string id;
  std::string name;
  std::string description;
  std::string icon;
  std::string category;
  bool is_connected = false;
  std::optional<std::string> connected_at;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("id", s.id);
    v("name", s.name);
    v("description", s.description);
    v("icon", s.icon);
    v("category", s.category);
    v("is_connected", s.is_connected);
    v("connected_at", s.connected_at);
  }
};

// The refusal of an id that names no catalogue entry.
std::string unknown_integration(const std::string& id);

Result<std::vector<AppIntegration>> apps_get_all(DbState& db);
Result<Null> apps_connect(DbState& db, std::string id);
Result<Null> apps_disconnect(DbState& db, std::string id);

void register_apps_commands(CommandTable& table);

}  // namespace ostrivel::commands
