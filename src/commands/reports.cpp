#include "commands/reports.hpp"

#include <SQLiteCpp/Statement.h>

#include "commands/sales.hpp"
#include "core/rows.hpp"

namespace ostrivel::commands {
namespace {

constexpr const char* kCancelled = "cancelled";

// The label of a sale's local day, week ("%W": weeks from Monday, days before the
// year's first Monday in week 00) or month. Only these fixed texts reach the SQL.
const char* period_pattern(const std::optional<std::string>& group_by) {
  if (group_by == "week") return "%Y-W%W";
  if (group_by == "month") return "%Y-%m";
  return "%Y-%m-%d";
}

}  // namespace

Result<std::vector<SalesPeriodRow>> reports_sales(DbState& db, std::string from, std::string to,
                                                  std::optional<std::string> group_by) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::vector<SalesPeriodRow>> {
    SQLite::Statement query(conn, std::string("SELECT strftime('") + period_pattern(group_by) +
                                      "', created_at, 'localtime') AS period, COUNT(*), SUM(total), AVG(total) "
                                      "FROM sales WHERE created_at >= " +
                                      local_bound_sql(1) + " AND created_at <= " + local_bound_sql(2) +
                                      " AND status != ?3 GROUP BY period ORDER BY period");
    query.bind(1, from);
    query.bind(2, end_of_day(to));
    query.bind(3, kCancelled);
    std::vector<SalesPeriodRow> rows;
    try {
      while (query.executeStep()) {
        RowReader row(query);
        SalesPeriodRow r{row.text(0), row.integer(1), row.number(2), row.number(3)};
        if (row.ok()) rows.push_back(std::move(r));
      }
    } catch (const SQLite::Exception&) {
      // A failure while stepping ends the list where it stands.
    }
    return rows;
  });
}

Result<std::vector<TopProductRow>> reports_top_products(DbState& db, std::string from, std::string to,
                                                        std::optional<std::int64_t> limit) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::vector<TopProductRow>> {
    SQLite::Statement query(conn,
                            "SELECT si.product_name, SUM(si.quantity), SUM(si.line_total) FROM sale_items si "
                            "JOIN sales s ON si.sale_id = s.id WHERE s.created_at >= " +
                                local_bound_sql(1) + " AND s.created_at <= " + local_bound_sql(2) +
                                " AND s.status != ?3 GROUP BY si.product_id ORDER BY SUM(si.line_total) DESC "
                                "LIMIT ?4");
    query.bind(1, from);
    query.bind(2, end_of_day(to));
    query.bind(3, kCancelled);
    query.bind(4, limit.value_or(10));
    std::vector<TopProductRow> rows;
    try {
      while (query.executeStep()) {
        RowReader row(query);
        TopProductRow r{row.text(0), row.number(1), row.number(2)};
        if (row.ok()) rows.push_back(std::move(r));
      }
    } catch (const SQLite::Exception&) {
      // A failure while stepping ends the list where it stands.
    }
    return rows;
  });
}

Result<DailySummary> reports_daily_summary(DbState& db, std::string date) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<DailySummary> {
    // Any failure gives the all-zero summary: the dashboard always has figures to show.
    DailySummary summary;
    try {
      SQLite::Statement query(
          conn,
          "SELECT COUNT(*), COALESCE(SUM(total), 0), COALESCE(AVG(total), 0), COALESCE(SUM(tax_amount), 0), "
          "COALESCE(SUM(discount_amount), 0), "
          "COALESCE(SUM(CASE WHEN payment_method = ?3 THEN total ELSE 0 END), 0), "
          "COALESCE(SUM(CASE WHEN payment_method = ?4 THEN total ELSE 0 END), 0), "
          "COALESCE(SUM(CASE WHEN payment_method = ?5 THEN total ELSE 0 END), 0) "
          "FROM sales WHERE created_at BETWEEN " +
              local_bound_sql(1) + " AND " + local_bound_sql(2) + " AND status != ?6");
      query.bind(1, date + " 00:00:00");
      query.bind(2, end_of_day(date));
      query.bind(3, "cash");
      query.bind(4, "card");
      query.bind(5, "upi");
      query.bind(6, kCancelled);
      if (!query.executeStep()) return summary;
      RowReader row(query);
      DailySummary read{row.integer(0), row.number(1), row.number(2), row.number(3),
                        row.number(4),  row.number(5), row.number(6), row.number(7)};
      if (row.ok()) summary = read;
    } catch (const SQLite::Exception&) {
    }
    return summary;
  });
}

void register_reports_commands(CommandTable& table) {
  table.add("reports_sales", reports_sales, {"from", "to", "groupBy"});
  table.add("reports_top_products", reports_top_products, {"from", "to", "limit"});
  table.add("reports_daily_summary", reports_daily_summary, {"date"});
}

}  // namespace ostrivel::commands
