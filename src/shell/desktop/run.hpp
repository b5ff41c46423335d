#pragma once
// The desktop program: builds the application context, opens the window "main", prepares
// the database and runs the GTK event loop until the last window closes.

namespace ostrivel {

// Never returns: the process ends when the event loop ends, or earlier on a start-up failure.
[[noreturn]] void run();

}  // namespace ostrivel
