#include "db/derived/sale_days.hpp"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include <bit>
#include <cstring>
#include <vector>

#include "core/log.hpp"
#include "core/rows.hpp"
#include "db/derived/triggers.hpp"
#include "db/derived/write_scope.hpp"

namespace ostrivel::db {
namespace {

static_assert(std::endian::native == std::endian::little, "filed days are packed little-endian");

constexpr const char* kCancelled = "cancelled";
constexpr std::size_t kDayBytes = 10;  // "YYYY-MM-DD" of a stored time
constexpr std::size_t kLineBytes = 32;  // sale id, product id, quantity, line total

// The day a stored time is filed under: its first ten bytes (the whole text when shorter).
std::string day_of(const std::string& column) { return "CAST(substr(CAST(" + column + " AS BLOB), 1, 10) AS TEXT)"; }

// Marks the days `days` selects (one column, `d`) stale. A trigger's own conflict clause
// gives way to the outer statement's (an outside INSERT OR ABORT, UPDATE OR FAIL, ...), so
// the mark is written so that it can never conflict: only days not yet marked, each once.
std::string mark(const std::string& days) {
  return "INSERT INTO sale_days_stale (day) SELECT DISTINCT d FROM (" + days +
         ") WHERE d IS NOT NULL AND NOT EXISTS (SELECT 1 FROM sale_days_stale WHERE day = d); ";
}

std::vector<Trigger> triggers() {
  const std::string sale_day = "SELECT " + day_of("created_at") + " AS d FROM sales ";
  // The day of the line a REPLACE of the line NEW would delete.
  const std::string replaced_line = mark(sale_day + "WHERE id = (SELECT sale_id FROM sale_items WHERE id = NEW.id)");
  return {
      {"sale_days_sale_added",
       "AFTER INSERT ON sales BEGIN " + mark("SELECT " + day_of("NEW.created_at") + " AS d") + "END"},
      {"sale_days_sale_removed",
       "AFTER DELETE ON sales BEGIN " + mark("SELECT " + day_of("OLD.created_at") + " AS d") + "END"},
      // Only changes that move a sale's lines or count them in or out.
      {"sale_days_sale_changed",
       "AFTER UPDATE OF id, created_at, status ON sales "
       "WHEN OLD.id IS NOT NEW.id OR OLD.created_at IS NOT NEW.created_at "
       "OR (OLD.status != 'cancelled') IS NOT (NEW.status != 'cancelled') BEGIN " +
           mark("SELECT " + day_of("OLD.created_at") + " AS d UNION ALL SELECT " + day_of("NEW.created_at")) + "END"},
      // A REPLACE deletes the rows it conflicts with without firing their delete triggers:
      // their days are marked before the write.
      {"sale_days_sale_replacing", "BEFORE INSERT ON sales BEGIN " +
                                       mark(sale_day + "WHERE id = NEW.id OR invoice_number = NEW.invoice_number") +
                                       "END"},
      {"sale_days_sale_replacing_update",
       "BEFORE UPDATE OF id, invoice_number ON sales BEGIN " +
           mark(sale_day + "WHERE (id = NEW.id OR invoice_number = NEW.invoice_number) AND id IS NOT OLD.id") + "END"},
      {"sale_days_line_added", "AFTER INSERT ON sale_items BEGIN " + mark(sale_day + "WHERE id = NEW.sale_id") + "END"},
      {"sale_days_line_removed",
       "AFTER DELETE ON sale_items BEGIN " + mark(sale_day + "WHERE id = OLD.sale_id") + "END"},
      {"sale_days_line_changed", "AFTER UPDATE OF sale_id, product_id, quantity, line_total ON sale_items BEGIN " +
                                     mark(sale_day + "WHERE id IN (OLD.sale_id, NEW.sale_id)") + "END"},
      {"sale_days_line_replacing", "BEFORE INSERT ON sale_items BEGIN " + replaced_line + "END"},
      {"sale_days_line_replacing_update",
       "BEFORE UPDATE OF id ON sale_items WHEN NEW.id IS NOT OLD.id BEGIN " + replaced_line + "END"},
  };
}

std::vector<std::string> schema() {
  std::vector<std::string> statements = {
      "CREATE TABLE IF NOT EXISTS sale_day_lines (day TEXT PRIMARY KEY, lines BLOB NOT NULL)",
      "CREATE TABLE IF NOT EXISTS sale_days_stale (day TEXT PRIMARY KEY)",
  };
  for (const auto& t : triggers())
    statements.push_back(std::string("CREATE TRIGGER IF NOT EXISTS ") + t.name + " " + t.body);
  return statements;
}

// The first text after every text that begins with `day`; none when there is none.
std::optional<std::string> after_day(std::string day) {
  while (!day.empty()) {
    auto& last = reinterpret_cast<unsigned char&>(day.back());
    if (last != 0xFF) {
      ++last;
      return day;
    }
    day.pop_back();
  }
  return std::nullopt;
}

// The counted lines of the sales of a range of stored times, in the order of one scan of
// the sales by time joined to their lines. Stepping failures, and lines that cannot be
// read, are raised.
class LineScan {
 public:
  explicit LineScan(SQLite::Database& conn)
      : through_(conn, std::string(kLines) + "<= ?2 AND s.status != ?3"),
        before_(conn, std::string(kLines) + "< ?2 AND s.status != ?3") {}

