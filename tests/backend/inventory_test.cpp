// Stock levels, manual adjustments and the movement ledger: the low-stock rule, an
// adjustment standing or falling with its ledger row, and the listing's filters, local
// days and limit.
#include <algorithm>
#include <cctype>
#include <tuple>

#include "catalogue_support.hpp"

namespace ostrivel::testing {
namespace {

using Values = std::vector<json>;

// Adds one user to the catalogue fixture, and helpers that read stock and write ledger rows on a
// raw connection. Expected values therefore do not depend on the commands under test.
class InventoryTest : public CatalogueTest {
 protected:
  // The user has to exist before any adjustment or ledger row is written, because both carry user_
  // and a user id without a row is refused by the foreign key.
  void SetUp() override {
    CatalogueTest::SetUp();
    user_ = add_user("Meena Iyer");
  }
  // Reads the column directly, not through a command. A product without a row gives -999, a level
  // none of the tests expects, so a missing product shows up as a failed comparison.
  double stock(std::int64_t id) {
    auto conn = raw();
    SQLite::Statement q(conn, "SELECT stock_quantity FROM products WHERE id = ?1");
    q.bind(1, id);
    return q.executeStep() ? q.getColumn(0).getDouble() : -999;
  }
  // Builds the object that goes under `data`. Without a reason the key is still sent, holding
  // null, which is not the same as leaving it out.
  json adjustment(std::int64_t product, const char* type, double change, json reason = nullptr) {
    return {{"product_id", product},
            {"adjustment_type", type},
            {"quantity_change", change},
            {"reason", reason},
            {"user_id", user_}};
  }
  // The filters stand at the top level of the arguments, unlike an adjustment, which is wrapped in
  // `data`.
  json movements(const json& args) { return ok("inventory_get_movements", args.dump()); }
  // A ledger row written straight into the table at a given UTC time.
  void movement_at(std::int64_t product, const char* utc, const char* type = "sale", double change = -1) {
    auto conn = raw();
    SQLite::Statement insert(conn,
                             "INSERT INTO inventory_movements (product_id, type, quantity_change, user_id, created_at) "
                             "VALUES (?1, ?2, ?3, ?4, ?5)");
    insert.bind(1, product);
    insert.bind(2, type);
    insert.bind(3, change);
    insert.bind(4, user_);
    // Binding created_at sets the time by hand, which lets tests place rows on exact seconds and
    // in a known order.
    insert.bind(5, utc);
    insert.exec();
  }
  std::int64_t user_ = 0;
};

// Ghee sits exactly on its threshold (5 of 5) and counts as low, while Atta at 5.5 of 5 does not.
// Curd is low against a threshold of 0 because its stock is -2. The untracked service fee and the
// deleted product appear in neither list, although both have a stock of 0.
TEST_F(InventoryTest, LevelsListActiveTrackedProductsAndLowMeansAtOrBelowTheOwnThreshold) {
  const auto dairy = add_category({{"name", "Dairy"}});
  const auto ghee = add_product({{"name", "Ghee"},
                                 {"sku", "GH1"},
                                 {"stock_quantity", 5},
                                 {"low_stock_threshold", 5},
                                 {"unit", "jar"},
                                 {"category_id", dairy},
                                 {"price", 550},
                                 {"cost_price", 480}});
  const auto atta = add_product({{"name", "Atta"}, {"stock_quantity", 5.5}, {"low_stock_threshold", 5}});
  const auto curd = add_product({{"name", "curd"}, {"stock_quantity", -2}, {"low_stock_threshold", 0}});
  const auto bread = add_product({{"name", "Bread"}, {"stock_quantity", 100}});
  add_product({{"name", "Service fee"}, {"stock_quantity", 0}, {"track_inventory", false}});
  const auto gone = add_product({{"name", "Gone"}, {"stock_quantity", 0}});
  ok("products_delete", json{{"id", gone}}.dump());

  // The order is by name in byte order, where capitals come before small letters. That is why
  // "curd" follows "Ghee" and does not stand between "Bread" and "Ghee".
  const Values all = {atta, bread, ghee, curd};
  const Values low = {ghee, curd};
  struct Case {
    const char* command;
    const char* args;
    Values ids;
  };
  for (const Case& c :
       {Case{"inventory_get_levels", "{}", all}, Case{"inventory_get_levels", R"({"lowStockOnly":null})", all},
        Case{"inventory_get_levels", R"({"lowStockOnly":false})", all},
        Case{"inventory_get_levels", R"({"lowStockOnly":true})", low}, Case{"inventory_get_low_stock", "{}", low}}) {
    EXPECT_EQ(column(ok(c.command, c.args), "id"), c.ids) << c.command << " " << c.args;
  }
  auto reply = ok_ordered("inventory_get_low_stock");
  ASSERT_EQ(reply.size(), 2u);
  EXPECT_EQ(keys_of(reply[0]), (std::vector<std::string>{"id", "name", "sku", "stock_quantity", "low_stock_threshold",
                                                         "unit", "category_name", "price", "cost_price"}));
  EXPECT_EQ(plain(reply[0]), (json{{"id", ghee},
                                   {"name", "Ghee"},
                                   {"sku", "GH1"},
                                   {"stock_quantity", 5.0},
                                   {"low_stock_threshold", 5.0},
                                   {"unit", "jar"},
                                   {"category_name", "Dairy"},
                                   {"price", 550.0},
                                   {"cost_price", 480.0}}));
  // The second low row is the curd, added without category or SKU. It must still be listed, with
  // both keys present and null.
  EXPECT_EQ(plain(reply[1])["category_name"], nullptr);
  EXPECT_EQ(plain(reply[1])["sku"], nullptr);
  // A row that cannot be read fails the list rather than shortening it.
  exec("UPDATE products SET cost_price = 'n/a' WHERE id = " + std::to_string(bread));
  // SQLite keeps text that is no number as text even in a numeric column, so the bad value really
  // is stored. Bread is not low, hence the check goes through the full list.
  EXPECT_EQ(refused("inventory_get_levels"),
            "A stored row cannot be read: column cost_price holds text where a number belongs");
}

// Stocks run from 0 to 6 against a threshold of 3. Rows 0, 3 and 6 are named Bread and the other
// four Milk, so pages have to cut through groups of equal names. Without a fixed order inside a
// group, a row could appear on two pages or on none.
TEST_F(InventoryTest, LevelPagesJoinedAreTheListAndTheCountsItsLength) {
  // Equal names, low and not, untracked and inactive ones that no list holds.
  for (int i = 0; i < 7; ++i)
    add_product({{"name", i % 3 ? "Milk" : "Bread"}, {"stock_quantity", i}, {"low_stock_threshold", 3}});
  add_product({{"name", "Milk"}, {"stock_quantity", 0}, {"track_inventory", false}});
  ok("products_delete", json{{"id", add_product({{"name", "Bread"}, {"stock_quantity", 0}})}}.dump());
  struct List {
    const char* command;
    json args;  // without the page
    std::optional<bool> low;  // the count's flag
  };
  for (const List& l : {List{"inventory_get_levels", json::object(), std::nullopt},
                        List{"inventory_get_levels", {{"lowStockOnly", false}}, false},
                        List{"inventory_get_levels", {{"lowStockOnly", true}}, true},
                        List{"inventory_get_low_stock", json::object(), true}}) {
    const auto whole = ok(l.command, l.args.dump());
    json count_args = json::object();
    // The count is asked with the same choice as the list. Where the flag is empty the key is left
    // out, which must count the same rows as false does.
    if (l.low) count_args["lowStockOnly"] = *l.low;
    EXPECT_EQ(ok("inventory_count_levels", count_args.dump()), json(whole.size())) << l.command << l.args.dump();
    for (int limit : {1, 2, 4, 50}) {
      json joined = json::array();
      // The bound includes the length itself, so a page starting right after the last row is asked
      // for as well. With 7 rows and a limit of 1 the offsets run from 0 to 7, and the page at 7
      // must add nothing.
      for (int offset = 0; offset <= static_cast<int>(whole.size()); offset += limit) {
        json args = l.args;
        args["limit"] = limit;
        args["offset"] = offset;
        for (const auto& level : ok(l.command, args.dump())) joined.push_back(level);
      }
      EXPECT_EQ(joined, whole) << l.command << l.args.dump() << " limit " << limit;
    }
    json rest = l.args;
    // An offset without a limit gives everything from that row on. Both lists hold more than three
    // rows, 7 and 4, so something is always left to compare.
    rest["offset"] = 3;
    EXPECT_EQ(ok(l.command, rest.dump()), json(std::vector<json>(whole.begin() + 3, whole.end())));
  }
  // Name, then id; the low count is the low-stock list's length.
  EXPECT_EQ(column(ok("inventory_get_levels"), "name"),
            (Values{"Bread", "Bread", "Bread", "Milk", "Milk", "Milk", "Milk"}));
  const auto ids = column(ok("inventory_get_levels"), "id");
  // Equal names are ordered by id. The first three ids belong to Bread and the remaining four to
  // Milk, and each group is checked by itself because the ids start low again where the name
  // changes.
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.begin() + 3) && std::is_sorted(ids.begin() + 3, ids.end()));
  EXPECT_EQ(ok("inventory_count_levels", R"({"lowStockOnly":true})"), json(ok("inventory_get_low_stock").size()));
  // The four are the stocks 0, 1, 2 and 3, the last of them equal to its threshold.
  EXPECT_EQ(ok("inventory_count_levels", R"({"lowStockOnly":true})"), json(4));
  // A bad page is refused by its key.
  for (const char* command : {"inventory_get_levels", "inventory_get_low_stock"}) {
    EXPECT_EQ(refused(command, R"({"limit":0})"), std::string("invalid args `limit` for command `") + command +
                                                      "`: invalid value: integer `0`, expected at least 1");
    EXPECT_EQ(refused(command, R"({"offset":-2})"), std::string("invalid args `offset` for command `") + command +
                                                        "`: invalid value: integer `-2`, expected at least 0");
  }
}

