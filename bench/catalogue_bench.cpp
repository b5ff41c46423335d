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
#include <sqlite3.h>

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

// Not constant because main may replace it from --products, and that has to happen before generate
// writes it into the SQL. Movements go to product ids 1 to 100 by name, so the catalogue needs at
// least that many products.
int kProducts = 100000;
// Movement i is stamped i * 63 seconds after the first, so the count also sets the time span:
// 1,000,000 * 63 s is about 729 days. Changing it stretches or shortens the period that the
// one-month query at the end of main looks into.
constexpr int kMovements = 1000000;

// Position matters here. Entry i is inserted as row i + 1, which is what the products' category_id
// relies on, and index 49 is the category whose products are made raw materials. The first three
// characters, in capitals and with a blank or & turned into X, start the item code: "Tea" with
// product 42 gives TEA00042.
const char* const kCategories[50] = {"Staples",
                                     "Rice & Grains",
                                     "Pulses & Dal",
                                     "Atta & Flours",
                                     "Edible Oils",
                                     "Ghee & Vanaspati",
                                     "Spices & Masala",
                                     "Salt & Sugar",
                                     "Dry Fruits",
                                     "Tea",
                                     "Coffee",
                                     "Juices",
                                     "Soft Drinks",
                                     "Water",
                                     "Milk",
                                     "Curd & Paneer",
                                     "Butter & Cheese",
                                     "Ice Cream",
                                     "Biscuits",
                                     "Namkeen",
                                     "Chips",
                                     "Chocolates",
                                     "Sweets",
                                     "Breakfast Cereals",
                                     "Noodles & Pasta",
                                     "Sauces & Pickles",
                                     "Jams & Spreads",
                                     "Ready to Cook",
                                     "Frozen Foods",
                                     "Bakery",
                                     "Eggs",
                                     "Baby Care",
                                     "Bath & Body",
                                     "Hair Care",
                                     "Oral Care",
                                     "Skin Care",
                                     "Detergents",
                                     "Dishwash",
                                     "Floor Cleaners",
                                     "Pooja Items",
                                     "Stationery",
                                     "Batteries",
                                     "Electricals",
                                     "Plasticware",
                                     "Kitchen Tools",
                                     "Pet Food",
                                     "Health Drinks",
                                     "OTC Medicines",
                                     "Bar Spirits",
                                     "Restaurant Raw"};
// The position in this list goes into the barcode as 1000 + 7 * position, and the first three
// characters start the SKU. Product 42 with the brand at index 3 gets 890, 1021 and 000042, that
// is 8901021000042. With 60 brands the middle part ends at 1413 and keeps its four digits.
const char* const kBrands[] = {
    "Amul",       "Tata",        "Britannia", "Parle",      "Haldiram's", "Nestle",   "Dabur",        "Patanjali",
    "MTR",        "Everest",     "MDH",       "Aashirvaad", "Fortune",    "Saffola",  "Mother Dairy", "Bikaji",
    "Lay's",      "Kurkure",     "Cadbury",   "ITC",        "Maggi",      "Kissan",   "Surf Excel",   "Ariel",
    "Vim",        "Lizol",       "Colgate",   "Pepsodent",  "Dove",       "Lux",      "Lifebuoy",     "Himalaya",
    "Parachute",  "Clinic Plus", "Horlicks",  "Bournvita",  "Red Label",  "Bru",      "Nescafe",      "Real",
    "Paper Boat", "Bisleri",     "Kinley",    "Catch",      "Rajdhani",   "Daawat",   "India Gate",   "Organic Tattva",
    "24 Mantra",  "Nandini",     "Aavin",     "Milma",      "Gowardhan",  "Eveready", "Duracell",     "Classmate",
    "Cello",      "Milton",      "Pedigree",  "Dettol"};
