// The product list's search narrowed by the trigram index: for every kind of text it
// answers exactly what the plain scan over the five columns answers, whoever wrote the
// products and however, and the index the triggers keep is the one a rebuild makes.
#include <algorithm>
#include <limits>

#include "catalogue_support.hpp"
#include "clock_and_log.hpp"
#include "commands/products.hpp"

namespace ostrivel::testing {
namespace {

using Ids = std::vector<std::int64_t>;

// The search as one statement over every row, in name order: what the list answered
// before the index narrowed it.
const char* const kPlainSearch =
    "SELECT p.id FROM products p LEFT JOIN categories c ON p.category_id = c.id WHERE 1=1 AND p.is_active = 1 "
    "AND (p.name LIKE ?1 OR p.sku LIKE ?1 OR p.barcode LIKE ?1 OR p.item_code LIKE ?1 OR p.hsn_code LIKE ?1) "
    "ORDER BY p.name, p.id";

const std::vector<std::string> kTexts = {
    // plain words, any case, across and inside the columns
    "tea",
    "TEA",
    "Tea Bag",
    "ea b",
    "assam",
    "masala tea",
    "chai",
    "zzz",
    "890",
    "8901",
    "0902",
    "-00",
    // short texts and wildcards (the plain scan answers these)
    "",
    "t",
    "Te",
    "%",
    "_",
    "__",
    "%%%",
    "t_a",
    "a%b",
    "1_0",
    // wildcards around and between longer pieces
    "%tea",
    "tea%",
    "te%bag",
    "tea_bag",
    "ma_ala",
    "mas%la t",
    "a%cof%",
    "100%",
    "_00_",
    "___",
    // grams that most products hold beside rare ones, and grams repeated
    "tea 000",
    "TEA 0000",
    "Assam Tea 8901",
    "8901000000",
    "000000",
    "0000000000000",
    "aaaa",
    "tea tea",
    "%000%tea",
    "TE_ 000",
    "0_00",
    "890_000",
    // text that is not a wildcard for LIKE
    "\\",
    "'",
    "\"",
    "[a]",
    "a-b",
    // letters outside ASCII keep their case; the rupee sign and an emoji are plain characters
    "\xC3\xA9",
    "\xC3\x89",
    "caf\xC3\xA9",
    "CAF\xC3\xA9",
    "caf\xC3\x89",
    "\xE2\x82\xB9"
    "10",
    "\xE2\x82\xB9",
    "\xF0\x9F\x8D\xB5 tea",
    "\xF0\x9F\x8D\xB5",
    // a NUL ends the text the search sees
    std::string("tea\0bag", 7),
    std::string("\0", 1),
};

class ProductSearchTest : public CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    const auto drinks = add_category({{"name", "Drinks"}});
    add_product({{"name", "Assam Tea"},
                 {"sku", "TEA-001"},
                 {"barcode", "8901000000011"},
                 {"item_code", "T1"},
                 {"hsn_code", "0902"},
                 {"category_id", drinks}});
    add_product({{"name", "Masala Tea Bag 100"}, {"sku", "tea_bag"}, {"item_code", "MTB100"}, {"category_id", drinks}});
    add_product({{"name", "Assam Tea"}, {"barcode", "8901000000028"}});  // the same name again: id order
    add_product({{"name", "Coffee 100%"}, {"sku", "COF_1"}});
    add_product({{"name", "Caf\xC3\xA9 Latte"}, {"item_code", "CAF\xC3\x89"}});
    add_product({{"name",
                  "\xE2\x82\xB9"
                  "10 Chai \xF0\x9F\x8D\xB5 tea"}});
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
  std::vector<std::string> index_table() {
    return rows("SELECT rowid, name, sku, barcode, item_code, hsn_code FROM product_search ORDER BY rowid");
  }
  void drop_index() {
    exec("DROP TABLE product_search");
    for (const char* trigger : {"insert", "update", "delete"})
      exec(std::string("DROP TRIGGER product_search_") + trigger);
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
      {"aaaa", {"aaa"}},  // each gram once
      {"te%ag_ba", {}},  // no piece of three
      {"%masala_te", {"mas", "asa", "sal", "ala"}},  // the pieces are split at the wildcards
      {"CAF\xC3\x89", {"caf", "af\xC3\x89"}},  // only ASCII letters are folded
      {"\xE2\x82\xB9"
       "10",
       {"\xE2\x82\xB9"
        "10"}},  // characters, not bytes
      {"\\'[", {"\\'["}},
      {std::string("tea\0bag", 7), {}},  // a NUL: the plain scan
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

TEST_F(ProductSearchTest, PagesOfASearchJoinedAreThePlainScanAndTheCountItsLength) {
  // A catalogue where the index is read in each of its ways: few candidates, candidates
  // that filter a walk of the list, and matches in most products; the matches both early
  // and late in name order, ties in name among them, and inactive ones.
  for (int i = 0; i < 40; ++i) add_product({{"name", "Filler " + std::to_string(i % 13)}, {"hsn_code", "9999"}});
  for (int i = 0; i < 12; ++i) {
    const auto id = add_product({{"name", std::string(i % 2 ? "Zesty Tea " : "Amber Tea ") + std::to_string(i % 4)},
                                 {"sku", "ZT-" + std::to_string(i)},
                                 {"hsn_code", "0902"}});
    if (i % 5 == 0) ok("products_delete", json{{"id", id}}.dump());
  }
  struct Case {
    const char* filters;
    std::string plain_extra;  // the plain statement's conditions for the same filters
  };
  const std::vector<Case> cases = {{R"({})", ""}, {R"({"active_only":false})", " "}};
  for (const std::string text : {"tea", "TEA", "zesty tea", "amber tea 2", "0902", "999", "ler", "ZT-1", "t_a", "a"}) {
    for (const auto& c : cases) {
      const Ids whole = plain(text, c.plain_extra);
      json filters = json::parse(c.filters);
      filters["search"] = text;
      EXPECT_EQ(ok("products_count", json{{"filters", filters}}.dump()), json(whole.size())) << text << c.filters;
      for (std::int64_t limit : {1, 2, 3, 7, 50}) {
        Ids joined;
        for (std::int64_t offset = 0; offset <= static_cast<std::int64_t>(whole.size()); offset += limit) {
          filters["limit"] = limit;
          filters["offset"] = offset;
          const Ids page = listed(filters);
          EXPECT_LE(page.size(), static_cast<std::size_t>(limit));
          joined.insert(joined.end(), page.begin(), page.end());
        }
        EXPECT_EQ(joined, whole) << text << " " << c.filters << " limit " << limit;
      }
    }
  }
}

TEST_F(ProductSearchTest, ACatalogueWhoseGramsMostProductsHoldAnswersAsThePlainScan) {
  // A shop's worth of made products: every barcode holds "000" and "890", the numbers in
  // the names share their leading zeros, each word's products sit together in name order
  // (the tea last), and those made last hold grams of their own (" 01"). By the text the
  // candidates are read by id, filter the walk of the list, or the plain scan answers.
  exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
      "INSERT INTO products (name, sku, barcode, item_code, hsn_code, price, is_active) "
      "SELECT printf('%s %05d', CASE i % 6 WHEN 0 THEN 'Tea' WHEN 1 THEN 'Atta' WHEN 2 THEN 'Dal' WHEN 3 THEN 'Ghee' "
      "WHEN 4 THEN 'Rice' ELSE 'Soap' END, i), printf('SKU-%05d', i), printf('89%011d', i), printf('I%05d', i), "
      "'2202', 10, i % 50 <> 0 FROM n");
  const std::vector<std::string> texts = {
      "tea 000", "Tea 00",   "tea 01", "TEA 011", "tea",      "ea 0",        "000",
      "0000",    "00000000", "890",    "89000",   "sku-00",   "SKU-011",     "sku-0001",
      "i0",      "i01",      "2202",   "a 00",    "aaaa",     "t_a 0",       "%00%tea",
      "dal 00_", "soap 0",   "rice",   "ghee 01", "tea 0000", "89000000012", "Tea 00012 %01200"};
  for (const auto& text : texts) {
    const Ids whole = plain(text);
    EXPECT_EQ(listed({{"search", text}}), whole) << text;
    EXPECT_EQ(ok("products_count", json{{"filters", {{"search", text}}}}.dump()), json(whole.size())) << text;
    EXPECT_EQ(listed({{"search", text}, {"active_only", false}}), plain(text, " ")) << text;
    // The pages up to the 250th row joined are the plain scan's first rows.
    for (std::int64_t limit : {3, 50, 200}) {
      Ids joined;
      std::size_t asked = 0;
      for (; asked < std::min<std::size_t>(whole.size(), 250); asked += limit) {
        const Ids page = listed({{"search", text}, {"limit", limit}, {"offset", asked}});
        EXPECT_LE(page.size(), static_cast<std::size_t>(limit));
        joined.insert(joined.end(), page.begin(), page.end());
      }
      EXPECT_EQ(joined, Ids(whole.begin(), whole.begin() + std::min(whole.size(), asked)))
          << text << " limit " << limit;
    }
  }
}

TEST_F(ProductSearchTest, TheLargestIdsAndLimitsAnswerAsThePlainScan) {
  // An outside writer's product at the top of the ids, and pages asked as far as a
  // number goes: the search's arithmetic over them keeps to the plain scan's answer.
  exec("INSERT INTO products (id, name, sku, price) VALUES (9223372036854775807, 'Top Tea 000', 'TOP-000', 1)");
  for (const std::string text : {"tea", "tea 000", "000", "top"}) {
    for (std::int64_t limit : {std::int64_t{1}, std::int64_t{3}, std::numeric_limits<std::int64_t>::max()}) {
      Ids joined;
      const Ids whole = plain(text);
      for (std::size_t offset = 0; offset < whole.size();
           offset += static_cast<std::size_t>(std::min<std::int64_t>(limit, 1000))) {
        const Ids page = listed({{"search", text}, {"limit", limit}, {"offset", offset}});
        joined.insert(joined.end(), page.begin(), page.end());
      }
      EXPECT_EQ(joined, whole) << text << " limit " << limit;
    }
    EXPECT_EQ(ok("products_count", json{{"filters", {{"search", text}}}}.dump()), json(plain(text).size())) << text;
  }
}

TEST_F(ProductSearchTest, AWalkThatMissesItsGuessGivesWayToTheCandidatesReadById) {
  // The tea was made first and is named last: its ids tell of many candidates spread over
  // the catalogue, so a short page walks the list in name order with them as a filter, and
  // the walk meets them only after every other name. The codes "QX-" are spread over both
  // orders, where the walk meets the page as its guess says.
  exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
      "INSERT INTO products (name, sku, price, is_active) "
      "SELECT CASE WHEN i <= 600 AND i % 5 = 0 THEN printf('Tea %04d', i) ELSE printf('%s %04d', CASE i % 3 "
      "WHEN 0 THEN 'Atta' WHEN 1 THEN 'Dal' ELSE 'Rice' END, i) END, CASE WHEN i % 7 = 0 THEN printf('QX-%04d', i) "
      "END, 10, i % 45 <> 0 FROM n");
  CapturedLog search(log::kProducts);
  auto gave_way = [&] {
    const auto texts = search.texts(spdlog::level::debug);
    search.clear();
    return std::any_of(texts.begin(), texts.end(),
                       [](const std::string& t) { return t.find("read by id") != std::string::npos; });
  };
  struct Case {
    std::string text;
    std::int64_t limit, offset;
    bool gives_way;  // the walk runs past its limit and the candidates answer
  };
  const std::vector<Case> cases = {
      {"tea 0", 1, 0, true}, {"tea 0", 3, 0, true}, {"Tea 0", 3, 2, true}, {"tea 0", 10, 0, true},
      {"TEA", 5, 5, true},   {"qx-0", 3, 0, false}, {"qx-0", 1, 4, false},
  };
  for (const auto& c : cases) {
    for (const auto& [filters, extra] : std::vector<std::pair<json, std::string>>{
             {{{"search", c.text}}, ""}, {{{"search", c.text}, {"active_only", false}}, " "}}) {
      const Ids whole = plain(c.text, extra);
      ASSERT_GT(whole.size(), static_cast<std::size_t>(c.offset + c.limit)) << c.text;
      json paged = filters;
      paged["limit"] = c.limit;
      paged["offset"] = c.offset;
      search.clear();
      EXPECT_EQ(listed(paged), Ids(whole.begin() + c.offset, whole.begin() + c.offset + c.limit))
          << c.text << " " << paged.dump();
      EXPECT_EQ(gave_way(), c.gives_way) << c.text << " " << paged.dump();
    }
  }
  // Every page of every size joined is the plain scan, whichever way each was answered,
  // and the count its length.
  for (const std::string text : {"tea 0", "tea 05", "qx-0", "a 0"}) {
    const Ids whole = plain(text);
    EXPECT_EQ(ok("products_count", json{{"filters", {{"search", text}}}}.dump()), json(whole.size())) << text;
    for (std::int64_t limit : {1, 4, 9, 50, 200}) {
      Ids joined;
      for (std::size_t offset = 0; offset < std::min<std::size_t>(whole.size(), 400); offset += limit) {
        const Ids page = listed({{"search", text}, {"limit", limit}, {"offset", offset}});
        EXPECT_LE(page.size(), static_cast<std::size_t>(limit));
        joined.insert(joined.end(), page.begin(), page.end());
      }
      EXPECT_EQ(joined, Ids(whole.begin(), whole.begin() + std::min<std::size_t>(joined.size(), whole.size())))
          << text << " limit " << limit;
      EXPECT_GE(joined.size(), std::min<std::size_t>(whole.size(), 400)) << text << " limit " << limit;
    }
  }
  // A walk that was stopped leaves nothing behind on the connection: the next long
  // statements run to their end, and writes go through.
  const Ids tea = plain("tea 0");
  ASSERT_EQ(listed({{"search", "tea 0"}, {"limit", 2}}), Ids(tea.begin(), tea.begin() + 2));
  ASSERT_TRUE(gave_way());
  const auto all = scalar_int("SELECT COUNT(*) FROM products");
  EXPECT_EQ(listed({{"active_only", false}}).size(), static_cast<std::size_t>(all));
  EXPECT_EQ(ok("products_count", json{{"filters", {{"active_only", false}}}}.dump()), json(all));
  const auto made = add_product({{"name", "Tea 9999 Fresh"}});
  EXPECT_EQ(listed({{"search", "tea 9999 f"}}), (Ids{made}));
}

TEST_F(ProductSearchTest, WritesKeepTheIndexWhoeverMakesThem) {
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
  for (const auto& [text, ids] : std::vector<std::pair<std::string, Ids>>{{"nilgiri", {1}},
                                                                          {"ng-2", {1}},
                                                                          {"8909999", {1}},
                                                                          {"assam", {}},
                                                                          {"lat-7", {5}},
                                                                          {"2101", {5}},
                                                                          {"flush", {12}},
                                                                          {"dff", {12}}}) {
    EXPECT_EQ(listed({{"search", text}}), ids) << text;
  }
  // The index holds each product's five texts and nothing for a product that is gone, as
  // a rebuild from the products makes it.
  EXPECT_EQ(index_table(), rows("SELECT id, name, sku, barcode, item_code, hsn_code FROM products ORDER BY id"));
  const auto kept = index_table();
  drop_index();
  // A start whose step could not make the index still searches, by the plain scan.
  expect_same_as_plain("with no index");
  start();
  EXPECT_EQ(index_table(), kept);
  expect_same_as_plain("after a rebuild");
}

TEST_F(ProductSearchTest, OutsideWritesOfEveryKindLeaveTheSearchAsThePlainScan) {
  // Each statement must do what it does without the index (a conflict clause handed down
  // to the index's triggers breaks nothing), and the search still answers as the plain scan.
  const char* const kWrites[] = {
      // every conflict clause on a new row whose name repeats its trigrams
      "INSERT OR ROLLBACK INTO products (name, price) VALUES ('Tea Tea Tea Rollback', 1)",
      "INSERT OR ABORT INTO products (name, price) VALUES ('Aaaa Abort', 1)",
      "INSERT OR FAIL INTO products (name, sku, price) VALUES ('Fail Fail', 'FF-FF', 1)",
      "INSERT OR IGNORE INTO products (name, price) VALUES ('Ignore Ignore', 1)",
      "INSERT OR REPLACE INTO products (name, price) VALUES ('Replace Replace', 1)",
      // REPLACE over an existing id and over another product's code: the old rows go
      // without their delete trigger
      "INSERT OR REPLACE INTO products (id, name, sku, price) VALUES (2, 'Kashmiri Kahwa', 'KK-1', 1)",
      "REPLACE INTO products (name, sku, price) VALUES ('Coffee Filter', 'COF_1', 1)",
      "UPDATE OR REPLACE products SET barcode = '8901000000011' WHERE name = 'ab'",
      "UPDATE OR IGNORE products SET name = 'Tea Tea Tea Renamed' WHERE name = 'Tea Tea Tea Rollback'",
      "UPDATE OR ROLLBACK products SET sku = 'aaaa-aaaa' WHERE name = 'Aaaa Abort'",
      // upserts, both ways
      "INSERT INTO products (id, name, price) VALUES (1, 'x', 1) ON CONFLICT(id) DO UPDATE SET name = 'Upserted "
      "Assam Assam'",
      "INSERT INTO products (name, sku, price) VALUES ('Masala Upsert', 'tea_bag', 1) ON CONFLICT(sku) DO NOTHING",
      "INSERT INTO products (name, sku, price) VALUES ('Brand New Upsert', 'BNU-1', 1) ON CONFLICT DO NOTHING",
      // raw deletes, one and many
      "DELETE FROM products WHERE name = 'Fail Fail'",
      "DELETE FROM products WHERE name LIKE '%ignore%'",
  };
  for (const char* sql : kWrites) {
    EXPECT_NO_THROW(exec(sql)) << sql;
    expect_same_as_plain(sql);
  }
  // The rows the writes left are found by their new texts, and the texts they lost find nothing.
  for (const auto& [text, found] : std::vector<std::pair<std::string, bool>>{{"renamed", true},
                                                                             {"kahwa", true},
                                                                             {"coffee filter", true},
                                                                             {"brand new", true},
                                                                             {"aaaa-a", true},
                                                                             {"replace replace", true},
                                                                             {"rollback", false},
                                                                             {"fail fail", false},
                                                                             {"ignore ignore", false},
                                                                             {"masala tea bag", false}}) {
    EXPECT_EQ(listed({{"search", text}}), plain(text)) << text;
    EXPECT_EQ(plain(text).empty(), !found) << text;
  }
  // Every product and its texts are in the index; what else it holds names no product.
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM products p WHERE NOT EXISTS (SELECT 1 FROM product_search s WHERE "
                       "s.rowid = p.id AND s.name IS p.name AND s.sku IS p.sku AND s.barcode IS p.barcode AND "
                       "s.item_code IS p.item_code AND s.hsn_code IS p.hsn_code)"),
            0);
}

