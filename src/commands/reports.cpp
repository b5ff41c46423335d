#include "commands/reports.hpp"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/VariadicBind.h>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>

#include "core/local_days.hpp"
#include "core/log.hpp"
#include "core/rows.hpp"
#include "db/derived/sale_days.hpp"

namespace ostrivel::commands {
namespace {

using db::read_sale_lines;
using db::SaleLine;

constexpr const char* kCancelled = "cancelled";
// The reports compare a bound that is not a date as text, as the sales list does.
constexpr UnreadableDay kDayAsText = UnreadableDay::compared_as_text;

// How sales are grouped: the label of a sale's local day, week ("%W": weeks from Monday,
// the days before the year's first Monday in week 00) or month, and where, in UTC, the
// period holding the moment ?1 ends. Only these fixed texts reach the SQL.
struct Grouping {
  const char* label;
  const char* period_end;
};
constexpr Grouping kByDay{"%Y-%m-%d", "datetime(?1, 'localtime', 'start of day', '+1 day', 'utc')"};
// A week also ends with its year, since the label carries the year of the day itself.
constexpr Grouping kByWeek{"%Y-W%W",
                           "MIN(datetime(?1, 'localtime', 'start of day', '+1 day', 'weekday 1', 'utc'), "
                           "datetime(?1, 'localtime', 'start of year', '+1 year', 'utc'))"};
constexpr Grouping kByMonth{"%Y-%m", "datetime(?1, 'localtime', 'start of month', '+1 month', 'utc')"};

const Grouping& grouping_for(const std::optional<std::string>& group_by) {
  if (group_by == "week") return kByWeek;
  if (group_by == "month") return kByMonth;
  return kByDay;
}

struct PeriodSums {
  std::int64_t count = 0;
  double total = 0;
};

// Sales by period, walking the range one period at a time: find the next sale, take
// its period's label and end, and sum the sales up to that end through the index on
// the stored time. Labels are worked out once per period rather than once per sale.
class PeriodWalk {
 public:
  PeriodWalk(SQLite::Database& conn, const Grouping& grouping)
      : next_(conn,
              "SELECT created_at FROM sales WHERE created_at >= ?1 AND (?2 = 0 OR created_at > ?1) "
              "AND created_at <= ?3 AND status != ?4 ORDER BY created_at LIMIT 1"),
        period_(conn,
                std::string("SELECT strftime('") + grouping.label + "', ?1, 'localtime'), " + grouping.period_end),
        // One upper bound each, so that the index scan stops there.
        sums_before_(conn,
                     "SELECT COUNT(*), SUM(readable_number(total, 'total')) FROM sales WHERE created_at >= ?1 AND "
                     "created_at < ?2 "
                     "AND status != ?3"),
        sums_through_(conn,
                      "SELECT COUNT(*), SUM(readable_number(total, 'total')) FROM sales WHERE created_at >= ?1 AND "
                      "created_at <= ?2 "
                      "AND status != ?3") {}

  std::map<std::string, PeriodSums> run(const std::string& lower, const std::string& upper) {
    std::map<std::string, PeriodSums> periods;
    std::string cursor = lower;
    bool past_cursor = false;  // the sales at the cursor itself are done
    while (auto at = next_sale(cursor, past_cursor, upper)) {
      auto [label, end] = period_of(*at);
      // A time that cannot be read as a date has no period: the report cannot be whole.
      if (!label) throw SQLite::Exception(unreadable_time(*at));
      PeriodSums& sums = periods[*label];
      if (!end || *end <= *at) {
        // A time written in another form than the stored one: counted at its own moment.
        add(sums_through_, sums, *at, *at);
        cursor = *at;
        past_cursor = true;
      } else if (*end <= upper) {
        add(sums_before_, sums, *at, *end);
        cursor = *end;
        past_cursor = false;
      } else {
        add(sums_through_, sums, *at, upper);  // the last period of the range
        break;
      }
    }
    return periods;
  }

 private:
  // Each read throws the engine's error, or the reader's.
  std::optional<std::string> next_sale(const std::string& cursor, bool past_cursor, const std::string& upper) {
    next_.reset();
    SQLite::bind(next_, cursor, past_cursor ? 1 : 0, upper, kCancelled);
    return or_throw(read_first<std::string>(next_, [](RowReader& row) { return row.text(0); }));
  }

  using Period = std::pair<std::optional<std::string>, std::optional<std::string>>;
  Period period_of(const std::string& at) {
    period_.reset();
    period_.bind(1, at);
    auto period = or_throw(read_first<Period>(period_, [](RowReader& row) {
      auto label = row.optional_text(0);
      return Period{std::move(label), row.optional_text(1)};
    }));
    return period.value_or(Period{});
  }

