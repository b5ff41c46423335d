// Recipes: reading and replacing a dish's lines, the plate counts (floor for one dish,
// truncation for the short list), the checks made before the lock, a failed save keeping
// the old recipe, and the deduction of ingredients that the sale calls.
#include "commands/recipes.hpp"
#include "catalogue_support.hpp"

namespace ostrivel::testing {
namespace {

using Values = std::vector<json>;

// `recipe` and `save` go through the commands and fail the test on a refusal, `save_refused`
// returns the message of one, and `stored` looks past the commands at the table itself.
class RecipesTest : public CatalogueTest {
 protected:
  json recipe(std::int64_t dish) { return ok("recipe_get", json{{"productId", dish}}.dump()); }
  // Returns the reply of the save, which is the complete recipe as `recipe_get` would give it.
  json save(std::int64_t dish, const json& lines) {
    return ok("recipe_save", json{{"productId", dish}, {"lines", lines}}.dump());
  }
  std::string save_refused(std::int64_t dish, const json& lines) {
    return refused("recipe_save", json{{"productId", dish}, {"lines", lines}}.dump());
  }
  // The stored lines in the order they were written.
  std::vector<std::string> stored(std::int64_t dish) {
    // Reading the table directly shows the order of writing and the row ids; `recipe_get` sorts by
    // name and would hide the first. Each line comes out as id:ingredient x quantity, for example
    // "2:5x1.0", where 1 became 1.0 because the column holds reals.
    auto conn = raw();
    SQLite::Statement q(conn, "SELECT id, ingredient_id, quantity FROM recipe_items WHERE product_id = ?1 ORDER BY id");
    q.bind(1, dish);
    std::vector<std::string> rows;
    while (q.executeStep())
      rows.push_back(q.getColumn(0).getString() + ":" + q.getColumn(1).getString() + "x" + q.getColumn(2).getString());
    return rows;
  }
  // Unless told otherwise an ingredient costs nothing and has its stock tracked. The unit is fixed
  // at kg, so a test that needs another has to change the row afterwards.
  std::int64_t ingredient(const std::string& name, double stock, double cost = 0, bool tracked = true) {
    return add_product({{"name", name},
                        {"stock_quantity", stock},
                        {"cost_price", cost},
                        {"track_inventory", tracked},
                        {"is_raw_material", true},
                        {"unit", "kg"}});
  }
  // A recipe without a plate count answers null, on which `get<double>()` would throw. The
  // stand-out number -9999 turns that into a plain failed comparison.
  double plates(std::int64_t dish) {
    auto p = recipe(dish)["plates_possible"];
    return p.is_number() ? p.get<double>() : -9999;
  }
};

TEST_F(RecipesTest, ADishWithoutLinesHasTheEmptyRecipe) {
  const auto dish = add_product({{"name", "Plain rice"}});
  // 4242 names no product and gets the same reply as a dish without lines, so a reader cannot tell
  // the two apart. The plate count is null, not 0: without lines there is no limit to compute.
  for (std::int64_t id : {dish, std::int64_t{4242}}) {
    auto reply = ok_ordered("recipe_get", json{{"productId", id}}.dump());
    // The order of keys can be checked only on the ordered reply; `plain` then gives a json that
    // compares by value, whatever the order.
    EXPECT_EQ(keys_of(reply), (std::vector<std::string>{"product_id", "lines", "total_cost", "plates_possible"}));
    EXPECT_EQ(plain(reply),
              (json{{"product_id", id}, {"lines", json::array()}, {"total_cost", 0.0}, {"plates_possible", nullptr}}));
  }
}

TEST_F(RecipesTest, SavedLinesAreStoredInTheOrderSentAndReadBackByName) {
  const auto dish = add_product({{"name", "Masala Dosa"}});
  const auto rice = ingredient("rice", 10, 40);
  const auto potato = ingredient("Potato", 3, 25.5);
  const auto oil = ingredient("Oil", 0.5, 150);
  exec("UPDATE products SET unit = 'ltr' WHERE id = " + std::to_string(oil));
  // An integer quantity is a number; a line may come as [ingredient, quantity].
  auto reply = ok_ordered("recipe_save", json{{"productId", dish},
                                              {"lines",
                                               {{{"ingredient_id", rice}, {"quantity", 0.2}, {"note", "x"}},
                                                json::array({potato, 1}),
                                                {{"ingredient_id", oil}, {"quantity", 0.05}}}}}
                                             .dump());
  // The ids 1, 2, 3 follow the order sent: rice, potato, oil. The extra key `note` is ignored, and
  // the pair [potato, 1] is stored just like the object form.
  EXPECT_EQ(stored(dish),
            (std::vector<std::string>{"1:" + std::to_string(rice) + "x0.2", "2:" + std::to_string(potato) + "x1.0",
                                      "3:" + std::to_string(oil) + "x0.05"}));
  ASSERT_EQ(reply["lines"].size(), 3u);
  EXPECT_EQ(keys_of(reply["lines"][0]), (std::vector<std::string>{"id", "ingredient_id", "ingredient_name", "unit",
                                                                  "quantity", "cost", "in_stock"}));
  const json got = plain(reply);
  // Binary order of names: capitals first.
  EXPECT_EQ(column(got["lines"], "ingredient_name"), (Values{"Oil", "Potato", "rice"}));
  // Sorted by name, Potato stands second, and it keeps the id 2 it was written with. The cost is
  // that of one plate, 1 x 25.5, while `in_stock` is the whole stock of the product.
  EXPECT_EQ(got["lines"][1], (json{{"id", 2},
                                   {"ingredient_id", potato},
                                   {"ingredient_name", "Potato"},
                                   {"unit", "kg"},
                                   {"quantity", 1.0},
                                   {"cost", 25.5},
                                   {"in_stock", 3.0}}));
  EXPECT_EQ(got["lines"][0]["unit"], "ltr");
  EXPECT_DOUBLE_EQ(got["lines"][0]["cost"].get<double>(), 0.05 * 150);
  // 7.5 + 25.5 + 8 = 41 for one plate. The products are not exact in binary, hence the comparison
  // with a tolerance.
  EXPECT_DOUBLE_EQ(got["total_cost"].get<double>(), 0.05 * 150 + 25.5 + 0.2 * 40);
  // Rice would do for 10 / 0.2 = 50 plates and oil for 0.5 / 0.05 = 10, so potato sets the count.
  EXPECT_EQ(got["plates_possible"], 3.0);  // potato: 3 at 1 a plate
  EXPECT_EQ(got, recipe(dish));

  // A new save replaces every line; an empty one removes the recipe.
  save(dish, {{{"ingredient_id", potato}, {"quantity", 2}}});
  // The id is 4, not 1 or 2: the old rows were deleted and a new one inserted, and ids once used
  // are not given out again. Nothing should hold on to the id of a recipe line across a save.
  EXPECT_EQ(stored(dish), (std::vector<std::string>{"4:" + std::to_string(potato) + "x2.0"}));
  EXPECT_EQ(save(dish, json::array()),
            (json{{"product_id", dish}, {"lines", json::array()}, {"total_cost", 0.0}, {"plates_possible", nullptr}}));
  EXPECT_TRUE(stored(dish).empty());
  // A product id that names nothing, with nothing to insert, is no error.
  EXPECT_EQ(save(5555, json::array())["product_id"], 5555);
}

TEST_F(RecipesTest, PlatesPossibleIsTheFloorOfTheScarcestLine) {
  const auto dish = add_product({{"name", "Thali"}});
  const auto a = ingredient("A", 5);
  const auto b = ingredient("B", 1);
  const auto c = ingredient("C", 0.9);
  const auto d = ingredient("D", -3);
  const auto e = ingredient("E", 0, 0, false);
  struct Case {
    json lines;
    json plates;
  };
  // Worked through: 5 / 2 = 2.5 gives 2; B allows 1 / 0.5 = 2; C allows 0.9 / 0.5 = 1.8, which
  // gives 1 and wins over A; 5 / 6 gives 0. In the last case E has no stock, so it brings the
  // count to 0 even though A would do for 5.
  for (const Case& k : {
           Case{{{{"ingredient_id", a}, {"quantity", 2}}}, 2.0},
           Case{{{{"ingredient_id", a}, {"quantity", 2}}, {{"ingredient_id", b}, {"quantity", 0.5}}}, 2.0},
           Case{{{{"ingredient_id", c}, {"quantity", 0.5}}}, 1.0},
           Case{{{{"ingredient_id", a}, {"quantity", 2}}, {{"ingredient_id", c}, {"quantity", 0.5}}}, 1.0},
           Case{{{{"ingredient_id", d}, {"quantity", 2}}}, -2.0},  // floor: -1.5 gives -2
           Case{{{{"ingredient_id", a}, {"quantity", 6}}}, 0.0},
           // Every line counts here, tracked or not.
           Case{{{{"ingredient_id", a}, {"quantity", 1}}, {{"ingredient_id", e}, {"quantity", 1}}}, 0.0},
       }) {
    // A save replaces the earlier lines, so a single dish can serve every case.
    save(dish, k.lines);
    EXPECT_EQ(recipe(dish)["plates_possible"], k.plates) << k.lines.dump();
  }
  // A stored line of no quantity counts for nothing.
  save(dish, {{{"ingredient_id", a}, {"quantity", 1}}});
  // Written past the command, since `recipe_save` refuses a quantity of 0. Such a line sets no
  // limit, and as it is the only one the count is null; it still appears among the lines.
  exec("UPDATE recipe_items SET quantity = 0");
  EXPECT_EQ(recipe(dish)["plates_possible"], nullptr);
  EXPECT_EQ(recipe(dish)["lines"].size(), 1u);
  // A line that cannot be read fails the read: never a recipe of fewer lines.
  exec("UPDATE recipe_items SET quantity = 'some'");
  EXPECT_EQ(refused("recipe_get", json{{"productId", dish}}.dump()),
            "A stored row cannot be read: column quantity holds text where a number belongs");
}

TEST_F(RecipesTest, TheLineChecksComeBeforeTheLock) {
  const auto dish = add_product({{"name", "Idli"}});
  const auto rice = ingredient("Rice", 10);
  // Throwing while `guard` is held makes the lock release during unwinding, and that marks the
  // database as poisoned. From then on commands that need the lock answer "Database is busy",
  // which makes the answer show how far a command got.
  auto poison = [&] {
    auto guard = db().lock();
    throw std::runtime_error("a command ended abnormally");
  };
  EXPECT_THROW(poison(), std::runtime_error);
  // Everything below rests on this. On a healthy database the valid lines would simply be saved,
  // and the order of checks and lock would not show.
  ASSERT_TRUE(db().poisoned());
  struct Case {
    json lines;
    const char* error;
  };
  // Three stages show up in order: the dish in its own recipe, looked for over all lines; then the
  // quantities; then the lock. The second case has a quantity of 0 ahead of the dish itself and
  // still gets the first message. The last two pass both checks and stop at the lock; an empty
  // list needs it too, as it deletes the old lines.
  for (const Case& c : {
           Case{{{{"ingredient_id", dish}, {"quantity", 1}}}, "A dish cannot be an ingredient of itself."},
           // The dish in its own recipe is told first, wherever it stands.
           Case{{{{"ingredient_id", 7}, {"quantity", 0}}, {{"ingredient_id", dish}, {"quantity", 1}}},
                "A dish cannot be an ingredient of itself."},
           Case{{{{"ingredient_id", rice}, {"quantity", 0}}}, "Every ingredient needs a quantity greater than zero."},
           Case{{{{"ingredient_id", rice}, {"quantity", 1}}, {{"ingredient_id", 8}, {"quantity", -0.5}}},
                "Every ingredient needs a quantity greater than zero."},
           Case{{{{"ingredient_id", rice}, {"quantity", 1}}}, "Database is busy"},
           Case{json::array(), "Database is busy"},
       }) {
    EXPECT_EQ(save_refused(dish, c.lines), c.error) << c.lines.dump();
  }
  // The two reading commands have no lines to check, so the lock is the first thing they meet.
  EXPECT_EQ(refused("recipe_get", json{{"productId", dish}}.dump()), "Database is busy");
  EXPECT_EQ(refused("recipe_short_dishes"), "Database is busy");
}

TEST_F(RecipesTest, AFailedSaveKeepsTheOldRecipeWhole) {
  const auto dish = add_product({{"name", "Paneer Tikka"}});
  const auto paneer = ingredient("Paneer", 5);
  const auto curd = ingredient("Curd", 5);
  save(dish, {{{"ingredient_id", paneer}, {"quantity", 0.2}}, {{"ingredient_id", curd}, {"quantity", 0.05}}});
  // The snapshot includes the row ids, so a save that deleted the lines and wrote the same ones
  // again would also be noticed.
  const auto before = stored(dish);
  ASSERT_EQ(before.size(), 2u);
  struct Case {
    std::int64_t dish;
    json lines;
    std::string error;
  };
  const std::string args = "invalid args `lines` for command `recipe_save`: ";
  // The first two cases fail on their second line, when the old recipe has been replaced and one
  // new line written, so only a rollback brings it back. The others are refused while the
  // arguments are read. The last has one level of braces less than usual: nlohmann's json turns a
  // list of pairs that start with a string into an object, so `lines` arrives as a map.
  for (const Case& c : {
           Case{dish,
                {{{"ingredient_id", curd}, {"quantity", 1}}, {{"ingredient_id", curd}, {"quantity", 2}}},
                "UNIQUE constraint failed: recipe_items.product_id, recipe_items.ingredient_id"},
           Case{dish,
                {{{"ingredient_id", paneer}, {"quantity", 1}}, {{"ingredient_id", 999}, {"quantity", 1}}},
                "FOREIGN KEY constraint failed"},
           Case{dish, {{{"ingredient_id", paneer}}}, args + "missing field `quantity`"},
           Case{dish,
                {{{"ingredient_id", paneer}, {"quantity", "1"}}},
                args + "invalid type: string \"1\", expected f64 for field `quantity`"},
           Case{dish, {json::array({paneer})}, args + "invalid length 1, expected struct IncomingLine with 2 elements"},
           Case{dish, {{"ingredient_id", paneer}, {"quantity", 1}}, args + "invalid type: map, expected a sequence"},
       }) {
    EXPECT_EQ(save_refused(c.dish, c.lines), c.error) << c.lines.dump();
    EXPECT_EQ(stored(dish), before) << c.lines.dump();
  }
  // A dish that names no product cannot take lines.
  EXPECT_EQ(save_refused(777, {{{"ingredient_id", paneer}, {"quantity", 1}}}), "FOREIGN KEY constraint failed");
  // Counts over all dishes: the two lines of the old recipe are there, and the refused save for
  // 777 added none.
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM recipe_items"), 2);
  // The connection is left with no transaction open.
  save(dish, {{{"ingredient_id", curd}, {"quantity", 1}}});
  // SQLite does not allow BEGIN inside an open transaction, so this save would have been refused
  // had a failed one left its own open.
  EXPECT_EQ(stored(dish).size(), 1u);
}

// The short list and `recipe_get` count differently. Here only tracked ingredients make up the
// plate count, the result is cut towards zero, and the name of the limiting ingredient is picked
// from all lines, tracked or not.
TEST_F(RecipesTest, ShortDishesTruncateAndCountTrackedIngredientsOnly) {
  const auto flour = ingredient("Flour", 10);
  const auto ghee = ingredient("Ghee", 3);
  const auto salt = ingredient("Salt", 0.1, 0, false);  // untracked: never counts, may still limit
  const auto minus = ingredient("Minus", -3);
  const auto plenty = ingredient("Plenty", 1000);
  const auto roti = add_product({{"name", "Roti"}});  // flour 10 at 2 → 5 plates
  const auto paratha = add_product({{"name", "Paratha"}});  // ghee 3 at 0.5 → 6; flour at 4 → 2
  const auto halwa = add_product({{"name", "Halwa"}});  // -3 at 2 → -1 (truncated), floor gives -2
  const auto soup = add_product({{"name", "Soup"}});  // only an untracked line
  const auto feast = add_product({{"name", "Feast"}});  // plenty → 1000
  const auto retired = add_product({{"name", "Retired"}});
  const auto khichdi = add_product({{"name", "Khichdi"}});  // flour 10 at 3 → 3; salt limits by ratio
  save(roti, {{{"ingredient_id", flour}, {"quantity", 2}}});
  save(paratha, {{{"ingredient_id", ghee}, {"quantity", 0.5}}, {{"ingredient_id", flour}, {"quantity", 4}}});
  save(halwa, {{{"ingredient_id", minus}, {"quantity", 2}}});
  save(soup, {{{"ingredient_id", salt}, {"quantity", 1}}});
  save(feast, {{{"ingredient_id", plenty}, {"quantity", 1}}});
  save(retired, {{{"ingredient_id", flour}, {"quantity", 100}}});
  // With flour at 10 / 100 this dish makes 0 plates and would stand second in the list, so its
  // absence shows that deleted products are left out.
  ok("products_delete", json{{"id", retired}}.dump());
  // Flour gives 10 / 3 = 3.33, cut to 3, and salt 0.1 / 0.05 = 2. Salt is untracked, so the count
  // stays 3, but its ratio is the smaller and it is named as the limit.
  save(khichdi, {{{"ingredient_id", flour}, {"quantity", 3}}, {{"ingredient_id", salt}, {"quantity", 0.05}}});

  // The same recipe gives -2 here and -1 in the list: -3 / 2 = -1.5 is floored by one command and
  // truncated by the other.
  EXPECT_EQ(plates(halwa), -2.0);
  auto reply = ok_ordered("recipe_short_dishes");
  // Without a threshold Roti at 5 plates is listed and Feast at 1000 is not. Soup is missing for
  // another reason: with no tracked line it has no plate count at all.
  ASSERT_EQ(reply.size(), 4u);
  EXPECT_EQ(keys_of(reply[0]),
            (std::vector<std::string>{"product_id", "product_name", "plates_possible", "limiting_ingredient"}));
  const json got = plain(reply);
  EXPECT_EQ(got[0], (json{{"product_id", halwa},
                          {"product_name", "Halwa"},
                          {"plates_possible", -1.0},
                          {"limiting_ingredient", "Minus"}}));
  // The fewest plates come first. Paratha has ghee for 6 but flour for only 10 / 4 = 2.5, cut to
  // 2, so flour is named.
  EXPECT_EQ(column(got, "product_id"), (Values{halwa, paratha, khichdi, roti}));
  EXPECT_EQ(column(got, "plates_possible"), (Values{-1.0, 2.0, 3.0, 5.0}));
  EXPECT_EQ(column(got, "limiting_ingredient"), (Values{"Minus", "Flour", "Salt", "Flour"}));

  struct Case {
    json threshold;
    Values dishes;
  };
  // The threshold is inclusive: 2 lets Paratha in and 1.99 does not. It is compared with the
  // truncated count, not the ratio: Halwa has a ratio of -1.5, but -1.5 leaves it out because its
  // count is -1. A null works like no threshold, and even 1000 does not bring in Soup.
  for (const Case& c : {Case{nullptr, {halwa, paratha, khichdi, roti}}, Case{2, {halwa, paratha}}, Case{1.99, {halwa}},
                        Case{-1, {halwa}}, Case{-1.5, {}}, Case{1000, {halwa, paratha, khichdi, roti, feast}}}) {
    EXPECT_EQ(column(ok("recipe_short_dishes", json{{"threshold", c.threshold}}.dump()), "product_id"), c.dishes)
        << c.threshold.dump();
  }
}

// ---- the deduction the sale calls --------------------------------------------------------

class DeductionTest : public RecipesTest {
 protected:
  // The function works on a connection whose lock the caller already holds, as a sale does.
  // `guard` lives until the return, so the lock covers the whole deduction.
  Result<bool> try_deduct(std::int64_t dish, double quantity, std::int64_t sale, std::int64_t user) {
    auto guard = db().lock();
    return commands::deduct_recipe_ingredients(guard->connection(), dish, quantity, sale, user);
  }
  // An EXPECT, since the ASSERT macros return without a value and cannot be used in a function
  // that returns bool. The result is read only after `ok()`, so a failure reports its message and
  // then counts as false.
  bool deduct(std::int64_t dish, double quantity, std::int64_t sale, std::int64_t user) {
    auto result = try_deduct(dish, quantity, sale, user);
    EXPECT_TRUE(result.ok()) << result.error();
    return result.ok() && *result;
  }
  // Sorted by product first, so the expected rows do not depend on the order in which the
  // ingredients of a dish are deducted.
  std::vector<std::string> ledger() {
    auto conn = raw();
    SQLite::Statement q(conn,
                        "SELECT product_id, type, quantity_change, reference_id, reason, user_id "
                        "FROM inventory_movements ORDER BY product_id, id");
    std::vector<std::string> rows;
    while (q.executeStep()) {
      std::string row;
      for (int i = 0; i < 6; ++i) row += (i ? "|" : "") + q.getColumn(i).getString();
      rows.push_back(row);
    }
    return rows;
  }
  double stock(std::int64_t id) {
    return std::stod(scalar_text("SELECT stock_quantity FROM products WHERE id = " + std::to_string(id)));
  }
};

TEST_F(DeductionTest, ADishWithoutARecipeIsLeftToTheCaller) {
  const auto user = add_user("Till");
  const auto tea = add_product({{"name", "Tea"}, {"stock_quantity", 10}});
  // False means that no recipe was found and nothing was written, so the caller still has to take
  // the dish from its own stock. An unknown product gets the same answer, not an error.
  EXPECT_FALSE(deduct(tea, 2, 1, user));
  EXPECT_FALSE(deduct(999, 2, 1, user));
  EXPECT_EQ(stock(tea), 10);
  EXPECT_TRUE(ledger().empty());
}

TEST_F(DeductionTest, IngredientsLeaveStockWithASaleRowEachAndTheDishKeepsItsOwn) {
  const auto user = add_user("Till");
  const auto tracked = ingredient("Dal", 10);
  const auto untracked = ingredient("Water", 4, 0, false);
  const auto dish = add_product({{"name", "Dal Fry"}, {"stock_quantity", 7}});
  save(dish, {{{"ingredient_id", tracked}, {"quantity", 0.25}}, {{"ingredient_id", untracked}, {"quantity", 2}}});
  // Dal needs 3 x 0.25 = 0.75 and goes from 10 to 9.25. Water needs 3 x 2 = 6 and is logged with
  // -6, but its stock stays at 4 because it is not tracked. The 7 of the dish stay too; taking
  // them as well would count the sale twice.
  EXPECT_TRUE(deduct(dish, 3, 42, user));
  EXPECT_DOUBLE_EQ(stock(tracked), 9.25);
  EXPECT_EQ(stock(untracked), 4);
  EXPECT_EQ(stock(dish), 7);
  const std::string reason = "Used making 3 x product #" + std::to_string(dish);
  const std::string u = std::to_string(user);
  EXPECT_EQ(ledger(), (std::vector<std::string>{std::to_string(tracked) + "|sale|-0.75|42|" + reason + "|" + u,
                                                std::to_string(untracked) + "|sale|-6.0|42|" + reason + "|" + u}));
}

TEST_F(DeductionTest, TheReasonWritesTheQuantityInPlainDecimals) {
  const auto user = add_user("Till");
  const auto dal = ingredient("Dal", 10);
  // The fixed id 17 lets the expected reasons be written out as plain text.
  exec("INSERT INTO products (id, name, price) VALUES (17, 'Dal Tadka', 120)");
  save(17, {{{"ingredient_id", dal}, {"quantity", 1}}});
  struct Case {
    double quantity;
    const char* reason;
  };
  // The number is written with as many digits as it takes to read back the same double, and
  // without an exponent: 0.1 + 0.2 is not quite 0.3, and 1e-7 is spelled out. A whole quantity
  // gets no ".0". Neither a huge nor a negative quantity is refused.
  for (const Case& c :
       {Case{0.5, "Used making 0.5 x product #17"}, Case{2, "Used making 2 x product #17"},
        Case{1.25, "Used making 1.25 x product #17"}, Case{0.1 + 0.2, "Used making 0.30000000000000004 x product #17"},
        Case{1e-7, "Used making 0.0000001 x product #17"},
        Case{1e21, "Used making 1000000000000000000000 x product #17"}, Case{-1, "Used making -1 x product #17"}}) {
    EXPECT_TRUE(deduct(17, c.quantity, 1, user));
    // The movements add up over the loop. The recipe has one line and so writes one row for each
    // deduction, which makes the newest row the one of this case.
    EXPECT_EQ(scalar_text("SELECT reason FROM inventory_movements ORDER BY id DESC LIMIT 1"), c.reason);
  }
}

// The function reports a failure and leaves the undoing to the transaction of the sale, so a
// caller must not commit after an error.
TEST_F(DeductionTest, AFailingStatementAnswersTheEngineSoTheSaleCanRollBack) {
  const auto dal = ingredient("Dal", 10);
  const auto rice = ingredient("Rice", 10);
  const auto dish = add_product({{"name", "Khichdi"}});
  save(dish, {{{"ingredient_id", dal}, {"quantity", 1}}, {{"ingredient_id", rice}, {"quantity", 2}}});
  // No such user: the ledger row is refused, and the sale must not go on without it.
  auto refused = try_deduct(dish, 1, 5, 999);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "FOREIGN KEY constraint failed");
  EXPECT_TRUE(ledger().empty());
  // A line that cannot be read fails the deduction too: the recipe is never taken shorter.
  const auto user = add_user("Till");
  // The stocks are set to 10 again because the failed call above ran without a surrounding
  // transaction, and nothing here promises that it left them alone. The checks at the end need a
  // known start.
  exec("UPDATE products SET stock_quantity = 10 WHERE id IN (" + std::to_string(dal) + ", " + std::to_string(rice) +
       ")");
  exec("UPDATE recipe_items SET quantity = 'lots' WHERE ingredient_id = " + std::to_string(dal));
  auto unreadable = try_deduct(dish, 1, 6, user);
  ASSERT_FALSE(unreadable.ok());
  EXPECT_EQ(unreadable.error(), "A stored row cannot be read: column quantity holds text where a number belongs");
  // The line for Rice can be read, yet its stock does not move either: one bad line stops the
  // deduction for the whole dish.
  EXPECT_EQ(stock(dal), 10);
  EXPECT_EQ(stock(rice), 10);
  EXPECT_TRUE(ledger().empty());
}

}  // namespace
}  // namespace ostrivel::testing
