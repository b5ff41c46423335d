// Products and categories: the records and their defaults, the list's filters and
// search, the barcode and code lookups, writes with the engine's constraint texts, soft
// deletes, and a deleted category taking its products' link with it.
#include <algorithm>

#include "catalogue_support.hpp"

namespace ostrivel::testing {
namespace {

using Names = std::vector<json>;
using Values = std::vector<json>;

// Thin wrappers that let the tests name a command's arguments as plain values. Each one builds the
// JSON text the command takes and goes through `ok`, so refusals are tested through `refused` and
// not through these.
class ProductsTest : public CatalogueTest {
 protected:
  // Reads the record back through the command itself, so a write test that compares it also covers
  // the read path. An id without a row gives null, not an error.
  json product(std::int64_t id) { return ok("products_get_by_id", json{{"id", id}}.dump()); }
  json list(const std::string& args) { return ok("products_get_all", args); }
  // Takes the whole argument object as JSON text, including the outer `filters` key, and keeps the
  // order of the reply. Comparing the result with a vector therefore checks sorting as well as
  // membership.
  Names names(const std::string& args) { return column(list(args), "name"); }
  // Takes a code but returns product names, in reply order, because the names in these tests are
  // easier to tell apart than the codes.
  Names codes(const std::string& code) {
    return column(ok("products_search_by_code", json{{"code", code}}.dump()), "name");
  }
  json by_barcode(const std::string& code) { return ok("products_get_by_barcode", json{{"barcode", code}}.dump()); }
};

// The key order of a product record, checked against replies read with `ok_ordered`. The list test
// also uses its length, 20, as the number of keys each row must have, so a new field has to be
// added here at its place in the output.
const std::vector<std::string> kProductKeys = {"id",
                                               "item_code",
                                               "name",
                                               "sku",
                                               "barcode",
                                               "hsn_code",
                                               "category_id",
                                               "category_name",
                                               "price",
                                               "cost_price",
                                               "gst_rate",
                                               "cess_rate",
                                               "unit",
                                               "stock_quantity",
                                               "low_stock_threshold",
                                               "track_inventory",
                                               "is_active",
                                               "is_bar",
                                               "is_raw_material",
                                               "tax_regime"};

// Covers three ways of sending a product: only the required fields, each field as an object, and
// the fields as a bare array. The expected records are spelled out in full, so a changed default
// shows up here.
TEST_F(ProductsTest, AProductComesOutInFieldOrderWithTheDefaultsOfWhatWasNotSent) {
  const auto id = add_product({{"name", "Salt 1kg"}, {"price", 28}});
  // Key order can only be seen on the ordered form. The plain `json` object sorts its keys, so the
  // reply is checked twice: first for order, then, through `plain`, for values.
  auto reply = ok_ordered("products_get_by_id", json{{"id", id}}.dump());
  EXPECT_EQ(keys_of(reply), kProductKeys);
  // Only name and price were sent, so each other value here is a default. The number defaults
  // differ by field: `low_stock_threshold` starts at 10 while the stock and the rates start at 0.
  // The codes stay null and do not become empty text.
  EXPECT_EQ(plain(reply), (json{{"id", id},
                                {"item_code", nullptr},
                                {"name", "Salt 1kg"},
                                {"sku", nullptr},
                                {"barcode", nullptr},
                                {"hsn_code", nullptr},
                                {"category_id", nullptr},
                                {"category_name", nullptr},
                                {"price", 28.0},
                                {"cost_price", 0.0},
                                {"gst_rate", 0.0},
                                {"cess_rate", 0.0},
                                {"unit", "pcs"},
                                {"stock_quantity", 0.0},
                                {"low_stock_threshold", 10.0},
                                {"track_inventory", true},
                                {"is_active", true},
                                {"is_bar", false},
                                {"is_raw_material", false},
                                {"tax_regime", "gst"}}));
  // Every field given, nulls for the optional ones meaning "not given".
  const auto drinks = add_category({{"name", "Drinks"}});
  // Besides the real fields this sends an unknown key, which must not cause a refusal, and a
  // negative stock of -2, which must be stored as it is. `is_active` is not sent and still comes
  // back true.
  const auto full = add_product({{"item_code", "RUM1"},
                                 {"name", "Old Monk 750"},
                                 {"sku", "OM-750"},
                                 {"barcode", "8901234567890"},
                                 {"hsn_code", "2208"},
                                 {"category_id", drinks},
                                 {"price", 650.5},
                                 {"cost_price", 480},
                                 {"gst_rate", 0},
                                 {"cess_rate", 1.5},
                                 {"unit", "btl"},
                                 {"stock_quantity", -2},
                                 {"low_stock_threshold", 3},
                                 {"track_inventory", false},
                                 {"is_bar", true},
                                 {"is_raw_material", false},
                                 {"tax_regime", "vat"},
                                 {"not_a_field", "ignored"}});
  // `category_name` was not sent; it is looked up from the category that `category_id` points to.
  // The unknown key must not appear in the record.
  EXPECT_EQ(product(full), (json{{"id", full},
                                 {"item_code", "RUM1"},
                                 {"name", "Old Monk 750"},
                                 {"sku", "OM-750"},
                                 {"barcode", "8901234567890"},
                                 {"hsn_code", "2208"},
                                 {"category_id", drinks},
                                 {"category_name", "Drinks"},
                                 {"price", 650.5},
                                 {"cost_price", 480.0},
                                 {"gst_rate", 0.0},
                                 {"cess_rate", 1.5},
                                 {"unit", "btl"},
                                 {"stock_quantity", -2.0},
                                 {"low_stock_threshold", 3.0},
                                 {"track_inventory", false},
                                 {"is_active", true},
                                 {"is_bar", true},
                                 {"is_raw_material", false},
                                 {"tax_regime", "vat"}}));
  // The array form carries the seventeen fields in the same order.
  const auto from_array =
      new_id("products_create",
             json::parse(R"({"data":["C9","Chai",null,null,"0902",null,12,5,5,0,"cup",7,2,true,false,true,"gst"]})"));
  // Joining the columns into one text checks many positions at once: C9, Chai, 0902, 12.0, 5.0,
  // 5.0, cup, 7.0, 2.0, 1. The ".0" shows that whole numbers sent as 12 or 5 are held as floating
  // point. In SQL a null operand makes the whole `||` result null, so the sku, barcode and
  // category, sent as null, are left out.
  EXPECT_EQ(scalar_text("SELECT item_code || name || hsn_code || price || cost_price || gst_rate || unit || "
                        "stock_quantity || low_stock_threshold || is_raw_material FROM products WHERE id = " +
                        std::to_string(from_array)),
            "C9Chai090212.05.05.0cup7.02.01");
  // A lookup that finds nothing is a success with a null reply, so a caller has to test for null
  // and cannot rely on an error.
  EXPECT_EQ(ok("products_get_by_id", R"({"id":424242})"), nullptr);
}

// Two kinds of refusal are kept apart. Arguments of the wrong shape are reported with a prefix
// naming the argument and the command; a broken database constraint is reported with the engine's
// text alone.
TEST_F(ProductsTest, CreateRefusalsNameTheFieldOrTheConstraintAndWriteNothing) {
  // Holds one value in each of the three unique columns, so that every clash further down has
  // exactly one possible cause.
  const auto tea = add_product({{"name", "Tea"}, {"item_code", "T1"}, {"sku", "TEA"}, {"barcode", "111"}});
  // Its item code is the empty text, not null. Empty text is an ordinary value to a UNIQUE
  // constraint, so it can be taken, while any number of nulls may stand side by side.
  const auto gone = add_product({{"name", "Gone"}, {"barcode", "222"}, {"item_code", ""}});
  ok("products_delete", json{{"id", gone}}.dump());
  const auto old_category = add_category({{"name", "Old"}});
  ok("categories_delete", json{{"id", old_category}}.dump());
  struct Case {
    json data;
    const char* error;
  };
  const std::string prefix = "invalid args `data` for command `products_create`: ";
  // None of these reach a constraint. No conversion is made between types: the text "5" is not a
  // number, 1 is not a boolean and 1.5 is not cut down to an id.
  for (const Case& c : {
           Case{{{"price", 5}}, "missing field `name`"},
           Case{{{"name", "X"}}, "missing field `price`"},
           Case{{{"name", "X"}, {"price", "5"}}, "invalid type: string \"5\", expected f64 for field `price`"},
           Case{{{"name", "X"}, {"price", 5}, {"track_inventory", 1}},
                "invalid type: integer `1`, expected a boolean for field `track_inventory`"},
           Case{{{"name", "X"}, {"price", 5}, {"category_id", 1.5}},
                "invalid type: floating point `1.5`, expected i64 for field `category_id`"},
       }) {
    EXPECT_EQ(refused("products_create", json{{"data", c.data}}.dump()), prefix + c.error) << c.data.dump();
  }
  // These have a valid shape and fail only when the row is written, so the expected text carries
  // no `invalid args` prefix. Item code, SKU and barcode are each unique on their own, and the
  // category must exist as a row.
  for (const Case& c : {
           Case{{{"name", "X"}, {"price", 5}, {"item_code", "T1"}}, "UNIQUE constraint failed: products.item_code"},
           Case{{{"name", "X"}, {"price", 5}, {"sku", "TEA"}}, "UNIQUE constraint failed: products.sku"},
           Case{{{"name", "X"}, {"price", 5}, {"barcode", "111"}}, "UNIQUE constraint failed: products.barcode"},
           // A deleted product keeps its codes, the empty text among them.
           Case{{{"name", "X"}, {"price", 5}, {"barcode", "222"}}, "UNIQUE constraint failed: products.barcode"},
           Case{{{"name", "X"}, {"price", 5}, {"item_code", ""}}, "UNIQUE constraint failed: products.item_code"},
           Case{{{"name", "X"}, {"price", 5}, {"category_id", 999}}, "FOREIGN KEY constraint failed"},
       }) {
    EXPECT_EQ(refused("products_create", json{{"data", c.data}}.dump()), c.error) << c.data.dump();
  }
  // Only the two products made at the top of the test are there: the eleven refused calls left no
  // row behind.
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM products"), 2);
  // Nothing else is checked; codes left out may repeat; a deleted category's id is a row.
  add_product({{"name", ""}, {"price", -3}, {"unit", "anything"}, {"tax_regime", "none"}});
  // Three explicit nulls, while the product added just before has none of the codes either. Both
  // must be accepted, which would fail if a missing code were stored as empty text.
  add_product({{"name", "Y"}, {"sku", nullptr}, {"barcode", nullptr}, {"item_code", nullptr}});
  // Deleting a category keeps its row, so the foreign key still holds for its id. Compare the id
  // 999 above, which has no row and is refused.
  add_product({{"name", "Z"}, {"category_id", old_category}});
  // Ids grow with each insert, so the rows after `tea` are the deleted product and the three just
  // added: 1 + 3 = 4.
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM products WHERE id > " + std::to_string(tea)), 4);
}

// An update replaces the whole record and does not merge: a field left out goes back to its
// default. A caller that wants to keep a value has to send it again.
TEST_F(ProductsTest, UpdateOverwritesEveryColumnWithTheSentValueOrTheDefault) {
  const auto grocery = add_category({{"name", "Grocery"}});
  // Each value here differs from the default of its column. A column the update forgot to write
  // would keep its old value and show up in the comparison below.
  const json before = {{"item_code", "A1"},
                       {"name", "Atta 5kg"},
                       {"sku", "AT5"},
                       {"barcode", "890"},
                       {"hsn_code", "1101"},
                       {"category_id", grocery},
                       {"price", 250},
                       {"cost_price", 200},
                       {"gst_rate", 5},
                       {"cess_rate", 1},
                       {"unit", "bag"},
                       {"stock_quantity", 40},
                       {"low_stock_threshold", 4},
                       {"track_inventory", false},
                       {"is_bar", true},
                       {"is_raw_material", true},
                       {"tax_regime", "vat"}};
  const auto id = add_product(before);
  const auto other = add_product({{"name", "Other"}, {"barcode", "777"}});
  // Puts a known old time on both rows. Create and update can fall within the same second, so
  // without it a refreshed timestamp could look the same as an untouched one.
  exec("UPDATE products SET updated_at = '2000-01-01 00:00:00'");
  // Sends just the two required fields. The seventeen writable columns must all be written by this
  // one call, fifteen of them with defaults.
  EXPECT_TRUE(ok("products_update", json{{"id", id}, {"data", {{"name", "Atta"}, {"price", 260}}}}.dump()).is_null());
  auto after = product(id);
  // The category link goes too, and the joined name with it. `is_active` is the one flag not reset
  // by a default: it is not part of the sent data, and it is true because the product was never
  // deleted.
  EXPECT_EQ(after, (json{{"id", id},
                         {"item_code", nullptr},
                         {"name", "Atta"},
                         {"sku", nullptr},
                         {"barcode", nullptr},
                         {"hsn_code", nullptr},
                         {"category_id", nullptr},
                         {"category_name", nullptr},
                         {"price", 260.0},
                         {"cost_price", 0.0},
                         {"gst_rate", 0.0},
                         {"cess_rate", 0.0},
                         {"unit", "pcs"},
                         {"stock_quantity", 0.0},
                         {"low_stock_threshold", 10.0},
                         {"track_inventory", true},
                         {"is_active", true},
                         {"is_bar", false},
                         {"is_raw_material", false},
                         {"tax_regime", "gst"}}));
  EXPECT_NE(scalar_text("SELECT updated_at FROM products WHERE id = " + std::to_string(id)), "2000-01-01 00:00:00");
  // The other product keeps the old time, which shows that the update touches only the row with
  // the given id.
  EXPECT_EQ(scalar_text("SELECT updated_at FROM products WHERE id = " + std::to_string(other)), "2000-01-01 00:00:00");
  // An edit sets the stock directly and writes no movement.
  ok("products_update", json{{"id", id}, {"data", before}}.dump());
  // The stock goes from 0 back to 40 through the edit alone, and the check after it finds the
  // movement table still empty. The movements therefore cannot be added up to reach the stock of
  // an edited product.
  EXPECT_EQ(product(id)["stock_quantity"], 40.0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM inventory_movements"), 0);

  // A deleted product stays deleted through an edit.
  ok("products_delete", json{{"id", id}}.dump());
  // Sends a full, valid record for a deleted product. The write is accepted, but nothing in it can
  // turn the active flag back on.
  ok("products_update", json{{"id", id}, {"data", before}}.dump());
  EXPECT_EQ(product(id)["is_active"], false);

  // Refusals change nothing; an unknown id changes nothing and is no error.
  const std::string row =
      scalar_text("SELECT name || price || updated_at FROM products WHERE id = " + std::to_string(id));
  // The barcode 777 belongs to the other product. The row would otherwise get the new name and
  // price, so the comparison with `row` below shows that a failed update leaves no column half
  // written.
  EXPECT_EQ(
      refused("products_update", json{{"id", id}, {"data", {{"name", "X"}, {"price", 1}, {"barcode", "777"}}}}.dump()),
      "UNIQUE constraint failed: products.barcode");
  EXPECT_EQ(
      refused("products_update", json{{"id", id}, {"data", {{"name", "X"}, {"price", 1}, {"category_id", 99}}}}.dump()),
      "FOREIGN KEY constraint failed");
  // The same two fields are required as on create. An update that sends only the name is refused,
  // since the price has no default to fall back on.
  EXPECT_EQ(refused("products_update", json{{"id", id}, {"data", {{"name", "X"}}}}.dump()),
            "invalid args `data` for command `products_update`: missing field `price`");
  // No row matches, so nothing is written and the reply is still null, the same as for a real
  // update. A caller cannot tell the two apart from the reply.
  EXPECT_TRUE(ok("products_update", json{{"id", 9999}, {"data", {{"name", "Ghost"}, {"price", 1}}}}.dump()).is_null());
  EXPECT_EQ(scalar_text("SELECT name || price || updated_at FROM products WHERE id = " + std::to_string(id)), row);
  // An update with an unknown id must not insert a row in its place.
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM products WHERE name = 'Ghost'"), 0);
}

TEST_F(ProductsTest, DeleteOnlyClearsTheActiveFlag) {
  const auto id = add_product({{"name", "Soap"}, {"stock_quantity", 5}, {"barcode", "55"}});
  // Deleting twice and deleting an unknown id give the same null reply as the first delete, so a
  // caller may repeat the call without harm.
  EXPECT_TRUE(ok("products_delete", json{{"id", id}}.dump()).is_null());
  EXPECT_TRUE(ok("products_delete", json{{"id", id}}.dump()).is_null());
  EXPECT_TRUE(ok("products_delete", R"({"id":9999})").is_null());
  auto gone = product(id);
  EXPECT_EQ(gone["is_active"], false);
  // The row keeps its stock and its barcode. This is why a deleted product still blocks its codes
  // for new ones.
  EXPECT_EQ(gone["stock_quantity"], 5.0);
  EXPECT_EQ(gone["barcode"], "55");
  // The count reads the table directly, where the deleted row is still present.
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM products"), 1);
}

// A small catalogue for the list: names sort binary (capitals first).
class ProductListTest : public ProductsTest {
 protected:
  // Products get the ids 1 to 5 in the order they are added. Later tests use id 1 for "Assam Tea"
  // and id 6 for the next product as literals, so adding or moving a product here means changing
  // those too.
  void SetUp() override {
    ProductsTest::SetUp();
    beverages_ = add_category({{"name", "Beverages"}});
    grocery_ = add_category({{"name", "Grocery"}});
    // Has a value in each of the five searched columns. The barcode holds seven zeros in a row
    // before "11", so a search for "0000001" matches in the middle of the text and not only at its
    // start.
    add_product({{"name", "Assam Tea"},
                 {"sku", "TEA-001"},
                 {"barcode", "8901000000011"},
                 {"item_code", "T1"},
                 {"hsn_code", "0902"},
                 {"category_id", beverages_}});
    add_product({{"name", "basmati rice"}, {"item_code", "R1"}, {"hsn_code", "1006"}, {"category_id", grocery_}});
    // A literal "%" in the name and a literal "_" in the SKU, the two characters that are
    // wildcards in a LIKE pattern.
    add_product({{"name", "Coffee 100%"}, {"sku", "COF_1"}, {"category_id", beverages_}});
    // An empty name and no codes at all: the row that tells "matches anything, even empty text"
    // from "needs at least one character".
    add_product({{"name", ""}});
    const auto old = add_product({{"name", "Old Tea"}, {"category_id", beverages_}});
    ok("products_delete", json{{"id", old}}.dump());
  }
  std::int64_t beverages_ = 0, grocery_ = 0;
};

// Each case is a full argument object with the names it must give, in order. Filters narrow each
// other: "rice" within the beverages finds nothing, although a product of that name exists.
TEST_F(ProductListTest, FiltersAndSearchFollowTheirRules) {
  // The empty name sorts first, and lower-case "basmati rice" comes after all the capitals.
  // Leaving out the filters, sending null and sending an empty object mean the same: active
  // products only.
  const Names active = {"", "Assam Tea", "Coffee 100%", "basmati rice"};
  const Names all = {"", "Assam Tea", "Coffee 100%", "Old Tea", "basmati rice"};
  struct Case {
    json args;
    Names names;
  };
  const auto bev = beverages_;
  // The search text is put between two "%". So "_" needs one character and skips the product with
  // the empty name, while "%" also matches empty text. "a%a" finds "basmati rice" through "asma",
  // and "0_%" finds "Coffee 100%" because the first 0 is followed by another character.
  for (const Case& c : {
           Case{json::object(), active},
           Case{{{"filters", nullptr}}, active},
           Case{{{"filters", json::object()}}, active},
           Case{{{"filters", {{"active_only", true}}}}, active},
           Case{{{"filters", {{"active_only", nullptr}}}}, active},
           Case{{{"filters", {{"active_only", false}}}}, all},
           Case{{{"filters", {{"category_id", bev}}}}, {"Assam Tea", "Coffee 100%"}},
           Case{{{"filters", {{"category_id", bev}, {"active_only", false}}}}, {"Assam Tea", "Coffee 100%", "Old Tea"}},
           Case{{{"filters", {{"category_id", 9999}}}}, {}},
           // An absent search adds nothing; an empty one matches every name, the empty one too.
           Case{{{"filters", {{"search", nullptr}}}}, active},
           Case{{{"filters", {{"search", ""}}}}, active},
           // Any of the five columns, anywhere in the text, ASCII case ignored.
           Case{{{"filters", {{"search", "TEA"}}}}, {"Assam Tea"}},
           Case{{{"filters", {{"search", "tea"}, {"active_only", false}}}}, {"Assam Tea", "Old Tea"}},
           Case{{{"filters", {{"search", "1006"}}}}, {"basmati rice"}},
           Case{{{"filters", {{"search", "0000001"}}}}, {"Assam Tea"}},
           Case{{{"filters", {{"search", "r1"}}}}, {"basmati rice"}},
           Case{{{"filters", {{"search", "cof_"}}}}, {"Coffee 100%"}},
           // "%" and "_" keep their wildcard meaning.
           Case{{{"filters", {{"search", "_"}}}}, {"Assam Tea", "Coffee 100%", "basmati rice"}},
           Case{{{"filters", {{"search", "%"}}}}, active},
           Case{{{"filters", {{"search", "a%a"}}}}, {"Assam Tea", "basmati rice"}},
           Case{{{"filters", {{"search", "0_%"}}}}, {"Assam Tea", "Coffee 100%", "basmati rice"}},
           Case{{{"filters", {{"search", "ASSAM"}, {"category_id", bev}}}}, {"Assam Tea"}},
           Case{{{"filters", {{"search", "rice"}, {"category_id", bev}}}}, {}},
           Case{{{"filters", {{"search", "no such thing"}}}}, {}},
       }) {
    EXPECT_EQ(names(c.args.dump()), c.names) << c.args.dump();
  }
  // The message names the argument `filters` first and the field inside it last, so a bad nested
  // value can be traced to its key.
  EXPECT_EQ(refused("products_get_all", R"({"filters":{"search":5}})"),
            "invalid args `filters` for command `products_get_all`: invalid type: integer `5`, expected a string for "
            "field `search`");
  // A row of the list has as many fields as a product read by its id; the list is no shortened
  // form.
  for (const auto& p : list("{}")) EXPECT_EQ(p.size(), kProductKeys.size());
}

// A list in pages: any limit and offset cut the one order (name, then id), so pages
// joined are the list, and the count is its length.
class ProductPagesTest : public ProductsTest {
 protected:
  // Makes 13 products, 10 of them active. The mix is chosen for ties and for ids that do not
  // follow the names, because pages only go wrong where the order is not already settled by
  // insertion.
  void SetUp() override {
    ProductsTest::SetUp();
    tea_ = add_category({{"name", "Tea"}});
    // Equal names, some inactive, in and out of the category, codes that a search finds.
    for (int i = 0; i < 4; ++i)
      add_product({{"name", "Chai"}, {"sku", "CH-" + std::to_string(i)}, {"category_id", tea_}});
    add_product({{"name", "Assam Tea"}, {"barcode", "8901000000011"}, {"category_id", tea_}});
    // Found by a search for "tea" through its item code alone; neither its name nor a category
    // connects it with tea.
    add_product({{"name", "Basmati"}, {"item_code", "TEA-NOT"}});
    add_product({{"name", "Chai Masala Base"}, {"is_raw_material", true}, {"category_id", tea_}});
    // `i % 2` gives the names "Zeera 0", "Zeera 1", "Zeera 0". The third product therefore sorts
    // before the second although its id is higher.
    for (int i = 0; i < 3; ++i) add_product({{"name", "Zeera " + std::to_string(i % 2)}, {"hsn_code", "0909"}});
    for (const char* name : {"Chai", "Old Tea", "Zeera 0"}) {
      const auto id = add_product({{"name", name}, {"category_id", tea_}});
      ok("products_delete", json{{"id", id}}.dump());
    }
  }
  // Wraps the filters into the argument object and returns ids, since equal names could not show
  // which of the rows a page holds.
  std::vector<json> ids(json filters) { return column(list(json{{"filters", filters}}.dump()), "id"); }
  std::int64_t tea_ = 0;
};

TEST_F(ProductPagesTest, PagesJoinedAreTheListAndTheCountItsLength) {
  const std::vector<json> filter_sets = {
      json::object(),
      {{"active_only", false}},
      {{"category_id", tea_}},
      {{"category_id", tea_}, {"active_only", false}},
      {{"search", "tea"}},
      {{"search", "tea"}, {"active_only", false}},
      {{"search", "ch"}},  // under three characters: the plain scan
      {{"search", "zeera"}, {"active_only", false}},
      {{"search", "nothing like it"}},
      {{"is_raw_material", false}},
      {{"is_raw_material", false}, {"search", "chai"}, {"category_id", tea_}},
  };
  // The unpaged list is the yardstick for each set of filters: the count, the joined pages and the
  // single cuts are all compared with it.
  for (const auto& filters : filter_sets) {
    const auto whole = ids(filters);
    EXPECT_EQ(ok("products_count", json{{"filters", filters}}.dump()), json(whole.size())) << filters.dump();
    for (int limit : {1, 2, 3, 5, 100}) {
      std::vector<json> joined;
      // Runs up to and including the length. With 10 rows and a limit of 5 the offsets are 0, 5
      // and 10, so the page just past the end is asked for as well and must be empty, not an
      // error. An empty list still gets one request.
      for (int offset = 0; offset <= static_cast<int>(whole.size()); offset += limit) {
        json paged = filters;
        paged["limit"] = limit;
        paged["offset"] = offset;
        const auto page = ids(paged);
        // Caught here on its own, a page that is too long is easier to find than in the joined
        // list, which would merely differ.
        EXPECT_LE(page.size(), static_cast<std::size_t>(limit)) << paged.dump();
        joined.insert(joined.end(), page.begin(), page.end());
      }
      // Holds only if the order is total. If rows with equal names could swap between two calls,
      // one might appear on two pages and another on none.
      EXPECT_EQ(joined, whole) << filters.dump() << " limit " << limit;
    }
    // A limit alone is the first page, an offset alone the rest of the list.
    for (int cut : {0, 1, 4, 50}) {
      // Keeps the iterators below inside the list: a cut of 50 on 10 rows becomes 10, so the first
      // page is the whole list and the rest is empty.
      const auto at = std::min<std::size_t>(cut, whole.size());
      json first = filters, rest = filters;
      // A cut of 0 is tried only as an offset, where it means the whole list. As a limit, 0 is
      // refused.
      if (cut > 0) first["limit"] = cut;
      rest["offset"] = cut;
      if (cut > 0) {
        EXPECT_EQ(ids(first), std::vector<json>(whole.begin(), whole.begin() + at)) << first.dump();
      }
      EXPECT_EQ(ids(rest), std::vector<json>(whole.begin() + at, whole.end())) << rest.dump();
    }
    // Null keys change nothing, and the count looks at neither.
    json nulls = filters;
    nulls["limit"] = nullptr;
    nulls["offset"] = nullptr;
    EXPECT_EQ(ids(nulls), whole) << nulls.dump();
    json paged = filters;
    // One row from the third on, yet the count must still give the full length, so a caller can
    // pass the filters of the current page unchanged to learn the total.
    paged["limit"] = 1;
    paged["offset"] = 2;
    EXPECT_EQ(ok("products_count", json{{"filters", paged}}.dump()), json(whole.size())) << paged.dump();
  }
  // Equal names come in the order of their ids.
  std::vector<json> chai;
  // The search also brings "Chai Masala Base", so the rows are narrowed to the exact name.
  for (const auto& p : list(R"({"filters":{"search":"chai","active_only":false}})"))
    if (p["name"] == "Chai") chai.push_back(p["id"]);
  // Four active ones and the deleted one, which `active_only` set to false lets in.
  EXPECT_EQ(chai.size(), 5u);
  EXPECT_TRUE(std::is_sorted(chai.begin(), chai.end())) << json(chai).dump();
  // Without any arguments the count covers the same products as the list does with no filters: the
  // active ones.
  EXPECT_EQ(ok("products_count"), json(ids(json::object()).size()));
  // Saleable only leaves out the raw material, and only it.
  auto saleable = ids(json::object());
  // There is exactly one raw material in this catalogue, so a single id read from the table is
  // enough to take out of the full list.
  saleable.erase(std::remove(saleable.begin(), saleable.end(),
                             json(scalar_int("SELECT id FROM products WHERE is_raw_material = 1"))),
                 saleable.end());
  EXPECT_EQ(ids({{"is_raw_material", false}}), saleable);
  // Null means that the filter is not set, which differs from false: the raw material stays in.
  EXPECT_EQ(ids({{"is_raw_material", nullptr}}), ids(json::object()));
}

// Limits start at 1 and offsets at 0. Each is checked whether or not the other is present, and a
// value out of range is refused, not moved to the nearest allowed one.
TEST_F(ProductPagesTest, ABadPageIsRefusedByName) {
  struct Case {
    const char* filters;
    const char* reason;
  };
  // The filters are kept as raw JSON text so that each value reaches the command exactly as
  // written, such as "10" in quotes or 1.5.
  for (const Case& c : {
           Case{R"({"limit":0})", "invalid value: integer `0`, expected at least 1 for field `limit`"},
           Case{R"({"limit":-5,"offset":0})", "invalid value: integer `-5`, expected at least 1 for field `limit`"},
           Case{R"({"limit":10,"offset":-1})", "invalid value: integer `-1`, expected at least 0 for field `offset`"},
           Case{R"({"offset":-1})", "invalid value: integer `-1`, expected at least 0 for field `offset`"},
           Case{R"({"limit":"10"})", "invalid type: string \"10\", expected i64 for field `limit`"},
           Case{R"({"offset":1.5})", "invalid type: floating point `1.5`, expected i64 for field `offset`"},
       }) {
    EXPECT_EQ(refused("products_get_all", std::string(R"({"filters":)") + c.filters + "}"),
              std::string("invalid args `filters` for command `products_get_all`: ") + c.reason)
        << c.filters;
  }
}

// A value of the wrong storage type fails the whole call. The row is neither skipped nor filled
// with a default, so the list cannot silently come out shorter or with wrong amounts.
TEST_F(ProductListTest, ARowThatCannotBeReadFailsTheListAndTheLookUp) {
  const Names all = names("{}");
  struct Case {
    const char* update;
    const char* error;
  };
  // SQLite lets a column hold values of another type: text that is no number, a fraction that fits
  // no integer and a blob are stored as they are. That is why plain updates can produce such rows.
  for (const Case& c : {
           Case{"UPDATE products SET price = 'free' WHERE name = 'Assam Tea'",
                "A stored row cannot be read: column price holds text where a number belongs"},
           Case{"UPDATE products SET is_bar = 1.5 WHERE name = 'Assam Tea'",
                "A stored row cannot be read: column is_bar holds a number with a fraction where a whole number "
                "belongs"},
           Case{"UPDATE products SET unit = CAST('pcs' AS BLOB) WHERE name = 'Assam Tea'",
                "A stored row cannot be read: column unit holds a blob where text belongs"},
       }) {
    // Saves the three columns before one of them is spoiled, so each case starts from a sound row
    // and its error can only come from its own update. Id 1 is "Assam Tea", the row the updates
    // pick by name.
    exec("CREATE TABLE kept AS SELECT price, is_bar, unit FROM products WHERE id = 1");
    exec(c.update);
    EXPECT_EQ(refused("products_get_all"), c.error) << c.update;
    // The lookup must report the same text as the list, naming the column and what it holds.
    EXPECT_EQ(refused("products_get_by_id", R"({"id":1})"), c.error) << c.update;
    // Puts back all three columns whichever was changed, then drops the table, since the next
    // round creates it again under the same name.
    exec(
        "UPDATE products SET (price, is_bar, unit) = (SELECT price, is_bar, unit FROM kept) WHERE id = 1; "
        "DROP TABLE kept");
  }
  // The same names in the same order show that the failures came from the stored values alone and
  // that nothing was left broken.
  EXPECT_EQ(names("{}"), all);
}

// Unlike the list search this is an exact comparison: case counts, blanks are not trimmed and "%"
// is an ordinary character. The first three cases show that one input is tried against both the
// barcode and the item code.
TEST_F(ProductListTest, BarcodeLookupMatchesTheBarcodeOrItemCodeExactly) {
  struct Case {
    const char* code;
    json name;
  };
  // The empty code finds nothing although one product has neither code: its columns are null, and
  // null does not equal empty text.
  for (const Case& c : {
           Case{"8901000000011", "Assam Tea"},
           Case{"T1", "Assam Tea"},
           Case{"R1", "basmati rice"},
           Case{"r1", nullptr},
           Case{" 8901000000011", nullptr},
           Case{"8901000000011 ", nullptr},
           Case{"TEA-001", nullptr},  // not the SKU
           Case{"890%", nullptr},
           Case{"", nullptr},
       }) {
    auto found = by_barcode(c.code);
    // Turns "not found" into a null name, so hits and misses fit in one table.
    EXPECT_EQ(found.is_null() ? json(nullptr) : found["name"], c.name) << c.code;
  }
  add_product({{"name", "Retired"}, {"barcode", "4000"}});
  // The sixth product, following the five from `SetUp`. Its barcode is still stored, but a deleted
  // product must not be found by it.
  ok("products_delete", R"({"id":6})");
  EXPECT_EQ(by_barcode("4000"), nullptr);
  // Found by its item code and not its barcode, the product still comes as the full record in the
  // usual field order.
  EXPECT_EQ(keys_of(ok_ordered("products_get_by_barcode", R"({"barcode":"T1"})")), kProductKeys);
}

// The products are laid out so that each rule decides a case of its own: the column that matches,
// the order, the limit of ten, and the two kinds of product left out.
TEST_F(ProductsTest, CodeSearchIsAPrefixOfTheThreeCodesForSaleableActiveProducts) {
  // Gives A01 to A12, more than the ten a reply may hold. The leading zero makes text order agree
  // with number order.
  for (int i = 1; i <= 12; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "A%02d", i);
    add_product({{"name", std::string("Item ") + code}, {"item_code", code}});
  }
  // A lower-case code that the search for "a" and "a-" must find, and a null item code, which
  // SQLite sorts before any text.
  add_product({{"name", "Sku only"}, {"sku", "a-sku"}});
  add_product({{"name", "By barcode"}, {"item_code", "Z9"}, {"barcode", "A-900"}});
  // Its code and the deleted product's A000 would sort ahead of A01. If either exclusion were
  // missing, they would appear near the top of the results for "a".
  add_product({{"name", "Flour (raw)"}, {"item_code", "A00"}, {"is_raw_material", true}});
  const auto gone = add_product({{"name", "Gone"}, {"item_code", "A000"}});
  ok("products_delete", json{{"id", gone}}.dump());
  // With all three codes null there is nothing to match, so even the empty search, which accepts
  // any code, leaves it out.
  add_product({{"name", "No codes"}});
  add_product({{"name", "Bread"}, {"item_code", "B1"}, {"barcode", "A-B1"}});

  struct Case {
    const char* code;
    Names names;
  };
  // Matches are sorted by item code even when another column matched: "a-" finds "Bread" and "By
  // barcode" through their barcodes and orders them by B1 and Z9. "%" and "_" stay wildcards, so
  // "%9" matches a 9 anywhere and "A_1" skips A10.
  for (const Case& c : {
           // Products without an item code sort first; at most ten.
           Case{"a",
                {"Sku only", "Item A01", "Item A02", "Item A03", "Item A04", "Item A05", "Item A06", "Item A07",
                 "Item A08", "Item A09"}},
           Case{"",
                {"Sku only", "Item A01", "Item A02", "Item A03", "Item A04", "Item A05", "Item A06", "Item A07",
                 "Item A08", "Item A09"}},
           Case{"A1", {"Item A10", "Item A11", "Item A12"}},
           Case{"a-", {"Sku only", "Bread", "By barcode"}},
           Case{"A_1", {"Item A01", "Item A11"}},
           Case{"%9", {"Item A09", "By barcode"}},
           Case{"A00", {}},  // the raw material and the deleted product
           Case{"Item", {}},  // names are not codes
           Case{"B1", {"Bread"}},
       }) {
    EXPECT_EQ(codes(c.code), c.names) << c.code;
  }
}

// Compares the command with a plain query over the same rows, so the way it searches may change as
// long as the answers do not. In the generated rows each 50th product is deleted and each 97th is
// a raw material, which makes C0050 and C0097 searches with no result.
TEST_F(ProductsTest, CodeSearchOnALargeCatalogueGivesTheFirstTenMatchesInItemCodeOrder) {
  // 1,500 products: every barcode starts alike, the late ones carry their own SKUs, a few
  // have no item code; some are deleted, some are raw materials.
  exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) "
      "INSERT INTO products (item_code, name, sku, barcode, price, is_active, is_raw_material) "
      "SELECT printf('C%04d', i), 'Item ' || i, CASE WHEN i > 1200 THEN printf('LATE-%04d', i) WHEN i % 3 = 0 THEN "
      "printf('sku-%04d', i) END, printf('890%010d', i * 7), 10, i % 50 != 0, i % 97 = 0 FROM n");
  // Three products without an item code, reachable only by SKU or barcode. They sort before the
  // 1,500 others, so the empty search must give these three and then C0001 to C0007.
  exec(
      "INSERT INTO products (name, sku, barcode, price) VALUES ('Loose A', 'LATE-A', '5550001', 1), "
      "('Loose B', NULL, '5550002', 1), ('Loose C', 'c-loose', NULL, 1)");
  // States the rule in its simplest form: active, not a raw material, and any of the three codes
  // starting with the text. `?1` is bound once and used three times. `COALESCE` turns a missing
  // item code into empty text so that it can be compared below.
  const std::string reference =
      "SELECT p.id, COALESCE(p.item_code, '') FROM products p WHERE p.is_active = 1 AND p.is_raw_material = 0 AND "
      "(p.item_code LIKE ?1 OR p.barcode LIKE ?1 OR p.sku LIKE ?1) ORDER BY p.item_code LIMIT 10";
  for (const char* code :
       {"",     "8",     "890",  "8900000", "89000001", "8900000104", "C",      "c0",    "C1",     "C14",
        "C149", "C1500", "C150", "late",    "LATE-14",  "late-1499",  "LATE-A", "sku-0", "SKU-12", "555",
        "c-",   "%5",    "_9",   "%0003",   "C0050",    "C0097",      "Item",   "zz"}) {
    auto conn = raw();
    SQLite::Statement q(conn, reference);
    // Only the closing "%" is added. Wildcards in the code itself are not escaped, so "%5" and
    // "_9" behave as patterns in the reference too.
    q.bind(1, std::string(code) + "%");
    Values ids, item_codes;
    while (q.executeStep()) {
      ids.push_back(q.getColumn(0).getInt64());
      item_codes.push_back(q.getColumn(1).getString());
    }
    const json found = ok("products_search_by_code", json{{"code", code}}.dump());
    Values found_ids, found_codes;
    for (const auto& p : found) {
      found_ids.push_back(p["id"]);
      found_codes.push_back(p["item_code"].is_null() ? json("") : p["item_code"]);
    }
    // The sequence of item codes is compared in order, which checks the sorting. Missing ones
    // count as empty text on both sides.
    EXPECT_EQ(found_codes, item_codes) << code;
    // The query does not settle the order of rows that share a null item code: "555" finds both
    // "Loose A" and "Loose B", in either order. Sorting the ids checks that the same rows were
    // found without relying on that. At most three rows tie and they come first, so the limit of
    // ten never cuts through them.
    std::sort(ids.begin(), ids.end());
    std::sort(found_ids.begin(), found_ids.end());
    EXPECT_EQ(found_ids, ids) << code;  // products without an item code tie among themselves
  }
}

