#include "commands/restaurant_reports.hpp"

#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "core/local_days.hpp"
#include "core/rows.hpp"

namespace ostrivel::commands {
namespace {

// Completed sales made on a local day of the range (?1 to ?2). The status is compared
// without its index ("+"), so the range on the creation time chooses the rows.
std::string sales_in_range(const char* alias) {
  const std::string a(alias);
  return "+" + a + ".status = 'completed' AND " + in_local_days(a + ".created_at", 1, 2);
}

SQLite::Statement ranged(SQLite::Database& conn, const std::string& sql, const std::string& from,
                         const std::string& to) {
  SQLite::Statement query(conn, sql);
  query.bind(1, from);
  query.bind(2, to);
  return query;
}

// The shop's local hour of stored UTC times ("YYYY-MM-DD HH:MM", seconds optional). The
// zone's offset is looked up once per UTC day, and for each time only on a day in which the
// offset changes.
class LocalHours {
 public:
  std::optional<std::int64_t> of(std::string_view utc) {
    std::int64_t day = 0, seconds = 0;
    if (!parse(utc, day, seconds)) return std::nullopt;
    const std::time_t midnight = static_cast<std::time_t>(day * 86'400);
    auto [known, added] = offsets_.try_emplace(day);
    if (added) {
      const long first = offset_at(midnight);
      known->second = first == offset_at(midnight + 86'399) ? std::optional<long>(first) : std::nullopt;
    }
    const std::int64_t offset = known->second ? *known->second : offset_at(midnight + seconds);
    const std::int64_t local = seconds + offset;
    return ((local % 86'400 + 86'400) % 86'400) / 3'600;
  }

 private:
  static long offset_at(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    return local.tm_gmtoff;
  }
  // Days since 1970-01-01 of a civil date (proleptic Gregorian).
  static std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146'097 + static_cast<std::int64_t>(doe) - 719'468;
  }
  static bool parse(std::string_view s, std::int64_t& day, std::int64_t& seconds) {
    auto digits = [&](std::size_t at, std::size_t n, int& out) {
      if (at + n > s.size()) return false;
      out = 0;
      for (std::size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
      }
      return true;
    };
    int year = 0, month = 0, mday = 0, hour = 0, minute = 0, second = 0;
    if (!digits(0, 4, year) || s.size() < 16 || s[4] != '-' || !digits(5, 2, month) || s[7] != '-' ||
        !digits(8, 2, mday) || (s[10] != ' ' && s[10] != 'T') || !digits(11, 2, hour) || s[13] != ':' ||
        !digits(14, 2, minute))
      return false;
    if (s.size() >= 19 && s[16] == ':' && !digits(17, 2, second)) return false;
    if (month < 1 || month > 12 || mday < 1 || mday > 31 || hour > 23 || minute > 59 || second > 59) return false;
    day = days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(mday));
    seconds = hour * 3'600 + minute * 60 + second;
    return true;
  }
  std::unordered_map<std::int64_t, std::optional<long>> offsets_;
};

struct DishTally {
  std::string name;
  double plates = 0;
  double revenue = 0;
  std::int64_t orders = 0;
  std::int64_t last_sale = -1;
};

// What the completed sales of the range add up to, fed one row per line (or one row for a
// sale without lines) by an aggregate inside the engine. A sale's rows come one after
// another: the sale is the outer side of a left join.
class Takings {
 public:
  explicit Takings(RestaurantReport& r) : r_(r) {}

  // Arguments: the sale's id, time, total and payment method, then the line's product,
  // name, quantity and total (null without a line).
  void add(sqlite3_value** values) {
    ValueReader row(values);
    const std::int64_t sale_id = row.integer(0);
    if (!row.ok()) return;
    if (sale_id != current_) {
      current_ = sale_id;
      const std::string_view created_at = row.text(1);
      const double total = row.number(2);
      const std::string method(row.optional_text(3).value_or("unknown"));
      // A sale that cannot be read is left out with its lines.
      readable_ = row.ok();
      if (!readable_) return;
      ++r_.bills;
      r_.revenue += total;
      sale_totals[sale_id] = total;
      auto paid = std::find_if(payments.begin(), payments.end(),
                               [&](const PaymentMethodRow& p) { return p.method == method; });
      if (paid == payments.end()) paid = payments.insert(payments.end(), PaymentMethodRow{method, 0, 0});
      ++paid->bills;
      paid->amount += total;
      hour_ = nullptr;
      if (auto h = local_hours_.of(created_at)) {
        hour_ = &hours[*h];
        hour_->hour = *h;
        ++hour_->bills;
      }
    }
    // A sale without lines still counts as a bill of its hour.
    if (!readable_) return;
    const auto product_id = row.optional_integer(4);
    if (!product_id) return;
    const std::string_view name = row.text(5);
    const double quantity = row.number(6);
    const double line_total = row.number(7);
    if (!row.ok()) return;
    r_.plates += quantity;
    if (hour_) {
      hour_->covers += quantity;
      hour_->revenue += line_total;
    }
    DishTally& dish = dishes[*product_id];
    if (dish.last_sale != sale_id) {
      dish.last_sale = sale_id;
      ++dish.orders;
    }
    if (name > dish.name) dish.name = name;
    dish.plates += quantity;
    dish.revenue += line_total;
  }

