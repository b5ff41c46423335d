// The purchase line picker's product search at shop scale: the catalogue the screens
// bench writes (names of ten words, each followed by its id in seven digits, so "tea 000"
// holds grams most products share and its matches sit at the low ids and at the end of
// the name order), the picker's command timed through the dispatcher, beside the two
// ways the search index can serve it run directly on the same connection.
//
//   build/bench_picker_bench [products] [rounds] [--keep]
//   products: the catalogue's size (default 1,000,000); rounds: calls per case (default
//   20); --keep leaves the generated database in place and prints where it is.
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "commands/products.hpp"
#include "core/json_io.hpp"

using namespace ostrivel;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPickerLimit = 50;  // PICKER_LIMIT in ui/src/shell/SearchPicker.tsx

void generate(SQLite::Database& conn, int products) {
  const std::int64_t cache_size = conn.execAndGet("PRAGMA cache_size").getInt64();
  conn.exec("PRAGMA cache_size = -262144");
  SQLite::Transaction transaction(conn);
  conn.exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
      "INSERT INTO categories (name, sort_order) SELECT 'Category ' || i, i FROM n");
  conn.exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(products) +
      ") INSERT INTO products (item_code, name, sku, barcode, hsn_code, category_id, price, cost_price, gst_rate, "
      "unit, stock_quantity, low_stock_threshold, track_inventory, is_raw_material) "
      "SELECT printf('I%07d', i), printf('%s %07d', CASE i % 10 WHEN 0 THEN 'Tea' WHEN 1 THEN 'Rice' WHEN 2 THEN "
      "'Soap' WHEN 3 THEN 'Biscuit' WHEN 4 THEN 'Oil' WHEN 5 THEN 'Dal' WHEN 6 THEN 'Salt' WHEN 7 THEN 'Sugar' "
      "WHEN 8 THEN 'Atta' ELSE 'Ghee' END, i), printf('SKU-%07d', i), printf('89%011d', i), '2202', (i % 20) + 1, "
      "10 + i % 90, 5 + i % 40, 18, 'pcs', i % 37, 10, CASE WHEN i % 50 = 0 THEN 0 ELSE 1 END, "
      "CASE WHEN i % 100 = 7 THEN 1 ELSE 0 END FROM n");
  transaction.commit();
  conn.exec("PRAGMA cache_size = " + std::to_string(cache_size));
}

struct Stats {
  double mean_ms = 0;
  double median_ms = 0;
  double max_ms = 0;
};

Stats measure(int rounds, const std::function<void()>& f) {
  f();  // warm-up
  std::vector<double> ms;
  for (int i = 0; i < rounds; ++i) {
    const auto t0 = Clock::now();
    f();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  Stats s;
  for (double m : ms) s.mean_ms += m;
  s.mean_ms /= static_cast<double>(ms.size());
  std::sort(ms.begin(), ms.end());
  s.median_ms = ms[ms.size() / 2];
  s.max_ms = ms.back();
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  int products = 1000000;
  int rounds = 20;
  bool keep = false;
  std::vector<int> numbers;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--keep")
      keep = true;
    else
      numbers.push_back(std::stoi(argv[i]));
  }
  if (!numbers.empty()) products = numbers[0];
  if (numbers.size() > 1) rounds = std::max(1, numbers[1]);

  bench::BenchDatabase database("ostrivel-picker-bench");
  DbState& db = database.db();
  const CommandTable& table = command_table();
  const auto t0 = Clock::now();
  {
    auto guard = db.lock();
    generate(guard->connection(), products);
  }
  std::printf("generated %d products in %.1f s\n", products, std::chrono::duration<double>(Clock::now() - t0).count());

  std::size_t sink = 0;
  auto through = [&](const char* name, const json& args) {
    auto reply = invoke_command_text(table, db, name, args.dump());
    if (!reply.ok) {
      std::fprintf(stderr, "%s failed: %s\n", name, reply.value.dump().c_str());
      std::exit(1);
    }
    sink += reply.value.size();
    return reply.value;
  };
  // The list's own statement with the index's candidates read by id (`by_id`) or as a
  // filter of the walk in name order.
  const std::string like =
      "(p.name LIKE ?2 OR p.sku LIKE ?2 OR p.barcode LIKE ?2 OR p.item_code LIKE ?2 OR "
      "p.hsn_code LIKE ?2)";
  auto direct = [&](const std::string& text, bool by_id) {
    std::string match;
    for (const auto& gram : commands::search_grams(text)) match += (match.empty() ? "\"" : " AND \"") + gram + "\"";
    const std::string sql = std::string(commands::kProductSelect) +
                            " WHERE p.id IN (SELECT p.id FROM products p WHERE 1=1 AND " + (by_id ? "" : "+") +
                            "p.id IN (SELECT rowid FROM product_search WHERE product_search MATCH ?1) AND "
                            "p.is_active = 1 AND " +
                            like + " ORDER BY p.name, p.id LIMIT ?3 OFFSET 0) ORDER BY p.name, p.id";
    auto guard = db.lock();
    SQLite::Statement q(guard->connection(), sql);
    q.bind(1, match);
    q.bind(2, "%" + text + "%");
    q.bind(3, kPickerLimit);
    while (q.executeStep()) sink += static_cast<std::size_t>(q.getColumn(0).getInt64());
  };

  for (const std::string text : {"tea 000", "tea 0000", "tea 00009", "tea", "rice 0001", "000", "sku-00", "89"}) {
    const json filters = {{"filters", {{"search", text}, {"limit", kPickerLimit}}}};
    const json rows = through("products_get_all", filters);
    const Stats picker = measure(rounds, [&] { through("products_get_all", filters); });
    std::printf("%-12s %2zu rows  picker's call mean %8.3f ms (median %8.3f, max %8.3f)\n",
                ("\"" + text + "\"").c_str(), rows.size(), picker.mean_ms, picker.median_ms, picker.max_ms);
  }
  // The two ways the index serves "tea 000", and its count.
  const Stats by_id = measure(rounds, [&] { direct("tea 000", true); });
  const Stats filter = measure(std::max(3, rounds / 4), [&] { direct("tea 000", false); });
  const Stats count = measure(rounds, [&] { through("products_count", {{"filters", {{"search", "tea 000"}}}}); });
  std::printf(
      "\"tea 000\" directly: candidates read by id %8.3f ms, filtering the walk in name order %8.3f ms; "
      "products_count %8.3f ms\n",
      by_id.mean_ms, filter.mean_ms, count.mean_ms);
  std::printf("(%d rounds, checksum %zu)\n", rounds, sink);
  database.close(keep);
  return 0;
}
