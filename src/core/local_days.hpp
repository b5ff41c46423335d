#pragma once
// Date-range filters over stored UTC timestamps whose bounds are local calendar days.
#include <string>
#include <string_view>

namespace ostrivel {

// The SQL condition "`column` falls on a local day from ?`from` to ?`to`, both ends
// included". The bounds are "yyyy-MM-dd" texts (a time part is ignored) turned into UTC
// in SQL, so an index on the column still serves; a bound that is not a date, or a range
// that ends before it starts, keeps every row out.
inline std::string in_local_days(std::string_view column, int from, int to) {
  const std::string c(column);
  return "(" + c + " >= datetime(date(?" + std::to_string(from) + "), 'utc') AND " + c + " < datetime(date(?" +
         std::to_string(to) + "), '+1 day', 'utc'))";
}

}  // namespace ostrivel
