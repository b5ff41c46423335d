#pragma once
// Document numbering series: one row of `document_series` per kind of document says how
// its numbers are written and when the count starts again at 1. Sales, restaurant and
// purchasing commands draw their numbers here, on their own connection and under their
// own lock; nothing here opens a transaction, so inside a caller's transaction the
// counter commits or rolls back with the document.
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.hpp"
#include "core/command_table.hpp"

namespace ostrivel::commands {

// The highest next number a series may be moved to by hand.
inline constexpr std::int64_t kMaxNextNumber = 999'999'999;
// Previews longer than this do not fit a GST tax invoice number.
inline constexpr std::size_t kMaxInvoiceNumberLength = 16;

struct DocumentSeriesRow {
  std::string doc_type;
  std::string label;
  std::string prefix;
  bool include_fy = false;
  std::string separator;
  std::int64_t padding = 0;
  std::int64_t next_number = 1;
  std::string reset_period;
  std::string period_key;
};

// A series as the numbering screen shows it.
struct DocumentSeries {
  static constexpr const char* record_name = "DocumentSeries";
  std::string doc_type;
  std::string label;
  std::string prefix;
  bool include_fy = false;
  std::string separator;
  std::int64_t padding = 0;
  std::int64_t next_number = 1;
  std::string reset_period;
  std::string period_key;
  std::string preview;
  bool too_long = false;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("doc_type", s.doc_type);
    v("label", s.label);
    v("prefix", s.prefix);
    v("include_fy", s.include_fy);
    v("separator", s.separator);
    v("padding", s.padding);
    v("next_number", s.next_number);
    v("reset_period", s.reset_period);
    v("period_key", s.period_key);
    v("preview", s.preview);
    v("too_long", s.too_long);
  }
};

// An edit of one series from the numbering screen.
struct SeriesUpdate {
  static constexpr const char* record_name = "SeriesUpdate";
  std::string doc_type;
  std::string prefix;
  bool include_fy = false;
  std::string separator;
  std::int64_t padding = 0;
  std::string reset_period;
  std::optional<std::int64_t> next_number;  // none keeps the stored value
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("doc_type", s.doc_type);
    v("prefix", s.prefix);
    v("include_fy", s.include_fy);
    v("separator", s.separator);
    v("padding", s.padding);
    v("reset_period", s.reset_period);
    v("next_number", s.next_number);
  }
};

// ---- for the document commands of other groups (caller holds the lock) --------------

// Issues the next number of the series, written out (INV/25-26/0007), and advances it;
// in a series of unique numbers it moves past any number a document or order already holds.
Result<std::string> next_document_number(SQLite::Database& conn, const std::string& doc_type);
// Issues the next number of the series as a plain integer (table orders, kitchen tickets).
Result<std::int64_t> next_document_counter(SQLite::Database& conn, const std::string& doc_type);
// What the next number would be now, written out (past those already held, as a draw
// moves); writes nothing. Empty without a series.
std::string preview_document_number(SQLite::Database& conn, const std::string& doc_type);

// ---- the pieces they are made of ------------------------------------------------------

// The row of that doc type; none when it is missing, unreadable or the read fails.
std::optional<DocumentSeriesRow> load_document_series(SQLite::Database& conn, const std::string& doc_type);
// The key of the period holding `date` under a reset period ("all" for never).
std::string series_period_key(std::string_view reset_period, const clock::LocalDate& date);
// The financial year (from 1 April) holding `date`, as "25-26".
std::string financial_year_label(const clock::LocalDate& date);
// `number` written the way the series says, with the financial year of `today`.
std::string format_document_number(const DocumentSeriesRow& series, std::int64_t number, const clock::LocalDate& today);
// The number the next document gets: the stored next number while the stored period is
// today's (or nothing was issued yet), else 1.
std::int64_t number_due(const DocumentSeriesRow& series, const clock::LocalDate& today);

// ---- commands ---------------------------------------------------------------------------

Result<std::vector<DocumentSeries>> numbering_get_all(DbState& db);
Result<DocumentSeries> numbering_update(DbState& db, SeriesUpdate update);

void register_numbering_commands(CommandTable& table);

}  // namespace ostrivel::commands
