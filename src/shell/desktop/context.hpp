#pragma once
// The application context the desktop window runs with: its version, the window, the
// updater's settings and the grant, built once at start from the fixed configuration.
#include <cstddef>
#include <string>

#include "shell/config.hpp"

namespace ostrivel::desktop {

struct SemanticVersion {
  int major = 0, minor = 0, patch = 0;
};

struct UpdaterSettings {
  std::string endpoint;
  std::string pubkey;
};

struct AppContext {
  std::string version;
  SemanticVersion semver;
  shell::WindowConfig window;
  UpdaterSettings updater;
  std::size_t granted_operations = 0;
};

// Builds the context. Throws when a fixed value does not parse (the version).
AppContext application_context();

// Builds the context on a thread of its own with an 8 MiB stack and waits for it. Ends the
// process when the thread cannot be started or the building fails.
AppContext build_context_on_large_stack();

}  // namespace ostrivel::desktop
