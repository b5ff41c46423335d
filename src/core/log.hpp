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
inline constexpr const char* kAmc = "app_lib::commands::amc";
inline constexpr const char* kApps = "app_lib::commands::apps";
inline constexpr const char* kAuth = "app_lib::commands::auth";
inline constexpr const char* kChats = "app_lib::commands::chats";
inline constexpr const char* kNumbering = "app_lib::commands::numbering";
inline constexpr const char* kParties = "app_lib::commands::parties";
inline constexpr const char* kPurchaseOrders = "app_lib::commands::purchase_orders";
inline constexpr const char* kPurchaseReturns = "app_lib::commands::purchase_returns";
inline constexpr const char* kPurchases = "app_lib::commands::purchases";
inline constexpr const char* kRecipes = "app_lib::commands::recipes";
inline constexpr const char* kReports = "app_lib::commands::reports";
inline constexpr const char* kRestaurantReports = "app_lib::commands::restaurant_reports";
inline constexpr const char* kSales = "app_lib::commands::sales";
inline constexpr const char* kServices = "app_lib::commands::services";
inline constexpr const char* kSettings = "app_lib::commands::settings";
inline constexpr const char* kTableOrders = "app_lib::commands::table_orders";
inline constexpr const char* kTasks = "app_lib::commands::tasks";

// The logger of a target, made on first use.
std::shared_ptr<spdlog::logger> target(const std::string& name);

}  // namespace ostrivel::log
