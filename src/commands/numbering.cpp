#include "commands/numbering.hpp"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/VariadicBind.h>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "core/log.hpp"
#include "core/rows.hpp"
#include "core/text.hpp"

namespace ostrivel::commands {
namespace {

constexpr const char* kSeriesColumns =
    "SELECT doc_type, label, prefix, include_fy, separator, padding, next_number, reset_period, period_key "
    "FROM document_series";

// The nine columns of the current row.
DocumentSeriesRow read_row(RowReader& reader) {
  DocumentSeriesRow row;
  row.doc_type = reader.text(0);
  row.label = reader.text(1);
  row.prefix = reader.text(2);
  row.include_fy = reader.flag(3);
  row.separator = reader.text(4);
  row.padding = reader.integer(5);
  row.next_number = reader.integer(6);
  row.reset_period = reader.text(7);
  row.period_key = reader.text(8);
  return row;
}

std::string two_digits(int n) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02d", ((n % 100) + 100) % 100);
  return buffer;
}

DocumentSeries to_reply(const DocumentSeriesRow& row, const clock::LocalDate& today) {
  DocumentSeries out;
  out.doc_type = row.doc_type;
  out.label = row.label;
  out.prefix = row.prefix;
  out.include_fy = row.include_fy;
  out.separator = row.separator;
  out.padding = row.padding;
  out.next_number = row.next_number;
  out.reset_period = row.reset_period;
  out.period_key = row.period_key;
  out.preview = format_document_number(row, number_due(row, today), today);
  out.too_long = text::char_count(out.preview) > kMaxInvoiceNumberLength;
  return out;
}

struct Issued {
  std::int64_t number;
  std::string written;
};

Result<Issued> issue(SQLite::Database& conn, const std::string& doc_type) {
  const auto today = clock::today();
  auto series = load_document_series(conn, doc_type);
  if (!series) return fail("No numbering series is configured for " + doc_type + ".");
  const std::string key = series_period_key(series->reset_period, today);
  const std::int64_t n = number_due(*series, today);
  std::int64_t following = 0;
  if (__builtin_add_overflow(n, std::int64_t{1}, &following))
    return fail("The " + doc_type + " series has no numbers left.");
  Issued issued{n, format_document_number(*series, n, today)};
  try {
    SQLite::Statement update(conn, "UPDATE document_series SET next_number = ?1, period_key = ?2 WHERE doc_type = ?3");
    SQLite::bind(update, static_cast<std::int64_t>(following), key, doc_type);
    update.exec();
  } catch (const SQLite::Exception& e) {
    return fail(e.what());
  }
  return issued;
}

bool is_reset_period(const std::string& period) {
  return period == "fy" || period == "yearly" || period == "never" || period == "daily" || period == "monthly";
}

bool is_prefix_text(const std::string& prefix) {
  return std::all_of(prefix.begin(), prefix.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-';
  });
}

// Series whose written numbers are stored in unique columns (invoices, credit notes,
// purchases) and must never repeat.
bool numbers_must_be_unique(const std::string& doc_type) {
  return doc_type == "sales" || doc_type == "credit_note" || doc_type == "purchase";
}

// Whether numbers written under this rule can never come out the same twice: either the
// count never restarts, or it restarts with each financial year and names that year.
bool never_repeats(const std::string& reset_period, bool include_fy) {
  return reset_period == "never" || (reset_period == "fy" && include_fy);
}

// Whether a stored document of a unique series already carries `number`. The tables are
// fixed here; an invoice number also counts when a table order has reserved it.
bool number_in_use(SQLite::Database& conn, const std::string& doc_type, const std::string& number) {
  const char* sql = nullptr;
  if (doc_type == "sales")
    sql =
        "SELECT 1 FROM sales WHERE invoice_number = ?1 "
        "UNION ALL SELECT 1 FROM table_orders WHERE invoice_number = ?1 LIMIT 1";
  else if (doc_type == "credit_note")
    sql = "SELECT 1 FROM sales_returns WHERE return_number = ?1 LIMIT 1";
  else if (doc_type == "purchase")
    sql = "SELECT 1 FROM purchases WHERE purchase_number = ?1 LIMIT 1";
  if (!sql) return false;
  SQLite::Statement query(conn, sql);
  query.bind(1, number);
  return query.executeStep();
}

}  // namespace