// What the inventory screen used to pick from the whole lists it loaded: the Out choice
// and the search over name, SKU and category (ASCII letters in either case), and the
// reorder view's order, emptiest first with the loaded order breaking ties.
json old_shown_levels(const json& loaded, bool out_only, const std::string& search) {
  auto lower = [](std::string text) {
    // The cast matters because std::tolower is undefined for negative values other than EOF, and
    // bytes of non-ASCII text can be negative when char is signed.
    for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
  };
  auto holds = [&](const json& value) {
    // A null SKU or category is not a string and so never matches. The search is a plain substring
    // test, which makes % and _ ordinary characters.
    return value.is_string() && lower(value.get<std::string>()).find(lower(search)) != std::string::npos;
  };
  json shown = json::array();
  // Out means a stock of 0 or less, whatever the threshold is. Rows are appended in the order they
  // were loaded, so the result keeps the order of the list it was given.
  for (const auto& level : loaded)
    if ((!out_only || level["stock_quantity"].get<double>() <= 0) &&
        (search.empty() || holds(level["name"]) || holds(level["sku"]) || holds(level["category_name"])))
      shown.push_back(level);
  return shown;
}

// Picks the low rows itself, so it can be handed the whole list of levels. The order of that list
// matters, since it decides between rows with equal keys.
json old_low_stock_rows(const json& loaded) {
  std::vector<json> rows;
  for (const auto& level : loaded)
    if (level["stock_quantity"].get<double>() <= level["low_stock_threshold"].get<double>()) rows.push_back(level);
  auto ratio = [](const json& l) {
    const double threshold = l["low_stock_threshold"].get<double>();
    // A threshold of 0 or less has no meaningful share, and dividing by it would give infinity,
    // NaN or a reversed sign. Such a row is low only when its stock is also 0 or less, so it is
    // already among the out rows and takes the share 0.
    return threshold <= 0 ? 0.0 : l["stock_quantity"].get<double>() / threshold;
  };
  // The sort must be stable, or rows with the same share could lose their name and id order. Out
  // rows come first and are then compared by share too, so a stock of -3 with a threshold of 6
  // gives -0.5 and precedes those at 0.
  std::stable_sort(rows.begin(), rows.end(), [&](const json& a, const json& b) {
    const int out_a = a["stock_quantity"].get<double>() <= 0 ? 0 : 1;
    const int out_b = b["stock_quantity"].get<double>() <= 0 ? 0 : 1;
    return out_a != out_b ? out_a < out_b : ratio(a) < ratio(b);
  });
  return json(rows);
}

