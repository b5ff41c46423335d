// The product list's search narrowed by the grams table: for every kind of text it
// answers exactly what the plain scan over the five columns answers, whoever wrote the
// products, and the table the triggers keep is the one a rebuild makes.
#include "catalogue_support.hpp"
#include "commands/products.hpp"

namespace ostrivel::testing {
namespace {

using Ids = std::vector<std::int64_t>;

// The search as one statement over every row, in name order: what the list answered
// before the grams narrowed it.
const char* const kPlainSearch =
    "SELECT p.id FROM products p LEFT JOIN categories c ON p.category_id = c.id WHERE 1=1 AND p.is_active = 1 "
    "AND (p.name LIKE ?1 OR p.sku LIKE ?1 OR p.barcode LIKE ?1 OR p.item_code LIKE ?1 OR p.hsn_code LIKE ?1) "
    "ORDER BY p.name";

const std::vector<std::string> kTexts = {
    // plain words, any case, across and inside the columns
    "tea", "TEA", "Tea Bag", "ea b", "assam", "masala tea", "chai", "zzz", "890", "8901", "0902", "-00",
    // short texts and wildcards (the plain scan answers these)
    "", "t", "Te", "%", "_", "__", "%%%", "t_a", "a%b", "1_0",
    // wildcards around and between longer pieces
    "%tea", "tea%", "te%bag", "tea_bag", "ma_ala", "mas%la t", "a%cof%", "100%", "_00_", "___",
    // text that is not a wildcard for LIKE
    "\\", "'", "\"", "[a]", "a-b",
    // letters outside ASCII keep their case; the rupee sign and an emoji are plain characters
    "\xC3\xA9", "\xC3\x89", "caf\xC3\xA9", "CAF\xC3\xA9", "caf\xC3\x89", "\xE2\x82\xB9" "10", "\xE2\x82\xB9",
    "\xF0\x9F\x8D\xB5 tea", "\xF0\x9F\x8D\xB5",
    // a NUL ends the text the search sees
    std::string("tea\0bag", 7), std::string("\0", 1),
};

class ProductSearchTest : public CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    const auto drinks = add_category({{"name", "Drinks"}});
    add_product({{"name", "Assam Tea"}, {"sku", "TEA-001"}, {"barcode", "8901000000011"}, {"item_code", "T1"},
                 {"hsn_code", "0902"}, {"category_id", drinks}});
    add_product({{"name", "Masala Tea Bag 100"}, {"sku", "tea_bag"}, {"item_code", "MTB100"}, {"category_id", drinks}});
    add_product({{"name", "Assam Tea"}, {"barcode", "8901000000028"}});  // the same name again: id order
    add_product({{"name", "Coffee 100%"}, {"sku", "COF_1"}});
    add_product({{"name", "Caf\xC3\xA9 Latte"}, {"item_code", "CAF\xC3\x89"}});
    add_product({{"name", "\xE2\x82\xB9" "10 Chai \xF0\x9F\x8D\xB5 tea"}});
    add_product({{"name", "a-b [a] \\ ' \" quotes"}, {"hsn_code", "1_00"}});
    add_product({{"name", "ab"}});
    add_product({{"name", ""}});
    const auto old = add_product({{"name", "Old Masala Tea"}, {"sku", "OLD-TEA"}});
    ok("products_delete", json{{"id", old}}.dump());
    // Written by an outside writer, with a NUL inside the name.
    auto conn = raw();
    SQLite::Statement insert(conn, "INSERT INTO products (name, sku, price) VALUES (?1, ?2, 5)");
    insert.bind(1, std::string("Tea\0Bag Raw", 11));
    insert.bind(2, "RAW-1");
    insert.exec();
  }

  Ids listed(const json& filters) {
    Ids ids;
    for (const auto& p : ok("products_get_all", json{{"filters", filters}}.dump())) ids.push_back(p["id"]);
    return ids;
  }
  Ids plain(const std::string& text, const std::string& extra = "") {
    std::string sql = kPlainSearch;
    if (!extra.empty()) sql.replace(sql.find("WHERE 1=1 AND p.is_active = 1"), 29, "WHERE 1=1" + extra);
    auto conn = raw();
    SQLite::Statement q(conn, sql);
    q.bind(1, "%" + text + "%");
    Ids ids;
    while (q.executeStep()) ids.push_back(q.getColumn(0).getInt64());
    return ids;
  }
  // Every text of the table answers as the plain scan, active products only and all of them.
  void expect_same_as_plain(const std::string& when) {
    for (const auto& text : kTexts) {
      const std::string shown = json(text).dump(-1, ' ', false, json::error_handler_t::replace);
      EXPECT_EQ(listed({{"search", text}}), plain(text)) << when << ": " << shown;
      EXPECT_EQ(listed({{"search", text}, {"active_only", false}}), plain(text, " ")) << when << ": " << shown;
    }
  }
  std::vector<std::string> grams_table() {
    return rows("SELECT gram, product_id FROM product_search_grams ORDER BY gram, product_id");
  }
};