  void add(SQLite::Statement& query, PeriodSums& sums, const std::string& from, const std::string& to) {
    query.reset();
    SQLite::bind(query, from, to, kCancelled);
    auto read = or_throw(read_first<PeriodSums>(query, [](RowReader& row) {
      return PeriodSums{row.integer(0), row.optional_number(1).value_or(0.0)};
    }));
    if (!read) return;
    sums.count += read->count;
    sums.total += read->total;
  }

  static std::string unreadable_time(const std::string& at) {
    return "A stored row cannot be read: column created_at holds " + at + " where a date belongs";
  }

  SQLite::Statement next_;
  SQLite::Statement period_;
  SQLite::Statement sums_before_;
  SQLite::Statement sums_through_;
};

// The bounds of a local-day range as stored UTC times.
std::pair<std::string, std::string> utc_bounds(SQLite::Database& conn, const std::string& from, const std::string& to) {
  SQLite::Statement query(conn, "SELECT " + local_day_start(1, kDayAsText) + ", " + local_day_end(2, kDayAsText));
  SQLite::bind(query, from, to);
  query.executeStep();
  return {query.getColumn(0).getString(), query.getColumn(1).getString()};
}

struct ProductSums {
  std::int64_t product_id = 0;
  std::int64_t first_sale_id = 0;  // a sale holding one of its lines, for its name
  double quantity = 0;
  double revenue = 0;
};

// The products of a range's lines with their sums, in the order each first appears. Ids
// are found through a plain table for the usual small ones (a year's lines touch the same
// products again and again, and a table stays in the cache where a hash does not), through
// a hash for any other.
class ProductTally {
 public:
  void add(const SaleLine& line) {
    ProductSums& sums = products_[position(line)];
    sums.quantity += line.quantity;
    sums.revenue += line.line_total;
  }
  std::vector<ProductSums>& products() { return products_; }

 private:
  static constexpr std::int64_t kTableIds = 1 << 22;
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;

  std::size_t position(const SaleLine& line) {
    const std::size_t next = products_.size();
    if (line.product_id >= 0 && line.product_id < kTableIds) {
      const auto id = static_cast<std::size_t>(line.product_id);
      if (id >= table_.size()) table_.resize(std::max(id + 1, 2 * table_.size()), kNone);
      if (table_[id] != kNone) return table_[id];
      table_[id] = static_cast<std::uint32_t>(next);
    } else {
      auto [it, added] = others_.emplace(line.product_id, next);
      if (!added) return it->second;
    }
    products_.push_back({line.product_id, line.sale_id, 0, 0});
    return next;
  }

  std::vector<std::uint32_t> table_;
  std::unordered_map<std::int64_t, std::size_t> others_;
  std::vector<ProductSums> products_;
};

// The first name among the rows of `query` that reads as text; none when no row's does,
// and then the reader's refusal of the last row in `refusal` (empty when there was no
// row). Throws the engine's error.
std::optional<std::string> readable_name(SQLite::Statement& query, std::string& refusal) {
  refusal.clear();
  while (query.executeStep()) {
    RowReader row(query);
    std::string name = row.text(0);
    if (row.ok()) return name;
    refusal = row.failure();
  }
  return std::nullopt;
}

}  // namespace

Result<std::vector<SalesPeriodRow>> reports_sales(DbState& db, std::string from, std::string to,
                                                  std::optional<std::string> group_by) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::vector<SalesPeriodRow>> {
    const auto [lower, upper] = utc_bounds(conn, from, to);
    PeriodWalk walk(conn, grouping_for(group_by));
    // A failure on the way answers the engine's message: never a report of fewer sales.
    const std::map<std::string, PeriodSums> periods = walk.run(lower, upper);
    std::vector<SalesPeriodRow> rows;
    for (const auto& [label, sums] : periods)
      if (sums.count > 0) rows.push_back({label, sums.count, sums.total, sums.total / static_cast<double>(sums.count)});
    return rows;
  });
}