// Runs the commands beside the two functions above, which serve as the reference. For every
// combination of choices, the reply in one piece, its pages joined and, for the levels, the count
// must agree with what those functions pick.
TEST_F(InventoryTest, ChosenAndSearchedLevelsInPagesAreWhatTheScreenPickedFromTheWholeList) {
  const auto dairy = add_category({{"name", "Dairy"}});
  const auto grain = add_category({{"name", "Grains"}});
  struct Row {
    const char* name;
    json sku;
    double stock;
    double threshold;
    json category;
  };
  // Ties in name and in the reorder keys (out at any threshold, equal shares left),
  // stock at the threshold, below 0, thresholds of 0 and below, wildcards in names.
  for (const Row& r :
       {Row{"Milk", "MK-1", 0, 5, dairy}, Row{"Milk", nullptr, 1, 2, dairy}, Row{"Milk", "mk-2", 2, 4, dairy},
        Row{"Atta", "AT_1", 5, 5, grain}, Row{"Atta", "AT%2", 9, 3, grain}, Row{"Rice", nullptr, -3, 0, grain},
        Row{"Rice", "RC-1", -3, 6, nullptr}, Row{"50% Curd", nullptr, 3, 6, dairy},
        Row{"Salt_fine", "S1", 0, 0, nullptr}, Row{"Sugar", "SG", 4, -1, nullptr}, Row{"Bread", "BR", 100, 10, nullptr},
        Row{"bread", "br-2", 3, 6, nullptr}})
    add_product({{"name", r.name},
                 {"sku", r.sku},
                 {"stock_quantity", r.stock},
                 {"low_stock_threshold", r.threshold},
                 {"category_id", r.category}});
  exec("UPDATE products SET low_stock_threshold = 0 WHERE name = 'Salt_fine'");  // a threshold of 0 is kept as 0
  exec("UPDATE products SET low_stock_threshold = -1 WHERE name = 'Sugar'");
  // This product and the next share a name with listed rows and have a stock of 0, so they would
  // show up under "milk", the out choice and the low list if tracking or deletion were overlooked.
  add_product({{"name", "Milk"}, {"stock_quantity", 0}, {"track_inventory", false}});
  ok("products_delete", json{{"id", add_product({{"name", "Milk"}, {"stock_quantity", 0}})}}.dump());

  const json all = ok("inventory_get_levels");
  const json low = ok("inventory_get_levels", R"({"lowStockOnly":true})");
  // The sizes are fixed first because both lists feed the reference functions, and a list that
  // came back too short would also shorten what is expected. Not low are Atta at 9 of 3, Sugar at
  // 4 of -1 and Bread at 100 of 10.
  ASSERT_EQ(all.size(), 12u);
  ASSERT_EQ(low.size(), 9u);

  auto pages_joined = [&](const char* command, const json& args, int limit, std::size_t length) {
    json joined = json::array();
    // Stepping up to and including the length also asks for an empty page whenever the limit
    // divides it. With 12 rows and a limit of 2, the last offset is 12.
    for (std::size_t offset = 0; offset <= length; offset += limit) {
      json paged = args;
      paged["limit"] = limit;
      paged["offset"] = offset;
      for (const auto& level : ok(command, paged.dump())) joined.push_back(level);
    }
    return joined;
  };
  // The reply is first compared with the expected rows, and then serves as the measure for its
  // count and pages. `counted` is false for the reorder list, whose `emptiestFirst` argument is
  // never passed to the count command here.
  auto check = [&](const char* command, const json& args, const json& expected, bool counted) {
    const json whole = ok(command, args.dump());
    EXPECT_EQ(whole, expected) << command << args.dump();
    if (counted) {
      EXPECT_EQ(ok("inventory_count_levels", args.dump()), json(whole.size())) << args.dump();
    }
    for (int limit : {1, 2, 5, 50})
      EXPECT_EQ(pages_joined(command, args, limit, whole.size()), whole) << command << args.dump() << limit;
  };

  for (const json& low_only : {json(nullptr), json(false), json(true)})
    for (const json& out_only : {json(nullptr), json(false), json(true)})
      for (const char* search : {"", "milk", "MK-", "dairy", "GRAIN", "%", "_", "t_1", "br", "zzz"}) {
        // A null choice means that the key is left out, not sent as null. The searches "%" and "_"
        // would match almost anything as LIKE wildcards, but here they must find just the names
        // and SKUs that contain them, such as "50% Curd" and "Salt_fine".
        json args = json::object();
        if (!low_only.is_null()) args["lowStockOnly"] = low_only;
        if (!out_only.is_null()) args["outOnly"] = out_only;
        args["search"] = search;
        // Absent and false both start from the full list; only true starts from the low one.
        const json& loaded = low_only == json(true) ? low : all;
        check("inventory_get_levels", args, old_shown_levels(loaded, out_only == json(true), search), true);
        // Asked again without the key, the reply must be the same as for an empty search.
        args.erase("search");
        check("inventory_get_levels", args, old_shown_levels(loaded, out_only == json(true), ""), true);
      }
  // Here null is sent as a value. Like false, it leaves the list in its order by name.
  for (const json& emptiest : {json(nullptr), json(false)})
    check("inventory_get_low_stock", {{"emptiestFirst", emptiest}}, low, false);
  // Worked through, the out rows come first: Rice at -3 of 6 has -0.5, then Milk, the other Rice
  // and Salt_fine share 0 and keep their order by name. Next are four rows at 0.5, such as Milk at
  // 1 of 2 and bread at 3 of 6, and last Atta at 5 of 5 with 1.
  const json reorder = old_low_stock_rows(all);
  check("inventory_get_low_stock", {{"emptiestFirst", true}}, reorder, false);
  // The order itself: out first, then by the share of the threshold left, then by name.
  EXPECT_EQ(column(reorder, "name"),
            (Values{"Rice", "Milk", "Rice", "Salt_fine", "50% Curd", "Milk", "Milk", "bread", "Atta"}))
      << reorder.dump();

  // A value of the wrong kind is refused by its key and lists nothing.
  for (const auto& [command, args, key] :
       {std::tuple{"inventory_get_levels", R"({"search":5})", "search"},
        std::tuple{"inventory_get_levels", R"({"outOnly":"yes"})", "outOnly"},
        std::tuple{"inventory_count_levels", R"({"search":true})", "search"},
        std::tuple{"inventory_count_levels", R"({"outOnly":1})", "outOnly"},
        std::tuple{"inventory_get_low_stock", R"({"emptiestFirst":"true"})", "emptiestFirst"}})
    EXPECT_EQ(refused(command, args).rfind(std::string("invalid args `") + key + "` for command `" + command + "`", 0),
              0u)
        << command << args << ": " << refused(command, args);
}