// The length of each list is the modulus of its draw, so adding or removing one name changes the
// item of nearly every product and makes timings hard to compare with earlier runs. The search
// words chosen in generate are also meant to hit, or to miss, these names.
const char* const kItems[] = {"Basmati Rice",
                              "Sona Masoori Rice",
                              "Toor Dal",
                              "Moong Dal",
                              "Chana Dal",
                              "Masoor Dal",
                              "Urad Dal",
                              "Whole Wheat Atta",
                              "Besan",
                              "Maida",
                              "Sooji",
                              "Poha",
                              "Sunflower Oil",
                              "Mustard Oil",
                              "Groundnut Oil",
                              "Cow Ghee",
                              "Turmeric Powder",
                              "Chilli Powder",
                              "Coriander Powder",
                              "Garam Masala",
                              "Sambar Masala",
                              "Chole Masala",
                              "Iodised Salt",
                              "Sugar",
                              "Jaggery",
                              "Cashew",
                              "Almonds",
                              "Raisins",
                              "Tea Leaves",
                              "Green Tea",
                              "Filter Coffee",
                              "Instant Coffee",
                              "Mango Drink",
                              "Orange Juice",
                              "Cola",
                              "Lemon Soda",
                              "Mineral Water",
                              "Toned Milk",
                              "Full Cream Milk",
                              "Curd",
                              "Paneer",
                              "Butter",
                              "Cheese Slices",
                              "Vanilla Ice Cream",
                              "Marie Biscuits",
                              "Glucose Biscuits",
                              "Cream Biscuits",
                              "Aloo Bhujia",
                              "Moong Dal Namkeen",
                              "Salted Chips",
                              "Masala Chips",
                              "Milk Chocolate",
                              "Dark Chocolate",
                              "Rasgulla",
                              "Gulab Jamun",
                              "Corn Flakes",
                              "Oats",
                              "Instant Noodles",
                              "Penne Pasta",
                              "Tomato Ketchup",
                              "Mango Pickle",
                              "Mixed Fruit Jam",
                              "Peanut Butter",
                              "Upma Mix",
                              "Idli Mix",
                              "Frozen Peas",
                              "Aloo Tikki",
                              "Brown Bread",
                              "White Bread",
                              "Rusk",
                              "Farm Eggs",
                              "Baby Wipes",
                              "Bathing Soap",
                              "Body Wash",
                              "Shampoo",
                              "Hair Oil",
                              "Toothpaste",
                              "Toothbrush",
                              "Face Wash",
                              "Moisturiser",
                              "Detergent Powder",
                              "Liquid Detergent",
                              "Dishwash Bar",
                              "Dishwash Gel",
                              "Floor Cleaner",
                              "Agarbatti",
                              "Camphor",
                              "Notebook",
                              "Ball Pen",
                              "AA Battery",
                              "LED Bulb",
                              "Water Bottle",
                              "Lunch Box",
                              "Steel Ladle",
                              "Dog Food",
                              "Malt Drink",
                              "Antiseptic Liquid",
                              "Pain Balm",
                              "Whisky",
                              "Rum",
                              "Onion",
                              "Tomato",
                              "Potato",
                              "Ginger Garlic Paste"};
const char* const kSizes[] = {"50g", "100g",  "200g",  "250g", "500g", "1kg",
                              "5kg", "200ml", "500ml", "1L",   "2L",   "Pack of 6"};
const char* const kHsn[] = {"1006", "0713", "1101", "1512", "0405", "0910", "2501", "1701", "0801", "0902",
                            "0901", "2009", "2202", "0401", "0406", "1905", "2106", "1704", "3401", "3305",
                            "3306", "3402", "3307", "4820", "8506", "2309", "3004", "2208", "0703", "1904"};

// Filled once by generate and then only read by main. Both code lists must have entries, because
// main picks from them modulo their size; the two product ids stay 0 when no product meets their
// condition.
struct Generated {
  std::vector<std::string> barcodes;  // of active products, for scanning
  std::vector<std::string> item_codes;  // of active products, for typing
  std::vector<std::string> words;  // search texts a person types
  std::int64_t busy_product = 0;  // the product with the most movements
  std::int64_t quiet_product = 0;  // a product with a typical few
};

// bench_draw(row, purpose, n): a fixed pseudo-random number below n per row and purpose
// (splitmix64), so every run writes the same catalogue.
void bench_draw(sqlite3_context* context, int, sqlite3_value** values) {
  // Row and purpose are multiplied by different odd constants, so row 1 with purpose 2 and row 2
  // with purpose 1 start from different values. The arithmetic is unsigned on purpose: it wraps at
  // 64 bits, where signed overflow would be undefined.
  std::uint64_t x = static_cast<std::uint64_t>(sqlite3_value_int64(values[0])) * 0x9E3779B97F4A7C15ULL +
                    static_cast<std::uint64_t>(sqlite3_value_int64(values[1])) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  x ^= x >> 31;
  // A bound of zero or less is raised to 1, which avoids a division by zero and makes the draw 0.
  const auto n = static_cast<std::uint64_t>(std::max<sqlite3_int64>(1, sqlite3_value_int64(values[2])));
  // The remainder is below n, which came from a signed value, so the cast back cannot turn it
  // negative.
  sqlite3_result_int64(context, static_cast<sqlite3_int64>(x % n));
}

// Gives the SQL text of a bench_draw call, to be pasted into a larger statement. The row text goes
// in unquoted, so it has to be a column or an expression. Two draws with the same row, purpose and
// n are equal, which is why the products use purposes 1 to 13 and the movements 21 to 27.
std::string draw(const char* row, int purpose, std::size_t n) {
  return "bench_draw(" + std::string(row) + ", " + std::to_string(purpose) + ", " + std::to_string(n) + ")";
}

// A word list as a temporary table k -> v, k from 0.
void word_table(SQLite::Database& conn, const char* name, const char* const* words, std::size_t n) {
  // A table name cannot be bound as a parameter, so it is joined into the text and must be a plain
  // identifier from the code. The table is temporary and so belongs to this connection, outside
  // the database file.
  conn.exec(std::string("CREATE TEMP TABLE ") + name + " (k INTEGER PRIMARY KEY, v TEXT NOT NULL)");
  SQLite::Statement insert(conn, std::string("INSERT INTO ") + name + " (k, v) VALUES (?1, ?2)");
  for (std::size_t k = 0; k < n; ++k) {
    // SQLite refuses new bindings on a statement that has been stepped and not reset, so the reset
    // comes before the binds in each round.
    insert.reset();
    // The key is the array index, 0 to n - 1, exactly the range of a draw below n. The inner joins
    // in generate therefore find one word for each draw and lose no product.
    insert.bind(1, static_cast<std::int64_t>(k));
    insert.bind(2, words[k]);
    insert.exec();
  }
}