std::optional<DocumentSeriesRow> load_document_series(SQLite::Database& conn, const std::string& doc_type) {
  // A series that cannot be read counts as none: a draw then says that it is not
  // configured, and a preview shows nothing.
  auto series = ignoring_failure(log::kNumbering, [&] {
    SQLite::Statement query(conn, std::string(kSeriesColumns) + " WHERE doc_type = ?1");
    query.bind(1, doc_type);
    return read_first<DocumentSeriesRow>(query, read_row);
  });
  return series ? *series : std::nullopt;
}

std::string financial_year_label(const clock::LocalDate& date) {
  const int start = date.month <= 3 ? date.year - 1 : date.year;
  return two_digits(start) + "-" + two_digits(start + 1);
}

std::string series_period_key(std::string_view reset_period, const clock::LocalDate& date) {
  char buffer[16];
  if (reset_period == "daily") {
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", date.year, date.month, date.day);
    return buffer;
  }
  if (reset_period == "monthly") {
    std::snprintf(buffer, sizeof buffer, "%04d%02d", date.year, date.month);
    return buffer;
  }
  if (reset_period == "yearly") {
    std::snprintf(buffer, sizeof buffer, "%04d", date.year);
    return buffer;
  }
  if (reset_period == "fy") return financial_year_label(date);
  return "all";
}

std::int64_t number_due(const DocumentSeriesRow& series, const clock::LocalDate& today) {
  if (series.period_key.empty() || series.period_key == series_period_key(series.reset_period, today))
    return series.next_number;
  return 1;
}

std::string format_document_number(const DocumentSeriesRow& series, std::int64_t number,
                                   const clock::LocalDate& today) {
  std::vector<std::string> parts;
  if (std::string prefix = text::trim(series.prefix); !prefix.empty()) parts.push_back(std::move(prefix));
  if (series.include_fy) parts.push_back(financial_year_label(today));
  const int width = static_cast<int>(std::clamp<std::int64_t>(series.padding, 0, 10));
  char digits[32];
  std::snprintf(digits, sizeof digits, "%0*lld", width, static_cast<long long>(number));
  parts.emplace_back(digits);
  std::string written;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) written += series.separator;
    written += parts[i];
  }
  return written;
}

Result<std::string> next_document_number(SQLite::Database& conn, const std::string& doc_type) {
  // A number typed on a document, or reserved by a table order, may hold what the series
  // would issue next: the draw moves past every number already held, so none is given twice.
  try {
    for (;;) {
      auto issued = issue(conn, doc_type);
      if (!issued) return fail(issued.error());
      if (!numbers_must_be_unique(doc_type) || !number_in_use(conn, doc_type, issued->written))
        return std::move(issued->written);
    }
  } catch (const SQLite::Exception& e) {
    return fail(e.what());
  }
}

Result<std::int64_t> next_document_counter(SQLite::Database& conn, const std::string& doc_type) {
  auto issued = issue(conn, doc_type);
  if (!issued) return fail(issued.error());
  return issued->number;
}

std::string preview_document_number(SQLite::Database& conn, const std::string& doc_type) {
  const auto today = clock::today();
  auto series = load_document_series(conn, doc_type);
  if (!series) return "";
  // The number a draw would give: past those already held, as the draw moves.
  std::int64_t n = number_due(*series, today);
  std::string written = format_document_number(*series, n, today);
  // A preview that cannot look further shows the number it reached: the draw itself
  // still moves past every number held.
  ignoring_failure(log::kNumbering, [&] {
    while (numbers_must_be_unique(doc_type) && number_in_use(conn, doc_type, written) &&
           !__builtin_add_overflow(n, std::int64_t{1}, &n))
      written = format_document_number(*series, n, today);
  });
  return written;
}

