// The stock summary against the page arithmetic it replaced: the same figures, worked
// out here from the full lists the screens used to fetch, over a catalogue with inactive,
// untracked, negative-stock, raw-material and unreadable products.
#include <algorithm>
#include <cmath>
#include <functional>

#include "catalogue_support.hpp"

namespace ostrivel::testing {
namespace {

// Works out stock figures from the full product and level lists and holds inventory_get_summary to
// them. catalogue_figures and level_figures do the page's sums, and expect_page_figures fetches
// the lists and the summary and compares the two: counts and order exactly, money and quantities
// within a small tolerance. The tests build a catalogue or write to it, then call that one check
// after each change, so it always compares against the products as they stand. When the product
// list itself cannot be read, the check expects the same error from the summary and the levels.
struct Category {
  std::string name;
  double quantity = 0, cost = 0, retail = 0;
};

// What the start screen and the stock report added up over products_get_all.
struct CatalogueFigures {
  // These three count tracked products only, while the sums and categories below take in untracked
  // ones too.
  std::int64_t in_stock = 0, low_stock = 0, out_of_stock = 0;
  double cost = 0, retail = 0;
  std::vector<Category> categories;
  // At most ten, lowest stock first.
  std::vector<json> restock;  // ids
};

CatalogueFigures catalogue_figures(const json& products) {
  CatalogueFigures f;
  std::vector<json> short_of_stock;
  for (const auto& p : products) {
    const double s = p["stock_quantity"], t = p["low_stock_threshold"], price = p["price"], cost = p["cost_price"];
    // A product without a category has no string here, and a category may have an empty name; both
    // end up under "Uncategorized", together with a real category of that name.
    std::string name = p["category_name"].is_string() ? p["category_name"].get<std::string>() : "";
    if (name.empty()) name = "Uncategorized";
    // Searched in a vector, not kept in a map, so categories stay in the order in which their
    // first products are listed. The summary is compared with them position by position.
    auto it = std::find_if(f.categories.begin(), f.categories.end(), [&](const Category& c) { return c.name == name; });
    // Inserting may move the vector's elements, so the iterator is taken from insert, which
    // returns the place of the new entry.
    if (it == f.categories.end()) it = f.categories.insert(f.categories.end(), Category{name});
    it->quantity += s;
    it->cost += cost * s;
    it->retail += price * s;
    f.cost += cost * s;
    f.retail += price * s;
    // Placed after the sums on purpose: an untracked product adds to the values and to its
    // category but to none of the counts, nor to the restock list.
    if (!p["track_inventory"].get<bool>()) continue;
    // The three tests are separate, not a chain. Stock 5 at threshold 5 is low and not in stock;
    // stock -1 at threshold -5 is above its threshold and below zero, so it counts both as in
    // stock and as out.
    if (s > t) ++f.in_stock;
    if (s > 0 && s <= t) ++f.low_stock;
    if (s <= 0) ++f.out_of_stock;
    // Also takes products that are out of stock, as long as they are at or below their threshold.
    if (s <= t) short_of_stock.push_back(p);
  }
  // Stable, so products with equal stock keep the order of the product list; the restock ids are
  // compared in order, and ties decide who makes the first ten.
  std::stable_sort(short_of_stock.begin(), short_of_stock.end(), [](const json& a, const json& b) {
    return a["stock_quantity"].get<double>() < b["stock_quantity"].get<double>();
  });
  for (std::size_t i = 0; i < short_of_stock.size() && i < 10; ++i) f.restock.push_back(short_of_stock[i]["id"]);
  return f;
}

// What the inventory screen added up over the levels it loaded; "low" counts what the
// low-stock list holds.
struct LevelFigures {
  std::int64_t total = 0, healthy = 0, low = 0, out = 0;
  double cost = 0, retail = 0, reorder = 0;
};

// Applies no tracking test of its own: it counts whatever rows inventory_get_levels returned, so
// the same function serves the full and the low-stock list.
LevelFigures level_figures(const json& levels) {
  LevelFigures f;
  for (const auto& l : levels) {
    const double s = l["stock_quantity"], t = l["low_stock_threshold"], cost = l["cost_price"];
    ++f.total;
    // The test against zero matters when the threshold is negative: -1 is above -5 but not
    // healthy.
    if (s > 0 && s > t) ++f.healthy;
    if (s <= t) {
      ++f.low;
      // The cost of filling up to the threshold. Butter with 0.5 in stock, threshold 5 and cost
      // 47.5 adds 4.5 * 47.5 = 213.75; a product exactly at its threshold adds nothing.
      f.reorder += std::max(0.0, t - s) * cost;
    }
    // Out overlaps low, and a product with stock -1 and threshold -5 is out without being low or
    // healthy. The groups therefore need not add up to the total.
    if (s <= 0) ++f.out;
    f.cost += s * cost;
    f.retail += s * l["price"].get<double>();
  }
  return f;
}

// Sums may be added in another order: equal to the last few bits.
void expect_same_sum(double summary, double page, const std::string& what) {
  // The tolerance grows with the figure but never drops below 1e-9: a sum of 50,000 may differ by
  // 0.00005. The floor keeps sums at or near zero from needing an exact match.
  EXPECT_NEAR(summary, page, 1e-9 * std::max(1.0, std::fabs(page))) << what;
}

class StockSummaryTest : public CatalogueTest {
 protected:
  // The summary, with and without lowStockOnly, equals the page arithmetic over the lists,
  // or fails as the lists do when a product cannot be read.
  void expect_page_figures() {
    // On failure the value holds the error text, and both inventory commands must refuse with that
    // same text, with or without the low-stock filter.
    if (const auto list = call("products_get_all"); !list.ok) {
      for (const char* args : {"{}", R"({"lowStockOnly":true})"}) {
        EXPECT_EQ(refused("inventory_get_summary", args), list.value.get<std::string>()) << args;
        EXPECT_EQ(refused("inventory_get_levels", args), list.value.get<std::string>()) << args;
      }
      return;
    }
    const json products = ok("products_get_all");
    const CatalogueFigures page = catalogue_figures(products);
    for (const char* args :
         {"{}", R"({"lowStockOnly":null})", R"({"lowStockOnly":false})", R"({"lowStockOnly":true})"}) {
      SCOPED_TRACE(args);
      const json summary = ok("inventory_get_summary", args);
      // Expected alike for each of the four arguments: lowStockOnly narrows the "levels" part
      // alone, not the counts, values, categories or restock list.
      EXPECT_EQ(summary["in_stock"], page.in_stock);
      EXPECT_EQ(summary["low_stock"], page.low_stock);
      EXPECT_EQ(summary["out_of_stock"], page.out_of_stock);
      expect_same_sum(summary["cost_value"], page.cost, "cost value");
      expect_same_sum(summary["retail_value"], page.retail, "retail value");
      std::vector<json> restock;
      for (const auto& level : summary["restock"]) restock.push_back(level["id"]);
      EXPECT_EQ(restock, page.restock);
      // An ASSERT because the loop below indexes both lists by the same position.
      ASSERT_EQ(summary["categories"].size(), page.categories.size());
      for (std::size_t i = 0; i < page.categories.size(); ++i) {
        const json& c = summary["categories"][i];
        EXPECT_EQ(c["category"], page.categories[i].name) << i;
        expect_same_sum(c["quantity"], page.categories[i].quantity, page.categories[i].name);
        expect_same_sum(c["cost_value"], page.categories[i].cost, page.categories[i].name);
        expect_same_sum(c["retail_value"], page.categories[i].retail, page.categories[i].name);
      }

      // Only a true filter narrows the levels; null, false and no argument at all are compared
      // with the full list.
      const bool low_only = std::string(args).find("true") != std::string::npos;
      const LevelFigures levels =
          level_figures(ok("inventory_get_levels", low_only ? R"({"lowStockOnly":true})" : "{}"));
      const json& l = summary["levels"];
      EXPECT_EQ(l["total"], levels.total);
      EXPECT_EQ(l["healthy"], levels.healthy);
      EXPECT_EQ(l["low"], levels.low);
      EXPECT_EQ(l["out"], levels.out);
      expect_same_sum(l["cost_value"], levels.cost, "level cost value");
      expect_same_sum(l["retail_value"], levels.retail, "level retail value");
      expect_same_sum(l["reorder_value"], levels.reorder, "reorder value");
    }
  }
};

// Each product is there for a branch or a boundary of the arithmetic. The check runs three times:
// with an unreadable product, where the commands must refuse, then without it, then with the
// stock_figures table dropped.
TEST_F(StockSummaryTest, TheFiguresEqualThePageArithmeticOverTheFullLists) {
  const auto dairy = add_category({{"name", "Dairy"}});
  const auto grains = add_category({{"name", "Grains"}});
  const auto leaf = add_category({{"name", "Leaf"}});
  const auto bags = add_category({{"name", "Bags"}});
  // A real category with the name used for products that have none; the two must come out as one
  // entry.
  const auto named = add_category({{"name", "Uncategorized"}});
  const auto veg = add_category({{"name", "Vegetables"}});
  exec("INSERT INTO categories (name) VALUES ('')");
  // Read from the head of the list, so this relies on the empty name being listed before the
  // others.
  const auto blank = ok("categories_get_all")[0]["id"];

  // Stock equal to the threshold: low, not in stock, and with nothing to reorder.
  add_product({{"name", "Ghee"},
               {"category_id", dairy},
               {"stock_quantity", 5},
               {"low_stock_threshold", 5},
               {"price", 550},
               {"cost_price", 480}});
  // Just above its threshold by a fraction, at prices that binary floating point cannot hold
  // exactly.
  add_product({{"name", "Atta"},
               {"category_id", grains},
               {"stock_quantity", 5.5},
               {"low_stock_threshold", 5},
               {"price", 0.1},
               {"cost_price", 0.07}});
  add_product({{"name", "curd"},
               {"category_id", dairy},
               {"stock_quantity", -2},
               {"low_stock_threshold", 0},
               {"price", 40},
               {"cost_price", 30}});
  add_product({{"name", "Butter"},
               {"category_id", dairy},
               {"stock_quantity", 0.5},
               {"low_stock_threshold", 5},
               {"price", 52},
               {"cost_price", 47.5}});
  add_product({{"name", "Paneer"},
               {"category_id", dairy},
               {"stock_quantity", 0},
               {"low_stock_threshold", 5},
               {"price", 90},
               {"cost_price", 70}});
  add_product({{"name", "Bread"}, {"stock_quantity", 100}, {"price", 35}, {"cost_price", 28}});
  add_product(
      {{"name", "Salt"}, {"category_id", named}, {"stock_quantity", 18.8}, {"price", 20}, {"cost_price", 4.55}});
  add_product({{"name", "Sugar"}, {"category_id", blank}, {"stock_quantity", 4.55}, {"low_stock_threshold", 2}});
  // Untracked: adds 7 * 10 = 70 to the retail value and 7 * 6 = 42 to the cost of Grains, but is
  // not counted as in stock.
  add_product({{"name", "Pen"},
               {"category_id", grains},
               {"stock_quantity", 7},
               {"price", 10},
               {"cost_price", 6},
               {"track_inventory", false}});
  // Untracked and below zero: takes 45 off the retail value and 15 off the cost, yet is not
  // counted as out of stock.
  add_product(
      {{"name", "Gift wrap"}, {"stock_quantity", -3}, {"price", 15}, {"cost_price", 5}, {"track_inventory", false}});
  add_product({{"name", "Onion"},
               {"category_id", veg},
               {"stock_quantity", 3},
               {"low_stock_threshold", 10},
               {"price", 30},
               {"cost_price", 22},
               {"is_raw_material", true}});
  // Above its threshold while below zero: in stock and out at once among the counts, out but
  // neither healthy nor low among the levels, and not on the restock list.
  add_product({{"name", "Credit"}, {"stock_quantity", -1}, {"low_stock_threshold", -5}, {"cost_price", 2}});
  // Categories whose first products share a name come in the order of those products.
  add_product({{"name", "Tea"}, {"category_id", leaf}, {"stock_quantity", 2}, {"cost_price", 3}});
  add_product({{"name", "Tea"}, {"category_id", bags}, {"stock_quantity", 1}, {"cost_price", 4}});
  // More short of stock than the restock list holds, with ties in stock.
  for (const char* name : {"Low 07", "Low 02", "Low 11", "Low 05", "Low 09", "Low 01", "Low 12", "Low 03"})
    add_product({{"name", name},
                 {"category_id", veg},
                 {"stock_quantity", 1},
                 {"low_stock_threshold", 4},
                 {"cost_price", 1.25}});
  // Deleting through the command takes it off the active list, so its 50 units must not show in
  // any figure.
  const auto gone = add_product({{"name", "Old stock"}, {"category_id", dairy}, {"stock_quantity", 50}});
  ok("products_delete", json{{"id", gone}}.dump());
  // A category id that names no category counts as uncategorised.
  const auto stray = add_product({{"name", "Cumin"}, {"stock_quantity", 20}, {"price", 8}, {"cost_price", 6}});
  // Written by SQL because the product must point at a category id that does not exist.
  exec("UPDATE products SET category_id = 999 WHERE id = " + std::to_string(stray));
  const auto unreadable = add_product({{"name", "Broken"}, {"stock_quantity", 3}});
  // SQLite keeps text that is not a number as text even in a numeric column, which makes the
  // product unreadable.
  exec("UPDATE products SET cost_price = 'n/a' WHERE id = " + std::to_string(unreadable));
  // Makes sure the next check takes its refusal branch and does not quietly compare figures.
  ASSERT_FALSE(call("products_get_all").ok);
  expect_page_figures();
  exec("DELETE FROM products WHERE id = " + std::to_string(unreadable));

  expect_page_figures();

  // Without the filed figures (a file whose filing step has not run) the summary adds up
  // every product, to the same figures.
  exec("DROP TABLE stock_figures");
  expect_page_figures();

  // The fixture reaches every branch it is there for.
  const json summary = ok("inventory_get_summary");
  EXPECT_EQ(summary["levels"]["low"], ok("inventory_get_low_stock").size());
  EXPECT_EQ(summary["levels"]["low"], 15);  // Ghee, Butter, curd, Paneer, Onion, both Teas, eight Low
  EXPECT_EQ(summary["levels"]["out"], 3);  // curd, Paneer, Credit
  // Twelve products have a stock of 1 or less at or below their threshold: curd, Paneer and Butter
  // come first, then seven of the nine tied at 1, in list order.
  EXPECT_EQ(summary["restock"].size(), 10u);
  std::vector<json> order;
  for (const auto& c : summary["categories"]) order.push_back(c["category"]);
  // The order of each category's first product by name: Atta, Bread, Butter, the first Low, then
  // the two Teas.
  EXPECT_EQ(order, (std::vector<json>{"Grains", "Uncategorized", "Dairy", "Vegetables", "Leaf", "Bags"}));
}

// The figures are kept by block of product ids: after every kind of write, by the commands
// or from outside, whatever its conflict clause, they are still what the page adds up.
TEST_F(StockSummaryTest, TheFiguresFollowEveryWriteToTheProducts) {
  const auto dairy = add_category({{"name", "Dairy"}});
  const auto grains = add_category({{"name", "Grains"}});
  const auto milk = add_product({{"name", "Milk"},
                                 {"sku", "MLK"},
                                 {"category_id", dairy},
                                 {"stock_quantity", 12},
                                 {"low_stock_threshold", 4},
                                 {"price", 30},
                                 {"cost_price", 26}});
  const auto rice = add_product({{"name", "Rice"},
                                 {"barcode", "8901"},
                                 {"category_id", grains},
                                 {"stock_quantity", 3},
                                 {"low_stock_threshold", 5},
                                 {"price", 60},
                                 {"cost_price", 50}});
  // Products in other blocks of ids, one below zero.
  exec(
      "INSERT INTO products (id, name, sku, category_id, price, cost_price, stock_quantity, low_stock_threshold) "
      "VALUES (5000, 'Curd', 'CRD', " +
      std::to_string(dairy) + ", 40, 32, 1, 3), (-7, 'Salt', NULL, NULL, 20, 15, 40, 5), (90000, 'Atta', 'ATT', " +
      std::to_string(grains) + ", 45, 40, 0, 2)");
  // Checked before any write, so that a difference found later belongs to the write just made.
  expect_page_figures();
  // The fixture spans four blocks: ids 1 and 2, 5000, 90000 and the one below zero.
  EXPECT_EQ(raw().execAndGet("SELECT COUNT(DISTINCT block) FROM stock_figures").getInt64(), 4);
  const std::int64_t user = add_user("Stock Keeper");
  const std::string milk_id = std::to_string(milk), rice_id = std::to_string(rice);
  // A writer whose REPLACE deletes the rows it replaces without their delete triggers,
  // as every writer does whose engine is built without recursive triggers.
  auto replace_from_outside = [&](const std::string& sql) { exec("PRAGMA recursive_triggers = OFF; " + sql); };
  struct Write {
    const char* what;
    std::function<void()> write;
  };
  // The order matters, since each write builds on the ones before. Product 5000 becomes 70000 and
  // is then replaced under that id, and 300000 must exist before it can take the barcode that Rice
  // holds.
  const std::vector<Write> writes = {
      {"a stock adjustment",
       [&] {
         // Milk goes from 12 to 2.5, below its threshold of 4, so it moves from in stock to low
         // and onto the restock list.
         ok("inventory_adjust", json{{"data",
                                      {{"product_id", milk},
                                       {"adjustment_type", "damage"},
                                       {"quantity_change", -9.5},
                                       {"reason", "spilt"},
                                       {"user_id", user}}}}
                                    .dump());
       }},
      {"a stock change from outside", [&] { exec("UPDATE products SET stock_quantity = -4 WHERE id = 5000"); }},
      {"a price and a cost", [&] { exec("UPDATE products SET price = 65, cost_price = 52.5 WHERE id = " + rice_id); }},
      {"a product moved to another category",
       [&] { exec("UPDATE products SET category_id = " + std::to_string(grains) + " WHERE id = " + milk_id); }},
      {"a name that puts its category after another",
       [&] { exec("UPDATE products SET name = 'Zeera' WHERE id = 90000"); }},
      {"a product put out of stock tracking", [&] { exec("UPDATE products SET track_inventory = 0 WHERE id = -7"); }},
      {"a product no longer read as a number",
       [&] { exec("UPDATE products SET cost_price = 'n/a' WHERE id = " + rice_id); }},
      {"the same product read as a number again",
       [&] { exec("UPDATE products SET cost_price = 50 WHERE id = " + rice_id); }},
      {"an id moved to another block", [&] { exec("UPDATE products SET id = 70000 WHERE id = 5000"); }},
      {"a new product in a block of its own",
       [&] {
         exec(
             "INSERT INTO products (id, name, sku, price, cost_price, stock_quantity) VALUES (300000, 'Ghee', 'GHE', "
             "500, 450, 2)");
       }},
      {"INSERT OR REPLACE under a stored id",
       [&] {
         replace_from_outside(
             "INSERT OR REPLACE INTO products (id, name, price, cost_price, stock_quantity) VALUES (70000, "
             "'Paneer', 90, 70, 6)");
       }},
      {"REPLACE of a product in another block by its SKU",
       [&] {
         // No id is given, so SQLite takes the one after the largest, 300001. Milk leaves the
         // first block while its replacement enters a distant one, and both blocks have to follow.
         replace_from_outside(
             "REPLACE INTO products (name, sku, price, cost_price, stock_quantity) VALUES ('Milk 2', 'MLK', 31, 27, "
             "1)");
       }},
      {"UPDATE OR REPLACE onto another product's barcode",
       [&] { replace_from_outside("UPDATE OR REPLACE products SET barcode = '8901' WHERE id = 300000"); }},
      {"INSERT OR IGNORE of a stored SKU",
       [&] {
         // Product 90000 holds this SKU, so nothing is stored and the 99 units must not reach the
         // figures.
         exec("INSERT OR IGNORE INTO products (name, sku, price, stock_quantity) VALUES ('Other', 'ATT', 1, 99)");
       }},
      {"a product put away by the command",
       [&] {
         ok("products_delete", json{{"id", 90000}}.dump());
       }},
      {"a row deleted from outside", [&] { exec("DELETE FROM products WHERE id = -7"); }},
      {"a category renamed",
       [&] { exec("UPDATE categories SET name = 'Cereals' WHERE id = " + std::to_string(grains)); }},
  };
  // Checked after each write, not once at the end, so a later write cannot hide an error and the
  // trace names the one that caused it. While Rice has an unreadable cost, the check expects
  // refusals. The last write changes no product row at all, yet the summary must show the new
  // category name.
  for (const auto& w : writes) {
    SCOPED_TRACE(w.what);
    w.write();
    expect_page_figures();
  }
}

TEST_F(StockSummaryTest, AnEmptyCatalogueGivesZeros) {
  // Compares the whole answer, so a missing or additional key fails too. The two lists must be
  // empty arrays, not null.
  EXPECT_EQ(ok("inventory_get_summary"), (json{{"levels",
                                                {{"total", 0},
                                                 {"healthy", 0},
                                                 {"low", 0},
                                                 {"out", 0},
                                                 {"cost_value", 0.0},
                                                 {"retail_value", 0.0},
                                                 {"reorder_value", 0.0}}},
                                               {"in_stock", 0},
                                               {"low_stock", 0},
                                               {"out_of_stock", 0},
                                               {"cost_value", 0.0},
                                               {"retail_value", 0.0},
                                               {"categories", json::array()},
                                               {"restock", json::array()}}));
}

// A filter of null, or none, lists both kinds; true and false each pick one. The deleted product
// appears only when active_only is false.
TEST_F(StockSummaryTest, TheRawMaterialFilterNarrowsTheProductList) {
  const auto onion = add_product({{"name", "Onion"}, {"is_raw_material", true}});
  const auto biryani = add_product({{"name", "Biryani"}});
  const auto stale = add_product({{"name", "Old onion"}, {"is_raw_material", true}});
  ok("products_delete", json{{"id", stale}}.dump());
  struct Case {
    const char* filters;
    std::vector<json> ids;
  };
  // The ids are expected in name order, so Biryani comes before Onion although it was added later,
  // and "Old onion" before "Onion". Limit and offset count within the narrowed list: false with
  // offset 0 gives Biryani, while no filter with offset 1 gives Onion.
  for (const Case& c : {Case{R"({})", {biryani, onion}}, Case{R"({"is_raw_material":null})", {biryani, onion}},
                        Case{R"({"is_raw_material":true})", {onion}}, Case{R"({"is_raw_material":false})", {biryani}},
                        Case{R"({"is_raw_material":true,"search":"on"})", {onion}},
                        Case{R"({"is_raw_material":true,"active_only":false})", {stale, onion}},
                        // A page of the narrowed list.
                        Case{R"({"is_raw_material":false,"limit":1,"offset":0})", {biryani}},
                        Case{R"({"limit":1,"offset":1})", {onion}}}) {
    EXPECT_EQ(column(ok("products_get_all", json{{"filters", json::parse(c.filters)}}.dump()), "id"), c.ids)
        << c.filters;
  }
}

}  // namespace
}  // namespace ostrivel::testing