// The catalogue and the movements written by SQL in one transaction (a few seconds per
// 100,000 products, where a statement per row took minutes), through the program's own
// triggers so the search index holds them as it would.
Generated generate(SQLite::Database& conn) {
  Generated g;
  // Declared deterministic because the big inserts name a draw once and use its alias several
  // times. If SQLite works the draw out again at each use, it still gets the same number, so a
  // product's category and item code cannot disagree.
  sqlite3_create_function(conn.getHandle(), "bench_draw", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, bench_draw,
                          nullptr, nullptr);
  // A larger page cache while writing only: the measurements run with the program's own.
  const std::int64_t cache_size = conn.execAndGet("PRAGMA cache_size").getInt64();
  // A negative size counts KiB rather than pages, so this is 256 MiB. The old value has to be read
  // before this line to be put back at the end.
  conn.exec("PRAGMA cache_size = -262144");
  // Rolls the writes back if an exception leaves generate before the commit, so a half-written
  // catalogue is never kept.
  SQLite::Transaction transaction(conn);
  // The movements carry a user id and the history query joins users with an inner join, so without
  // this row that query would return nothing.
  conn.exec(
      "INSERT INTO users (username, password_hash, full_name, role) VALUES ('bench', 'x', 'Bench Admin', 'admin')");
  // Has to be read straight after the user insert: the category inserts below would replace the
  // value.
  const std::int64_t user = conn.getLastInsertRowid();
  SQLite::Statement category(conn, "INSERT INTO categories (name, sort_order) VALUES (?1, ?2)");
  for (int i = 0; i < 50; ++i) {
    category.reset();
    category.bind(1, kCategories[i]);
    category.bind(2, i);
    category.exec();
  }
  // The words are loaded into tables so that one INSERT ... SELECT can turn a drawn number into
  // its text by a join on k. The categories get a word table as well, keyed from 0, while the real
  // table is addressed with cat + 1.
  word_table(conn, "bench_categories", kCategories, std::size(kCategories));
  word_table(conn, "bench_brands", kBrands, std::size(kBrands));
  word_table(conn, "bench_items", kItems, std::size(kItems));
  word_table(conn, "bench_sizes", kSizes, std::size(kSizes));
  word_table(conn, "bench_hsn", kHsn, std::size(kHsn));
  // Each product: a brand, an item and a size; 95% with an item code (its category's
  // first letters), 70% with a SKU, 90% with a barcode; 2% inactive; the last category
  // and 2% of the rest raw materials.
  conn.exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kProducts) +
      "), r AS (SELECT i, " + draw("i", 1, std::size(kBrands)) + " AS brand, " + draw("i", 2, 50) + " AS cat, " +
      draw("i", 3, std::size(kItems)) + " AS item, " + draw("i", 4, std::size(kSizes)) + " AS size, " +
      draw("i", 5, 100) + " AS has_code, " + draw("i", 6, 100) + " AS has_sku, " + draw("i", 7, 100) +
      " AS has_barcode, " + draw("i", 8, 100) + " AS raw, " + draw("i", 9, 100) + " AS active, " +
      draw("i", 10, 200000) + " AS cents, " + draw("i", 11, 5) + " AS gst, " + draw("i", 12, 300) + " AS stock, " +
      draw("i", 13, std::size(kHsn)) +
      " AS hsn FROM n) "
      "INSERT INTO products (item_code, name, sku, barcode, hsn_code, category_id, price, cost_price, gst_rate, unit, "
      "stock_quantity, low_stock_threshold, is_active, is_raw_material) "
      "SELECT CASE WHEN has_code < 95 THEN replace(replace(upper(substr(c.v, 1, 3)), ' ', 'X'), '&', 'X') || "
      "printf('%05d', i) END, b.v || ' ' || it.v || ' ' || sz.v, "
      "CASE WHEN has_sku < 70 THEN substr(b.v, 1, 3) || printf('-%06d', i) END, "
      "CASE WHEN has_barcode < 90 THEN printf('890%04d%06d', 1000 + brand * 7, i % 1000000) END, h.v, cat + 1, "
      "10 + cents / 100.0, (10 + cents / 100.0) * 0.8, CASE gst WHEN 0 THEN 0 WHEN 1 THEN 5 WHEN 2 THEN 12 "
      "WHEN 3 THEN 18 ELSE 28 END, 'pcs', stock - 20, 10, active >= 2, cat = 49 OR raw < 2 "
      "FROM r JOIN bench_categories c ON c.k = cat JOIN bench_brands b ON b.k = brand JOIN bench_items it ON "
      "it.k = item JOIN bench_sizes sz ON sz.k = size JOIN bench_hsn h ON h.k = hsn ORDER BY i");
  // Codes to scan and to type: a sample spread over the catalogue.
  auto sample = [&](const char* sql, std::vector<std::string>& into) {
    // Appends to the given list, and getString copies the text, so the entries outlive the
    // statement and its rows.
    SQLite::Statement q(conn, sql);
    while (q.executeStep()) into.push_back(q.getColumn(0).getString());
  };
  // At the default size 2,500 ids leave remainder 3 when divided by 40. About 88% of those are
  // active with a barcode, roughly 2,200, so the limit of 2,000 is reached; a smaller catalogue
  // gives a shorter list.
  sample("SELECT barcode FROM products WHERE is_active = 1 AND barcode IS NOT NULL AND id % 40 = 3 LIMIT 2000",
         g.barcodes);
  // A different remainder, 11 instead of 3, takes the typed codes from other products than the
  // scanned ones. Raw materials are left out because the code-entry statements in main exclude
  // them, and their codes would time a search that finds nothing.
  sample(
      "SELECT item_code FROM products WHERE is_active = 1 AND is_raw_material = 0 AND item_code IS NOT NULL "
      "AND id % 40 = 11 LIMIT 2000",
      g.item_codes);
  // Chosen for different amounts of work: capitals and small letters, a size that occurs in many
  // names, and "zzq", which no generated text contains. The two-word text never stands as one run
  // in a name, since the item is called Cow Ghee, so the plain LIKE pattern finds no row for it.
  g.words = {"tea", "Basmati", "dal", "amul ghee", "Chips", "500ml", "oil", "masala", "soap", "zzq"};

  // Movements in time order over two years; a fifth of them on the first hundred products.
  conn.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(kMovements - 1) + "), r AS (SELECT i, " + draw("i", 21, 100) + " AS hot, " +
            draw("i", 22, 100) + " AS hot_id, " + draw("i", 23, static_cast<std::size_t>(kProducts)) + " AS any_id, " +
            draw("i", 24, 8) + " AS kind, " + draw("i", 25, 5) + " AS small, " + draw("i", 26, 50) + " AS large, " +
            draw("i", 27, 200000) +
            " AS ref FROM n), m AS (SELECT i, CASE WHEN hot < 20 THEN 1 + hot_id ELSE 1 + "
            "any_id END AS product_id, CASE WHEN kind < 4 THEN 'sale' ELSE CASE kind WHEN 4 THEN 'purchase' WHEN 5 "
            "THEN 'return' WHEN 6 THEN 'adjustment' ELSE 'damage' END END AS type, small, large, ref FROM r) "
            "INSERT INTO inventory_movements (product_id, type, quantity_change, reference_id, reason, user_id, "
            "created_at) SELECT product_id, type, CASE WHEN type IN ('sale', 'damage') THEN -1.0 * (1 + small) ELSE "
            "1.0 * (1 + large) END, CASE WHEN type IN ('adjustment', 'damage') THEN NULL ELSE 1 + ref END, "
            "CASE WHEN type = 'adjustment' THEN 'Stock count' END, " +
            std::to_string(user) + ", datetime(1680307200 + i * 63, 'unixepoch') FROM m ORDER BY i");
  // The word tables have served both inserts' needs by now and go before the commit. The temp.
  // prefix makes sure that a table of the program with the same name could not be dropped instead.
  for (const char* table : {"bench_categories", "bench_brands", "bench_items", "bench_sizes", "bench_hsn"})
    conn.exec(std::string("DROP TABLE temp.") + table);
  int busy_moves = 0, quiet_moves = 0;
  {
    // At the default sizes the first hundred products share about 200,000 movements, some 2,000
    // each, and get about 8 more from the general draw. One of them comes out on top; ties go to
    // the lower id, so the choice is the same in each run.
    SQLite::Statement busy(conn,
                           "SELECT product_id, COUNT(*) FROM inventory_movements GROUP BY product_id "
                           "ORDER BY 2 DESC, 1 LIMIT 1");
    if (busy.executeStep()) g.busy_product = busy.getColumn(0).getInt64(), busy_moves = busy.getColumn(1).getInt();
    // Starts at id 200 to stay clear of the hundred busy products. The other 800,000 movements
    // average 8 a product at the default size, so a count of exactly 10 is ordinary and gives one
    // fixed amount of work. With no such product the id stays 0.
    SQLite::Statement quiet(conn,
                            "SELECT product_id, COUNT(*) FROM inventory_movements WHERE product_id >= 200 "
                            "GROUP BY product_id HAVING COUNT(*) = 10 ORDER BY 1 LIMIT 1");
    if (quiet.executeStep()) g.quiet_product = quiet.getColumn(0).getInt64(), quiet_moves = quiet.getColumn(1).getInt();
  }
  std::printf("generated: %d products, %d movements; busiest product #%lld has %d, product #%lld has %d\n", kProducts,
              kMovements, static_cast<long long>(g.busy_product), busy_moves, static_cast<long long>(g.quiet_product),
              quiet_moves);
  transaction.commit();
  // Put back only after the commit, so the writing has the large cache to its end and the timings
  // start with the program's own setting.
  conn.exec("PRAGMA cache_size = " + std::to_string(cache_size));
  return g;
}