TEST_F(InventoryTest, AnAdjustmentAddsToTheStockAndWritesOneLedgerRow) {
  const auto tracked = add_product({{"name", "Rice"}, {"stock_quantity", 10}});
  const auto untracked = add_product({{"name", "Bag"}, {"stock_quantity", 3}, {"track_inventory", false}});
  // A stamp far in the past makes a renewal visible without waiting for the clock to move on.
  exec("UPDATE products SET updated_at = '2000-01-01 00:00:00'");
  struct Case {
    std::int64_t product;
    const char* type;
    double change;
    json reason;
    double stock_after;
  };
  // The cases build on one another, so their order matters. The tracked product goes from 10 to
  // 14.5, then to -5.5, and stays there on a change of 0; the untracked one goes from 3 to 5 and
  // on to 1000005.
  for (const Case& c : {
           Case{tracked, "adjustment", 4.5, "Recount", 14.5},
           Case{tracked, "damage", -20, "Rats", -5.5},  // no lower bound
           Case{tracked, "expired", 0, nullptr, -5.5},
           Case{untracked, "purchase", 2, nullptr, 5},  // untracked stock moves too
           Case{untracked, "sale_return", 1e6, "", 1000005},
       }) {
    // Taken anew in every round, so each adjustment has to add exactly one row, including the one
    // that changes nothing.
    const auto rows_before = scalar_int("SELECT COUNT(*) FROM inventory_movements");
    EXPECT_TRUE(
        ok("inventory_adjust", json{{"data", adjustment(c.product, c.type, c.change, c.reason)}}.dump()).is_null());
    EXPECT_DOUBLE_EQ(stock(c.product), c.stock_after) << c.type;
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM inventory_movements"), rows_before + 1);
    auto conn = raw();
    // The highest id is the row just written. The fourth column is the result of an IS NULL test,
    // so the 1 expected below means that an adjustment made by hand refers to no other record.
    SQLite::Statement last(conn,
                           "SELECT product_id, type, quantity_change, reference_id IS NULL, reason, user_id "
                           "FROM inventory_movements ORDER BY id DESC LIMIT 1");
    ASSERT_TRUE(last.executeStep());
    EXPECT_EQ(last.getColumn(0).getInt64(), c.product);
    EXPECT_EQ(last.getColumn(1).getString(), c.type);
    EXPECT_DOUBLE_EQ(last.getColumn(2).getDouble(), c.change);
    EXPECT_EQ(last.getColumn(3).getInt(), 1);
    // A null reason must be stored as NULL and an empty one as empty text. The last case has ""
    // and therefore expects a column that is not null.
    EXPECT_EQ(last.getColumn(4).isNull(), c.reason.is_null());
    if (c.reason.is_string()) {
      EXPECT_EQ(last.getColumn(4).getString(), c.reason.get<std::string>());
    }
    EXPECT_EQ(last.getColumn(5).getInt64(), user_);
  }
  // Even a change of nothing renews the product's stamp.
  EXPECT_NE(scalar_text("SELECT updated_at FROM products WHERE id = " + std::to_string(tracked)),
            "2000-01-01 00:00:00");
}