  std::map<std::int64_t, HourlyServiceRow> hours;
  std::vector<PaymentMethodRow> payments;
  std::unordered_map<std::int64_t, DishTally> dishes;
  std::unordered_map<std::int64_t, double> sale_totals;  // by sale id

 private:
  RestaurantReport& r_;
  LocalHours local_hours_;
  std::optional<std::int64_t> current_;
  bool readable_ = false;
  HourlyServiceRow* hour_ = nullptr;
};

constexpr const char* kTakingsFunction = "restaurant_takings";

void takings_step(sqlite3_context* context, int, sqlite3_value** values) {
  try {
    static_cast<Takings*>(sqlite3_user_data(context))->add(values);
  } catch (const std::exception& e) {
    sqlite3_result_error(context, e.what(), -1);
  }
}

void takings_final(sqlite3_context* context) { sqlite3_result_null(context); }

// The takings aggregate exists on the connection for one report.
class TakingsFunction {
 public:
  TakingsFunction(SQLite::Database& conn, Takings& takings) : conn_(conn) {
    conn_.createFunction(kTakingsFunction, 8, false, &takings, nullptr, takings_step, takings_final);
  }
  ~TakingsFunction() {
    try {
      conn_.createFunction(kTakingsFunction, 8, false, nullptr, nullptr, nullptr, nullptr);
    } catch (const SQLite::Exception&) {
    }
  }
  TakingsFunction(const TakingsFunction&) = delete;
  TakingsFunction& operator=(const TakingsFunction&) = delete;

