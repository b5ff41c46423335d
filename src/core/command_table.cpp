#include "core/command_table.hpp"

namespace ostrivel {

std::string argument_error(std::string_view command, std::string_view key, const std::string& reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + reason;
}

std::optional<CommandReply> dispatch_command(const CommandTable& table, DbState& db, std::string_view name,
                                             const json& args) {
  const auto* entry = table.find(name);
  if (!entry) return std::nullopt;
  return entry->handler(db, args);
}

CommandReply invoke_command(const CommandTable& table, DbState& db, std::string_view name, const json& args) {
  if (auto reply = dispatch_command(table, db, name, args)) return std::move(*reply);
  return CommandReply::failure("Command " + std::string(name) + " not found");
}

}  // namespace ostrivel