TEST_F(ProductSearchTest, AnEngineWithoutTheIndexSearchesByThePlainScan) {
  // What an engine built without FTS5 meets: an index it cannot use (here a plain table of
  // the same name, which the MATCH cannot read).
  drop_index();
  exec("CREATE TABLE product_search (name TEXT)");
  expect_same_as_plain("with an index the engine cannot use");
  add_product({{"name", "Tulsi Green Tea"}});
  EXPECT_EQ(listed({{"search", "tulsi"}}), (Ids{12}));
  EXPECT_EQ(ok("products_count", json{{"filters", {{"search", "tea"}}}}.dump()), json(plain("tea").size()));
}

TEST_F(ProductSearchTest, AFileWithTheOldGramsGetsTheIndexInTheirPlace) {
  // The gram table and a trigger as an earlier version left them.
  drop_index();
  exec(
      "CREATE TABLE product_search_grams (gram TEXT NOT NULL, product_id INTEGER NOT NULL, "
      "PRIMARY KEY (gram, product_id)) WITHOUT ROWID");
  exec(
      "CREATE TRIGGER product_search_grams_insert AFTER INSERT ON products BEGIN INSERT OR IGNORE INTO "
      "product_search_grams (gram, product_id) VALUES (lower(substr(NEW.name, 1, 3)), NEW.id); END");
  CapturedLog schema(log::kSchema);
  start();
  EXPECT_TRUE(schema.errors().empty()) << schema.errors().front();
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'product_search_grams%'"), 0);
  EXPECT_EQ(index_table(), rows("SELECT id, name, sku, barcode, item_code, hsn_code FROM products ORDER BY id"));
  expect_same_as_plain("after the grams gave way");
}

}  // namespace
}  // namespace ostrivel::testing
