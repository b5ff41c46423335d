#pragma once
// What every benchmark starts from: a fresh database in a temporary folder of its own,
// set up the way the program sets it up, and removed at the end unless it is kept.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "lib.hpp"

namespace ostrivel::bench {

class BenchDatabase {
 public:
  explicit BenchDatabase(const std::string& name)
      : dir_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    auto state = app_setup(dir_);
    if (!state) {
      std::fprintf(stderr, "%s\n", state.error().c_str());
      std::exit(1);
    }
    state_ = std::move(state.value());
  }
  BenchDatabase(const BenchDatabase&) = delete;
  BenchDatabase& operator=(const BenchDatabase&) = delete;
  ~BenchDatabase() { close(false); }

  DbState& db() { return *state_; }

  // Closes the database; a kept one stays where it is, and says where.
  void close(bool keep) {
    if (!state_) return;
    state_.reset();
    if (keep)
      std::printf("database kept in %s\n", dir_.c_str());
    else
      std::filesystem::remove_all(dir_);
  }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<DbState> state_;
};

}  // namespace ostrivel::bench
