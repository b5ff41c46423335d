#include "commands/restaurant_reports.hpp"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/VariadicBind.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "commands/sales.hpp"
#include "core/clock.hpp"
#include "core/local_days.hpp"
#include "core/log.hpp"
#include "core/rows.hpp"

namespace ostrivel::commands {
namespace {

// The report reads only the date of a bound; one that is not a date keeps every row out.
constexpr UnreadableDay kOrderDays = UnreadableDay::keeps_rows_out;

// Completed sales made on a local day of the range (?1 to ?2). The status is compared
// without its index ("+"), so the range on the creation time chooses the rows.
std::string sales_in_range(const char* alias) {
  const std::string a(alias);
  return "+" + a + ".status = 'completed' AND " + in_local_days(a + ".created_at", 1, 2, kOrderDays);
}

SQLite::Statement ranged(SQLite::Database& conn, const std::string& sql, const std::string& from,
                         const std::string& to) {
  SQLite::Statement query(conn, sql);
  SQLite::bind(query, from, to);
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

  friend std::optional<std::int64_t> seconds_of(std::string_view utc);
};

// Seconds since 1970 of a stored UTC time; none when it is not one.
std::optional<std::int64_t> seconds_of(std::string_view utc) {
  std::int64_t day = 0, seconds = 0;
  if (!LocalHours::parse(utc, day, seconds)) return std::nullopt;
  return day * 86'400 + seconds;
}

struct DishTally {
  std::string name;
  double plates = 0;
  double revenue = 0;
  std::int64_t orders = 0;
  std::int64_t last_sale = -1;
};

// A row an aggregate cannot read fails its statement with the reader's text.
void require(const ValueReader& row) {
  if (!row.ok()) throw std::runtime_error(row.failure());
}

// The same for a result row, as the engine's error.
void require(const RowReader& row) {
  if (!row.ok()) throw SQLite::Exception(row.failure());
}

// What the completed sales of the range add up to, fed one row per line (or one row for a
// sale without lines) by an aggregate inside the engine. A sale's rows come one after
// another: the sale is the outer side of a left join.
class Takings {
 public:
  explicit Takings(RestaurantReport& r) : r_(r) {}

