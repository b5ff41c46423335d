// Restaurant tables: created with their defaults, listed by floor and name in byte order,
// statuses limited by the table's own check, soft deletes that keep the name taken.
#include "restaurant_fixture.hpp"

namespace ostrivel::testing {
namespace {

using TablesTest = RestaurantTest;

// Turns each listed table into "floor/name" and keeps the reply's order, so one comparison checks
// both which tables are listed and how they are sorted.
std::vector<std::string> listed_names(const json& tables) {
  std::vector<std::string> names;
  for (const auto& t : tables) names.push_back(t["floor"].get<std::string>() + "/" + t["name"].get<std::string>());
  return names;
}

TEST_F(TablesTest, ANewTableTakesItsDefaultsAndIsListed) {
  const json id = ok("tables_create", R"({"data":{"name":"T3","capacity":6}})");
  // The id is pasted into the expected JSON text below, so the test stops here if the reply is not
  // a whole number.
  ASSERT_TRUE(id.is_number_integer());
  const reply_json listed = ok_ordered("tables_get_all");
  // The fixture supplies T1 and T2, and T3 sorts after them on the same floor, which puts the new
  // table at index 2. The size must be settled before that index is read.
  ASSERT_EQ(listed.size(), 3u);
  // A json object compares without regard to the order its keys were written in, so the field
  // order of the reply is pinned here and the values separately below.
  EXPECT_EQ(keys_of(listed[2]), (std::vector<std::string>{"id", "name", "capacity", "status", "position_x",
                                                          "position_y", "floor", "is_active"}));
  EXPECT_EQ(plain(listed[2]), json::parse(R"({"id":)" + id.dump() +
                                          R"(,"name":"T3","capacity":6,"status":"vacant","position_x":0,)"
                                          R"("position_y":0,"floor":"Main","is_active":true})"));

  // A negative position is stored as given. The row is read straight from the table, where
  // is_active is the number 1 rather than the true that the list reports.
  const json full =
      ok("tables_create", R"({"data":{"name":"Deck 1","capacity":2,"position_x":3,"position_y":-4,"floor":"Deck"}})");
  EXPECT_EQ(rows("SELECT name, capacity, status, position_x, position_y, floor, is_active FROM tables_restaurant "
                 "WHERE id = " +
                 full.dump()),
            std::vector<std::string>{"Deck 1|2|vacant|3|-4|Deck|1"});
  // Null optionals take the defaults as well.
  ok("tables_create", R"({"data":{"name":"T4","capacity":4,"position_x":null,"position_y":null,"floor":null}})");
  // An explicit null ends up as the same 0, 0 and Main that T3 got by leaving the fields out.
  EXPECT_EQ(rows("SELECT position_x, position_y, floor FROM tables_restaurant WHERE name = 'T4'"),
            std::vector<std::string>{"0|0|Main"});
}

TEST_F(TablesTest, TablesListByFloorThenNameInByteOrder) {
  // The rows are removed outright, because a soft delete would keep the name T1 taken and the
  // create of T1 below would be refused.
  exec("DELETE FROM tables_restaurant");
  for (const char* data :
       {R"({"name":"T2","capacity":4})", R"({"name":"T10","capacity":4})", R"({"name":"T1","capacity":4})",
        R"({"name":"t0","capacity":4})", R"({"name":"G1","capacity":4,"floor":"Garden"})"})
    ok("tables_create", std::string(R"({"data":)") + data + "}");
  // The floor decides first, so Garden/G1 leads although it was created last. Names then compare
  // byte by byte: T10 precedes T2 because '1' is less than '2' at the second character, and t0
  // comes last because lowercase letters follow uppercase ones.
  EXPECT_EQ(listed_names(ok("tables_get_all")),
            (std::vector<std::string>{"Garden/G1", "Main/T1", "Main/T10", "Main/T2", "Main/t0"}));
}

TEST_F(TablesTest, ABadTableIsRefusedAndNothingIsWritten) {
  struct Case {
    const char* args;
    const char* error;
  };
  // The arguments are passed as raw text because a parsed json object would hold only one of two
  // equal keys and the duplicate name could not be expressed. Neither 4.5 nor "4" is converted to
  // a whole number.
  for (const Case& c : {
           Case{R"({"data":{"capacity":4}})", "invalid args `data` for command `tables_create`: missing field `name`"},
           Case{R"({"data":{"name":"T9"}})",
                "invalid args `data` for command `tables_create`: missing field `capacity`"},
           Case{R"({"data":{"name":"T9","capacity":4.5}})",
                "invalid args `data` for command `tables_create`: invalid type: floating point `4.5`, expected i64 "
                "for field `capacity`"},
           Case{R"({"data":{"name":"T9","capacity":"4"}})",
                "invalid args `data` for command `tables_create`: invalid type: string \"4\", expected i64 for "
                "field `capacity`"},
           Case{R"({"data":{"name":"T9","capacity":4,"name":"T8"}})",
                "invalid args `data` for command `tables_create`: duplicate field `name`"},
           // A name another table already has, and a table deleted softly keeps its name taken.
           Case{R"({"data":{"name":"T1","capacity":4}})", "UNIQUE constraint failed: tables_restaurant.name"},
       }) {
    EXPECT_EQ(refused_text("tables_create", c.args), c.error) << c.args;
    // Counting after every case ties a stray insert to the arguments that caused it; 2 is the
    // number of tables the fixture starts with.
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM tables_restaurant"), 2) << c.args;
  }
  // Id 2 is T2. Its row stays behind with the name in it, so the unique constraint still refuses a
  // new T2 although the old one is no longer listed.
  ok("tables_delete", R"({"id":2})");
  EXPECT_EQ(refused("tables_create", R"({"data":{"name":"T2","capacity":2}})"),
            "UNIQUE constraint failed: tables_restaurant.name");
}

TEST_F(TablesTest, TheStatusIsLimitedByTheTablesOwnCheck) {
  struct Case {
    const char* args;
    bool accepted;
    // The cases share one row and run in order, so a refused case expects the status left by the
    // last accepted one.
    const char* status_after;  // of table 1
  };
  // The check is case-sensitive, hence "Vacant" is refused. Id 99 matches no row, yet the command
  // succeeds and table 1 stays reserved.
  for (const Case& c : {
           Case{R"({"id":1,"status":"occupied"})", true, "occupied"},
           Case{R"({"id":1,"status":"closed"})", false, "occupied"},
           Case{R"({"id":1,"status":"Vacant"})", false, "occupied"},
           Case{R"({"id":1,"status":"reserved"})", true, "reserved"},
           Case{R"({"id":99,"status":"vacant"})", true, "reserved"},
       }) {
    const CommandReply reply = call("tables_update_status", c.args);
    EXPECT_EQ(reply.ok, c.accepted) << c.args;
    // An accepted update answers null, while a refusal carries the engine's text as its value.
    // Just the start of that text is compared.
    if (reply.ok)
      EXPECT_TRUE(reply.value.is_null()) << c.args;
    else
      EXPECT_TRUE(reply.value.get<std::string>().starts_with("CHECK constraint failed")) << reply.value.dump();
    EXPECT_EQ(scalar_text("SELECT status FROM tables_restaurant WHERE id = 1"), c.status_after) << c.args;
  }
  // A deleted table can still be given a status.
  ok("tables_delete", R"({"id":2})");
  // The update matches on id without looking at is_active, so the change reaches the hidden row.
  ok("tables_update_status", R"({"id":2,"status":"occupied"})");
  EXPECT_EQ(scalar_text("SELECT status FROM tables_restaurant WHERE id = 2"), "occupied");
}

TEST_F(TablesTest, ADeletedTableLeavesTheListAndKeepsItsRow) {
  EXPECT_TRUE(ok("tables_delete", R"({"id":1})").is_null());
  EXPECT_EQ(listed_names(ok("tables_get_all")), std::vector<std::string>{"Main/T2"});
  // Deleting the same table again, or an id that never existed, answers null like the first
  // delete, so the reply does not tell whether a row was changed.
  EXPECT_TRUE(ok("tables_delete", R"({"id":1})").is_null());
  EXPECT_TRUE(ok("tables_delete", R"({"id":42})").is_null());
  EXPECT_EQ(rows("SELECT id, name, is_active FROM tables_restaurant ORDER BY id"),
            (std::vector<std::string>{"1|T1|0", "2|T2|1"}));
}

TEST_F(TablesTest, AnUnreadableRowFailsTheList) {
  // SQLite keeps text that cannot be converted to a number as text, even in a numeric column,
  // which is how a wrongly typed value gets into the row.
  exec("UPDATE tables_restaurant SET capacity = 'four' WHERE id = 1");
  // Row 2 is still readable, but one bad row makes the whole command fail instead of being
  // skipped.
  EXPECT_EQ(refused("tables_get_all"),
            "A stored row cannot be read: column capacity holds text where a whole number belongs");
}

TEST_F(TablesTest, APoisonedLockAnswersBusyAndWritesNothing) {
  // The poisoning comes before the loop so that the read and the three writes all meet the same
  // lock state and must give the same answer.
  poison_lock();
  for (const auto& [name, args] :
       std::vector<std::pair<std::string, std::string>>{{"tables_get_all", "{}"},
                                                        {"tables_create", R"({"data":{"name":"T5","capacity":4}})"},
                                                        {"tables_update_status", R"({"id":1,"status":"occupied"})"},
                                                        {"tables_delete", R"({"id":1})"}}) {
    EXPECT_EQ(refused(name, args), "Database is busy") << name;
  }
  // The table is read directly, since the list command is refused by now. A T5 row, an occupied T1
  // or a cleared is_active would each reveal a write that got through.
  EXPECT_EQ(rows("SELECT name, status, is_active FROM tables_restaurant ORDER BY id"),
            (std::vector<std::string>{"T1|vacant|1", "T2|vacant|1"}));
}

}  // namespace
}  // namespace ostrivel::testing
