// The program killed in the middle of a burst of bills and credit notes: after the next
// start every stored bill has all its lines, movements and first payment, every credit
// note all its lines and movements, stock agrees with the ledger, and each numbering
// series stands just past the highest number it issued.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <thread>

#include "support.hpp"

namespace ostrivel::testing {
namespace {

// Stock before the first bill; products 1, 3 and 4 track stock, 3 is a dish of 4 and 5
// (a returned dish comes back as the dish).
constexpr double kOpeningStock = 100000;

void seed_shop(const std::filesystem::path& data_dir) {
  auto state = app_setup(data_dir);
  ASSERT_TRUE(state.ok()) << state.error();
  auto guard = (*state)->lock();
  guard->connection().exec(R"SQL(
    INSERT INTO users (id, username, password_hash, full_name, role) VALUES (1, 'asha', 'x', 'Asha Rao', 'cashier');
    INSERT INTO products (id, name, price, stock_quantity, track_inventory) VALUES
      (1, 'Tea', 20, 100000, 1), (2, 'Bag', 5, 100000, 0), (3, 'Paneer Tikka', 180, 100000, 1),
      (4, 'Paneer', 300, 100000, 1), (5, 'Gas', 1, 100000, 0);
    INSERT INTO recipe_items (product_id, ingredient_id, quantity) VALUES (3, 4, 0.25), (3, 5, 2);
  )SQL");
}

// The child: bills and returns as fast as it can until it is killed. Each bill notes how
// many lines and movements it must have, each return how many lines.
[[noreturn]] void burst(const std::filesystem::path& data_dir, const std::filesystem::path& failure_file) {
  auto fail_with = [&](const std::string& text) {
    std::ofstream(failure_file) << text;
    _exit(3);
  };
  auto state = app_setup(data_dir);
  if (!state) fail_with(state.error());
  DbState& db = **state;
  for (int k = 0;; ++k) {
    const int lines = 1 + k % 4;
    int moves = 0;
    json items = json::array();
    for (int i = 0; i < lines; ++i) {
      const int product = 1 + (k + i) % 3;
      moves += product == 3 ? 2 : 1;
      items.push_back({{"product_id", product},
                       {"product_name", "P"},
                       {"quantity", 2},
                       {"unit_price", 10},
                       {"discount", 0},
                       {"line_total", 20}});
    }
    json data = {{"user_id", 1},
                 {"subtotal", 20 * lines},
                 {"tax_amount", 0},
                 {"total", 20 * lines},
                 {"payment_method", "cash"},
                 {"items", items},
                 {"notes", "lines=" + std::to_string(lines) + " moves=" + std::to_string(moves)}};
    auto sale = invoke_command(command_table(), db, "sales_create", json{{"data", data}});
    if (!sale.ok) fail_with("sales_create: " + sale.value.dump());
    if (k % 2 == 1) continue;

    const auto sale_id = sale.value["id"].get<std::int64_t>();
    auto detail = invoke_command(command_table(), db, "sales_get_by_id", json{{"id", sale_id}});
    json back = json::array();
    for (const auto& line : detail.value["items"])
      if (back.size() < 2)
        back.push_back({{"sale_item_id", line["id"]}, {"product_id", line["product_id"]}, {"quantity", 1}});
    auto ret = invoke_command(
        command_table(), db, "sales_returns_create",
        json{{"saleId", sale_id}, {"userId", 1}, {"reason", "lines=" + std::to_string(back.size())}, {"items", back}});
    if (!ret.ok) fail_with("sales_returns_create: " + ret.value.dump());
  }
}

int noted(const std::string& text, const std::string& key) {
  const auto at = text.find(key + "=");
  return at == std::string::npos ? -1 : std::stoi(text.substr(at + key.size() + 1));
}

// The number at the end of a document number (INV/25-26/0042 gives 42).
long long number_of(const std::string& written) {
  const auto at = written.find_last_not_of("0123456789");
  return std::stoll(written.substr(at == std::string::npos ? 0 : at + 1));
}

class SalesCrashTest : public AppTest {
 protected:
  long long q(const std::string& sql) { return scalar_int(sql); }
};

TEST_F(SalesCrashTest, AKilledBurstLeavesOnlyWholeDocuments) {
  state_.reset();
  seed_shop(data_dir());
  const auto failure_file = dir_.path() / "child_failure";

  for (int round = 0; round < 4; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) burst(data_dir(), failure_file);
    std::this_thread::sleep_for(std::chrono::milliseconds(300 + 97 * round));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_FALSE(std::filesystem::exists(failure_file)) << std::ifstream(failure_file).rdbuf();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the burst ended by itself";

    // The next start, as the program does it.
    start();
    EXPECT_EQ(scalar_text("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(scalar_text("SELECT COUNT(*) FROM pragma_foreign_key_check"), "0");

    auto conn = raw();
    SQLite::Statement sales(conn,
                            "SELECT s.id, s.notes, s.total, s.invoice_number, "
                            "(SELECT COUNT(*) FROM sale_items WHERE sale_id = s.id), "
                            "(SELECT COUNT(*) FROM inventory_movements WHERE type = 'sale' AND reference_id = s.id), "
                            "(SELECT COUNT(*) FROM sale_payments WHERE sale_id = s.id), "
                            "(SELECT SUM(amount) FROM sale_payments WHERE sale_id = s.id) "
                            "FROM sales s");
    long long highest_invoice = 0, bills = 0;
    while (sales.executeStep()) {
      ++bills;
      const std::string notes = sales.getColumn(1).getString();
      const std::string id = sales.getColumn(0).getString();
      EXPECT_EQ(sales.getColumn(4).getInt(), noted(notes, "lines")) << "sale " << id;
      EXPECT_EQ(sales.getColumn(5).getInt(), noted(notes, "moves")) << "sale " << id;
      EXPECT_EQ(sales.getColumn(6).getInt(), 1) << "sale " << id;
      EXPECT_EQ(sales.getColumn(7).getDouble(), sales.getColumn(2).getDouble()) << "sale " << id;
      highest_invoice = std::max(highest_invoice, number_of(sales.getColumn(3).getString()));
    }
    SQLite::Statement returns(
        conn,
        "SELECT r.id, r.reason, r.return_number, "
        "(SELECT COUNT(*) FROM return_items WHERE return_id = r.id), "
        "(SELECT COUNT(*) FROM inventory_movements WHERE type = 'return' AND reference_id = r.id) "
        "FROM sales_returns r");
    long long highest_note = 0, notes = 0;
    while (returns.executeStep()) {
      ++notes;
      const int lines = noted(returns.getColumn(1).getString(), "lines");
      EXPECT_EQ(returns.getColumn(3).getInt(), lines) << "return " << returns.getColumn(0).getString();
      EXPECT_EQ(returns.getColumn(4).getInt(), lines) << "return " << returns.getColumn(0).getString();
      highest_note = std::max(highest_note, number_of(returns.getColumn(2).getString()));
    }
    // Every number issued belongs to a stored document, and the series stands just past it.
    EXPECT_EQ(highest_invoice, bills);
    EXPECT_EQ(highest_note, notes);
    EXPECT_EQ(q("SELECT next_number FROM document_series WHERE doc_type = 'sales'"), bills + 1);
    EXPECT_EQ(q("SELECT next_number FROM document_series WHERE doc_type = 'credit_note'"), notes + 1);
    // Tracked stock is the opening stock plus the ledger; untracked stock never moved.
    for (int product : {1, 3, 4})
      EXPECT_EQ(
          scalar_text("SELECT (SELECT stock_quantity FROM products WHERE id = " + std::to_string(product) +
                      ") = " + std::to_string(kOpeningStock) +
                      " + (SELECT COALESCE(SUM(quantity_change), 0) FROM inventory_movements WHERE product_id = " +
                      std::to_string(product) + ")"),
          "1")
          << "product " << product;
    EXPECT_EQ(q("SELECT COUNT(*) FROM products WHERE id IN (2, 5) AND stock_quantity != 100000"), 0);
    EXPECT_GT(bills, 0) << "round " << round << " recorded nothing before the kill";
    state_.reset();
  }
}

}  // namespace
}  // namespace ostrivel::testing
