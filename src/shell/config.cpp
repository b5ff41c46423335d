/*
 * Decides which shell operations a window may run, answers those that read the application's
 * identity, and limits the addresses the link opener takes. The grant is a constant table of
 * "group|command" names held without their prefix. A filled result means refusal from the two
 * checks, but an answer from app_identity. That function does not consult the grant, so a caller
 * has to run check_operation first.
 */
#include "shell/config.hpp"

#include <array>
#include <string>

namespace ostrivel::shell {
namespace {

// The operations the window "main" may call, by group.
constexpr std::array<std::string_view, 103> kGranted{
    // app
    "app|version",
    "app|name",
    "app|shell_version",
    "app|identifier",
    "app|bundle_type",
    "app|register_listener",
    "app|remove_listener",
    "app|supports_multiple_windows",
    // event
    "event|listen",
    "event|unlisten",
    "event|emit",
    "event|emit_to",
    // image
    "image|new",
    "image|from_bytes",
    "image|from_path",
    "image|rgba",
    "image|size",
    // menu
    "menu|new",
    "menu|append",
    "menu|prepend",
    "menu|insert",
    "menu|remove",
    "menu|remove_at",
    "menu|items",
    "menu|get",
    "menu|popup",
    "menu|create_default",
    "menu|set_as_app_menu",
    "menu|set_as_window_menu",
    "menu|text",
    "menu|set_text",
    "menu|is_enabled",
    "menu|set_enabled",
    "menu|set_accelerator",
    "menu|set_as_windows_menu_for_nsapp",
    "menu|set_as_help_menu_for_nsapp",
    "menu|is_checked",
    "menu|set_checked",
    "menu|set_icon",
    // path
    "path|resolve_directory",
    "path|resolve",
    "path|normalize",
    "path|join",
    "path|dirname",
    "path|extname",
    "path|basename",
    "path|is_absolute",
    // resources
    "resources|close",
    // tray
    "tray|new",
    "tray|get_by_id",
    "tray|remove_by_id",
    "tray|set_icon",
    "tray|set_menu",
    "tray|set_tooltip",
    "tray|set_title",
    "tray|set_visible",
    "tray|set_temp_dir_path",
    "tray|set_icon_as_template",
    "tray|set_icon_with_as_template",
    "tray|set_show_menu_on_left_click",
    // webview
    "webview|get_all_webviews",
    "webview|webview_position",
    "webview|webview_size",
    "webview|internal_toggle_devtools",
    // window, reading
    "window|get_all_windows",
    "window|scale_factor",
    "window|inner_position",
    "window|outer_position",
    "window|inner_size",
    "window|outer_size",
    "window|is_fullscreen",
    "window|is_minimized",
    "window|is_maximized",
    "window|is_focused",
    "window|is_decorated",
    "window|is_resizable",
    "window|is_maximizable",
    "window|is_minimizable",
    "window|is_closable",
    "window|is_visible",
    "window|is_enabled",
    "window|title",
    "window|current_monitor",
    "window|primary_monitor",
    "window|monitor_from_point",
    "window|available_monitors",
    "window|cursor_position",
    "window|theme",
    "window|is_always_on_top",
    "window|activity_name",
    "window|scene_identifier",
    "window|internal_toggle_maximize",
    // window, changing
    "window|center",
    "window|maximize",
    "window|set_min_size",
    "window|set_size",
    "window|show",
    "window|unmaximize",
    // link opener
    "opener|open_url",
    // updater
    "updater|check",
    "updater|download",
    "updater|install",
    "updater|download_and_install",
};

// The rest after the prefix must equal a table entry exactly, case included. "plugin:app|version"
// loses its first 7 characters and matches "app|version", while a bare "app|version" is refused
// for want of the prefix.
bool is_granted(std::string_view operation) {
  if (!operation.starts_with(kPluginPrefix)) return false;
  operation.remove_prefix(kPluginPrefix.size());
  for (auto granted : kGranted)
    if (granted == operation) return true;
  return false;
}

}  // namespace

// Both the window label and the operation must match, and the refusal reads the same whichever one
// failed. From "main", "plugin:window|close" has no entry in the table and gives "Command
// plugin:window|close not allowed by ACL".
std::optional<std::string> check_operation(std::string_view window_label, std::string_view operation) {
  if (window_label == kMainWindow.label && is_granted(operation)) return std::nullopt;
  return "Command " + std::string(operation) + " not allowed by ACL";
}

// Compares the full name, prefix included. None means that the operation is not an identity read
// and the caller must go on looking, not that it was refused.
std::optional<std::string> app_identity(std::string_view operation) {
  if (operation == "plugin:app|version") return kVersion;
  if (operation == "plugin:app|name") return kProductName;
  if (operation == "plugin:app|identifier") return kIdentifier;
  return std::nullopt;
}

// Matches the start of the text as written, so the scheme must be in lower case and followed by
// "//". A "mailto:" address is refused here, though the link script's own path accepts it.
std::optional<std::string> check_open_url(std::string_view url) {
  if (url.starts_with("http://") || url.starts_with("https://")) return std::nullopt;
  return "Not allowed to open url " + std::string(url);
}

// This is the declared size of the array, not a count of filled entries. Keep that size in step
// with the list: with too few names the rest would be empty texts, which would be counted here and
// would match a bare "plugin:".
std::size_t granted_operation_count() { return kGranted.size(); }

}  // namespace ostrivel::shell