  // From `from` to `to`, both included.
  void through(const std::string& from, const std::string& to, const SaleLineSink& sink) {
    through_.reset();
    through_.bind(1, from);
    through_.bind(2, to);
    through_.bind(3, kCancelled);
    run(through_, sink);
  }
  // From `from` up to `to` left out; with no `to`, to the end.
  void before(const std::string& from, const std::optional<std::string>& to, const SaleLineSink& sink) {
    before_.reset();
    before_.bind(1, from);
    if (to)
      before_.bind(2, *to);
    else
      before_.bind(2, "", 0);  // a blob: every text sorts before it
    before_.bind(3, kCancelled);
    run(before_, sink);
  }
  // Every line filed under `day`.
  void day(const std::string& day, const SaleLineSink& sink) {
    if (day.size() == kDayBytes)
      before(day, after_day(day), sink);
    else
      through(day, day, sink);  // a shorter time is its own day
  }

 private:
  static constexpr const char* kLines =
      "SELECT si.sale_id, si.product_id, si.quantity, si.line_total FROM sale_items si "
      "JOIN sales s ON si.sale_id = s.id WHERE s.created_at >= ?1 AND s.created_at ";

  static void run(SQLite::Statement& query, const SaleLineSink& sink) {
    while (query.executeStep()) {
      RowReader row(query);
      SaleLine line{row.integer(0), row.integer(1), row.number(2), row.number(3)};
      if (!row.ok()) throw SQLite::Exception(row.failure());
      sink(line);
    }
  }

