// The catalogue at shop scale: 100,000 products in 50 categories and 1,000,000 stock
// movements, generated with fixed seeds. Each command is timed through the dispatcher
// (argument text in, reply text out) against the same SQL run directly on the same
// connection in the same run, and set against its budget.
//
//   build/bench_catalogue_bench [rounds] [--products N] [--keep]
//   rounds: calls per case (default 300); --products: the catalogue's size (default
//   100,000); --keep leaves the generated database in place and prints where it is.
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "commands/products.hpp"
#include "core/json_io.hpp"

using namespace ostrivel;
using Clock = std::chrono::steady_clock;

namespace {

int kProducts = 100000;
constexpr int kMovements = 1000000;

const char* const kCategories[50] = {
    "Staples",        "Rice & Grains",    "Pulses & Dal",    "Atta & Flours",   "Edible Oils",    "Ghee & Vanaspati",
    "Spices & Masala", "Salt & Sugar",    "Dry Fruits",      "Tea",             "Coffee",         "Juices",
    "Soft Drinks",    "Water",            "Milk",            "Curd & Paneer",   "Butter & Cheese", "Ice Cream",
    "Biscuits",       "Namkeen",          "Chips",           "Chocolates",      "Sweets",         "Breakfast Cereals",
    "Noodles & Pasta", "Sauces & Pickles", "Jams & Spreads",  "Ready to Cook",   "Frozen Foods",   "Bakery",
    "Eggs",           "Baby Care",        "Bath & Body",     "Hair Care",       "Oral Care",      "Skin Care",
    "Detergents",     "Dishwash",         "Floor Cleaners",  "Pooja Items",     "Stationery",     "Batteries",
    "Electricals",    "Plasticware",      "Kitchen Tools",   "Pet Food",        "Health Drinks",  "OTC Medicines",
    "Bar Spirits",    "Restaurant Raw"};
const char* const kBrands[] = {
    "Amul",    "Tata",      "Britannia", "Parle",   "Haldiram's", "Nestle",  "Dabur",    "Patanjali", "MTR",
    "Everest", "MDH",       "Aashirvaad", "Fortune", "Saffola",   "Mother Dairy", "Bikaji", "Lay's",   "Kurkure",
    "Cadbury", "ITC",       "Maggi",     "Kissan",  "Surf Excel", "Ariel",   "Vim",      "Lizol",     "Colgate",
    "Pepsodent", "Dove",    "Lux",       "Lifebuoy", "Himalaya",  "Parachute", "Clinic Plus", "Horlicks", "Bournvita",
    "Red Label", "Bru",     "Nescafe",   "Real",    "Paper Boat", "Bisleri", "Kinley",   "Catch",     "Rajdhani",
    "Daawat",  "India Gate", "Organic Tattva", "24 Mantra", "Nandini", "Aavin",   "Milma",    "Gowardhan", "Eveready",
    "Duracell", "Classmate", "Cello",    "Milton",  "Pedigree",  "Dettol"};
const char* const kItems[] = {
    "Basmati Rice", "Sona Masoori Rice", "Toor Dal",  "Moong Dal",     "Chana Dal",   "Masoor Dal",  "Urad Dal",
    "Whole Wheat Atta", "Besan",     "Maida",         "Sooji",         "Poha",        "Sunflower Oil", "Mustard Oil",
    "Groundnut Oil", "Cow Ghee",     "Turmeric Powder", "Chilli Powder", "Coriander Powder", "Garam Masala",
    "Sambar Masala", "Chole Masala", "Iodised Salt",  "Sugar",         "Jaggery",     "Cashew",      "Almonds",
    "Raisins",     "Tea Leaves",     "Green Tea",     "Filter Coffee", "Instant Coffee", "Mango Drink", "Orange Juice",
    "Cola",        "Lemon Soda",     "Mineral Water", "Toned Milk",    "Full Cream Milk", "Curd",     "Paneer",
    "Butter",      "Cheese Slices",  "Vanilla Ice Cream", "Marie Biscuits", "Glucose Biscuits", "Cream Biscuits",
    "Aloo Bhujia", "Moong Dal Namkeen", "Salted Chips", "Masala Chips", "Milk Chocolate", "Dark Chocolate",
    "Rasgulla",    "Gulab Jamun",    "Corn Flakes",   "Oats",          "Instant Noodles", "Penne Pasta",
    "Tomato Ketchup", "Mango Pickle", "Mixed Fruit Jam", "Peanut Butter", "Upma Mix",  "Idli Mix",    "Frozen Peas",
    "Aloo Tikki",  "Brown Bread",    "White Bread",   "Rusk",          "Farm Eggs",   "Baby Wipes",  "Bathing Soap",
    "Body Wash",   "Shampoo",        "Hair Oil",      "Toothpaste",    "Toothbrush",  "Face Wash",   "Moisturiser",
    "Detergent Powder", "Liquid Detergent", "Dishwash Bar", "Dishwash Gel", "Floor Cleaner", "Agarbatti",
    "Camphor",     "Notebook",       "Ball Pen",      "AA Battery",    "LED Bulb",    "Water Bottle", "Lunch Box",
    "Steel Ladle", "Dog Food",       "Malt Drink",    "Antiseptic Liquid", "Pain Balm", "Whisky",    "Rum",
    "Onion",       "Tomato",         "Potato",        "Ginger Garlic Paste"};
const char* const kSizes[] = {"50g", "100g", "200g", "250g", "500g", "1kg", "5kg", "200ml", "500ml", "1L", "2L", "Pack of 6"};
const char* const kHsn[] = {"1006", "0713", "1101", "1512", "0405", "0910", "2501", "1701", "0801", "0902",
                            "0901", "2009", "2202", "0401", "0406", "1905", "2106", "1704", "3401", "3305",
                            "3306", "3402", "3307", "4820", "8506", "2309", "3004", "2208", "0703", "1904"};

struct Generated {
  std::vector<std::string> barcodes;    // of active products, for scanning
  std::vector<std::string> item_codes;  // of active products, for typing
  std::vector<std::string> words;       // search texts a person types
  std::int64_t busy_product = 0;        // the product with the most movements
  std::int64_t quiet_product = 0;       // a product with a typical few
};

std::string ean13(std::int64_t company, std::int64_t item) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "890%04lld%05lld", static_cast<long long>(company), static_cast<long long>(item));
  int sum = 0;
  for (int i = 0; i < 12; ++i) sum += (digits[i] - '0') * (i % 2 ? 3 : 1);
  return std::string(digits, 12) + static_cast<char>('0' + (10 - sum % 10) % 10);
}

