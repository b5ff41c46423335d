#pragma once
// Log targets of the back end. Loggers are created without a sink: records go nowhere
// unless something (a test, a developer) attaches one.
#include <spdlog/logger.h>

#include <memory>
#include <string>

namespace ostrivel::log {

inline constexpr const char* kDb = "app_lib::db";
inline constexpr const char* kSchema = "app_lib::db::schema";
inline constexpr const char* kSeed = "app_lib::db::seed";
inline constexpr const char* kSetup = "app_lib::commands::setup";
inline constexpr const char* kProducts = "app_lib::commands::products";

// The logger of a target, made on first use.
std::shared_ptr<spdlog::logger> target(const std::string& name);

}  // namespace ostrivel::log