Result<std::vector<TopProductRow>> reports_top_products(DbState& db, std::string from, std::string to,
                                                        std::optional<std::int64_t> limit) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::vector<TopProductRow>> {
    // The lines of the range are summed by product here: a hash beats the engine's sorter
    // by far at tens of thousands of lines, and the whole days of a long range come filed.
    // Only the products kept then fetch a name, from the first of their lines.
    SQLite::Statement name_of(conn, "SELECT product_name FROM sale_items WHERE sale_id = ?1 AND product_id = ?2");
    const auto [lower, upper] = utc_bounds(conn, from, to);
    std::optional<SQLite::Statement> any_name_of;  // prepared only when a first line's name fails
    ProductTally tally;
    read_sale_lines(conn, lower, upper, [&](const SaleLine& line) { tally.add(line); });
    std::vector<ProductSums>& products = tally.products();
    const std::int64_t wanted = limit.value_or(10);  // below zero: no limit
    const std::size_t keep = wanted < 0 ? products.size() : std::min(products.size(), static_cast<std::size_t>(wanted));
    auto by_revenue = [](const ProductSums& a, const ProductSums& b) { return a.revenue > b.revenue; };
    std::partial_sort(products.begin(), products.begin() + static_cast<std::ptrdiff_t>(keep), products.end(),
                      by_revenue);
    std::vector<TopProductRow> rows;
    rows.reserve(keep);
    // A failure on the way answers the engine's message: never a list of fewer products.
    for (std::size_t i = 0; i < keep; ++i) {
      name_of.reset();
      SQLite::bind(name_of, products[i].first_sale_id, products[i].product_id);
      std::string refusal;
      auto name = readable_name(name_of, refusal);
      if (!name) {
        // A line whose name cannot be read still counts, under a name of another of the
        // product's lines in the range, as the plain statement over the range has it.
        if (!any_name_of)
          any_name_of.emplace(conn,
                              "SELECT si.product_name FROM sale_items si JOIN sales s ON si.sale_id = s.id "
                              "WHERE si.product_id = ?1 AND s.created_at >= ?2 AND s.created_at <= ?3 "
                              "AND s.status != ?4");
        any_name_of->reset();
        any_name_of->bind(1, products[i].product_id);
        any_name_of->bind(2, lower);
        any_name_of->bind(3, upper);
        any_name_of->bind(4, kCancelled);
        name = readable_name(*any_name_of, refusal);
      }
      // Lines none of whose names can be read fail the list; a product with no line in the
      // range at all (a filed row no sale explains) is none of the plain statement's rows.
      if (!name && !refusal.empty()) return fail(refusal);
      if (!name) continue;
      rows.push_back({std::move(*name), products[i].quantity, products[i].revenue});
    }
    return rows;
  });
}

Result<DailySummary> reports_daily_summary(DbState& db, std::string date) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<DailySummary> {
    // Any failure gives the all-zero summary, so that the dashboard always has figures to
    // show; but a stored figure the reader refuses is an error, not a wrong figure.
    std::optional<std::string> unreadable;
    auto read = ignoring_failure(log::kReports, [&] {
      try {
        SQLite::Statement query(
            conn,
            "SELECT COUNT(*), COALESCE(SUM(readable_number(t, 'total')), 0), "
            "COALESCE(AVG(readable_number(t, 'total')), 0), COALESCE(SUM(readable_number(tax, 'tax_amount')), 0), "
            "COALESCE(SUM(readable_number(discount, 'discount_amount')), 0), "
            "COALESCE(SUM(readable_number(CASE WHEN payment_method = ?3 THEN t ELSE 0 END, 'total')), 0), "
            "COALESCE(SUM(readable_number(CASE WHEN payment_method = ?4 THEN t ELSE 0 END, 'total')), 0), "
            "COALESCE(SUM(readable_number(CASE WHEN payment_method = ?5 THEN t ELSE 0 END, 'total')), 0) "
            "FROM (SELECT readable_number(total, 'total') AS t, readable_number(tax_amount, 'tax_amount') AS tax, "
            "readable_number(discount_amount, 'discount_amount') AS discount, payment_method "
            "FROM sales WHERE created_at BETWEEN " +
                local_day_start(1, kDayAsText) + " AND " + local_day_end(2, kDayAsText) + " AND status != ?6)");
        SQLite::bind(query, date + " 00:00:00", date, "cash", "card", "upi", kCancelled);
        if (!query.executeStep()) return std::optional<DailySummary>();
        RowReader row(query);
        const DailySummary summary{row.integer(0), row.number(1), row.number(2), row.number(3),
                                   row.number(4),  row.number(5), row.number(6), row.number(7)};
        return row.ok() ? std::optional<DailySummary>(summary) : std::nullopt;
      } catch (const SQLite::Exception& e) {
        if (is_unreadable_value(e)) unreadable = e.what();
        throw;
      }
    });
    if (unreadable) return fail(*unreadable);
    if (!read || !*read) return DailySummary{};
    return **read;
  });
}

void register_reports_commands(CommandTable& table) {
  table.add("reports_sales", reports_sales, {"from", "to", "groupBy"});
  table.add("reports_top_products", reports_top_products, {"from", "to", "limit"});
  table.add("reports_daily_summary", reports_daily_summary, {"date"});
}

}  // namespace ostrivel::commands
