#pragma once
// The window "main" and its web view.
#include <webkit2/webkit2.h>

#include <filesystem>

#include "shell/desktop/context.hpp"

namespace ostrivel::desktop {

struct MainWindow {
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitUserContentManager* content = nullptr;  // the main page's: the bridge is registered here
};

// Creates the window as configured (title, size, minimum, centred, resizable) with its web
// view. The view's browsing data (local storage and the rest) lives in `data_dir`/webdata,
// its cache in `data_dir`/webcache. Nothing is loaded and nothing shown yet.
MainWindow create_main_window(const AppContext& context, const std::filesystem::path& data_dir);

// Starts loading the stored page and shows the window.
void open_main_window(const MainWindow& main);

}  // namespace ostrivel::desktop
