#include "shell/desktop/run.hpp"

#include <gtk/gtk.h>

#include <cstdlib>
#include <memory>

#include "db/mod.hpp"
#include "lib.hpp"
#include "shell/desktop/bridge.hpp"
#include "shell/desktop/context.hpp"
#include "shell/desktop/window.hpp"

namespace ostrivel {

void run() {
  // The fixed configuration, built once on a thread with a large stack.
  const desktop::AppContext context = desktop::build_context_on_large_stack();

  // The per-user data folder holds the database and the web view's browsing data.
  auto data_dir = db::app_data_dir();
  if (!data_dir) exit_on_startup_failure(data_dir.error());

  if (!gtk_init_check(nullptr, nullptr)) exit_on_startup_failure("could not create the window \"main\": no display");

  const desktop::MainWindow main = desktop::create_main_window(context, *data_dir);
  desktop::Bridge bridge(context, main.window);
  bridge.install(main.content);
  desktop::open_main_window(main);

  // The setup hook runs before the event loop turns even once, so the page's first
  // request and first command find the database ready.
  auto state = app_setup(*data_dir);
  if (!state) exit_on_startup_failure(state.error());
  std::unique_ptr<DbState> db = std::move(state.value());
  bridge.set_database(db.get());

  gtk_main();

  bridge.set_database(nullptr);
  db.reset();
  std::exit(0);
}

}  // namespace ostrivel
