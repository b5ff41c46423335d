#pragma once
// The bridge from the page to the back end: a script message handler with reply named
// "ostrivel".
//
// The page posts {name: "<command>", args: "<JSON text of the argument object>"} and the
// promise resolves with a JSON text: {"ok":true,"value":<reply>} or {"ok":false,"error":"<text>"}.
// Names beginning "plugin:" are shell operations, checked against the window's grant
// before they run; every other name is one of the program's commands.
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "core/db_state.hpp"
#include "shell/desktop/context.hpp"
#include "shell/desktop/window_operations.hpp"

namespace ostrivel::desktop {

inline constexpr const char* kBridgeName = "ostrivel";

class Bridge {
 public:
  Bridge(const AppContext& context, GtkWindow* main_window);
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // Registers the handler with `manager`.
  void install(WebKitUserContentManager* manager);

  // The database the commands run against; set by the setup hook before any page call.
  void set_database(DbState* db) { db_ = db; }

  // The JSON reply text for one call.
  std::string answer(std::string_view name, std::string_view args_text);

 private:
  CommandReply shell_operation(std::string_view name, const json& args);
  static gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                             gpointer self);

  const AppContext& context_;
  WindowOperations window_;
  DbState* db_ = nullptr;
};

}  // namespace ostrivel::desktop