  SQLite::Statement through_;
  SQLite::Statement before_;
};

void pack(std::string& out, const SaleLine& line) {
  char bytes[kLineBytes];
  std::memcpy(bytes, &line.sale_id, 8);
  std::memcpy(bytes + 8, &line.product_id, 8);
  std::memcpy(bytes + 16, &line.quantity, 8);
  std::memcpy(bytes + 24, &line.line_total, 8);
  out.append(bytes, kLineBytes);
}

void unpack(const char* bytes, std::size_t size, const SaleLineSink& sink) {
  SaleLine line;
  for (std::size_t at = 0; at + kLineBytes <= size; at += kLineBytes) {
    std::memcpy(&line.sale_id, bytes + at, 8);
    std::memcpy(&line.product_id, bytes + at + 8, 8);
    std::memcpy(&line.quantity, bytes + at + 16, 8);
    std::memcpy(&line.line_total, bytes + at + 24, 8);
    sink(line);
  }
}

// Files afresh the stale days (every one, or those strictly between `after` and `before`)
// and any filed row of those days that is not whole lines, all or none. False when that
// failed: the stale marks then stay for a later try.
bool file_stale_days(SQLite::Database& conn, LineScan& scan, const std::string* after, const std::string* before) {
  return ignoring_failure(log::kSchema,
                          [&] {
                            std::vector<std::string> days;
                            {
                              SQLite::Statement stale(
                                  conn, after ? "SELECT day FROM sale_days_stale WHERE day > ?1 AND day < ?2 UNION "
                                                "SELECT day FROM sale_day_lines WHERE day > ?1 AND day < ?2 "
                                                "AND (typeof(lines) != 'blob' OR length(lines) % 32 != 0)"
                                              : "SELECT day FROM sale_days_stale");
                              if (after) {
                                stale.bind(1, *after);
                                stale.bind(2, *before);
                              }
                              while (stale.executeStep())
                                if (stale.getColumn(0).isText()) days.push_back(stale.getColumn(0).getString());
                            }
                            if (days.empty()) return true;
                            SQLite::Statement store(conn,
                                                    "INSERT INTO sale_day_lines (day, lines) VALUES (?1, ?2) "
                                                    "ON CONFLICT(day) DO UPDATE SET lines = excluded.lines");
                            SQLite::Statement drop(conn, "DELETE FROM sale_day_lines WHERE day = ?1");
                            SQLite::Statement done(conn, "DELETE FROM sale_days_stale WHERE day = ?1");
                            WriteScope scope(conn, "file_sale_days");
                            std::string lines;
                            for (const auto& day : days) {
                              lines.clear();
                              scan.day(day, [&](const SaleLine& line) { pack(lines, line); });
                              SQLite::Statement& write = lines.empty() ? drop : store;
                              write.reset();
                              write.bind(1, day);
                              if (!lines.empty()) write.bindNoCopy(2, lines.data(), static_cast<int>(lines.size()));
                              write.exec();
                              done.reset();
                              done.bind(1, day);
                              done.exec();
                            }
                            scope.commit();
                            return true;
                          })
      .value_or(false);
}

}  // namespace

std::optional<std::string> install_sale_days(SQLite::Database& conn) {
  try {
    SQLite::Statement exists(conn, "SELECT COUNT(*) FROM sqlite_master WHERE type = ?1 AND name = ?2");
    exists.bind(1, "table");
    exists.bind(2, "sale_day_lines");
    const bool fresh = exists.executeStep() && exists.getColumn(0).getInt64() == 0;
    {
      WriteScope scope(conn, "install_sale_days");
      for (const auto& sql : schema()) conn.exec(sql);
      if (fresh)
        conn.exec("INSERT OR IGNORE INTO sale_days_stale (day) SELECT DISTINCT " + day_of("created_at") +
                  " FROM sales");
      scope.commit();
    }
    LineScan scan(conn);
    if (!file_stale_days(conn, scan, nullptr, nullptr))
      return std::string("the stored sales could not be filed by day");
    return std::nullopt;
  } catch (const SQLite::Exception& e) {
    return std::string(e.what());
  }
}

std::optional<std::string> renew_sale_day_triggers(SQLite::Database& conn) {
  try {
    const auto today = triggers();
    if (triggers_current(conn, today)) return std::nullopt;
    {
      SQLite::Transaction transaction(conn, SQLite::TransactionBehavior::IMMEDIATE);
      recreate_triggers(conn, today);
      // What the older triggers let through is undone: every day is filed afresh.
      conn.exec(mark("SELECT " + day_of("created_at") + " AS d FROM sales UNION SELECT day FROM sale_day_lines"));
      transaction.commit();
    }
    LineScan scan(conn);
    if (!file_stale_days(conn, scan, nullptr, nullptr))
      return std::string("the stored sales could not be filed by day");
    return std::nullopt;
  } catch (const SQLite::Exception& e) {
    return std::string(e.what());
  }
}

void read_sale_lines(SQLite::Database& conn, const std::string& lower, const std::string& upper,
                     const SaleLineSink& sink) {
  LineScan scan(conn);
  const std::string first_day = lower.substr(0, kDayBytes), last_day = upper.substr(0, kDayBytes);
  // Every time filed under a day strictly between the two ends lies inside the range, and
  // every time of the range is filed under one of those days or one of the ends.
  // The filed days only speed the read up: when they cannot be filed or read, the sales
  // themselves serve.
  std::optional<SQLite::Statement> filed;
  if (first_day < last_day && file_stale_days(conn, scan, &first_day, &last_day)) {
    if (auto query = ignoring_failure(log::kSchema, [&] {
          return SQLite::Statement(conn, "SELECT lines FROM sale_day_lines WHERE day > ?1 AND day < ?2 ORDER BY day");
        }))
      filed.emplace(std::move(*query));
  }
  if (!filed) {
    scan.through(lower, upper, sink);
    return;
  }
  if (lower.size() >= kDayBytes)
    scan.before(lower, after_day(first_day), sink);
  else
    scan.through(lower, lower, sink);  // a shorter bound is a day of its own
  filed->bind(1, first_day);
  filed->bind(2, last_day);
  while (filed->executeStep()) {
    const SQLite::Column lines = filed->getColumn(0);
    if (!lines.isBlob()) continue;  // filed afresh just before: never anything else
    const void* bytes = lines.getBlob();
    unpack(static_cast<const char*>(bytes), static_cast<std::size_t>(lines.getBytes()), sink);
  }
  scan.through(last_day, upper, sink);
}

}  // namespace ostrivel::db
