#pragma once
// Start-up shared by the desktop program and the browser bridge, and the command table.
#include <filesystem>
#include <memory>

#include "core/command_table.hpp"
#include "core/db_state.hpp"

namespace ostrivel {

// Every command of the system, by name.
const CommandTable& command_table();
CommandTable build_command_table();

// The setup hook: opens and prepares the database in `data_dir` and wraps it in the
// shared state. An error is the fatal text that ends the program.
Result<std::unique_ptr<DbState>> app_setup(const std::filesystem::path& data_dir);

// Prints the fatal start-up text to the standard error stream and ends the process.
[[noreturn]] void exit_on_startup_failure(const std::string& text);

}  // namespace ostrivel