Result<std::vector<DocumentSeries>> numbering_get_all(DbState& db) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::vector<DocumentSeries>> {
    SQLite::Statement query(conn, std::string(kSeriesColumns) + " ORDER BY sort_order");
    const auto today = clock::today();
    auto rows = read_rows<DocumentSeriesRow>(query, read_row);
    if (!rows) return fail(rows.error());
    std::vector<DocumentSeries> list;
    for (const auto& row : *rows) list.push_back(to_reply(row, today));
    return list;
  });
}

Result<DocumentSeries> numbering_update(DbState& db, SeriesUpdate update) {
  if (!is_reset_period(update.reset_period)) return fail("That is not a reset period this understands.");
  if (!is_prefix_text(update.prefix)) return fail("A prefix may use letters, digits, / and - only.");
  if (!update.separator.empty() && update.separator != "/" && update.separator != "-")
    return fail("A separator may be / or - only.");
  if (update.padding < 0 || update.padding > 10) return fail("Padding runs from 0 to 10 digits.");
  if (numbers_must_be_unique(update.doc_type) && !never_repeats(update.reset_period, update.include_fy))
    return fail(
        "These numbers must never repeat: restart them every financial year with the financial year in the "
        "number, or never restart them.");

  return db.with_connection([&](SQLite::Database& conn) -> Result<DocumentSeries> {
    auto stored = load_document_series(conn, update.doc_type);
    if (!stored) return fail("There is no such numbering series.");

    std::int64_t next_number = stored->next_number;
    if (update.next_number) {
      if (*update.next_number < stored->next_number)
        return fail("The next number cannot go back below " + std::to_string(stored->next_number) +
                    ": those numbers have already been issued.");
      if (*update.next_number > stored->next_number && *update.next_number > kMaxNextNumber)
        return fail("The next number cannot go above " + std::to_string(kMaxNextNumber) + ".");
      next_number = *update.next_number;
    }

    // A new reset rule carries the count on: a series that is in today's period under its
    // old rule stays in today's period under the new one. One that was never issued keeps
    // its empty key, and one whose period has already passed stays passed (its key, of
    // the old rule's form, never equals a key of the new rule), so it still restarts at 1.
    std::string period_key = stored->period_key;
    const auto today = clock::today();
    if (update.reset_period != stored->reset_period && !stored->period_key.empty() &&
        stored->period_key == series_period_key(stored->reset_period, today))
      period_key = series_period_key(update.reset_period, today);

    // Switching between two allowed forms can lead back to a number already written
    // (INV/0003 under "never", then the year label, then "never" again): refuse that.
    if (numbers_must_be_unique(update.doc_type)) {
      DocumentSeriesRow candidate = *stored;
      candidate.prefix = text::trim(update.prefix);
      candidate.include_fy = update.include_fy;
      candidate.separator = update.separator;
      candidate.padding = update.padding;
      candidate.reset_period = update.reset_period;
      candidate.next_number = next_number;
      candidate.period_key = period_key;
      const std::string first = format_document_number(candidate, number_due(candidate, today), today);
      if (number_in_use(conn, update.doc_type, first)) return fail(first + " is already in use.");
    }

    SQLite::Statement write(conn,
                            "UPDATE document_series SET prefix = ?1, include_fy = ?2, separator = ?3, padding = ?4, "
                            "reset_period = ?5, next_number = ?6, period_key = ?7 WHERE doc_type = ?8");
    SQLite::bind(write, text::trim(update.prefix), update.include_fy ? 1 : 0, update.separator,
                 static_cast<std::int64_t>(update.padding), update.reset_period, static_cast<std::int64_t>(next_number),
                 period_key, update.doc_type);
    write.exec();

    auto saved = load_document_series(conn, update.doc_type);
    if (!saved) return fail("Could not read the series back.");
    return to_reply(*saved, today);
  });
}

void register_numbering_commands(CommandTable& table) {
  table.add("numbering_get_all", numbering_get_all);
  table.add("numbering_update", numbering_update, {"update"});
}

}  // namespace ostrivel::commands