// ---- categories ------------------------------------------------------------------------

TEST_F(ProductsTest, CategoriesListActiveOnesBySortOrderThenName) {
  // With no categories the reply is an empty array, not null, so a caller can loop over it without
  // a check.
  EXPECT_EQ(ok("categories_get_all"), json::array());
  const auto snacks = add_category({{"name", "snacks"}, {"sort_order", 1}});
  const auto dairy = add_category({{"name", "Dairy"}, {"sort_order", 1}, {"color", "#fff"}, {"description", "Milk"}});
  const auto bakery = add_category({{"name", "Bakery"}, {"sort_order", 2}});
  const auto frozen = add_category({{"name", "Frozen"}});
  // A sort order of -1 would put it at the very front, where it could not be missed if deleted
  // categories were listed.
  const auto gone = add_category({{"name", "Gone"}, {"sort_order", -1}});
  ok("categories_delete", json{{"id", gone}}.dump());
  auto reply = ok_ordered("categories_get_all");
  // Stops the test here if the length is wrong, because the checks below index into the reply.
  ASSERT_EQ(reply.size(), 4u);
  EXPECT_EQ(keys_of(reply[0]),
            (std::vector<std::string>{"id", "name", "description", "color", "sort_order", "is_active"}));
  // "Frozen" was sent without a sort order and leads with the default 0. "Dairy" and "snacks"
  // share 1 and fall back to their names, although "snacks" was made first.
  EXPECT_EQ(column(plain(reply), "id"), (Names{frozen, dairy, snacks, bakery}));
  EXPECT_EQ(plain(reply[0]), (json{{"id", frozen},
                                   {"name", "Frozen"},
                                   {"description", nullptr},
                                   {"color", nullptr},
                                   {"sort_order", 0},
                                   {"is_active", true}}));
  EXPECT_EQ(plain(reply[1]), (json{{"id", dairy},
                                   {"name", "Dairy"},
                                   {"description", "Milk"},
                                   {"color", "#fff"},
                                   {"sort_order", 1},
                                   {"is_active", true}}));
}