  // Arguments: the sale's id, time, total and payment method, then the line's product,
  // name, quantity and total (null without a line).
  void add(sqlite3_value** values) {
    static constexpr const char* kNames[] = {"id",         "created_at",   "total",    "payment_method",
                                             "product_id", "product_name", "quantity", "line_total"};
    ValueReader row(values, kNames);
    const std::int64_t sale_id = row.integer(0);
    require(row);
    if (sale_id != current_) {
      current_ = sale_id;
      const std::string_view created_at = row.text(1);
      const double total = row.number(2);
      const std::string method(row.optional_text(3).value_or("unknown"));
      require(row);
      ++r_.bills;
      r_.revenue += total;
      sale_totals[sale_id] = total;
      auto paid =
          std::find_if(payments.begin(), payments.end(), [&](const PaymentMethodRow& p) { return p.method == method; });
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
    const auto product_id = row.optional_integer(4);
    require(row);
    if (!product_id) return;
    const std::string_view name = row.text(5);
    const double quantity = row.number(6);
    const double line_total = row.number(7);
    require(row);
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
  HourlyServiceRow* hour_ = nullptr;
};

// An aggregate of this report's own on the connection for the length of one statement:
// the engine hands every row of the statement to `tally.add`, so the rows are added up
// without each being stepped out of the engine and read back.
template <class Tally>
class ReportAggregate {
 public:
  ReportAggregate(SQLite::Database& conn, const char* name, int arguments, Tally& tally)
      : conn_(conn), name_(name), arguments_(arguments) {
    conn_.createFunction(name_, arguments_, false, &tally, nullptr, &step, &final);
  }
  ~ReportAggregate() {
    // A destructor throws nothing: a function left registered goes with the connection,
    // and the next report registers it afresh.
    ignoring_failure(log::kRestaurantReports,
                     [&] { conn_.createFunction(name_, arguments_, false, nullptr, nullptr, nullptr, nullptr); });
  }
  ReportAggregate(const ReportAggregate&) = delete;
  ReportAggregate& operator=(const ReportAggregate&) = delete;

 private:
  static void step(sqlite3_context* context, int, sqlite3_value** values) {
    try {
      static_cast<Tally*>(sqlite3_user_data(context))->add(values);
    } catch (const std::exception& e) {
      sqlite3_result_error(context, e.what(), -1);
    }
  }
  static void final(sqlite3_context* context) { sqlite3_result_null(context); }

  SQLite::Database& conn_;
  const char* name_;
  int arguments_;
};

// Reads the sales of the range with their lines in one pass inside the engine.
void read_takings(SQLite::Database& conn, const std::string& from, const std::string& to, Takings& t) {
  ReportAggregate<Takings> aggregate(conn, "restaurant_takings", 8, t);
  SQLite::Statement query = ranged(conn,
                                   "SELECT restaurant_takings(s.id, s.created_at, s.total, s.payment_method, "
                                   "si.product_id, si.product_name, si.quantity, si.line_total) FROM sales s "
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
                           "SELECT COALESCE(SUM(readable_number(r.quantity, 'quantity') * "
                           "COALESCE(readable_number(ing.cost_price, 'cost_price'), 0)), 0) FROM recipe_items r "
                           "JOIN products ing ON ing.id = r.ingredient_id WHERE r.product_id = ?1");
  for (auto& [product_id, dish] : t.dishes) {
    bar.reset();
    bar.bind(1, product_id);
    std::int64_t is_bar = 0;
    if (bar.executeStep()) {
      RowReader row(bar);
      is_bar = row.optional_integer(0).value_or(0);
      require(row);
    }
    recipe.reset();
    recipe.bind(1, product_id);
    recipe.executeStep();
    RowReader row(recipe);
    const double unit_cost = row.number(0);
    require(row);

    DishPerformanceRow out{product_id, dish.name, is_bar != 0, dish.plates, dish.revenue, dish.plates * unit_cost,
                           dish.orders};
    if (is_bar == 0) r.food_revenue += out.revenue;
    if (is_bar == 1) r.bar_revenue += out.revenue;
    r.food_cost += out.cost;
    r.dishes.push_back(std::move(out));
  }
  std::stable_sort(r.dishes.begin(), r.dishes.end(),
                   [](const DishPerformanceRow& a, const DishPerformanceRow& b) { return a.revenue > b.revenue; });
}

// What is still owed on the completed sales of the range that are pending or part paid:
// each one's total as printed less what was paid and what its credit notes gave back.
double credit_outstanding(SQLite::Database& conn, const std::string& from, const std::string& to) {
  SQLite::Statement query = ranged(
      conn,
      "SELECT COALESCE(SUM(readable_number(" + sale_owed_sql("s") +
          ", 'owed')), 0) FROM sales s WHERE s.payment_status IN ('pending', 'partial') AND " + sales_in_range("s"),
      from, to);
  if (!query.executeStep()) return 0;
  RowReader row(query);
  const double owed = row.number(0);
  require(row);
  return owed;
}

// The table orders opened in the range: the closed ones table by table, with the completed
// sales they became, timed from opening to closing (an order still without a closing time
// up to now), and every order's id for its voided lines.
class OrdersOfRange {
 public:
  struct Tally {
    std::int64_t turns = 0;
    double revenue = 0;
    double minutes = 0;
    std::int64_t timed = 0;
    std::vector<std::int64_t> sales;  // the sales the orders became
  };

  explicit OrdersOfRange(std::int64_t now_seconds) : now_(now_seconds) {}

  // Arguments: the order's id, whether it is closed, its table, its sale, when it was
  // opened and closed.
  void add(sqlite3_value** values) {
    static constexpr const char* kNames[] = {"id", "status", "table_id", "sale_id", "opened_at", "closed_at"};
    ValueReader row(values, kNames);
    const std::int64_t order_id = row.integer(0);
    const bool closed = row.integer(1) != 0;
    require(row);
    ids.insert(order_id);
    if (last < first) first = last = order_id;
    first = std::min(first, order_id);
    last = std::max(last, order_id);
    if (!closed) return;
    const std::int64_t table_id = row.integer(2);
    const auto sale_id = row.optional_integer(3);
    const std::string_view opened_at = row.text(4);
    const auto closed_at = row.optional_text(5);
    require(row);
    Tally& tally = by_table[table_id];
    ++tally.turns;
    if (sale_id) tally.sales.push_back(*sale_id);
    const auto opened = seconds_of(opened_at);
    const auto ended = closed_at ? seconds_of(*closed_at) : std::optional<std::int64_t>(now_);
    if (opened && ended) {
      tally.minutes += static_cast<double>(*ended - *opened) / 60.0;
      ++tally.timed;
    }
  }

  std::map<std::int64_t, Tally> by_table;
  std::unordered_set<std::int64_t> ids;
  std::int64_t first = 0, last = -1;

 private:
  std::int64_t now_;
};

void table_orders_of_range(SQLite::Database& conn, const std::string& from, const std::string& to, const Takings& t,
                           RestaurantReport& r) {
  OrdersOfRange orders(std::chrono::duration_cast<std::chrono::seconds>(clock::now().time_since_epoch()).count());
  {
    ReportAggregate<OrdersOfRange> aggregate(conn, "restaurant_orders", 6, orders);
    SQLite::Statement query = ranged(conn,
                                     "SELECT restaurant_orders(o.id, o.status = 'closed', o.table_id, o.sale_id, "
                                     "o.opened_at, o.closed_at) FROM table_orders o WHERE " +
                                         in_local_days("o.opened_at", 1, 2, kOrderDays),
                                     from, to);
    query.executeStep();
  }

  // The voided lines of the orders' id span, kept when their order is one of the range's.
  SQLite::Statement voided(conn,
                           "SELECT order_id, price * quantity, quantity FROM table_order_items "
                           "WHERE voided_at IS NOT NULL AND order_id BETWEEN ?1 AND ?2");
  SQLite::bind(voided, orders.first, orders.last);
  while (voided.executeStep()) {
    RowReader row(voided);
    const std::int64_t order_id = row.integer(0);
    const double value = row.number(1);
    const double quantity = row.number(2);
    require(row);
    if (!orders.ids.contains(order_id)) continue;
    r.voided_value += value;
    r.voided_plates += quantity;
  }

  // A sale the range's takings do not hold is looked up on its own.
  SQLite::Statement sale(conn, "SELECT total FROM sales WHERE id = ?1 AND status = 'completed'");
  SQLite::Statement table(conn, "SELECT name, capacity FROM tables_restaurant WHERE id = ?1");
  for (auto& [table_id, tally] : orders.by_table) {
    for (const std::int64_t sale_id : tally.sales) {
      if (auto known = t.sale_totals.find(sale_id); known != t.sale_totals.end()) {
        tally.revenue += known->second;
        continue;
      }
      sale.reset();
      sale.bind(1, sale_id);
      if (sale.executeStep()) {
        RowReader total(sale);
        const double value = total.number(0);
        require(total);
        tally.revenue += value;
      }
    }
    TableTurnoverRow out{std::to_string(table_id), 0, tally.turns, tally.revenue, 0, 0};
    table.reset();
    table.bind(1, table_id);
    if (table.executeStep()) {
      RowReader row(table);
      const std::string name = row.text(0);
      const std::int64_t capacity = row.integer(1);
      require(row);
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
