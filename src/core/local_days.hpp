#pragma once
// Date-range filters whose bounds are the shop's local calendar days. The page sends
// "yyyy-MM-dd" texts; stored times are UTC (a purchase recorded directly keeps the local
// time it was made), so a bound is turned into the stored form inside the statement and
// the column stays bare for its index.
#include <string>
#include <string_view>

namespace ostrivel {

// What a bound that is not a date (an empty text included) does. The daily lists, the
// export and the sales reports compare it as it stands, text against the stored time
// (an empty `from` then keeps every row, an empty `to`, which becomes " 23:59:59", none);
// the restaurant's order lists and report read only the date of a bound (a time part is
// ignored), and one they cannot read keeps every row out.
enum class UnreadableDay { compared_as_text, keeps_rows_out };

// How the filtered column holds its times.
enum class StoredTime { utc, local };

namespace local_days_detail {

inline std::string parameter(int n) { return "?" + std::to_string(n); }

// The first moment of the day bound to parameter `n`, in the column's form.
inline std::string start(int n, UnreadableDay unreadable, StoredTime stored) {
  const std::string p = parameter(n);
  if (unreadable == UnreadableDay::keeps_rows_out)
    return stored == StoredTime::utc ? "datetime(date(" + p + "), 'utc')" : "date(" + p + ")";
  return stored == StoredTime::utc ? "COALESCE(datetime(" + p + ", 'utc'), " + p + ")" : p;
}

}  // namespace local_days_detail

// The first stored moment of the local day bound to parameter `n` (for a walk that binds
// the bounds itself).
inline std::string local_day_start(int n, UnreadableDay unreadable, StoredTime stored = StoredTime::utc) {
  return local_days_detail::start(n, unreadable, stored);
}

// The last stored second of the local day bound to parameter `n`: the day's text with
// " 23:59:59" appended.
inline std::string local_day_end(int n, UnreadableDay unreadable, StoredTime stored = StoredTime::utc) {
  const std::string p = local_days_detail::parameter(n);
  if (unreadable == UnreadableDay::keeps_rows_out)
    return stored == StoredTime::utc ? "datetime(date(" + p + "), '+1 day', '-1 second', 'utc')"
                                     : "datetime(date(" + p + "), '+1 day', '-1 second')";
  const std::string last = "(" + p + " || ' 23:59:59')";
  return stored == StoredTime::utc ? "COALESCE(datetime(" + last + ", 'utc'), " + last + ")" : last;
}

// "`column` is on or after the local day bound to parameter `n`".
inline std::string local_days_from(std::string_view column, int n, UnreadableDay unreadable,
                                   StoredTime stored = StoredTime::utc) {
  return std::string(column) + " >= " + local_days_detail::start(n, unreadable, stored);
}

// "`column` is on or before the local day bound to parameter `n`". Read as a date, the
// day ends where the next one starts, so no fraction of its last second is lost.
inline std::string local_days_to(std::string_view column, int n, UnreadableDay unreadable,
                                 StoredTime stored = StoredTime::utc) {
  const std::string c(column);
  if (unreadable == UnreadableDay::keeps_rows_out) {
    const std::string p = local_days_detail::parameter(n);
    return c + " < " +
           (stored == StoredTime::utc ? "datetime(date(" + p + "), '+1 day', 'utc')" : "date(" + p + ", '+1 day')");
  }
  return c + " <= " + local_day_end(n, unreadable, stored);
}

// "`column` falls on a local day from ?`from` to ?`to`, both ends included"; a range that
// ends before it starts keeps every row out.
inline std::string in_local_days(std::string_view column, int from, int to, UnreadableDay unreadable,
                                 StoredTime stored = StoredTime::utc) {
  return "(" + local_days_from(column, from, unreadable, stored) + " AND " +
         local_days_to(column, to, unreadable, stored) + ")";
}

}  // namespace ostrivel