// The zero defaults serve as a filler too: where a plain statement is left out for a large
// catalogue, an empty Stats is printed as 0.000.
struct Stats {
  double mean_ms = 0;
  double p95_ms = 0;
  double max_ms = 0;
};

// `rounds` calls of f(i), after a warm-up; times per call in milliseconds.
Stats measure(int rounds, const std::function<void(int)>& f) {
  // The warm-up is a tenth of the rounds but at least five calls, and i starts again at 0
  // afterwards, so the timed calls repeat texts already seen. These calls have their full effect:
  // a function that inserts rows inserts them here as well.
  for (int i = 0; i < std::max(5, rounds / 10); ++i) f(i);
  std::vector<double> ms;
  ms.reserve(rounds);
  for (int i = 0; i < rounds; ++i) {
    // The clock runs around the whole call, so building the arguments inside f counts, on the
    // dispatched side and on the plain side alike.
    const auto t0 = Clock::now();
    f(i);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  Stats s;
  for (double m : ms) s.mean_ms += m;
  // Needs at least one round: zero would divide by zero here and leave no last element for the
  // maximum.
  s.mean_ms /= rounds;
  std::sort(ms.begin(), ms.end());
  // Takes a position in the sorted times without interpolation. For 300 rounds it is index 285,
  // with 14 slower calls above it; for 3 rounds 2.85 is cut to index 2, which is the maximum
  // itself. The index stays below the number of rounds.
  s.p95_ms = ms[static_cast<std::size_t>(rounds * 0.95)];
  s.max_ms = ms.back();
  return s;
}

// The same statement run directly: prepared, bound, stepped, every column read.
std::size_t run_raw(SQLite::Database& conn, const std::string& sql, const std::vector<std::string>& texts,
                    const std::vector<std::int64_t>& integers = {}) {
  // Prepared anew on each call, so the plain time includes compiling the SQL and not just running
  // it.
  SQLite::Statement q(conn, sql);
  // Positions run through the integers first and then the texts, whatever order the caller's
  // arguments stand in. {product, 500} with no texts becomes ?1 = product and ?2 = 500; a
  // statement that mixes both kinds has to number its integers first.
  int at = 1;
  for (const auto& i : integers) q.bind(at++, i);
  for (const auto& t : texts) q.bind(at++, t);
  // Gives the reading a result that is used: it goes back to the caller and ends in the printed
  // checksum, so the work cannot be dropped as having no effect.
  std::size_t sink = 0;
  while (q.executeStep()) {
    for (int c = 0; c < q.getColumnCount(); ++c) {
      auto col = q.getColumn(c);
      if (col.isText())
        sink += col.getString().size();
      else
        sink += static_cast<std::size_t>(col.getDouble());
    }
  }
  return sink;
}

// Counts the cases over budget. Both report and the product insert case at the end of main add to
// it, and main turns any count above zero into exit code 2.
int failures = 0;

// Prints one case and judges it by its mean times; the 95th percentile and the maximum are shown
// but not judged.
void report(const char* what, const Stats& through, const Stats& raw, double budget_ms, double ratio_budget) {
  const double ratio = through.mean_ms / raw.mean_ms;
  // A ratio budget of 0 switches the ratio test off and leaves the time limit alone. With limits
  // of 5 ms and 1.5, a mean of 0.30 ms against 0.25 ms passes at 1.2, while 0.30 ms against 0.18
  // ms fails at 1.67 although it is far below 5 ms.
  const bool within = through.mean_ms <= budget_ms && (ratio_budget <= 0 || ratio <= ratio_budget);
  if (!within) ++failures;
  // to_string gives "1.500000", of which the first three characters are shown. The temporary
  // string behind c_str() lives until the end of the whole printf call, so the pointer is still
  // valid when it is printed.
  std::printf("%-44s dispatch %7.3f ms (p95 %7.3f, max %7.3f)  raw %7.3f ms  ratio %5.2f  budget %5.1f ms%s  %s\n",
              what, through.mean_ms, through.p95_ms, through.max_ms, raw.mean_ms, ratio, budget_ms,
              ratio_budget > 0 ? (" and " + std::to_string(ratio_budget).substr(0, 3) + "x").c_str() : "",
              within ? "ok" : "OVER");
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 300;
  bool keep = false;
  // The options may come in any order, and whatever is not a recognised option is read as the
  // number of rounds. Text that stoi cannot read throws, and this happens before the database
  // folder exists.
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--keep")
      keep = true;
    else if (std::string(argv[i]) == "--products" && i + 1 < argc)
      kProducts = std::stoi(argv[++i]);
    else
      rounds = std::stoi(argv[i]);
  }
  // The process id in the folder name keeps two runs at the same time apart.
  bench::BenchDatabase database("ostrivel-catalogue-bench");
  // Refers to the state owned by database, so it may be used only until database.close below.
  DbState& db = database.db();
  const CommandTable& table = command_table();
  const auto t0 = Clock::now();
  // The lambda limits the lock to the generation: the guard is released when it returns, and the
  // timed calls that follow can take the lock for themselves.
  Generated g = [&] {
    auto guard = db.lock();
    return generate(guard->connection());
  }();
  std::printf("generation took %.1f s\n", std::chrono::duration<double>(Clock::now() - t0).count());

  std::size_t sink = 0;
  // As the bridges answer: the argument text parsed and checked, the reply written as text.
  auto through = [&](const char* name, const json& args) {
    // The arguments are written to text and parsed back within the timed call, so the cost of the
    // text form counts towards the dispatched time.
    const ParsedArgs parsed = parse_args_text(args.dump());
    // A refused or failed command ends the run with exit code 1, because an error reply is quick
    // and would otherwise pass as a good time. Code 2 is kept for a run that finished over budget.
    if (auto refusal = args_text_refusal(name, parsed)) {
      std::fprintf(stderr, "%s refused: %s\n", name, refusal->c_str());
      std::exit(1);
    }
    auto reply = invoke_command_written(table, db, name, parsed.value);
    if (!reply.ok) {
      std::fprintf(stderr, "%s failed: %s\n", name, reply.value.dump().c_str());
      std::exit(1);
    }
    // Writing the reply as text is part of what is timed, and its length goes into the checksum.
    // The reply is moved from and must not be used after this line.
    sink += reply_value_text(std::move(reply)).size();
  };
  // Takes the lock on each call rather than once for the whole series, so the plain time also
  // includes the cost of locking.
  auto direct = [&](const std::string& sql, const std::vector<std::string>& texts,
                    const std::vector<std::int64_t>& integers = {}) {
    auto guard = db.lock();
    sink += run_raw(guard->connection(), sql, texts, integers);
  };
  // The product commands' own SELECT, so the plain statements fetch the same columns and joins.
  // Made a std::string so that conditions can be appended with +.
  const std::string select = commands::kProductSelect;
  // At a million products a plain statement over every row takes a second or more a call:
  // those are timed less often or left out, and so is the whole-list search (tens of
  // megabytes a reply, which no screen asks for any more).
  const bool large = kProducts > 100000;

  // Scanned barcodes and typed item codes, alternately.
  {
    const std::string sql = select + " WHERE (p.barcode = ?1 OR p.item_code = ?1) AND p.is_active = 1";
    // Odd numbers take a barcode and even ones an item code: i = 6 gives item_codes[6], i = 7
    // gives barcodes[7]. The code depends on i alone, so both measurements below see the same
    // sequence.
    auto code = [&](int i) {
      return i % 2 ? g.barcodes[i % g.barcodes.size()] : g.item_codes[i % g.item_codes.size()];
    };
    auto a = measure(rounds, [&](int i) { through("products_get_by_barcode", {{"barcode", code(i)}}); });
    auto b = measure(rounds, [&](int i) { direct(sql, {code(i)}); });
    report("products_get_by_barcode", a, b, 5, 1.5);
  }

  // Code entry as a cashier types it: every prefix of an item code, and of a scanned
  // barcode as the scanner types it into the same field.
  {
    // One pattern is bound to ?1 and tried on three columns. With only a trailing % it matches the
    // start of a code.
    const std::string matches =
        "p.is_active = 1 AND p.is_raw_material = 0 AND (p.item_code LIKE ?1 OR p.barcode LIKE ?1 OR p.sku LIKE ?1)";
    const std::string single = select + " WHERE " + matches + " ORDER BY p.item_code LIMIT 10";
    // The match is selected as a column instead of being a WHERE condition, so LIMIT counts the
    // rows looked at and not the rows found. SQLite sorts NULL first, so the walk begins with the
    // products that have no item code; for "8%" those give ten barcode matches within a few rows.
    const std::string walk = "SELECT p.id, " + matches + " FROM products p ORDER BY p.item_code LIMIT 1000";
    const std::string one = select + " WHERE p.id = ?1";
    std::vector<std::string> typed;
    // At the default size an item code has 8 characters and a barcode 13, so forty of each give 40
    // * 21 = 840 texts. The steps of 7 and 11 take them from across the samples instead of from
    // neighbouring products.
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
      // The count is tested before the step, so no further row is fetched once ten matches are
      // held.
      while (hits.size() < 10 && w.executeStep()) {
        ++walked;
        // LIKE on a missing code gives NULL, and the whole condition is then NULL unless another
        // column matches. getInt reads NULL as 0, so such a row counts as no match.
        if (w.getColumn(1).getInt() != 0) hits.push_back(w.getColumn(0).getInt64());
      }
      // Fewer than ten hits after 1,000 rows means that more may lie beyond the walk, so the
      // single statement does the whole search. With fewer rows walked the table has ended: 3 hits
      // in a catalogue of 600 products are all there are.
      if (hits.size() < 10 && walked == 1000) {
        sink += run_raw(conn, single, {pattern});
        return;
      }
      SQLite::Statement q(conn, one);
      // The ids were collected in item-code order, and reading them one by one keeps that order
      // without another sort.
      for (auto id : hits) {
        q.reset();
        q.bind(1, id);
        while (q.executeStep())
          for (int c = 0; c < q.getColumnCount(); ++c) sink += q.getColumn(c).getBytes();
      }
    };
    // At least one call for each prefix, so at the defaults 840 calls are made instead of 300 and
    // the short, widely matching prefixes are not left out.
    const int n = std::max(rounds, static_cast<int>(typed.size()));
    auto a = measure(n, [&](int i) { through("products_search_by_code", {{"code", code(i)}}); });
    // The plain side adds the % itself, while the command is given the bare text.
    auto b = measure(n, [&](int i) { two_step(code(i) + "%"); });
    report("products_search_by_code (typed prefixes)", a, b, 5, 1.5);
    if (!large) {
      auto c = measure(n, [&](int i) { direct(single, {code(i) + "%"}); });
      std::printf("%-44s raw %7.3f ms (p95 %7.3f, max %7.3f)  for comparison\n", "  the same as one statement",
                  c.mean_ms, c.p95_ms, c.max_ms);
    }
    // The slowest texts, each timed again on its own.
    std::vector<std::pair<double, std::string>> slowest;
    // A mean over all prefixes can hide a few slow ones. Each text gets five warm-up calls and
    // three timed ones, which for 840 texts makes 6,720 calls.
    for (const auto& t : typed) {
      auto one = measure(3, [&](int) { through("products_search_by_code", {{"code", t}}); });
      slowest.emplace_back(one.mean_ms, t);
    }
    // Sorting through reverse iterators puts the largest time first.
    std::sort(slowest.rbegin(), slowest.rend());
    std::printf("  slowest texts:");
    for (std::size_t k = 0; k < 5 && k < slowest.size(); ++k)
      std::printf(" \"%s\" %.2f ms%s", slowest[k].second.c_str(), slowest[k].first, k < 4 ? "," : "\n");
  }

  // The product list searched with a word.
  if (large) {
    std::printf("%-44s (left out above 100,000 products)\n", "products_get_all with a search text");
  } else {
    const std::string sql = select +
                            " WHERE 1=1 AND p.is_active = 1 AND (p.name LIKE ?1 OR p.sku LIKE ?1 OR p.barcode LIKE "
                            "?1 OR p.item_code LIKE ?1 OR p.hsn_code LIKE ?1) ORDER BY p.name";
    // Far fewer calls than for the codes, as a reply holds the whole list of matches: 300 rounds
    // become 30, which takes each of the ten words three times.
    const int n = std::max(20, rounds / 10);
    auto word = [&](int i) { return g.words[static_cast<std::size_t>(i) % g.words.size()]; };
    auto a = measure(n, [&](int i) { through("products_get_all", {{"filters", {{"search", word(i)}}}}); });
    auto b = measure(n, [&](int i) { direct(sql, {"%" + word(i) + "%"}); });
    // The ratio budget of 0 leaves only the 20 ms limit; the plain time is printed for comparison.
    report("products_get_all with a search text", a, b, 20, 0);
    for (const auto& w : g.words) {
      auto one = measure(5, [&](int) { through("products_get_all", {{"filters", {{"search", w}}}}); });
      auto one_raw = measure(5, [&](int) { direct(sql, {"%" + w + "%"}); });
      // One more call outside the timing, only to get the length of the reply array as the number
      // of matches.
      auto reply = invoke_command_text(table, db, "products_get_all", json{{"filters", {{"search", w}}}}.dump());
      std::printf("  %-12s %5zu products  dispatch %7.3f ms  raw %7.3f ms\n", ("\"" + w + "\"").c_str(),
                  reply.value.size(), one.mean_ms, one_raw.mean_ms);
    }
  }

  // The first page of a search, as the paged screens ask for it, against the plain
  // statement (no index) with the same page.
  {
    // The id decides between equal names. Brands, items and sizes give 60 * 104 * 12 = 74,880
    // different names, so 100,000 products must repeat some, and without the id the cut at 200
    // could fall differently between them.
    const std::string sql = select +
                            " WHERE 1=1 AND p.is_active = 1 AND (p.name LIKE ?1 OR p.sku LIKE ?1 OR p.barcode LIKE "
                            "?1 OR p.item_code LIKE ?1 OR p.hsn_code LIKE ?1) ORDER BY p.name, p.id LIMIT 200";
    const int n = std::max(50, rounds / 3);
    auto word = [&](int i) { return g.words[static_cast<std::size_t>(i) % g.words.size()]; };
    auto page = [](const std::string& w) { return json{{"filters", {{"search", w}, {"limit", 200}}}}; };
    auto a = measure(n, [&](int i) { through("products_get_all", page(word(i))); });
    // The plain statement is timed 10 times for a large catalogue. The command keeps its full
    // number of calls and gets a limit of 50 ms in place of 10.
    auto b = measure(large ? 10 : n, [&](int i) { direct(sql, {"%" + word(i) + "%"}); });
    report("products_get_all search, limit 200", a, b, large ? 50 : 10, 0);
    std::vector<std::string> texts = g.words;
    for (const char* common : {"a", "890", "ee"}) texts.push_back(common);  // texts that match most products
    for (const auto& w : texts) {
      auto one = measure(10, [&](int) { through("products_get_all", page(w)); });
      auto one_raw = large ? Stats{} : measure(10, [&](int) { direct(sql, {"%" + w + "%"}); });
      auto count = measure(3, [&](int) { through("products_count", json{{"filters", {{"search", w}}}}); });
      // The page stops at 200 products, so the total number of matches has to come from the count
      // command.
      auto total = invoke_command_text(table, db, "products_count", json{{"filters", {{"search", w}}}}.dump());
      std::printf("  %-12s %7s products  page %7.3f ms  raw page %7.3f ms  count %7.3f ms\n", ("\"" + w + "\"").c_str(),
                  total.value.dump().c_str(), one.mean_ms, one_raw.mean_ms, count.mean_ms);
    }
    // Scrolled to the end of the whole list, and the stock levels likewise.
    const std::int64_t all = invoke_command_text(table, db, "products_count", "{}").value.get<std::int64_t>();
    // The offset leaves exactly the last page: a count of 98,000 gives 97,800. A list shorter than
    // one page would give a negative offset, hence the floor at 0.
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
    // Ends in WHERE 1=1 so that the uses below can append either an AND condition or the ORDER BY
    // directly.
    const std::string sql =
        "SELECT im.id, im.product_id, p.name, p.sku, im.type, im.quantity_change, im.reason, im.user_id, "
        "u.full_name, im.created_at FROM inventory_movements im JOIN products p ON im.product_id = p.id "
        "JOIN users u ON im.user_id = u.id WHERE 1=1";
    // The same query at both ends: about 2,000 movements, of which the newest 500 are wanted, and
    // a product with only ten.
    for (std::int64_t product : {g.busy_product, g.quiet_product}) {
      auto a = measure(rounds, [&](int) { through("inventory_get_movements", {{"productId", product}}); });
      auto b = measure(rounds, [&](int) {
        direct(sql + " AND im.product_id = ?1 ORDER BY im.created_at DESC LIMIT ?2", {}, {product, 500});
      });
      // Held in a variable of its own because report receives only the pointer to its characters.
      const std::string what = "inventory_get_movements product #" + std::to_string(product);
      report(what.c_str(), a, b, 10, 0);
    }
    const int n = std::max(20, rounds / 10);
    auto a = measure(n, [&](int) { through("inventory_get_movements", json::object()); });
    auto b = measure(n, [&](int) { direct(sql + " ORDER BY im.created_at DESC LIMIT ?1", {}, {500}); });
    std::printf("%-44s dispatch %7.3f ms  raw %7.3f ms  (no budget)\n", "inventory_get_movements all products",
                a.mean_ms, b.mean_ms);
    // The month lies inside the generated two years. Damage is one of eight equally likely kinds,
    // so about an eighth of that month's movements match.
    auto c = measure(n, [&](int) {
      through("inventory_get_movements", {{"from", "2024-06-01"}, {"to", "2024-06-30"}, {"movementType", "damage"}});
    });
    std::printf("%-44s dispatch %7.3f ms  (no budget)\n", "inventory_get_movements one month's damage", c.mean_ms);
  }

  // The stock figures of the start screen, the inventory cards and the stock report, over
  // the whole catalogue.
  {
    const int n = std::max(10, rounds / 30);
    auto all = measure(n, [&](int) { through("inventory_get_summary", json::object()); });
    auto low = measure(n, [&](int) { through("inventory_get_summary", {{"lowStockOnly", true}}); });
    std::printf("%-44s dispatch %7.3f ms (p95 %7.3f)  low stock only %7.3f ms  (no budget)\n", "inventory_get_summary",
                all.mean_ms, all.p95_ms, low.mean_ms);
  }

  // A product insert as the product dialog makes it, each its own write, with the search
  // index's triggers and then without them (dropped for the rest of the run).
  {
    // Counts on through all three measurements and their warm-ups, so no name, item code, SKU or
    // barcode is made twice. The prefixes also differ from those of the generated codes.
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
    // 300 rounds give 100 timed inserts after 10 untimed ones, so each of the three measurements
    // adds 110 products and the later ones write to a slightly larger table.
    const int n = std::max(50, rounds / 3);
    // The catalogue went in as one import, through the index's triggers: first as that
    // leaves it, then merged as a start's fill of the index leaves it.
    auto unmerged = measure(n, create);
    {
      auto guard = db.lock();
      // Merges the search index into one compact structure, so the next inserts are timed without
      // the pieces left by the import. The block releases the lock before the commands run again.
      guard->connection().exec("INSERT INTO product_search (product_search) VALUES ('optimize')");
    }
    auto with_index = measure(n, create);
    {
      auto guard = db.lock();
      // From here on new products no longer reach the search index, which is why this case has to
      // stay behind the searches. A database kept with --keep lacks these triggers too.
      for (const char* trigger : {"insert", "update", "delete"})
        guard->connection().exec(std::string("DROP TRIGGER IF EXISTS product_search_") + trigger);
    }
    auto without = measure(n, create);
    // The insert with triggers against the insert without them, both through the dispatcher, so
    // only the index's share is judged. The figure for the unmerged index is printed but has no
    // budget.
    const double ratio = with_index.mean_ms / without.mean_ms;
    std::printf("%-44s with %7.3f ms (p95 %7.3f)  ratio %5.2f\n", "products_create, index not merged", unmerged.mean_ms,
                unmerged.p95_ms, unmerged.mean_ms / without.mean_ms);
    if (ratio > 1.5) ++failures;
    std::printf("%-44s with %7.3f ms (p95 %7.3f)  without %7.3f ms (p95 %7.3f)  ratio %5.2f  budget 1.5x  %s\n",
                "products_create with the search index", with_index.mean_ms, with_index.p95_ms, without.mean_ms,
                without.p95_ms, ratio, ratio <= 1.5 ? "ok" : "OVER");
  }

  std::printf("(%d rounds, checksum %zu)\n", rounds, sink);
  // Closed here so that the wish to keep the database is honoured; the destructor would remove the
  // folder, but after this call it finds nothing left to close.
  database.close(keep);
  return failures == 0 ? 0 : 2;
}
