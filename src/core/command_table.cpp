/*
 * Looks a command up by name and runs its handler, which reports bad arguments and failures as a
 * reply with ok false. Calls arriving as text are parsed and checked first, then join the path of
 * calls whose arguments are already JSON. The reply form passed to the handler decides whether a
 * success carries a tree or finished text.
 */
#include "core/command_table.hpp"

namespace ostrivel {

std::string argument_error(std::string_view command, std::string_view key, const std::string& reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + reason;
}

std::string reply_value_text(CommandReply reply) {
  // Must be tested first: a reply that carries text has a null value, which would be sent as
  // "null".
  if (reply.text) return std::move(*reply.text);
  return reply_text(reply.value);
}

namespace {

CommandReply run(const CommandTable& table, DbState& db, std::string_view name, const json& args, ReplyForm form) {
  const auto* entry = table.find(name);
  if (!entry) return CommandReply::failure("Command " + std::string(name) + " not found");
  return entry->handler(db, args, form);
}

}  // namespace

std::optional<CommandReply> dispatch_command(const CommandTable& table, DbState& db, std::string_view name,
                                             const json& args) {
  const auto* entry = table.find(name);
  // None means only an unknown name; a command that fails still returns a reply.
  if (!entry) return std::nullopt;
  return entry->handler(db, args, ReplyForm::value);
}

CommandReply invoke_command(const CommandTable& table, DbState& db, std::string_view name, const json& args) {
  return run(table, db, name, args, ReplyForm::value);
}

CommandReply invoke_command_written(const CommandTable& table, DbState& db, std::string_view name, const json& args) {
  return run(table, db, name, args, ReplyForm::text);
}

std::optional<std::string> args_text_refusal(std::string_view name, const ParsedArgs& parsed) {
  // Text nested too deep also has valid false, so the general message below would hide this one.
  if (parsed.too_deep)
    return "The arguments of " + std::string(name) + " are nested deeper than " + std::to_string(kMaxArgsDepth) +
           " levels";
  if (!parsed.valid || !parsed.value.is_object())
    return "The arguments of " + std::string(name) + " must be a JSON object";
  // {"a":{"x":1,"x":2}} is refused naming a and x; a repeated top-level key passes with its last
  // value.
  if (!parsed.duplicate_key.empty())
    return argument_error(name, parsed.duplicate_argument, "duplicate field `" + parsed.duplicate_key + "`");
  return std::nullopt;
}

CommandReply invoke_command_text(const CommandTable& table, DbState& db, std::string_view name,
                                 std::string_view args_text) {
  const ParsedArgs parsed = parse_args_text(args_text);
  if (auto refusal = args_text_refusal(name, parsed)) return CommandReply::failure(*refusal);
  return invoke_command(table, db, name, parsed.value);
}

}  // namespace ostrivel