// An adjustment touches both the product and the ledger, so a failure in one must undo the other.
// Every refusal is followed by a look at the product, and the ledger must be empty at the end.
TEST_F(InventoryTest, ARefusedLedgerRowLeavesTheStockAsItWas) {
  const auto rice = add_product({{"name", "Rice"}, {"stock_quantity", 10}});
  exec("UPDATE products SET updated_at = '2000-01-01 00:00:00'");
  // Joins stock and stamp into one text, so a single comparison notices a change to either of
  // them.
  const std::string row = "SELECT stock_quantity || '|' || updated_at FROM products WHERE id = " + std::to_string(rice);
  const std::string before = scalar_text(row);
  auto with = [&](const char* key, json value) {
    json d = adjustment(rice, "adjustment", 5);
    // A discarded JSON value serves as the mark for removing the key. Null could not do this,
    // because null is itself a value that a caller may send.
    if (value.is_discarded())
      d.erase(key);
    else
      d[key] = value;
    return d;
  };
  struct Case {
    json data;
    std::string error;
  };
  const std::string args = "invalid args `data` for command `inventory_adjust`: ";
  // The first four cases can be read as arguments and are stopped by a constraint of the database;
  // "Adjustment" shows that the type is compared with its capitals. The last two are refused while
  // the arguments are read.
  for (const Case& c : {
           Case{with("adjustment_type", "theft"),
                "CHECK constraint failed: type IN ('sale','purchase','adjustment','return','purchase_return',"
                "'sale_return','damage','expired')"},
           Case{with("adjustment_type", "Adjustment"),
                "CHECK constraint failed: type IN ('sale','purchase','adjustment','return','purchase_return',"
                "'sale_return','damage','expired')"},
           Case{with("user_id", 999), "FOREIGN KEY constraint failed"},
           Case{with("product_id", 999), "FOREIGN KEY constraint failed"},
           Case{with("user_id", json(json::value_t::discarded)), args + "missing field `user_id`"},
           Case{with("quantity_change", "5"),
                args + "invalid type: string \"5\", expected f64 for field `quantity_change`"},
       }) {
    EXPECT_EQ(refused("inventory_adjust", json{{"data", c.data}}.dump()), c.error) << c.data.dump();
    EXPECT_EQ(scalar_text(row), before) << c.data.dump();
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM inventory_movements"), 0);
}

TEST_F(InventoryTest, MovementsAreListedNewestFirstWithCurrentNames) {
  const auto tea = add_product({{"name", "Tea"}, {"sku", "T-1"}});
  const auto sugar = add_product({{"name", "Sugar"}});
  const auto other = add_user("Ravi Menon");
  movement_at(tea, "2024-05-01 10:00:00", "sale", -2);
  movement_at(sugar, "2024-05-02 10:00:00", "purchase", 50);
  movement_at(tea, "2024-05-03 10:00:00", "damage", -1);
  // The helper writes every row with the fixture's user and no reason, so the row that needs
  // others is changed afterwards. Its type is enough to find it, as there is just one damage row.
  exec("UPDATE inventory_movements SET user_id = " + std::to_string(other) +
       ", reason = 'Broken' WHERE type = 'damage'");
  // Names and users as they are now; deactivation does not hide rows.
  exec("UPDATE products SET name = 'Assam Tea', sku = 'AT-1', is_active = 0 WHERE id = " + std::to_string(tea));
  exec("UPDATE users SET full_name = 'Ravi M', is_active = 0 WHERE id = " + std::to_string(other));

  auto reply = ok_ordered("inventory_get_movements");
  ASSERT_EQ(reply.size(), 3u);
  EXPECT_EQ(keys_of(reply[0]),
            (std::vector<std::string>{"id", "product_id", "product_name", "sku", "type", "quantity_change", "reason",
                                      "user_id", "user_name", "created_at"}));
  // The ledger starts empty, so its ids follow the order of insertion: 1 and 3 are tea, 2 is
  // sugar. The cases below rely on these numbers too.
  EXPECT_EQ(plain(reply[0]), (json{{"id", 3},
                                   {"product_id", tea},
                                   {"product_name", "Assam Tea"},
                                   {"sku", "AT-1"},
                                   {"type", "damage"},
                                   {"quantity_change", -1.0},
                                   {"reason", "Broken"},
                                   {"user_id", other},
                                   {"user_name", "Ravi M"},
                                   {"created_at", "2024-05-03 10:00:00"}}));
  // The second row is the sugar purchase, whose product has no SKU and whose ledger row has no
  // reason. Both keys must be there with null.
  EXPECT_EQ(plain(reply[1])["sku"], nullptr);
  EXPECT_EQ(plain(reply[1])["reason"], nullptr);
  EXPECT_EQ(plain(reply[1])["user_name"], "Meena Iyer");

  struct Case {
    json args;
    Values ids;
  };
  // Filters narrow the list together. The type is matched with its capitals, so "Sale" finds
  // nothing, and an unknown product gives an empty list, not an error. A filter sent as null
  // counts as absent.
  for (const Case& c : {
           Case{{{"productId", tea}}, {3, 1}},
           Case{{{"productId", sugar}, {"movementType", "purchase"}}, {2}},
           Case{{{"movementType", "sale"}}, {1}},
           Case{{{"movementType", "Sale"}}, {}},
           Case{{{"productId", 999}}, {}},
           Case{{{"productId", nullptr},
                 {"from", nullptr},
                 {"to", nullptr},
                 {"movementType", nullptr},
                 {"limit", nullptr}},
                {3, 2, 1}},
       }) {
    EXPECT_EQ(column(movements(c.args), "id"), c.ids) << c.args.dump();
  }
  // A row that cannot be read fails the list rather than shortening it.
  exec("UPDATE inventory_movements SET quantity_change = 'lots' WHERE id = 2");
  EXPECT_EQ(refused("inventory_get_movements"),
            "A stored row cannot be read: column quantity_change holds text where a number belongs");
}

TEST_F(InventoryTest, TheLimitDefaultsTo500AndANegativeOneListsEverything) {
  const auto tea = add_product({{"name", "Tea"}});
  // Writes 501 rows in one statement, one more than the default limit, each a minute later than
  // the one before. Row i is stamped i minutes after midnight.
  exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 501) "
      "INSERT INTO inventory_movements (product_id, type, quantity_change, user_id, created_at) "
      "SELECT " +
      std::to_string(tea) + ", 'sale', -1, " + std::to_string(user_) +
      ", datetime('2024-01-01', '+' || i || ' minutes') FROM n");
  struct Case {
    json args;
    std::size_t count;
  };
  // A limit of 0 gives no rows and is not taken as unset. Asking for 501 returns all of them,
  // which shows that 500 is a default and not a ceiling.
  for (const Case& c : {Case{json::object(), 500}, Case{{{"limit", nullptr}}, 500}, Case{{{"limit", 0}}, 0},
                        Case{{{"limit", -1}}, 501}, Case{{{"limit", 2}}, 2}, Case{{{"limit", 501}}, 501}}) {
    EXPECT_EQ(movements(c.args).size(), c.count) << c.args.dump();
  }
  // The newest ones: the 500 of the default leave out only the oldest.
  auto listed = movements(json::object());
  // The newest row is 501 minutes after midnight, or 08:21. The last one listed is at 00:02, so
  // the row at 00:01 is the one left out.
  EXPECT_EQ(listed.front()["created_at"], "2024-01-01 08:21:00");
  EXPECT_EQ(listed.back()["created_at"], "2024-01-01 00:02:00");
  // A fraction is refused, not rounded to a whole number.
  EXPECT_EQ(refused("inventory_get_movements", R"({"limit":1.5})"),
            "invalid args `limit` for command `inventory_get_movements`: invalid type: floating point `1.5`, expected "
            "i64");
}

