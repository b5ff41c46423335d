/*
 * Builds the GTK window and the WebKit view inside it, then, in a separate step, loads the page
 * and shows the window. The gap between the steps lets the caller register handlers on the
 * returned content manager before any page script runs. The data folders, scheme, settings and
 * navigation rules are all in place by the time the first step returns.
 */
#include "shell/desktop/window.hpp"

#include "shell/desktop/asset_scheme.hpp"
#include "shell/desktop/opener.hpp"
#include "shell/desktop/popups.hpp"

namespace ostrivel::desktop {

MainWindow create_main_window(const AppContext& context, const std::filesystem::path& data_dir) {
  const std::string data = (data_dir / "webdata").string();
  const std::string cache = (data_dir / "webcache").string();
  WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* web_context = webkit_web_context_new_with_website_data_manager(data_manager);
  g_object_unref(data_manager);
  register_asset_scheme(web_context);

  WebKitSettings* settings = webkit_settings_new();
  // Printouts are written into pop-ups the page opens, not always straight from a click.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
#ifdef OSTRIVEL_DEVTOOLS
  webkit_settings_set_enable_developer_extras(settings, TRUE);
#else
  webkit_settings_set_enable_developer_extras(settings, FALSE);
#endif

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  install_link_opener(content);

  // The context and the content manager can only be given to a web view while it is constructed,
  // so both must be ready by here.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "settings", settings,
                                            "user-content-manager", content, nullptr));
  g_object_unref(settings);
  g_object_unref(web_context);  // the view holds it
  restrict_navigation(view, false);
  allow_popups(view);

  const shell::WindowConfig& config = context.window;
  auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window, config.title);
  gtk_window_set_default_size(window, config.width, config.height);
  // Only the fields named by the GDK_HINT_MIN_SIZE flag are read, so the zeroed rest sets no
  // limit.
  GdkGeometry hints{};
  hints.min_width = config.min_width;
  hints.min_height = config.min_height;
  gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(window, config.resizable);
  if (config.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  // The container takes over the view's floating reference, so the view goes when the window is
  // destroyed.
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  count_window(window);

  MainWindow main;
  main.window = window;
  main.view = view;
  main.content = content;  // the view holds a reference of its own
  g_object_unref(content);
  return main;
}

void open_main_window(const MainWindow& main) {
  webkit_web_view_load_uri(main.view, kPageAddress);
  gtk_widget_show_all(GTK_WIDGET(main.window));
}

}  // namespace ostrivel::desktop
