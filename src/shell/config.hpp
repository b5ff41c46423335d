#pragma once
// The application configuration, fixed at build time: identity, the one window, the
// updater's settings and the grant of shell operations the page may call.
#include <optional>
#include <string>
#include <string_view>

#include "core/identity.hpp"

namespace ostrivel::shell {

inline constexpr const char* kProductName = ostrivel::kProductName;
inline constexpr const char* kVersion = ostrivel::kVersion;
inline constexpr const char* kIdentifier = kAppIdentifier;

struct WindowConfig {
  const char* label = "main";
  const char* title = kProductName;
  int width = 620, height = 430;  // logical pixels
  int min_width = 360, min_height = 240;  // logical pixels
  bool center = true;
  bool resizable = true;
};
inline constexpr WindowConfig kMainWindow{};

// The updater is registered but never asked to check; both values are placeholders.
inline constexpr const char* kUpdaterEndpoint =
    "https://updates.invalid/app-version/updates/json/{{target}}-{{arch}}/{{current_version}}";
inline constexpr const char* kUpdaterPubkey = "placeholder: no update key is configured";

// Shell operations are named "plugin:<group>|<command>".
inline constexpr std::string_view kPluginPrefix = "plugin:";

// The refusal text when `operation` may not run from the window `label`, none when it may.
std::optional<std::string> check_operation(std::string_view window_label, std::string_view operation);

// The answer to an operation that reads the application's identity ("plugin:app|version",
// "plugin:app|name", "plugin:app|identifier"), the same in the window and the browser;
// none for any other operation.
std::optional<std::string> app_identity(std::string_view operation);

// The link opener's scope: only http and https addresses. The refusal text, or none.
std::optional<std::string> check_open_url(std::string_view url);

// The number of operations the grant allows (for checks of the grant itself).
std::size_t granted_operation_count();

}  // namespace ostrivel::shell