TEST(SearchGrams, ThreeCharactersInARowBetweenWildcardsLowerCasedAsLikeCompares) {
  struct Case {
    std::string text;
    std::vector<std::string> grams;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"Te", {}},
      {"TeA", {"tea"}},
      {"Tea Bag", {"tea", "ea ", "a b", " ba", "bag"}},
      {"aaaa", {"aaa"}},                            // each gram once
      {"te%ag_ba", {}},                             // no piece of three
      {"%masala_te", {"mas", "asa", "sal", "ala"}},  // the pieces are split at the wildcards
      {"CAF\xC3\x89", {"caf", "af\xC3\x89"}},        // only ASCII letters are folded
      {"\xE2\x82\xB9" "10", {"\xE2\x82\xB9" "10"}},  // characters, not bytes
      {"\\'[", {"\\'["}},
      {std::string("tea\0bag", 7), {}},            // a NUL: the plain scan
      {std::string("ab") + char(0xFF) + "cd", {}},  // not UTF-8: the plain scan
  };
  for (const auto& c : cases) EXPECT_EQ(commands::search_grams(c.text), c.grams) << c.text;
}

TEST_F(ProductSearchTest, EveryTextAnswersAsThePlainScan) {
  expect_same_as_plain("as made");
  // With a category too.
  const auto drinks = scalar_int("SELECT id FROM categories WHERE name = 'Drinks'");
  for (const std::string text : {"tea", "Assam", "t_a", "890"})
    EXPECT_EQ(listed({{"search", text}, {"category_id", drinks}}),
              plain(text, " AND p.is_active = 1 AND p.category_id = " + std::to_string(drinks)))
        << text;
  // The narrowing is in use: a word's grams find its products.
  EXPECT_EQ(listed({{"search", "masala tea"}}), (Ids{2}));
  EXPECT_EQ(listed({{"search", "tea_bag"}}), (Ids{2}));
}

TEST_F(ProductSearchTest, WritesKeepTheGramsWhoeverMakesThem) {
  // Through the commands: a rename, new codes, a new product.
  const json renamed = {{"name", "Nilgiri Green Tea"}, {"price", 12}, {"sku", "NG-2"}, {"barcode", "8909999999990"}};
  ok("products_update", json{{"id", 1}, {"data", renamed}}.dump());
  add_product({{"name", "Darjeeling First Flush"}, {"item_code", "DFF9"}});
  ok("products_delete", json{{"id", 4}}.dump());
  // Behind the commands' back: codes changed, a product removed outright, one brought back.
  exec("UPDATE products SET item_code = 'LAT-77' WHERE id = 5");
  exec("UPDATE products SET hsn_code = '2101' WHERE id = 5");
  exec("DELETE FROM products WHERE id = 3");
  exec("UPDATE products SET is_active = 1 WHERE name = 'Old Masala Tea'");
  expect_same_as_plain("after the writes");
  for (const auto& [text, ids] : std::vector<std::pair<std::string, Ids>>{
           {"nilgiri", {1}}, {"ng-2", {1}}, {"8909999", {1}}, {"assam", {}}, {"lat-7", {5}}, {"2101", {5}},
           {"flush", {12}}, {"dff", {12}}}) {
    EXPECT_EQ(listed({{"search", text}}), ids) << text;
  }
  // Nothing is kept for a product that is gone, and the table is what a rebuild from the
  // products makes.
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM product_search_grams WHERE product_id NOT IN (SELECT id FROM products)"),
            0);
  const auto kept = grams_table();
  exec("DROP TABLE product_search_grams");
  for (const char* trigger : {"insert", "update", "delete"})
    exec(std::string("DROP TRIGGER product_search_grams_") + trigger);
  // A start whose step could not make the table still searches, by the plain scan.
  expect_same_as_plain("with no grams table");
  start();
  EXPECT_EQ(grams_table(), kept);
  expect_same_as_plain("after a rebuild");
}

}  // namespace
}  // namespace ostrivel::testing