TEST_F(InventoryTest, DateBoundsAreTheShopsLocalDays) {
  const auto tea = add_product({{"name", "Tea"}});
  // Stored in UTC; the shop is at UTC+5:30.
  movement_at(tea, "2024-03-31 18:29:59");  // 1: 31 March 23:59:59 local
  movement_at(tea, "2024-03-31 18:30:00");  // 2: 1 April 00:00:00 local
  movement_at(tea, "2024-04-30 18:29:59");  // 3: 30 April 23:59:59 local
  movement_at(tea, "2024-04-30 18:30:00");  // 4: 1 May 00:00:00 local
  // In UTC this row still belongs to 30 April. Comparing the stored date without shifting it would
  // place it, and the row before it, in the wrong month.
  movement_at(tea, "2024-04-30 20:00:00");  // 5: 1 May 01:30 local
  struct Case {
    json args;
    Values ids;
  };
  // Both bounds belong to the range. From 1 April starts at 18:30:00 UTC on 31 March, which takes
  // in row 2 and leaves out row 1 a second earlier. To 30 April ends at 18:29:59 UTC on that day,
  // which takes in row 3 and leaves out row 4.
  for (const Case& c : {
           Case{{{"from", "2024-04-01"}}, {5, 4, 3, 2}},
           Case{{{"to", "2024-04-30"}}, {3, 2, 1}},
           Case{{{"from", "2024-04-01"}, {"to", "2024-04-30"}}, {3, 2}},
           Case{{{"from", "2024-05-01"}, {"to", "2024-05-01"}}, {5, 4}},
           Case{{{"from", "2024-03-31"}, {"to", "2024-03-31"}}, {1}},
           Case{{{"from", "2024-04-01"}, {"to", "2024-04-30"}, {"productId", tea}, {"movementType", "sale"}}, {3, 2}},
           // An empty `to` is " 23:59:59", before every stored time; an empty `from`, compared
           // as text, sets no lower limit.
           Case{{{"to", ""}}, {}},
           Case{{{"from", ""}}, {5, 4, 3, 2, 1}},
       }) {
    EXPECT_EQ(column(movements(c.args), "id"), c.ids) << c.args.dump();
  }
}

}  // namespace
}  // namespace ostrivel::testing
