#include "commands/restaurant_reports.hpp"

#include <SQLiteCpp/Statement.h>

#include "core/local_days.hpp"
#include "core/rows.hpp"

namespace ostrivel::commands {
namespace {

// Completed sales made on a local day of the range (?1 to ?2).
std::string sales_in_range(const char* alias) {
  const std::string a(alias);
  return a + ".status = 'completed' AND " + in_local_days(a + ".created_at", 1, 2);
}

// The recipe cost of one unit of each dish that has a recipe.
constexpr const char* kRecipeCost =
    "(SELECT r.product_id, SUM(r.quantity * COALESCE(ing.cost_price, 0)) AS unit_cost "
    "FROM recipe_items r JOIN products ing ON ing.id = r.ingredient_id GROUP BY r.product_id)";

SQLite::Statement ranged(SQLite::Database& conn, const std::string& sql, const std::string& from,
                         const std::string& to) {
  SQLite::Statement query(conn, sql);
  query.bind(1, from);
  query.bind(2, to);
  return query;
}

// A one-row summary: a statement that fails throws the engine's error; a row that cannot
// be read leaves the figures at 0.
template <class Read>
void summary(SQLite::Database& conn, const std::string& sql, const std::string& from, const std::string& to,
             Read&& read) {
  SQLite::Statement query = ranged(conn, sql, from, to);
  if (!query.executeStep()) return;
  RowReader row(query);
  read(row);
}

}  // namespace

Result<RestaurantReport> restaurant_report(DbState& db, std::string from, std::string to) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<RestaurantReport> {
    RestaurantReport r;

    summary(conn,
            "SELECT COUNT(*), COALESCE(SUM(s.total), 0), "
            "COALESCE(SUM(CASE WHEN s.payment_status IN ('pending', 'partial') THEN s.total - "
            "COALESCE((SELECT SUM(p.amount) FROM sale_payments p WHERE p.sale_id = s.id), 0) END), 0) "
            "FROM sales s WHERE " + sales_in_range("s"),
            from, to, [&](RowReader& row) {
              const std::int64_t bills = row.integer(0);
              const double revenue = row.number(1);
              const double credit = row.number(2);
              if (!row.ok()) return;
              r.bills = bills;
              r.revenue = revenue;
              r.credit_outstanding = credit;
            });

    summary(conn,
            std::string("SELECT COALESCE(SUM(si.quantity), 0), "
                        "COALESCE(SUM(CASE WHEN COALESCE(p.is_bar, 0) = 0 THEN si.line_total END), 0), "
                        "COALESCE(SUM(CASE WHEN p.is_bar = 1 THEN si.line_total END), 0), "
                        "COALESCE(SUM(si.quantity * COALESCE(c.unit_cost, 0)), 0) "
                        "FROM sale_items si JOIN sales s ON s.id = si.sale_id "
                        "LEFT JOIN products p ON p.id = si.product_id LEFT JOIN ") +
                kRecipeCost + " c ON c.product_id = si.product_id WHERE " + sales_in_range("s"),
            from, to, [&](RowReader& row) {
              const double plates = row.number(0);
              const double food = row.number(1);
              const double bar = row.number(2);
              const double cost = row.number(3);
              if (!row.ok()) return;
              r.plates = plates;
              r.food_revenue = food;
              r.bar_revenue = bar;
              r.food_cost = cost;
            });

    // Every voided line counts here, whether or not it had gone to the kitchen.
    summary(conn,
            "SELECT COALESCE(SUM(i.price * i.quantity), 0), COALESCE(SUM(i.quantity), 0) "
            "FROM table_order_items i JOIN table_orders o ON o.id = i.order_id "
            "WHERE i.voided_at IS NOT NULL AND " + in_local_days("o.opened_at", 1, 2),
            from, to, [&](RowReader& row) {
              const double value = row.number(0);
              const double plates = row.number(1);
              if (!row.ok()) return;
              r.voided_value = value;
              r.voided_plates = plates;
            });

    // The hours are the shop's local hours.
    SQLite::Statement shape = ranged(
        conn,
        "SELECT CAST(strftime('%H', s.created_at, 'localtime') AS INTEGER), COUNT(DISTINCT s.id), "
        "COALESCE(SUM(si.quantity), 0), COALESCE(SUM(si.line_total), 0) "
        "FROM sales s LEFT JOIN sale_items si ON si.sale_id = s.id WHERE " + sales_in_range("s") +
            " GROUP BY 1 ORDER BY 1",
        from, to);
    r.shape = readable_rows<HourlyServiceRow>(shape, [](RowReader& row) {
      return HourlyServiceRow{row.integer(0), row.integer(1), row.number(2), row.number(3)};
    });

    SQLite::Statement dishes = ranged(
        conn,
        std::string("SELECT si.product_id, MAX(si.product_name), COALESCE(MAX(p.is_bar), 0), SUM(si.quantity), "
                    "SUM(si.line_total), SUM(si.quantity) * COALESCE(MAX(c.unit_cost), 0), "
                    "COUNT(DISTINCT si.sale_id) "
                    "FROM sale_items si JOIN sales s ON s.id = si.sale_id "
                    "LEFT JOIN products p ON p.id = si.product_id LEFT JOIN ") +
            kRecipeCost + " c ON c.product_id = si.product_id WHERE " + sales_in_range("s") +
            " GROUP BY si.product_id ORDER BY SUM(si.line_total) DESC",
        from, to);
    r.dishes = readable_rows<DishPerformanceRow>(dishes, [](RowReader& row) {
      return DishPerformanceRow{row.optional_integer(0).value_or(0),
                                row.text(1),
                                row.integer(2) != 0,
                                row.number(3),
                                row.number(4),
                                row.number(5),
                                row.integer(6)};
    });

    // An order still without a closing time is timed up to now.
    SQLite::Statement tables = ranged(
        conn,
        "SELECT COALESCE(t.name, CAST(o.table_id AS TEXT)), COALESCE(SUM(t.capacity), 0), COUNT(*), "
        "COALESCE(SUM(s.total), 0), "
        "COALESCE(AVG((julianday(COALESCE(o.closed_at, 'now')) - julianday(o.opened_at)) * 24 * 60), 0) "
        "FROM table_orders o LEFT JOIN tables_restaurant t ON t.id = o.table_id "
        "LEFT JOIN sales s ON s.id = o.sale_id AND s.status = 'completed' "
        "WHERE o.status = 'closed' AND " + in_local_days("o.opened_at", 1, 2) +
            " GROUP BY o.table_id ORDER BY COALESCE(SUM(s.total), 0) DESC",
        from, to);
    r.tables = readable_rows<TableTurnoverRow>(tables, [](RowReader& row) {
      TableTurnoverRow t{row.text(0), row.integer(1), row.integer(2), row.number(3), 0, row.number(4)};
      t.average_bill = t.turns > 0 ? t.revenue / static_cast<double>(t.turns) : 0;
      return t;
    });

    SQLite::Statement payments = ranged(
        conn,
        "SELECT COALESCE(s.payment_method, 'unknown'), COUNT(*), COALESCE(SUM(s.total), 0) FROM sales s WHERE " +
            sales_in_range("s") + " GROUP BY s.payment_method ORDER BY COALESCE(SUM(s.total), 0) DESC",
        from, to);
    r.payments = readable_rows<PaymentMethodRow>(payments, [](RowReader& row) {
      return PaymentMethodRow{row.text(0), row.integer(1), row.number(2)};
    });

    r.average_bill = r.bills > 0 ? r.revenue / static_cast<double>(r.bills) : 0;
    r.table_turns = r.tables.empty() ? 0 : static_cast<double>(r.bills) / static_cast<double>(r.tables.size());
    return r;
  });
}

void register_restaurant_reports_commands(CommandTable& table) {
  table.add("restaurant_report", restaurant_report, {"from", "to"});
}

}  // namespace ostrivel::commands