 private:
  SQLite::Database& conn_;
};

// Reads the sales of the range with their lines in one pass inside the engine.
void read_takings(SQLite::Database& conn, const std::string& from, const std::string& to, Takings& t) {
  TakingsFunction function(conn, t);
  SQLite::Statement query = ranged(conn,
                                   std::string("SELECT ") + kTakingsFunction +
                                       "(s.id, s.created_at, s.total, s.payment_method, si.product_id, "
                                       "si.product_name, si.quantity, si.line_total) FROM sales s "
                                       "LEFT JOIN sale_items si ON si.sale_id = s.id WHERE " +
                                       sales_in_range("s"),
                                   from, to);
  query.executeStep();
}

// The dishes with what each product is: a bar item or not, and what one plate costs by
// its recipe (0 without one); food and bar revenue and the food cost follow from them.
void cost_dishes(SQLite::Database& conn, Takings& t, RestaurantReport& r) {
  SQLite::Statement bar(conn, "SELECT is_bar FROM products WHERE id = ?1");
  SQLite::Statement recipe(conn,
                           "SELECT COALESCE(SUM(r.quantity * COALESCE(ing.cost_price, 0)), 0) FROM recipe_items r "
                           "JOIN products ing ON ing.id = r.ingredient_id WHERE r.product_id = ?1");
  for (auto& [product_id, dish] : t.dishes) {
    bar.reset();
    bar.bind(1, product_id);
    std::int64_t is_bar = 0;
    if (bar.executeStep()) {
      RowReader row(bar);
      is_bar = row.optional_integer(0).value_or(0);
    }
    recipe.reset();
    recipe.bind(1, product_id);
    recipe.executeStep();
    RowReader row(recipe);
    const double unit_cost = row.number(0);

    DishPerformanceRow out{product_id, dish.name, is_bar != 0, dish.plates, dish.revenue,
                           dish.plates * unit_cost, dish.orders};
    if (is_bar == 0) r.food_revenue += out.revenue;
    if (is_bar == 1) r.bar_revenue += out.revenue;
    r.food_cost += out.cost;
    r.dishes.push_back(std::move(out));
  }
  std::stable_sort(r.dishes.begin(), r.dishes.end(),
                   [](const DishPerformanceRow& a, const DishPerformanceRow& b) { return a.revenue > b.revenue; });
}

// What is still owed on the completed sales of the range that are pending or part paid.
double credit_outstanding(SQLite::Database& conn, const std::string& from, const std::string& to) {
  SQLite::Statement query =
      ranged(conn,
             "SELECT COALESCE(SUM(s.total - COALESCE((SELECT SUM(p.amount) FROM sale_payments p "
             "WHERE p.sale_id = s.id), 0)), 0) FROM sales s WHERE s.payment_status IN ('pending', 'partial') AND " +
                 sales_in_range("s"),
             from, to);
  if (!query.executeStep()) return 0;
  RowReader row(query);
  const double owed = row.number(0);
  return row.ok() ? owed : 0;
}

// The table orders opened in the range: the closed ones table by table, with the completed
// sales they became (an order still without a closing time is timed up to now), and the
// voided lines of them all, sent to the kitchen or not.
void table_orders_of_range(SQLite::Database& conn, const std::string& from, const std::string& to,
                           const Takings& t, RestaurantReport& r) {
  struct Tally {
    std::int64_t turns = 0;
    double revenue = 0;
    double minutes = 0;
    std::int64_t timed = 0;
  };
  std::map<std::int64_t, Tally> by_table;
  std::unordered_set<std::int64_t> orders_in_range;
  std::int64_t first = 0, last = -1;
  SQLite::Statement orders = ranged(
      conn,
      "SELECT o.id, o.status = 'closed', o.table_id, o.sale_id, CASE WHEN o.status = 'closed' THEN "
      "(julianday(COALESCE(o.closed_at, 'now')) - julianday(o.opened_at)) * 24 * 60 END "
      "FROM table_orders o WHERE " + in_local_days("o.opened_at", 1, 2),
      from, to);
  // A sale the range's takings do not hold is looked up on its own.
  SQLite::Statement sale(conn, "SELECT total FROM sales WHERE id = ?1 AND status = 'completed'");
  while (orders.executeStep()) {
    RowReader row(orders);
    const std::int64_t order_id = row.integer(0);
    const bool closed = row.flag(1);
    if (!row.ok()) continue;
    orders_in_range.insert(order_id);
    if (last < first) first = last = order_id;
    first = std::min(first, order_id);
    last = std::max(last, order_id);
    if (!closed) continue;
    const std::int64_t table_id = row.integer(2);
    const auto sale_id = row.optional_integer(3);
    const auto minutes = row.optional_number(4);
    if (!row.ok()) continue;
    Tally& tally = by_table[table_id];
    ++tally.turns;
    if (minutes) {
      tally.minutes += *minutes;
      ++tally.timed;
    }
    if (!sale_id) continue;
    if (auto known = t.sale_totals.find(*sale_id); known != t.sale_totals.end()) {
      tally.revenue += known->second;
      continue;
    }
    sale.reset();
    sale.bind(1, *sale_id);
    if (sale.executeStep()) {
      RowReader total(sale);
      const double value = total.number(0);
      if (total.ok()) tally.revenue += value;
    }
  }

  // The voided lines of the orders' id span, kept when their order is one of the range's.
  SQLite::Statement voided(conn,
                           "SELECT order_id, price * quantity, quantity FROM table_order_items "
                           "WHERE voided_at IS NOT NULL AND order_id BETWEEN ?1 AND ?2");
  voided.bind(1, first);
  voided.bind(2, last);
  while (voided.executeStep()) {
    RowReader row(voided);
    const std::int64_t order_id = row.integer(0);
    const double value = row.number(1);
    const double quantity = row.number(2);
    if (!row.ok() || !orders_in_range.contains(order_id)) continue;
    r.voided_value += value;
    r.voided_plates += quantity;
  }

  SQLite::Statement table(conn, "SELECT name, capacity FROM tables_restaurant WHERE id = ?1");
  for (const auto& [table_id, tally] : by_table) {
    TableTurnoverRow out{std::to_string(table_id), 0, tally.turns, tally.revenue, 0, 0};
    table.reset();
    table.bind(1, table_id);
    if (table.executeStep()) {
      RowReader row(table);
      const std::string name = row.text(0);
      const std::int64_t capacity = row.integer(1);
      if (!row.ok()) continue;
      out.table_name = name;
      out.covers = capacity * tally.turns;
    }
    out.average_bill = out.turns > 0 ? out.revenue / static_cast<double>(out.turns) : 0;
    out.average_minutes = tally.timed > 0 ? tally.minutes / static_cast<double>(tally.timed) : 0;
    r.tables.push_back(std::move(out));
  }
  std::stable_sort(r.tables.begin(), r.tables.end(),
                   [](const TableTurnoverRow& a, const TableTurnoverRow& b) { return a.revenue > b.revenue; });
}

}  // namespace

Result<RestaurantReport> restaurant_report(DbState& db, std::string from, std::string to) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<RestaurantReport> {
    // Every statement that fails fails the report: no figure is ever a zero in its place.
    RestaurantReport r;
    Takings takings(r);
    read_takings(conn, from, to, takings);
    cost_dishes(conn, takings, r);
    r.credit_outstanding = credit_outstanding(conn, from, to);
    table_orders_of_range(conn, from, to, takings, r);

    for (auto& [hour, row] : takings.hours) r.shape.push_back(row);
    r.payments = std::move(takings.payments);
    std::stable_sort(r.payments.begin(), r.payments.end(),
                     [](const PaymentMethodRow& a, const PaymentMethodRow& b) { return a.amount > b.amount; });
    r.average_bill = r.bills > 0 ? r.revenue / static_cast<double>(r.bills) : 0;
    r.table_turns = r.tables.empty() ? 0 : static_cast<double>(r.bills) / static_cast<double>(r.tables.size());
    return r;
  });
}

void register_restaurant_reports_commands(CommandTable& table) {
  table.add("restaurant_report", restaurant_report, {"from", "to"});
}

}  // namespace ostrivel::commands
