/*
 * Turns one message from the page into one JSON text reply. on_message reads the name and
 * arguments from the JavaScript object and passes them to answer, which parses the arguments and
 * sends prefixed names to shell_operation and the others to the command table. Failures travel in
 * the same envelope as results, so on_message has a single way out. Until set_database has been
 * called, program commands get a failure text, while shell operations already run.
 */
#include "shell/desktop/bridge.hpp"

#include "lib.hpp"
#include "shell/config.hpp"
#include "shell/desktop/opener.hpp"

namespace ostrivel::desktop {
namespace {

// {"ok":true,"value":…} or {"ok":false,"error":"…"}: the value written once, never
// copied into a tree around it.
std::string reply_text(CommandReply reply) {
  // Read first, because the reply is moved away on the next line.
  const bool ok = reply.ok;
  std::string value = reply_value_text(std::move(reply));
  std::string out = ok ? R"({"ok":true,"value":)" : R"({"ok":false,"error":)";
  out.reserve(out.size() + value.size() + 1);
  out += value;
  out += '}';
  return out;
}

// Absent and other are kept apart because missing arguments are allowed, while arguments of the
// wrong type are an error.
enum class Property { absent, text, other };

// Reads `name` of the message object: absent (or undefined), a text, or something else.
Property string_property(JSCValue* object, const char* name, std::string* out) {
  // `out` is written only when the result is Property::text; in the other cases it keeps what it
  // held.
  if (!jsc_value_is_object(object) || !jsc_value_object_has_property(object, name)) return Property::absent;
  JSCValue* value = jsc_value_object_get_property(object, name);
  Property kind = Property::other;
  if (jsc_value_is_undefined(value)) {
    kind = Property::absent;
  } else if (jsc_value_is_string(value)) {
    // The text is allocated for the caller, so it is copied and then released with g_free.
    char* text = jsc_value_to_string(value);
    *out = text ? text : "";
    g_free(text);
    kind = Property::text;
  }
  g_object_unref(value);
  return kind;
}

}  // namespace

Bridge::Bridge(const AppContext& context, GtkWindow* main_window) : context_(context), window_(main_window) {}

// The signal is connected before the handler is registered, so no message can arrive without a
// receiver. `this` is passed as a bare pointer: the bridge must outlive the manager's use of it.
void Bridge::install(WebKitUserContentManager* manager) {
  g_signal_connect(manager, (std::string("script-message-with-reply-received::") + kBridgeName).c_str(),
                   G_CALLBACK(on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kBridgeName, nullptr);
}

gboolean Bridge::on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                            gpointer data) {
  auto* self = static_cast<Bridge*>(data);
  std::string name, args;
  std::string text;
  if (string_property(message, "name", &name) != Property::text) {
    text = reply_text(CommandReply::failure("The message names no command"));
  } else {
    // Missing arguments count as an empty object, so a command without parameters can be called by
    // name alone. An object passed directly, not as JSON text, is refused.
    switch (string_property(message, "args", &args)) {
      case Property::absent: text = self->answer(name, "{}"); break;
      case Property::text: text = self->answer(name, args); break;
      case Property::other:
        text = reply_text(CommandReply::failure("Invalid arguments for command " + name + ": not JSON text"));
        break;
    }
  }
  // The reply goes back as a JavaScript string holding JSON, which the page has to parse itself.
  JSCValue* value = jsc_value_new_string(jsc_value_get_context(message), text.c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
  return TRUE;
}

// The order matters: bad arguments are refused before anything runs, and shell operations branch
// off before the database check because they do not need it.
std::string Bridge::answer(std::string_view name, std::string_view args_text) {
  const ParsedArgs parsed = parse_args_text(args_text);
  if (auto refusal = args_text_refusal(name, parsed)) return reply_text(CommandReply::failure(*refusal));
  if (name.starts_with(shell::kPluginPrefix)) return reply_text(shell_operation(name, parsed.value));
  if (!db_) return reply_text(CommandReply::failure("The database is not ready"));
  return reply_text(invoke_command_written(command_table(), *db_, name, parsed.value));
}

CommandReply Bridge::shell_operation(std::string_view name, const json& args) {
  // The grant comes before everything else, so even an identity read needs its entry in the table.
  if (auto refusal = shell::check_operation(context_.window.label, name)) return CommandReply::failure(*refusal);
  if (auto identity = shell::app_identity(name)) return CommandReply::success(*identity);
  const std::string_view operation = name.substr(shell::kPluginPrefix.size());
  // "plugin:window|show" has become "window|show": the bar is at 6, the group is "window" and the
  // command "show". Without a bar the whole text is the group and the command stays empty.
  const auto bar = operation.find('|');
  const std::string_view group = operation.substr(0, bar);
  const std::string_view command = bar == std::string_view::npos ? std::string_view{} : operation.substr(bar + 1);

  if (group == "window") {
    // An empty result means that the window has no such command, and control falls through to the
    // failure at the end.
    if (auto reply = window_.run(command, args)) return *reply;
  } else if (group == "opener") {
    if (command == "open_url") return open_url(args);
  }
  // Granted but without a use here: menus, trays, events, the updater (never asked to
  // check), and the rest.
  return CommandReply::failure(std::string(name) + " is not available in this program");
}

}  // namespace ostrivel::desktop
