/*
 * Each report turns local-day bounds into UTC, reads the sales between them and fills these
 * structs by position, so a field moved here must move in the initialisers of reports.cpp too.
 */
#pragma once
// Sales reports: sales by local day, week or month, the best-selling products of a range
// and the totals of one day. Every sale counts at its full total unless it was cancelled.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/command_table.hpp"

namespace ostrivel::commands {

struct SalesPeriodRow {
  static constexpr const char* record_name = "SalesPeriodRow";
  // Rows come sorted by this label as text. A week that crosses New Year gives two rows:
  // 2024-12-31 falls in 2024-W53, 2025-01-01 in 2025-W00.
  std::string period;
  std::int64_t order_count = 0;
  double total_sales = 0;
  double average_order = 0;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("period", s.period);
    v("order_count", s.order_count);
    v("total_sales", s.total_sales);
    v("average_order", s.average_order);
  }
};

struct TopProductRow {
  static constexpr const char* record_name = "TopProductRow";
  std::string name;
  double quantity = 0;
  double revenue = 0;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("name", s.name);
    v("quantity", s.quantity);
    v("revenue", s.revenue);
  }
};

struct DailySummary {
  static constexpr const char* record_name = "DailySummary";
  std::int64_t total_orders = 0;
  double total_sales = 0;
  double average_order = 0;
  double total_tax = 0;
  double total_discount = 0;
  // Sales paid another way count in total_sales but in none of these three, so the three need not
  // add up to it.
  double cash_sales = 0;
  double card_sales = 0;
  double upi_sales = 0;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("total_orders", s.total_orders);
    v("total_sales", s.total_sales);
    v("average_order", s.average_order);
    v("total_tax", s.total_tax);
    v("total_discount", s.total_discount);
    v("cash_sales", s.cash_sales);
    v("card_sales", s.card_sales);
    v("upi_sales", s.upi_sales);
  }
};

// Any group_by other than week or month groups by day; a period without sales gets no row.
Result<std::vector<SalesPeriodRow>> reports_sales(DbState& db, std::string from, std::string to,
                                                  std::optional<std::string> group_by);
// Highest revenue first; without a limit 10 products are kept, with a negative one there is no
// cap.
Result<std::vector<TopProductRow>> reports_top_products(DbState& db, std::string from, std::string to,
                                                        std::optional<std::int64_t> limit);
// An engine failure gives all zeros, but a stored figure that cannot be read gives an error.
Result<DailySummary> reports_daily_summary(DbState& db, std::string date);

void register_reports_commands(CommandTable& table);

}  // namespace ostrivel::commands