Generated generate(SQLite::Database& conn) {
  Generated g;
  std::mt19937_64 rng(20240401);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  SQLite::Transaction transaction(conn);
  conn.exec("INSERT INTO users (username, password_hash, full_name, role) VALUES ('bench', 'x', 'Bench Admin', 'admin')");
  const std::int64_t user = conn.getLastInsertRowid();
  SQLite::Statement category(conn, "INSERT INTO categories (name, sort_order) VALUES (?1, ?2)");
  for (int i = 0; i < 50; ++i) {
    category.reset();
    category.bind(1, kCategories[i]);
    category.bind(2, i);
    category.exec();
  }
  const std::size_t brands = std::size(kBrands);
  std::vector<int> per_brand(brands, 0);
  SQLite::Statement product(conn,
                            "INSERT INTO products (item_code, name, sku, barcode, hsn_code, category_id, price, "
                            "cost_price, gst_rate, unit, stock_quantity, low_stock_threshold, is_active, "
                            "is_raw_material) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)");
  const double gst[] = {0, 5, 12, 18, 28};
  for (int i = 1; i <= kProducts; ++i) {
    const std::size_t brand = pick(brands);
    const std::size_t cat = pick(50);
    const std::string name =
        std::string(kBrands[brand]) + " " + kItems[pick(std::size(kItems))] + " " + kSizes[pick(std::size(kSizes))];
    char code[16];
    std::snprintf(code, sizeof code, "%.3s%05d", kCategories[cat], i);
    std::string item_code(code);
    std::transform(item_code.begin(), item_code.end(), item_code.begin(), [](unsigned char c) {
      return c == ' ' || c == '&' ? 'X' : static_cast<char>(std::toupper(c));
    });
    char sku[24];
    std::snprintf(sku, sizeof sku, "%.3s-%06d", kBrands[brand], i);
    const std::string barcode = ean13(static_cast<std::int64_t>(brand) * 7 + 1000, ++per_brand[brand]);
    const bool has_code = pick(100) < 95, has_sku = pick(100) < 70, has_barcode = pick(100) < 90;
    const bool raw = cat == 49 || pick(100) < 2;
    const bool active = pick(100) >= 2;
    product.reset();
    if (has_code) product.bind(1, item_code);
    else product.bind(1);
    product.bind(2, name);
    if (has_sku) product.bind(3, sku);
    else product.bind(3);
    if (has_barcode) product.bind(4, barcode);
    else product.bind(4);
    product.bind(5, kHsn[pick(std::size(kHsn))]);
    product.bind(6, static_cast<std::int64_t>(cat + 1));
    const double price = 10 + static_cast<double>(pick(200000)) / 100;
    product.bind(7, price);
    product.bind(8, price * 0.8);
    product.bind(9, gst[pick(5)]);
    product.bind(10, "pcs");
    product.bind(11, static_cast<double>(pick(300)) - 20);
    product.bind(12, 10.0);
    product.bind(13, active ? 1 : 0);
    product.bind(14, raw ? 1 : 0);
    product.exec();
    if (active && has_barcode && g.barcodes.size() < 2000 && pick(40) == 0) g.barcodes.push_back(barcode);
    if (active && !raw && has_code && g.item_codes.size() < 2000 && pick(40) == 0) g.item_codes.push_back(item_code);
  }
  g.words = {"tea", "Basmati", "dal", "amul ghee", "Chips", "500ml", "oil", "masala", "soap", "zzq"};

  // Movements in time order over two years; a few products move far more than most.
  SQLite::Statement movement(conn,
                             "INSERT INTO inventory_movements (product_id, type, quantity_change, reference_id, reason, "
                             "user_id, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, datetime(?7, 'unixepoch'))");
  const char* types[] = {"sale", "sale", "sale", "sale", "purchase", "return", "adjustment", "damage"};
  const std::int64_t start = 1680307200;  // 2023-04-01
  std::vector<int> moves(static_cast<std::size_t>(kProducts) + 1, 0);
  for (int i = 0; i < kMovements; ++i) {
    const bool hot = pick(100) < 20;
    const std::int64_t product_id = hot ? 1 + static_cast<std::int64_t>(pick(100)) : 1 + static_cast<std::int64_t>(pick(kProducts));
    const char* type = types[pick(std::size(types))];
    movement.reset();
    movement.bind(1, product_id);
    movement.bind(2, type);
    movement.bind(3, type[0] == 's' || type[0] == 'd' ? -1.0 * (1 + pick(5)) : 1.0 * (1 + pick(50)));
    if (type[0] == 'a' || type[0] == 'd') movement.bind(4);
    else movement.bind(4, static_cast<std::int64_t>(1 + pick(200000)));
    if (type[0] == 'a') movement.bind(5, "Stock count");
    else movement.bind(5);
    movement.bind(6, user);
    movement.bind(7, start + static_cast<std::int64_t>(i) * 63);
    movement.exec();
    ++moves[product_id];
  }
  g.busy_product = std::max_element(moves.begin(), moves.end()) - moves.begin();
  for (int id = 200; id <= kProducts; ++id)
    if (moves[id] == 10) {
      g.quiet_product = id;
      break;
    }
  std::printf("generated: %d products, %d movements; busiest product #%lld has %d, product #%lld has %d\n", kProducts,
              kMovements, static_cast<long long>(g.busy_product), moves[g.busy_product],
              static_cast<long long>(g.quiet_product), moves[g.quiet_product]);
  transaction.commit();
  return g;
}

