#include "shell/desktop/run.hpp"

#include <gtk/gtk.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "db/mod.hpp"
#include "lib.hpp"
#include "shell/desktop/bridge.hpp"
#include "shell/desktop/context.hpp"
#include "shell/desktop/window.hpp"

namespace ostrivel {
namespace {

// A start that fails says why in a message dialog before the program ends, as well as on
// the standard error stream, which the shopkeeper never sees; without a display, only
// there. The window "main", when it was opened, goes first, and its page with it: without
// the database it cannot work, and meanwhile it would show its window again.
[[noreturn]] void fail_start(const std::string& text, const char* title, const desktop::MainWindow* main = nullptr) {
  if (gdk_display_get_default()) {
    if (main) {
      gtk_widget_hide(GTK_WIDGET(main->window));
      gtk_widget_destroy(GTK_WIDGET(main->view));
    }
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s",
                                               ("Failed to setup app: " + text).c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
  }
  exit_on_startup_failure(text);
}

}  // namespace

void run() {
  // The fixed configuration, built once on a thread with a large stack.
  const desktop::AppContext context = desktop::build_context_on_large_stack();
  const char* title = context.window.title;

  // First, so that a failure from here on can be shown.
  const bool display = gtk_init_check(nullptr, nullptr);

  // The per-user data folder holds the database and the web view's browsing data.
  auto data_dir = db::app_data_dir();
  if (!data_dir) fail_start(data_dir.error(), title);

  if (!display) exit_on_startup_failure("could not create the window \"main\": no display");

  const desktop::MainWindow main = desktop::create_main_window(context, *data_dir);
  desktop::Bridge bridge(context, main.window);
  bridge.install(main.content);
  desktop::open_main_window(main);

  // The setup hook runs before the event loop turns even once, so the page's first
  // request and first command find the database ready.
  auto state = app_setup(*data_dir);
  if (!state) fail_start(state.error(), title, &main);
  std::unique_ptr<DbState> db = std::move(state.value());
  bridge.set_database(db.get());

  gtk_main();

  bridge.set_database(nullptr);
  db.reset();
  std::exit(0);
}

}  // namespace ostrivel