TEST_F(ProductsTest, CategoryWritesOverwriteWithDefaultsAndReportTheEngine) {
  const auto dairy = add_category({{"name", "Dairy"}, {"color", "#fff"}, {"description", "Milk"}, {"sort_order", 4}});
  const auto gone = add_category({{"name", "Gone"}});
  ok("categories_delete", json{{"id", gone}}.dump());
  struct Case {
    const char* command;
    json args;
    const char* error;
  };
  // The name is unique across deleted categories too, so "Gone" cannot be used again by a create
  // or by renaming another category.
  for (const Case& c : {
           Case{"categories_create", {{"data", {{"name", "Gone"}}}}, "UNIQUE constraint failed: categories.name"},
           Case{"categories_create", {{"data", {{"name", "Dairy"}}}}, "UNIQUE constraint failed: categories.name"},
           Case{"categories_create",
                {{"data", {{"color", "#000"}}}},
                "invalid args `data` for command `categories_create`: missing field `name`"},
           Case{"categories_create",
                {{"data", {{"name", "X"}, {"sort_order", 1.5}}}},
                "invalid args `data` for command `categories_create`: invalid type: floating point `1.5`, expected "
                "i64 for field `sort_order`"},
           Case{"categories_update",
                {{"id", dairy}, {"data", {{"name", "Gone"}}}},
                "UNIQUE constraint failed: categories.name"},
       }) {
    EXPECT_EQ(refused(c.command, c.args.dump()), c.error) << c.args.dump();
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM categories"), 2);

  // As with products, an update writes the whole record: colour, description and the sort order of
  // 4 were not sent and return to null, null and 0.
  EXPECT_TRUE(ok("categories_update", json{{"id", dairy}, {"data", {{"name", "Milk & Curd"}}}}.dump()).is_null());
  EXPECT_EQ(ok("categories_get_all"), (json{{{"id", dairy},
                                             {"name", "Milk & Curd"},
                                             {"description", nullptr},
                                             {"color", nullptr},
                                             {"sort_order", 0},
                                             {"is_active", true}}}));
  // An update never brings a deleted category back; an unknown id is no error.
  EXPECT_TRUE(ok("categories_update", json{{"id", gone}, {"data", {{"name", "Back"}}}}.dump()).is_null());
  EXPECT_TRUE(ok("categories_update", R"({"id":999,"data":{"name":"Ghost"}})").is_null());
  EXPECT_TRUE(ok("categories_delete", R"({"id":999})").is_null());
  EXPECT_EQ(ok("categories_get_all").size(), 1u);
  // The name did change to "Back" while the flag stayed 0. Edits do reach a deleted category; they
  // just cannot make it active.
  EXPECT_EQ(scalar_text("SELECT name || is_active FROM categories WHERE id = " + std::to_string(gone)), "Back0");
}

// The category row stays in the table, so the foreign key would not clear the links. The delete
// has to do it as a step of its own.
TEST_F(ProductsTest, DeletingACategoryLeavesItsProductsUncategorised) {
  const auto tea = add_category({{"name", "Tea"}});
  const auto snacks = add_category({{"name", "Snacks"}});
  const auto assam = add_product({{"name", "Assam"}, {"category_id", tea}, {"stock_quantity", 3}});
  const auto old = add_product({{"name", "Old Darjeeling"}, {"category_id", tea}});
  // A deleted product in the same category, to show that the detaching does not stop at the active
  // ones.
  ok("products_delete", json{{"id", old}}.dump());
  const auto chips = add_product({{"name", "Chips"}, {"category_id", snacks}});
  // The old time makes it visible which products the category's deletion writes to: the two in
  // "Tea" get a new one, the one in "Snacks" keeps this one.
  exec("UPDATE products SET updated_at = '2000-01-01 00:00:00'");

  EXPECT_TRUE(ok("categories_delete", json{{"id", tea}}.dump()).is_null());
  for (auto id : {assam, old}) {
    auto p = product(id);
    EXPECT_EQ(p["category_id"], nullptr) << id;
    EXPECT_EQ(p["category_name"], nullptr) << id;
    EXPECT_NE(scalar_text("SELECT updated_at FROM products WHERE id = " + std::to_string(id)), "2000-01-01 00:00:00");
  }
  // Only the link and the time change; the stock of 3 is left alone.
  EXPECT_EQ(product(assam)["stock_quantity"], 3.0);
  EXPECT_EQ(product(chips)["category_name"], "Snacks");
  EXPECT_EQ(scalar_text("SELECT updated_at FROM products WHERE id = " + std::to_string(chips)), "2000-01-01 00:00:00");
  // Deleted products are let in here as well, so an empty result means that no product at all
  // still points to the category.
  EXPECT_EQ(names(json{{"filters", {{"category_id", tea}, {"active_only", false}}}}.dump()), Names{});
  EXPECT_EQ(column(ok("categories_get_all"), "name"), (Names{"Snacks"}));
}

// Deleting a category takes two writes, detaching the products and clearing its own flag. They
// must succeed or fail together, whichever comes first.
TEST_F(ProductsTest, ACategoryDeleteThatCannotDetachItsProductsDeletesNothing) {
  const auto snacks = add_category({{"name", "Snacks"}});
  const auto chips = add_product({{"name", "Chips"}, {"category_id", snacks}});
  // The trigger makes just the detaching step fail, as it fires only on an update that sets
  // `category_id`. It is created after the product, and its message is what the command must
  // report.
  exec(
      "CREATE TRIGGER keep_category BEFORE UPDATE OF category_id ON products "
      "BEGIN SELECT RAISE(ABORT, 'products keep their category'); END");
  EXPECT_EQ(refused("categories_delete", json{{"id", snacks}}.dump()), "products keep their category");
  // The category is still listed as active and, below, the product still points to it, so neither
  // half of the delete remains.
  EXPECT_EQ(column(ok("categories_get_all"), "name"), (Names{"Snacks"}));
  EXPECT_EQ(product(chips)["category_id"], snacks);
}

}  // namespace
}  // namespace ostrivel::testing