struct Stats {
  double mean_ms = 0;
  double p95_ms = 0;
  double max_ms = 0;
};

// `rounds` calls of f(i), after a warm-up; times per call in milliseconds.
Stats measure(int rounds, const std::function<void(int)>& f) {
  for (int i = 0; i < std::max(5, rounds / 10); ++i) f(i);
  std::vector<double> ms;
  ms.reserve(rounds);
  for (int i = 0; i < rounds; ++i) {
    const auto t0 = Clock::now();
    f(i);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  Stats s;
  for (double m : ms) s.mean_ms += m;
  s.mean_ms /= rounds;
  std::sort(ms.begin(), ms.end());
  s.p95_ms = ms[static_cast<std::size_t>(rounds * 0.95)];
  s.max_ms = ms.back();
  return s;
}

// The same statement run directly: prepared, bound, stepped, every column read.
std::size_t run_raw(SQLite::Database& conn, const std::string& sql, const std::vector<std::string>& texts,
                    const std::vector<std::int64_t>& integers = {}) {
  SQLite::Statement q(conn, sql);
  int at = 1;
  for (const auto& i : integers) q.bind(at++, i);
  for (const auto& t : texts) q.bind(at++, t);
  std::size_t sink = 0;
  while (q.executeStep()) {
    for (int c = 0; c < q.getColumnCount(); ++c) {
      auto col = q.getColumn(c);
      if (col.isText()) sink += col.getString().size();
      else sink += static_cast<std::size_t>(col.getDouble());
    }
  }
  return sink;
}

int failures = 0;

void report(const char* what, const Stats& through, const Stats& raw, double budget_ms, double ratio_budget) {
  const double ratio = through.mean_ms / raw.mean_ms;
  const bool within = through.mean_ms <= budget_ms && (ratio_budget <= 0 || ratio <= ratio_budget);
  if (!within) ++failures;
  std::printf("%-44s dispatch %7.3f ms (p95 %7.3f, max %7.3f)  raw %7.3f ms  ratio %5.2f  budget %5.1f ms%s  %s\n",
              what, through.mean_ms, through.p95_ms, through.max_ms, raw.mean_ms, ratio, budget_ms,
              ratio_budget > 0 ? (" and " + std::to_string(ratio_budget).substr(0, 3) + "x").c_str() : "",
              within ? "ok" : "OVER");
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 300;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--keep") keep = true;
    else if (std::string(argv[i]) == "--products" && i + 1 < argc) kProducts = std::stoi(argv[++i]);
    else rounds = std::stoi(argv[i]);
  }
  bench::BenchDatabase database("ostrivel-catalogue-bench");
  DbState& db = database.db();
  const CommandTable& table = command_table();
  const auto t0 = Clock::now();
  Generated g = [&] {
    auto guard = db.lock();
    return generate(guard->connection());
  }();
  std::printf("generation took %.1f s\n", std::chrono::duration<double>(Clock::now() - t0).count());

  std::size_t sink = 0;
  // As the bridges answer: the argument text parsed and checked, the reply written as text.
  auto through = [&](const char* name, const json& args) {
    const ParsedArgs parsed = parse_args_text(args.dump());
    if (auto refusal = args_text_refusal(name, parsed)) {
      std::fprintf(stderr, "%s refused: %s\n", name, refusal->c_str());
      std::exit(1);
    }
    auto reply = invoke_command_written(table, db, name, parsed.value);
    if (!reply.ok) {
      std::fprintf(stderr, "%s failed: %s\n", name, reply.value.dump().c_str());
      std::exit(1);
    }
    sink += reply_value_text(std::move(reply)).size();
  };
  auto direct = [&](const std::string& sql, const std::vector<std::string>& texts,
                    const std::vector<std::int64_t>& integers = {}) {
    auto guard = db.lock();
    sink += run_raw(guard->connection(), sql, texts, integers);
  };
  const std::string select = commands::kProductSelect;

  // Scanned barcodes and typed item codes, alternately.
  {
    const std::string sql = select + " WHERE (p.barcode = ?1 OR p.item_code = ?1) AND p.is_active = 1";
    auto code = [&](int i) { return i % 2 ? g.barcodes[i % g.barcodes.size()] : g.item_codes[i % g.item_codes.size()]; };
    auto a = measure(rounds, [&](int i) { through("products_get_by_barcode", {{"barcode", code(i)}}); });
    auto b = measure(rounds, [&](int i) { direct(sql, {code(i)}); });
    report("products_get_by_barcode", a, b, 5, 1.5);
  }

  // Code entry as a cashier types it: every prefix of an item code, and of a scanned
  // barcode as the scanner types it into the same field.
  {
    const std::string matches =
        "p.is_active = 1 AND p.is_raw_material = 0 AND (p.item_code LIKE ?1 OR p.barcode LIKE ?1 OR p.sku LIKE ?1)";
    const std::string single = select + " WHERE " + matches + " ORDER BY p.item_code LIMIT 10";
    const std::string walk = "SELECT p.id, " + matches + " FROM products p ORDER BY p.item_code LIMIT 1000";
    const std::string one = select + " WHERE p.id = ?1";
    std::vector<std::string> typed;
    for (std::size_t k = 0; k < 40; ++k) {
      const std::string& item = g.item_codes[k * 7 % g.item_codes.size()];
      const std::string& bar = g.barcodes[k * 11 % g.barcodes.size()];
      for (std::size_t n = 1; n <= item.size(); ++n) typed.push_back(item.substr(0, n));
      for (std::size_t n = 1; n <= bar.size(); ++n) typed.push_back(bar.substr(0, n));
    }
    auto code = [&](int i) { return typed[static_cast<std::size_t>(i) % typed.size()]; };
    // The command's own statements: the first rows in item-code order, then the indexes.
    auto two_step = [&](const std::string& pattern) {
      auto guard = db.lock();
      auto& conn = guard->connection();
      SQLite::Statement w(conn, walk);
      w.bind(1, pattern);
      std::vector<std::int64_t> hits;
      int walked = 0;
      while (hits.size() < 10 && w.executeStep()) {
        ++walked;
        if (w.getColumn(1).getInt() != 0) hits.push_back(w.getColumn(0).getInt64());
      }
      if (hits.size() < 10 && walked == 1000) {
        sink += run_raw(conn, single, {pattern});
        return;
      }
      SQLite::Statement q(conn, one);
      for (auto id : hits) {
        q.reset();
        q.bind(1, id);
        while (q.executeStep())
          for (int c = 0; c < q.getColumnCount(); ++c) sink += q.getColumn(c).getBytes();
      }
    };
    const int n = std::max(rounds, static_cast<int>(typed.size()));
    auto a = measure(n, [&](int i) { through("products_search_by_code", {{"code", code(i)}}); });
    auto b = measure(n, [&](int i) { two_step(code(i) + "%"); });
    report("products_search_by_code (typed prefixes)", a, b, 5, 1.5);
    auto c = measure(n, [&](int i) { direct(single, {code(i) + "%"}); });
    std::printf("%-44s raw %7.3f ms (p95 %7.3f, max %7.3f)  for comparison\n", "  the same as one statement", c.mean_ms,
                c.p95_ms, c.max_ms);
    // The slowest texts, each timed again on its own.
    std::vector<std::pair<double, std::string>> slowest;
    for (const auto& t : typed) {
      auto one = measure(3, [&](int) { through("products_search_by_code", {{"code", t}}); });
      slowest.emplace_back(one.mean_ms, t);
    }
    std::sort(slowest.rbegin(), slowest.rend());
    std::printf("  slowest texts:");
    for (std::size_t k = 0; k < 5 && k < slowest.size(); ++k)
      std::printf(" \"%s\" %.2f ms%s", slowest[k].second.c_str(), slowest[k].first, k < 4 ? "," : "\n");
  }

  // The product list searched with a word.
  {
    const std::string sql = select +
                            " WHERE 1=1 AND p.is_active = 1 AND (p.name LIKE ?1 OR p.sku LIKE ?1 OR p.barcode LIKE "
                            "?1 OR p.item_code LIKE ?1 OR p.hsn_code LIKE ?1) ORDER BY p.name";
    const int n = std::max(20, rounds / 10);
    auto word = [&](int i) { return g.words[static_cast<std::size_t>(i) % g.words.size()]; };
    auto a = measure(n, [&](int i) { through("products_get_all", {{"filters", {{"search", word(i)}}}}); });
    auto b = measure(n, [&](int i) { direct(sql, {"%" + word(i) + "%"}); });
    report("products_get_all with a search text", a, b, 20, 0);
    for (const auto& w : g.words) {
      auto one = measure(5, [&](int) { through("products_get_all", {{"filters", {{"search", w}}}}); });
      auto one_raw = measure(5, [&](int) { direct(sql, {"%" + w + "%"}); });
      auto reply = invoke_command_text(table, db, "products_get_all", json{{"filters", {{"search", w}}}}.dump());
      std::printf("  %-12s %5zu products  dispatch %7.3f ms  raw %7.3f ms\n", ("\"" + w + "\"").c_str(),
                  reply.value.size(), one.mean_ms, one_raw.mean_ms);
    }
  }

  // The first page of a search, as the paged screens ask for it, against the plain
  // statement (no index) with the same page.
  {
    const std::string sql = select +
                            " WHERE 1=1 AND p.is_active = 1 AND (p.name LIKE ?1 OR p.sku LIKE ?1 OR p.barcode LIKE "
                            "?1 OR p.item_code LIKE ?1 OR p.hsn_code LIKE ?1) ORDER BY p.name, p.id LIMIT 200";
    const int n = std::max(50, rounds / 3);
    auto word = [&](int i) { return g.words[static_cast<std::size_t>(i) % g.words.size()]; };
    auto page = [](const std::string& w) { return json{{"filters", {{"search", w}, {"limit", 200}}}}; };
    auto a = measure(n, [&](int i) { through("products_get_all", page(word(i))); });
    auto b = measure(n, [&](int i) { direct(sql, {"%" + word(i) + "%"}); });
    report("products_get_all search, limit 200", a, b, kProducts > 100000 ? 50 : 10, 0);
    std::vector<std::string> texts = g.words;
    for (const char* common : {"a", "890", "ee"}) texts.push_back(common);  // texts that match most products
    for (const auto& w : texts) {
      auto one = measure(10, [&](int) { through("products_get_all", page(w)); });
      auto one_raw = measure(10, [&](int) { direct(sql, {"%" + w + "%"}); });
      auto count = measure(3, [&](int) { through("products_count", json{{"filters", {{"search", w}}}}); });
      auto total = invoke_command_text(table, db, "products_count", json{{"filters", {{"search", w}}}}.dump());
      std::printf("  %-12s %7s products  page %7.3f ms  raw page %7.3f ms  count %7.3f ms\n", ("\"" + w + "\"").c_str(),
                  total.value.dump().c_str(), one.mean_ms, one_raw.mean_ms, count.mean_ms);
    }
    // Scrolled to the end of the whole list, and the stock levels likewise.
    const std::int64_t all = invoke_command_text(table, db, "products_count", "{}").value.get<std::int64_t>();
    auto last = measure(20, [&](int) {
      through("products_get_all", {{"filters", {{"limit", 200}, {"offset", std::max<std::int64_t>(0, all - 200)}}}});
    });
    auto first = measure(20, [&](int) { through("products_get_all", {{"filters", {{"limit", 200}}}}); });
    auto levels = measure(20, [&](int) { through("inventory_get_levels", {{"limit", 200}, {"offset", all / 2}}); });
    auto counted = measure(20, [&](int) { through("products_count", json::object()); });
    std::printf("%-44s first %7.3f ms  last %7.3f ms  levels mid-way %7.3f ms  count %7.3f ms (no budget)\n",
                "the whole list in pages of 200", first.mean_ms, last.mean_ms, levels.mean_ms, counted.mean_ms);
  }

  // Movements, default limit: one product's history, and the ledger of every product.
  {
    const std::string sql =
        "SELECT im.id, im.product_id, p.name, p.sku, im.type, im.quantity_change, im.reason, im.user_id, "
        "u.full_name, im.created_at FROM inventory_movements im JOIN products p ON im.product_id = p.id "
        "JOIN users u ON im.user_id = u.id WHERE 1=1";
    for (std::int64_t product : {g.busy_product, g.quiet_product}) {
      auto a = measure(rounds, [&](int) { through("inventory_get_movements", {{"productId", product}}); });
      auto b = measure(rounds, [&](int) {
        direct(sql + " AND im.product_id = ?1 ORDER BY im.created_at DESC LIMIT ?2", {}, {product, 500});
      });
      const std::string what = "inventory_get_movements product #" + std::to_string(product);
      report(what.c_str(), a, b, 10, 0);
    }
    const int n = std::max(20, rounds / 10);
    auto a = measure(n, [&](int) { through("inventory_get_movements", json::object()); });
    auto b = measure(n, [&](int) { direct(sql + " ORDER BY im.created_at DESC LIMIT ?1", {}, {500}); });
    std::printf("%-44s dispatch %7.3f ms  raw %7.3f ms  (no budget)\n", "inventory_get_movements all products",
                a.mean_ms, b.mean_ms);
    auto c = measure(n, [&](int) {
      through("inventory_get_movements", {{"from", "2024-06-01"}, {"to", "2024-06-30"}, {"movementType", "damage"}});
    });
    std::printf("%-44s dispatch %7.3f ms  (no budget)\n", "inventory_get_movements one month's damage", c.mean_ms);
  }

  // A product insert as the product dialog makes it, each its own write, with the search
  // index's triggers and then without them (dropped for the rest of the run).
  {
    int made = 0;
    auto create = [&](int) {
      const std::string tag = std::to_string(++made);
      through("products_create", {{"data",
                                   {{"name", "Bench Masala Tea " + tag + " 250g"},
                                    {"price", 120},
                                    {"item_code", "BENCH" + tag},
                                    {"sku", "BN-" + tag},
                                    {"barcode", "7700" + tag},
                                    {"hsn_code", "0902"}}}});
    };
    const int n = std::max(50, rounds / 3);
    auto with_index = measure(n, create);
    {
      auto guard = db.lock();
      for (const char* trigger : {"insert", "update", "delete"})
        guard->connection().exec(std::string("DROP TRIGGER IF EXISTS product_search_") + trigger);
    }
    auto without = measure(n, create);
    const double ratio = with_index.mean_ms / without.mean_ms;
    if (ratio > 1.5) ++failures;
    std::printf("%-44s with %7.3f ms (p95 %7.3f)  without %7.3f ms (p95 %7.3f)  ratio %5.2f  budget 1.5x  %s\n",
                "products_create with the search index", with_index.mean_ms, with_index.p95_ms, without.mean_ms,
                without.p95_ms, ratio, ratio <= 1.5 ? "ok" : "OVER");
  }

  std::printf("(%d rounds, checksum %zu)\n", rounds, sink);
  database.close(keep);
  return failures == 0 ? 0 : 2;
}
