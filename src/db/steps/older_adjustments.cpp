#include "db/steps/recorded.hpp"

#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/money.hpp"
#include "core/rows.hpp"
#include "db/steps/step_tools.hpp"

namespace ostrivel::db::steps {

// A credit note booked before notes kept what they set against the bill reads 0: all of
// it handed back, while it also lowers what is owed, so a bill part paid could hand back
// more than was paid. Each such note, in note order, gets what the rule of returns sets:
// what was still owed when it was booked (the total less the payments made by then and
// the sale's earlier notes), at most its own total. A note booked by that rule already
// holds it; one that set nothing against its bill then had nothing owed, and gets nothing
// again. A figure that cannot be read fails the step, to be tried again at the next start.
std::optional<std::string> reckon_older_adjustments(SQLite::Database& conn) {
  SQLite::Statement notes(conn,
                          "SELECT r.id, readable_number(r.total, 'total'), readable_number(s.total, 'total'), "
                          "(SELECT COALESCE(SUM(readable_number(p.amount, 'amount')), 0) FROM sale_payments p "
                          "WHERE p.sale_id = r.sale_id AND p.created_at <= r.created_at), "
                          "(SELECT COALESCE(SUM(readable_number(e.total, 'total')), 0) FROM sales_returns e "
                          "WHERE e.sale_id = r.sale_id AND e.id < r.id) "
                          "FROM sales_returns r JOIN sales s ON s.id = r.sale_id WHERE r.adjusted = 0 ORDER BY r.id");
  std::vector<std::pair<std::int64_t, money::Paise>> adjusted;  // note, paise
  while (notes.executeStep()) {
    RowReader row(notes);
    const std::int64_t id = row.integer(0);
    const money::Paise note = money::printed_paise(row.number(1));
    const money::Paise owed =
        std::max<money::Paise>(0, money::printed_paise(row.number(2)) - money::printed_paise(row.number(3)) -
                                      money::printed_paise(row.number(4)));
    if (!row.ok()) return row.failure();
    if (const money::Paise set = std::min(owed, note); set > 0) adjusted.emplace_back(id, set);
  }
  SQLite::Statement update(conn, "UPDATE sales_returns SET adjusted = ?1 WHERE id = ?2");
  for (const auto& [id, paise] : adjusted) {
    update.reset();
    update.bind(1, money::of_paise(paise));
    update.bind(2, id);
    update.exec();
  }
  return std::nullopt;
}

}  // namespace ostrivel::db::steps
