// Replies written straight to text, as the bridges send them, against the text of the
// reply's tree: the same bytes for awkward values, for the product list, for every
// command, and through the browser bridge.
#include <httplib.h>

#include <limits>
#include <thread>

#include "catalogue_support.hpp"
#include "commands/products.hpp"
#include "core/rows.hpp"
#include "web/server.hpp"

namespace ostrivel::testing {
namespace {

using commands::Product;

// The text the tree gives, which is what both bridges sent before replies were written directly.
template <class T>
std::string tree_text(const T& value) {
  return reply_text(to_json_value(value));
}

const std::string kInvalidUtf8[] = {
    std::string("Ra") + char(0xFF) + char(0xFE) + "vi",  // bytes never in UTF-8
    "\xC0\xAF",  // overlong
    "\xED\xA0\x80 surrogate",  // a surrogate
    "cut short \xE2\x82",  // a sequence cut off at the end
    "\xE2\x82"
    "A",  // cut off before a letter
    "\x80 lone",  // a continuation byte on its own
};

TEST(WrittenReply, AwkwardValuesComeOutAsTheTreeWritesThem) {
  std::vector<Product> products;
  auto add = [&](Product p) { products.push_back(std::move(p)); };
  Product plain_one;
  plain_one.id = 1;
  plain_one.name = "Salt 1kg";
  plain_one.unit = "pcs";
  plain_one.tax_regime = "gst";
  add(plain_one);  // nulls for every optional field, zeros, false flags

  const std::vector<std::string> texts = {
      "",
      "say \"cheese\"",
      "back\\slash and /slash",
      std::string("tab\there, nl\nthere, cr\r, nul ") + '\0' + " inside",
      "\x01\x02\x1F\x7F bell\b feed\f",
      "\u20B9 150 \xF0\x9F\x8D\xB5 chai \xE0\xA4\xA6\xE0\xA4\xBE\xE0\xA4\xB2",  // rupee, emoji, Devanagari
      "\u2028 line and paragraph \u2029 separators",
  };
  std::int64_t id = 2;
  for (const auto& t : texts) {
    Product p = plain_one;
    p.id = id++;
    p.name = t;
    p.item_code = t;
    p.category_name = t;
    add(p);
  }
  for (const auto& bad : kInvalidUtf8) {
    Product p = plain_one;
    p.id = id++;
    p.name = bad;
    p.sku = bad;
    add(p);
  }
  const std::vector<double> numbers = {0.1,
                                       0.2 + 0.1,
                                       1e21,
                                       1e22,
                                       -1e-7,
                                       5e-324,
                                       1.7976931348623157e308,
                                       -0.0,
                                       100.0,
                                       28.5,
                                       1.0 / 3,
                                       123456789012345678.0,
                                       std::numeric_limits<double>::infinity(),
                                       -std::numeric_limits<double>::infinity(),
                                       std::numeric_limits<double>::quiet_NaN()};
  for (double n : numbers) {
    Product p = plain_one;
    p.id = id++;
    p.price = n;
    p.stock_quantity = -n;
    add(p);
  }
  for (std::int64_t n : {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(),
                         std::int64_t{0}, std::int64_t{-1}}) {
    Product p = plain_one;
    p.id = n;
    p.category_id = n;
    p.track_inventory = p.is_active = p.is_bar = p.is_raw_material = true;
    add(p);
  }

  for (const auto& p : products) EXPECT_EQ(to_json_text(p), tree_text(p)) << tree_text(p);
  EXPECT_EQ(to_json_text(products), tree_text(products));
  EXPECT_EQ(to_json_text(std::vector<Product>{}), "[]");
  EXPECT_EQ(to_json_text(std::optional<Product>{}), "null");
  EXPECT_EQ(to_json_text(std::optional<Product>{products[1]}), tree_text(products[1]));
  for (const auto& bad : kInvalidUtf8) EXPECT_EQ(to_json_text(bad), tree_text(bad));
  // The values a body builds itself keep the order they had (sorted keys for a `json`).
  const json built = {{"zeta", 1}, {"alpha", {1.5, "two\"", nullptr}}, {"mid", {{"b", false}, {"a", kInvalidUtf8[0]}}}};
  EXPECT_EQ(to_json_text(built), tree_text(built));
  const TextMap map = {{"b", "x\ny"}, {"a", "\xF0\x9F\x98\x80"}};
  EXPECT_EQ(to_json_text(map), tree_text(map));
  EXPECT_EQ(to_json_text(Null{}), "null");
}

class WrittenReplyTest : public CatalogueTest {
 protected:
  // Both forms of one call, the tree's first.
  std::pair<std::string, std::string> both(const std::string& name, const json& args) {
    const CommandReply tree = invoke_command(command_table(), db(), name, args);
    const CommandReply written = invoke_command_written(command_table(), db(), name, args);
    EXPECT_EQ(tree.ok, written.ok) << name << " " << args.dump();
    return {reply_text(tree.value), reply_value_text(written)};
  }
  // Products holding awkward values, written behind the commands' back as an outside
  // writer or an old file might have left them.
  void store_awkward_products() {
    const auto cat = add_category({{"name", "Odd \"quoted\" \\ category"}});
    auto conn = raw();
    SQLite::Statement insert(conn,
                             "INSERT INTO products (item_code, name, sku, barcode, hsn_code, category_id, price, "
                             "cost_price, stock_quantity, low_stock_threshold, is_active) "
                             "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
    struct Row {
      std::optional<std::string> code;
      std::string name;
      double price;
      double stock;
    };
    const std::vector<Row> rows = {
        {"Q1", "say \"cheese\" \\ back", 0.1, 1e21},
        {std::nullopt, std::string("ctl \x01\t\n\r ") + '\0' + " nul", 0.2 + 0.1, -1e-7},
        {"EMO", "\xF0\x9F\x8D\xB5 chai \u20B9", 1e300, 5e-324},
        {"BIG", "big numbers", 123456789012345678.0, -0.0},
        {"INF", "not finite", std::numeric_limits<double>::infinity(), 28.0},
    };
    for (const auto& r : rows) {
      insert.reset();
      bind_optional(insert, 1, r.code);
      insert.bind(2, r.name);
      insert.bind(3, r.code ? "S-" + *r.code : std::string("S-none"));
      insert.bind(4);
      insert.bind(5, "22\"02");
      insert.bind(6, cat);
      insert.bind(7, r.price);
      insert.bind(8, r.price / 3);
      insert.bind(9, r.stock);
      insert.bind(10, 10.0);
      insert.bind(11, 1);
      insert.exec();
    }
  }
  // A row whose name is not UTF-8: the reader refuses it in both forms alike.
  void store_unreadable_product() {
    auto conn = raw();
    SQLite::Statement bad(conn, "INSERT INTO products (name, price) VALUES (?1, 1)");
    bad.bind(1, kInvalidUtf8[0]);
    bad.exec();
  }
};

TEST_F(WrittenReplyTest, ProductListsAndLookupsAreWrittenByteForByteAsBefore) {
  store_awkward_products();
  add_product({{"name", "Plain Tea 250g"}, {"barcode", "8901234567890"}, {"price", 120.5}});
  const std::vector<json> calls = {
      json::object(),
      {{"filters", {{"active_only", false}}}},
      {{"filters", {{"search", "\""}}}},
      {{"filters", {{"search", "tea"}}}},
      {{"filters", {{"search", "zzz-nothing"}}}},
  };
  for (const auto& args : calls) {
    const auto [tree, written] = both("products_get_all", args);
    EXPECT_EQ(written, tree) << args.dump();
  }
  // The awkward values are there to be compared.
  const std::string all = both("products_get_all", json::object()).second;
  for (const char* part :
       {R"(say \"cheese\" \\ back)", R"(ctl \u0001\t\n\r \u0000 nul)", "\xF0\x9F\x8D\xB5 chai", "1e+21", "-1e-07",
        "5e-324", "1e+300", "1.2345678901234568e+17", R"("price":null)", "0.30000000000000004"})
    EXPECT_NE(all.find(part), std::string::npos) << part;
  for (std::int64_t id = 1; id <= 8; ++id) {
    const auto [tree, written] = both("products_get_by_id", {{"id", id}});
    EXPECT_EQ(written, tree) << id;
  }
  const auto [tree, written] = both("products_search_by_code", {{"code", "s-"}});
  EXPECT_EQ(written, tree);
  store_unreadable_product();
  const auto [refusal_tree, refusal_written] = both("products_get_all", json::object());
  EXPECT_EQ(refusal_written, refusal_tree);
  EXPECT_EQ(json::parse(refusal_written), "A stored row cannot be read: column name holds text that is not UTF-8");
}

TEST_F(WrittenReplyTest, EveryCommandAnswersTheSameTextInBothForms) {
  store_awkward_products();
  store_unreadable_product();
  // Without arguments most commands refuse, the rest list or read what is there; both
  // forms run on the same rows. A name that is not UTF-8 comes back inside the error.
  for (const auto& entry : command_table().entries()) {
    const auto [tree, written] = both(entry.name, json::object());
    EXPECT_EQ(written, tree) << entry.name;
  }
  const auto [tree, written] = both(std::string("products_") + char(0xFF), json::object());
  EXPECT_EQ(written, tree);
  EXPECT_EQ(json::parse(written), "Command products_\xEF\xBF\xBD not found");
}

TEST_F(WrittenReplyTest, TheBrowserBridgeSendsTheWrittenText) {
  store_awkward_products();
  web::Server server(command_table(), db());
  const int port = server.bind(0);
  ASSERT_GT(port, 0);
  std::thread serving([&] { server.serve(); });
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(10);
  const httplib::Headers origin{{"Origin", "http://127.0.0.1:" + std::to_string(port)},
                                {"Accept-Encoding", "identity"}};
  auto res =
      client.Post("/invoke/products_get_all", origin, R"({"filters":{"active_only":false}})", "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  const auto tree =
      invoke_command(command_table(), db(), "products_get_all", json{{"filters", {{"active_only", false}}}});
  EXPECT_EQ(res->body, reply_text(tree.value));
  res = client.Post("/invoke/products_get_by_id", origin, R"({"id":"one"})", "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 400);
  EXPECT_EQ(res->body, reply_text(invoke_command(command_table(), db(), "products_get_by_id", {{"id", "one"}}).value));
  server.stop();
  serving.join();
}

}  // namespace
}  // namespace ostrivel::testing
