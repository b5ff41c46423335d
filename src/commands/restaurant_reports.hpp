/*
 * Carries the result of one report as plain records and declares the command that fills them. Each
 * record shows its members to a visitor through a static fields template, so a member added
 * without a line there stays unseen by whatever walks the record. RestaurantReport holds the
 * totals and owns the row vectors.
 */
#pragma once
// The restaurant report: a range's takings, plates, food and bar, recipe food cost, what
// was sent back and what is still owed, with the hours, dishes, tables and payment methods.
#include <cstdint>
#include <string>
#include <vector>

#include "core/command_table.hpp"

namespace ostrivel::commands {

struct HourlyServiceRow {
  static constexpr const char* record_name = "HourlyServiceRow";
  std::int64_t hour = 0;  // local hour of the day
  std::int64_t bills = 0;
  // Quantities and line totals of the hour's sale lines; a bill without lines adds to bills alone.
  double covers = 0;
  double revenue = 0;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("hour", s.hour);
    v("bills", s.bills);
    v("covers", s.covers);
    v("revenue", s.revenue);
  }
};

struct DishPerformanceRow {
  static constexpr const char* record_name = "DishPerformanceRow";
  std::int64_t product_id = 0;
  std::string name;
  bool is_bar = false;
  double plates = 0;
  double revenue = 0;
  // Plates times the recipe's cost of one plate, 0 for a product without a recipe.
  double cost = 0;
  // Sales that hold the dish: two lines of it on one bill count once.
  std::int64_t orders = 0;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("product_id", s.product_id);
    v("name", s.name);
    v("is_bar", s.is_bar);
    v("plates", s.plates);
    v("revenue", s.revenue);
    v("cost", s.cost);
    v("orders", s.orders);
  }
};

struct TableTurnoverRow {
  static constexpr const char* record_name = "TableTurnoverRow";
  // The table's id as text when its row is not found.
  std::string table_name;
  // Capacity times turns, not guests counted: a table for 4 turned 3 times gives 12.
  std::int64_t covers = 0;
  std::int64_t turns = 0;
  double revenue = 0;
  double average_bill = 0;
  double average_minutes = 0;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("table_name", s.table_name);
    v("covers", s.covers);
    v("turns", s.turns);
    v("revenue", s.revenue);
    v("average_bill", s.average_bill);
    v("average_minutes", s.average_minutes);
  }
};

struct PaymentMethodRow {
  static constexpr const char* record_name = "PaymentMethodRow";
  // "unknown" gathers the sales stored without a method.
  std::string method;
  std::int64_t bills = 0;
  double amount = 0;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("method", s.method);
    v("bills", s.bills);
    v("amount", s.amount);
  }
};

struct RestaurantReport {
  static constexpr const char* record_name = "RestaurantReport";
  std::int64_t bills = 0;
  double revenue = 0;
  double plates = 0;
  double average_bill = 0;
  // Bills divided by the number of rows in tables, so 30 bills over 10 tables give 3; 0 without
  // tables.
  double table_turns = 0;
  double food_revenue = 0;
  double bar_revenue = 0;
  double voided_value = 0;
  double voided_plates = 0;
  double credit_outstanding = 0;
  double food_cost = 0;
  // In order of the hour, with no row for an hour without bills; the other three lists run from
  // the highest money down.
  std::vector<HourlyServiceRow> shape;
  std::vector<DishPerformanceRow> dishes;
  std::vector<TableTurnoverRow> tables;
  std::vector<PaymentMethodRow> payments;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("bills", s.bills);
    v("revenue", s.revenue);
    v("plates", s.plates);
    v("average_bill", s.average_bill);
    v("table_turns", s.table_turns);
    v("food_revenue", s.food_revenue);
    v("bar_revenue", s.bar_revenue);
    v("voided_value", s.voided_value);
    v("voided_plates", s.voided_plates);
    v("credit_outstanding", s.credit_outstanding);
    v("food_cost", s.food_cost);
    v("shape", s.shape);
    v("dishes", s.dishes);
    v("tables", s.tables);
    v("payments", s.payments);
  }
};

// Sales count when completed and made on a local day of the range; table orders when
// opened on one.
Result<RestaurantReport> restaurant_report(DbState& db, std::string from, std::string to);

void register_restaurant_reports_commands(CommandTable& table);

}  // namespace ostrivel::commands
