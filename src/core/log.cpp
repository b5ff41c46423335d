/*
 * Hands out one shared logger per target name, looked up and created under a lock so that two
 * threads cannot both register the same name.
 */
#include "core/log.hpp"

#include <spdlog/spdlog.h>

#include <mutex>

namespace ostrivel::log {

std::shared_ptr<spdlog::logger> target(const std::string& name) {
  static std::mutex creating;
  std::lock_guard<std::mutex> hold(creating);
  if (auto existing = spdlog::get(name)) return existing;
  auto logger = std::make_shared<spdlog::logger>(name);
  logger->set_level(spdlog::level::trace);
  spdlog::register_logger(logger);
  return logger;
}

}  // namespace ostrivel::log
