// Every command that takes a `from`/`to` range of local days, over the same two rows: one
// at 23:59:59 on 31 March in the shop, one at 00:00:00 on 1 April (India is 5:30 ahead of
// the stored UTC times; a purchase recorded directly keeps its local time). Each command
// answers which of the two it kept: "E" (the early one), "L", both, or refuses the call.
#include <functional>
#include <optional>

#include "clock_and_log.hpp"
#include "support.hpp"

namespace ostrivel::testing {
namespace {

class DayBoundsTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    exec(R"SQL(
      INSERT INTO users (id, username, password_hash, full_name, role) VALUES (1, 'asha', 'x', 'Asha', 'admin');
      INSERT INTO products (id, name, price) VALUES (1, 'Tea', 10), (2, 'Coffee', 20);
      INSERT INTO tables_restaurant (id, name, status) VALUES (1, 'E', 'vacant'), (2, 'L', 'vacant');
      INSERT INTO sales (id, invoice_number, user_id, subtotal, tax_amount, total, payment_method, status, created_at)
        VALUES (1, 'E', 1, 1, 0, 1, 'cash', 'completed', '2025-03-31 18:29:59'),
               (2, 'L', 1, 2, 0, 2, 'cash', 'completed', '2025-03-31 18:30:00');
      INSERT INTO sale_items (sale_id, product_id, product_name, quantity, unit_price, line_total)
        VALUES (1, 1, 'E', 1, 1, 1), (2, 2, 'L', 1, 2, 2);
      INSERT INTO inventory_movements (product_id, type, quantity_change, reason, user_id, created_at)
        VALUES (1, 'adjustment', 1, 'E', 1, '2025-03-31 18:29:59'), (1, 'adjustment', 1, 'L', 1, '2025-03-31 18:30:00');
      INSERT INTO purchases (id, purchase_number, user_id, subtotal, tax_amount, total, purchase_date)
        VALUES (1, 'E', 1, 0, 0, 0, '2025-03-31 23:59:59'), (2, 'L', 1, 0, 0, 0, '2025-04-01 00:00:00'),
               (3, 'PO-E', 1, 0, 0, 0, '2025-03-31 18:29:59'), (4, 'PO-L', 1, 0, 0, 0, '2025-03-31 18:30:00');
      INSERT INTO purchase_orders (po_number, user_id, status, converted_purchase_id)
        VALUES ('O1', 1, 'received', 3), ('O2', 1, 'received', 4);
      INSERT INTO table_orders (id, table_id, status, order_no, opened_at, closed_at, sale_id)
        VALUES (1, 1, 'closed', 1, '2025-03-31 18:29:59', '2025-03-31 18:29:59', 1),
               (2, 2, 'closed', 1, '2025-03-31 18:30:00', '2025-03-31 18:30:00', 2);
    )SQL");
  }

  // The labels of the rows a reply kept, in the order E, L.
  static std::string kept(std::vector<std::string> labels) {
    std::sort(labels.begin(), labels.end());
    std::string out;
    for (const auto& label : labels) out += label;
    return out;
  }
  static std::vector<std::string> labels(const json& rows, const char* key) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(row[key].get<std::string>());
    return out;
  }

  PinnedClock clock_;
};

enum class Kind { optional_text_bounds, text_bounds, date_bounds };

struct Command {
  const char* name;
  Kind kind;
  // What the reply kept.
  std::function<std::string(const json&)> read;
};

// Which of the two rows a range keeps, by how the command reads its bounds. `refused`
// for a null bound of a command that requires both.
struct Case {
  json from, to;
  const char* optional_text;
  const char* text;
  const char* date;
};
constexpr const char* kRefused = "refused";

TEST_F(DayBoundsTest, EveryRangeCommandReadsItsBoundsAsItsKindDoes) {
  auto labelled = [](const char* key) { return [key](const json& rows) { return kept(labels(rows, key)); }; };
  const Command commands[] = {
      {"sales_get_all", Kind::optional_text_bounds, labelled("invoice_number")},
      {"sales_export_data", Kind::text_bounds, labelled("invoice_number")},
      {"inventory_get_movements", Kind::optional_text_bounds, labelled("reason")},
      {"purchases_get_all", Kind::optional_text_bounds,
       [](const json& rows) {
         // Recorded here (local time) and made from an order (UTC) must agree.
         std::vector<std::string> direct, from_order;
         for (const auto& label : labels(rows, "purchase_number"))
           (label.starts_with("PO-") ? from_order : direct).push_back(label.substr(label.starts_with("PO-") ? 3 : 0));
         const std::string a = kept(direct), b = kept(from_order);
         return a == b ? a : "recorded " + a + ", from orders " + b;
       }},
      {"reports_sales", Kind::text_bounds,
       [](const json& rows) {
         std::vector<std::string> out;
         for (const auto& row : rows) out.push_back(row["period"] == "2025-03-31" ? "E" : "L");
         return kept(out);
       }},
      {"reports_top_products", Kind::text_bounds, labelled("name")},
      {"table_orders_list", Kind::date_bounds, labelled("table_name")},
      {"table_orders_kot_reconciliation", Kind::date_bounds,
       [&](const json& reply) { return kept(labels(reply["rows"], "table_name")); }},
      {"restaurant_report", Kind::date_bounds,
       [](const json& reply) {
         const double revenue = reply["revenue"].get<double>();
         return std::string(revenue == 1 || revenue == 3 ? "E" : "") + (revenue >= 2 ? "L" : "");
       }},
  };
  const Case cases[] = {
      {"2025-03-31", "2025-03-31", "E", "E", "E"},
      {"2025-04-01", "2025-04-01", "L", "L", "L"},
      {"2025-03-31", "2025-04-01", "EL", "EL", "EL"},
      {"2025-04-01", "2025-03-31", "", "", ""},
      // An empty `from` sets no lower limit when compared as text; read as a date it is none.
      {"", "2025-04-01", "EL", "EL", ""},
      // An empty `to` is " 23:59:59", before every stored time.
      {"2025-03-31", "", "", "", ""},
      // Not a date: as text it sorts after every stored time.
      {"soon", "2025-04-01", "", "", ""},
      {"2025-03-31", "soon", "EL", "EL", ""},
      {nullptr, "2025-03-31", "E", kRefused, kRefused},
      {"2025-04-01", nullptr, "L", kRefused, kRefused},
  };
  for (const Command& command : commands) {
    for (const Case& c : cases) {
      const json args = {{"from", c.from}, {"to", c.to}};
      const char* wanted = command.kind == Kind::optional_text_bounds ? c.optional_text
                           : command.kind == Kind::text_bounds        ? c.text
                                                                      : c.date;
      const auto reply = call(command.name, args.dump());
      const std::string got = reply.ok ? command.read(plain(reply.value)) : kRefused;
      EXPECT_EQ(got, wanted) << command.name << " " << args.dump();
    }
  }
}

}  // namespace
}  // namespace ostrivel::testing
