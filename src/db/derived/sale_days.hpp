#pragma once
// The counted sale lines (those of every sale but a cancelled one) filed by day: one stored
// row per day holds that day's lines, packed in the order a scan of the sales by their
// stored time reads them, so a report over months reads a row a day instead of every sale.
// A day is the first ten bytes of the stored time (its UTC date). Triggers mark a day stale
// whenever a write touches its sales or their lines, whoever writes and with whatever
// conflict clause (REPLACE included); a stale day is filed afresh when a report next reads it.
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ostrivel::db {

struct SaleLine {
  std::int64_t sale_id = 0;
  std::int64_t product_id = 0;
  double quantity = 0;
  double line_total = 0;
};

using SaleLineSink = std::function<void(const SaleLine&)>;

// Creates the filed days, their stale marks and the triggers; when the filed days are new,
// files every day of the sales already stored. The engine's message when a part fails.
std::optional<std::string> install_sale_days(SQLite::Database& conn);

// Replaces the triggers of a file that holds other bodies than today's (those of an older
// version) with today's, and then files every day afresh; does nothing when they are
// today's. The engine's message when a part fails; the old triggers then stay.
std::optional<std::string> renew_sale_day_triggers(SQLite::Database& conn);

// Hands `sink` every readable line of the counted sales whose stored time lies from `lower`
// to `upper` (both included, compared as text), in the order of one scan of the sales by
// time joined to their lines: the whole days inside the range come from their filed rows,
// the two days at its ends from the sales themselves. A line that cannot be read, and a
// failure while reading, are raised (never fewer lines); a failure while filing stale days
// falls back to reading the whole range from the sales.
void read_sale_lines(SQLite::Database& conn, const std::string& lower, const std::string& upper,
                     const SaleLineSink& sink);

}  // namespace ostrivel::db
