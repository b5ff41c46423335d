// Parties: the record and its defaults, writes that overwrite every column, soft deletes,
// the search and the type filter, pages of the list, and reads that never answer an error.
#include "support.hpp"

namespace ostrivel::testing {
namespace {

// Drives the parties commands with JSON argument text and checks the replies, then looks at the
// stored rows with plain SQL, since a reply leaves out is_active and shows NULL texts as empty.
// The fixture's helpers add parties, read them back, flatten a row to one text for
// before-and-after comparison, and push its timestamps into the past. Failures come in two kinds:
// a statement that cannot run gives an empty list or a null from the reads but an error from the
// writes, while a row holding unreadable data or a poisoned lock makes the reads answer an error
// too.
constexpr const char* kOld = "2000-01-01 00:00:00";
// This is SQLite's own message, which quotes the constraint, so rewording the CHECK in the schema
// changes the text expected here.
constexpr const char* kTypeCheck = "CHECK constraint failed: type IN ('customer','vendor','both')";

class PartiesTest : public AppTest {
 protected:
  // Sends the fields under "data" and returns the new id. A reply that is no integer fails the
  // test and gives -1, because get<std::int64_t>() would throw on a text or an object; the test
  // then runs on with an id that should match no row.
  std::int64_t add(const json& data) {
    auto id = ok("parties_create", json{{"data", data}}.dump());
    EXPECT_TRUE(id.is_number_integer()) << id.dump();
    return id.is_number_integer() ? id.get<std::int64_t>() : -1;
  }
  // Sends name and type only, so the other columns take the defaults of parties_create.
  std::int64_t add_named(const std::string& name, const std::string& type = "customer") {
    return add(json{{"name", name}, {"type", type}});
  }
  // Answers null when no row has the id. A deleted party is still answered, unlike in names().
  json get(std::int64_t id) { return ok("parties_get_by_id", json{{"id", id}}.dump()); }
  // The names a list answers, in its order.
  json names(const json& args) {
    // Starts as an empty array because a default json is null, and an empty list would then not
    // equal json::array().
    json out = json::array();
    for (const auto& party : ok("parties_get_all", args.dump())) out.push_back(party["name"]);
    return out;
  }
  // Every column of one row as one text, to see that nothing at all moved.
  std::string row_of(std::int64_t id) {
    // In SQL, joining a NULL with || makes the whole text NULL, hence the COALESCE. The "~" also
    // keeps a NULL apart from an empty text, which the replies do not. Some tests cut this text at
    // "|0.0" or at the created_at value, so the order of the columns matters to them.
    return scalar_text(
        "SELECT name || '|' || COALESCE(mobile,'~') || '|' || COALESCE(email,'~') || '|' || COALESCE(gstin,'~') || "
        "'|' || COALESCE(pan,'~') || '|' || type || '|' || COALESCE(billing_address,'~') || '|' || "
        "COALESCE(shipping_address,'~') || '|' || COALESCE(state_code,'~') || '|' || opening_balance || '|' || "
        "total_purchases || '|' || total_sales || '|' || COALESCE(notes,'~') || '|' || is_active || '|' || "
        "created_at || '|' || updated_at FROM parties WHERE id = " +
        std::to_string(id));
  }
  void age(std::int64_t id) {
    // Timestamps count whole seconds, so a write made right after the insert could leave the same
    // updated_at. Starting from a date long past makes a touched timestamp visible without
    // waiting.
    raw().exec("UPDATE parties SET created_at = '" + std::string(kOld) + "', updated_at = '" + kOld +
               "' WHERE id = " + std::to_string(id));
  }
  // Holds the eleven fields a write accepts, each with a value unlike its default, so a field that
  // gets lost on the way shows up. The GSTIN is already in capitals and so reads back exactly as
  // sent. It also contains the PAN, from its third character on.
  const json full = {{"name", "Ram Traders"},
                     {"mobile", "9876543210"},
                     {"email", "ram@traders.in"},
                     {"gstin", "27AAAPL1234C1Z5"},
                     {"pan", "AAAPL1234C"},
                     {"type", "vendor"},
                     {"billing_address", "12 MG Road, Pune"},
                     {"shipping_address", "Godown 4, Hadapsar"},
                     {"state_code", "27"},
                     {"opening_balance", 1500.5},
                     {"notes", "Pays monthly"}};
};

TEST_F(PartiesTest, OnlyANameGivesACustomerWithEmptyTextsAndZeroes) {
  EXPECT_EQ(ok("parties_get_all"), json::array());
  // An id without a row is answered with null, not refused.
  EXPECT_TRUE(get(1).is_null());

  const auto id = add(json{{"name", "Asha"}});
  // Plain json sorts its keys, so the order of the fields can only be checked on the ordered
  // reply.
  const reply_json party = ok_ordered("parties_get_by_id", json{{"id", id}}.dump());
  std::vector<std::string> keys;
  for (auto it = party.begin(); it != party.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "mobile", "email", "gstin", "pan", "type", "billing_address",
                                            "shipping_address", "state_code", "opening_balance", "total_purchases",
                                            "total_sales", "notes", "created_at", "updated_at"}));
  const json p = plain(party);
  EXPECT_EQ(p["id"], id);
  EXPECT_EQ(p["name"], "Asha");
  EXPECT_EQ(p["type"], "customer");
  for (const char* key :
       {"mobile", "email", "gstin", "pan", "billing_address", "shipping_address", "state_code", "notes"})
    EXPECT_EQ(p[key], "") << key;
  for (const char* key : {"opening_balance", "total_purchases", "total_sales"}) EXPECT_EQ(p[key], 0.0) << key;
  // Both timestamps of a new row are equal, and 19 characters is the length of a text such as
  // "2000-01-01 00:00:00", without fractions or a zone.
  EXPECT_EQ(p["created_at"], p["updated_at"]);
  EXPECT_EQ(p["created_at"].get<std::string>().size(), 19u);
  // Absent texts are stored as NULL, not as empty texts.
  EXPECT_EQ(row_of(id).substr(0, row_of(id).find("|0.0")), "Asha|~|~|~|~|customer|~|~|~");
  // Read by SQL because the reply has no such key. No WHERE is needed while the table holds one
  // row.
  EXPECT_EQ(scalar_int("SELECT is_active FROM parties"), 1);

  // The list answers the same record, keys in the same order.
  const reply_json listed = ok_ordered("parties_get_all");
  ASSERT_EQ(listed.size(), 1u);
  // Comparing the dumped texts makes the key order count as well as the values.
  EXPECT_EQ(listed[0].dump(), party.dump());
}

TEST_F(PartiesTest, EveryFieldIsStoredAsSentWhetherObjectOrArray) {
  // In the array form the position alone says which field a value belongs to, so this list must
  // follow the order in which the command reads its eleven fields.
  json as_array = json::array();
  for (const char* key : {"name", "mobile", "email", "gstin", "pan", "type", "billing_address", "shipping_address",
                          "state_code", "opening_balance", "notes"})
    as_array.push_back(full[key]);
  // An empty name, a malformed GSTIN and a negative balance are stored without complaint, and a
  // key the command does not know is skipped rather than refused.
  json unchecked = full;
  unchecked["name"] = "";
  unchecked["gstin"] = "not a gstin";
  unchecked["state_code"] = "97";
  unchecked["opening_balance"] = -20;
  unchecked["unknown_key"] = "ignored";
  json with_nulls = {{"name", "Asha"}, {"mobile", nullptr}, {"type", nullptr}, {"opening_balance", nullptr}};

  struct Case {
    const char* label;
    json data;
    json expected;  // the fields of the stored party that are checked
  };
  json full_expected = full;
  json unchecked_expected = unchecked;
  unchecked_expected.erase("unknown_key");
  unchecked_expected["opening_balance"] = -20.0;
  unchecked_expected["gstin"] = "NOT A GSTIN";  // unchecked, but kept as every GSTIN is: in capitals
  // Rows pile up from case to case. The first two both store "Ram Traders", which gives the count
  // of 2 at the end; the other two use the names "" and "Asha".
  for (const Case& c : {
           Case{"object", full, full_expected},
           Case{"array in field order", as_array, full_expected},
           Case{"texts the screens check are not checked here", unchecked, unchecked_expected},
           Case{"nulls take the defaults",
                with_nulls,
                {{"name", "Asha"}, {"mobile", ""}, {"type", "customer"}, {"opening_balance", 0.0}}},
       }) {
    const json party = get(add(c.data));
    // Walks the expected fields only, so a case can name just the ones it is about.
    for (auto it = c.expected.begin(); it != c.expected.end(); ++it)
      EXPECT_EQ(party[it.key()], it.value()) << c.label << " " << it.key();
    EXPECT_EQ(party["total_sales"], 0.0) << c.label;
    EXPECT_EQ(party["total_purchases"], 0.0) << c.label;
  }
  // Parties are not unique by anything: the same party twice is two rows.
  EXPECT_EQ(scalar_int("SELECT COUNT(id) FROM parties WHERE name = 'Ram Traders'"), 2);
}

TEST_F(PartiesTest, RefusedWritesChangeNothing) {
  const auto id = add(full);
  // Aged before the snapshot, so that a refused update that still touched updated_at would differ
  // from it even within the same second.
  age(id);
  const std::string before = row_of(id);
  // Builds a copy of the full party with one field changed, or removed when the value is a
  // discarded json. Null cannot serve as the sign for removal, because a null that is sent and a
  // field that is missing are different cases with different errors: "invalid type: null" against
  // "missing field".
  auto with = [&](const char* key, json value) {
    json d = full;
    if (value.is_discarded())
      d.erase(key);
    else
      d[key] = value;
    return d;
  };
  const json gone(json::value_t::discarded);
  struct Case {
    const char* command;
    json data;
    std::string error;
  };
  // The first four cases are stopped by the table's CHECK, which is case-sensitive and does not
  // take an empty type as a missing one. The rest are refused for the shape of the arguments, with
  // a message naming the command and, except for the array of the wrong length, the field. Numbers
  // and texts are not converted into each other: "1500" is no balance and 9876543210 is no mobile.
  for (const Case& c : {
           Case{"parties_create", with("type", "supplier"), kTypeCheck},
           Case{"parties_create", with("type", "Customer"), kTypeCheck},
           Case{"parties_create", with("type", ""), kTypeCheck},
           Case{"parties_update", with("type", "supplier"), kTypeCheck},
           Case{"parties_create", with("name", gone),
                "invalid args `data` for command `parties_create`: missing field `name`"},
           Case{"parties_update", with("name", nullptr),
                "invalid args `data` for command `parties_update`: invalid type: null, expected a string for field "
                "`name`"},
           Case{"parties_create", with("opening_balance", "1500"),
                "invalid args `data` for command `parties_create`: invalid type: string \"1500\", expected f64 for "
                "field `opening_balance`"},
           Case{"parties_update", with("mobile", 9876543210LL),
                "invalid args `data` for command `parties_update`: invalid type: integer `9876543210`, expected a "
                "string for field `mobile`"},
           Case{"parties_create", json::array({"Asha", nullptr, nullptr}),
                "invalid args `data` for command `parties_create`: invalid length 3, expected struct CreateParty "
                "with 11 elements"},
       }) {
    json args = {{"data", c.data}};
    // Only the update takes an id. The std::string makes this a comparison of texts; two const
    // char* would compare addresses.
    if (std::string(c.command) == "parties_update") args["id"] = id;
    EXPECT_EQ(refused(c.command, args.dump()), c.error) << c.command << " " << c.data.dump();
    EXPECT_EQ(row_of(id), before) << c.data.dump();
    // The row comparison above would not notice an extra row left by a refused create, so the
    // count is checked too.
    EXPECT_EQ(scalar_int("SELECT COUNT(id) FROM parties"), 1) << c.data.dump();
  }
  // A field sent twice, as the page's text can carry it, is refused as well.
  const auto twice = invoke_command_text(table(), db(), "parties_create",
                                         R"({"data":{"name":"Asha","type":"customer","name":"Bharat"}})");
  // The arguments were written out as text because a json object keeps one value per key and could
  // not carry the second name.
  EXPECT_FALSE(twice.ok);
  EXPECT_EQ(twice.value, "invalid args `data` for command `parties_create`: duplicate field `name`");
  EXPECT_EQ(scalar_int("SELECT COUNT(id) FROM parties"), 1);
}

TEST_F(PartiesTest, UpdateOverwritesEveryWrittenColumnAndLeavesTheRestAlone) {
  const auto id = add(full);
  // The totals are no fields of a write, so they are set by SQL. Being different and not 0, they
  // would show an update that reset or swapped them.
  raw().exec("UPDATE parties SET total_sales = 700, total_purchases = 300 WHERE id = " + std::to_string(id));
  age(id);

  // Left out means the default: the vendor becomes a customer, the balance 0, the texts NULL.
  EXPECT_TRUE(ok("parties_update", json{{"id", id}, {"data", {{"name", "Ram & Sons"}}}}.dump()).is_null());
  // Cuts the row just before created_at, which works because the update leaves that column at
  // kOld. What remains ends in total_purchases 300.0, total_sales 700.0, the NULL notes and
  // is_active 1.
  EXPECT_EQ(row_of(id).substr(0, row_of(id).find("|" + std::string(kOld))),
            "Ram & Sons|~|~|~|~|customer|~|~|~|0.0|300.0|700.0|~|1");
  EXPECT_EQ(scalar_text("SELECT created_at FROM parties WHERE id = " + std::to_string(id)), kOld);
  EXPECT_NE(scalar_text("SELECT updated_at FROM parties WHERE id = " + std::to_string(id)), kOld);

  // The reverse of the step above: starting from a row of defaults, each field of the full party
  // must be written back.
  EXPECT_TRUE(ok("parties_update", json{{"id", id}, {"data", full}}.dump()).is_null());
  const json party = get(id);
  for (auto it = full.begin(); it != full.end(); ++it) EXPECT_EQ(party[it.key()], it.value()) << it.key();
  EXPECT_EQ(party["total_sales"], 700.0);

  // A deleted party can be updated and stays deleted; an unknown id is no error.
  ok("parties_delete", json{{"id", id}}.dump());
  EXPECT_TRUE(ok("parties_update", json{{"id", id}, {"data", {{"name", "Ram Again"}}}}.dump()).is_null());
  EXPECT_EQ(get(id)["name"], "Ram Again");
  // The update changed the name but did not bring the party back; is_active is not among the
  // columns it writes.
  EXPECT_EQ(scalar_int("SELECT is_active FROM parties WHERE id = " + std::to_string(id)), 0);
  EXPECT_TRUE(ok("parties_update", json{{"id", 999}, {"data", {{"name", "Ghost"}}}}.dump()).is_null());
  // The update of id 999 must not insert a row either.
  EXPECT_EQ(scalar_int("SELECT COUNT(id) FROM parties"), 1);
}

TEST_F(PartiesTest, DeleteOnlyMarksThePartyInactive) {
  const auto asha = add_named("Asha");
  const auto bharat = add_named("Bharat", "vendor");
  age(asha);
  // The second round deletes a party that is already inactive, which is answered with null like
  // the first.
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(ok("parties_delete", json{{"id", asha}}.dump()).is_null());
  EXPECT_TRUE(ok("parties_delete", json{{"id", 999}}.dump()).is_null());

  // Inactive parties vanish from the list and the search, while a read by id still finds them, so
  // records that refer to a deleted party can show it.
  EXPECT_EQ(names(json::object()), json::array({"Bharat"}));
  EXPECT_EQ(names({{"search", "Asha"}}), json::array());
  EXPECT_EQ(get(asha)["name"], "Asha");
  // Deleting counts as a change and moves updated_at. The check relies on age() having run before
  // the delete.
  EXPECT_NE(get(asha)["updated_at"], kOld);
  EXPECT_EQ(get(asha)["created_at"], kOld);
  EXPECT_EQ(scalar_int("SELECT COUNT(id) FROM parties"), 2);
  EXPECT_EQ(get(bharat)["type"], "vendor");
}

TEST_F(PartiesTest, TheTypeFilterAlwaysAdmitsPartiesThatAreBoth) {
  add_named("Asha", "customer");
  add_named("Bharat", "vendor");
  add_named("Chitra", "both");
  struct Case {
    json args;
    json expected;
  };
  // The names sort in the order the parties were added, one of each type.
  const json all = json::array({"Asha", "Bharat", "Chitra"});
  // Null and an empty text mean no filter. Any other value admits the parties of exactly that type
  // plus those that are "both", so the unknown "supplier" and the miscapitalised "Customer" are
  // not refused but leave Chitra alone. In the last case the search finds Asha, whom the vendor
  // filter drops, and Chitra passes the filter but does not match "asha".
  for (const Case& c : {
           Case{json::object(), all},
           Case{{{"partyType", nullptr}}, all},
           Case{{{"partyType", ""}}, all},
           Case{{{"partyType", "customer"}}, json::array({"Asha", "Chitra"})},
           Case{{{"partyType", "vendor"}}, json::array({"Bharat", "Chitra"})},
           Case{{{"partyType", "both"}}, json::array({"Chitra"})},
           Case{{{"partyType", "supplier"}}, json::array({"Chitra"})},
           Case{{{"partyType", "Customer"}}, json::array({"Chitra"})},
           Case{{{"partyType", "customer"}, {"search", "a"}}, json::array({"Asha", "Chitra"})},
           Case{{{"partyType", "vendor"}, {"search", "asha"}}, json::array()},
       }) {
    EXPECT_EQ(names(c.args), c.expected) << c.args.dump();
  }
}

TEST_F(PartiesTest, TheSearchLooksInNameMobileAndGstinWithLikeRules) {
  add(full);  // Ram Traders, 9876543210, 27AAAPL1234C1Z5, ram@traders.in
  // Has "ram" in the middle of a word, so a search that looked only at the beginning of a name
  // would miss it.
  add_named("Shriram Stores");
  // Carries "ram" in the email, the PAN and the address but not in a searched column, so finding
  // Kiran would mean the search looks too widely.
  add(json{{"name", "Kiran"}, {"email", "ramesh@mail.com"}, {"pan", "RAMPK1234Q"}, {"billing_address", "Ram Nagar"}});
  add_named("50% Off Mart");
  add_named("A_B Traders");
  add_named("École Supplies");
  add_named("anand stores");
  // With no name, mobile or GSTIN, this party tells the two wildcards apart: "%" matches an empty
  // text, "_" needs at least one character.
  add(json{{"name", ""}});
  // Would match "ram" if inactive parties were searched.
  const auto gone = add_named("Ramu Deleted");
  ok("parties_delete", json{{"id", gone}}.dump());

  // Binary order: capitals before small letters, "É" after both.
  const json all = json::array(
      {"", "50% Off Mart", "A_B Traders", "Kiran", "Ram Traders", "Shriram Stores", "anand stores", "École Supplies"});
  struct Case {
    json args;
    json expected;
  };
  // The term may stand anywhere in the column, and ASCII case is ignored, as LIKE does by default.
  // "98765" is found in the mobile and "aaapl" in the GSTIN. "5%M" finds "50% Off Mart" because a
  // 5 is followed somewhere by an M, and "R_M" fits the "Ram" and "ram" in two names.
  for (const Case& c : {
           Case{json::object(), all},
           Case{{{"search", nullptr}}, all},
           Case{{{"search", ""}}, all},
           Case{{{"search", "ram"}}, json::array({"Ram Traders", "Shriram Stores"})},
           Case{{{"search", "RAM"}}, json::array({"Ram Traders", "Shriram Stores"})},
           Case{{{"search", "98765"}}, json::array({"Ram Traders"})},
           Case{{{"search", "aaapl"}}, json::array({"Ram Traders"})},
           Case{{{"search", "mail.com"}}, json::array()},
           Case{{{"search", "Nagar"}}, json::array()},
           Case{{{"search", "RAMPK"}}, json::array()},
           // "%" and "_" keep their wildcard meaning.
           Case{{{"search", "%"}}, all},
           Case{{{"search", "5%M"}}, json::array({"50% Off Mart"})},
           Case{{{"search", "R_M"}}, json::array({"Ram Traders", "Shriram Stores"})},
           Case{{{"search", "_"}},
                json::array({"50% Off Mart", "A_B Traders", "Kiran", "Ram Traders", "Shriram Stores", "anand stores",
                             "École Supplies"})},
           // The case of letters beyond ASCII counts.
           Case{{{"search", "École"}}, json::array({"École Supplies"})},
           Case{{{"search", "éCOLE"}}, json::array()},
           Case{{{"search", "zzz"}}, json::array()},
       }) {
    EXPECT_EQ(names(c.args), c.expected) << c.args.dump();
  }
}

TEST_F(PartiesTest, ALimitAndAnOffsetGiveOnePageOfTheListByNameThenId) {
  // Two parties of one name: the one made first comes first.
  const auto chitra = add_named("Chitra", "both");
  // The Asha made first is the vendor, so ordering equal names by type instead of id would swap
  // the two. Chitra, made before both, sorts fourth, so a list ordered by id alone would fail as
  // well.
  const auto asha_vendor = add_named("Asha", "vendor");
  const auto bharat = add_named("Bharat", "vendor");
  const auto asha_customer = add_named("Asha", "customer");
  const auto deepak = add_named("Deepak", "customer");
  // Aaron would sort first; if deleted parties were counted before paging, each page would shift
  // by one.
  ok("parties_delete", json{{"id", add_named("Aaron")}}.dump());
  // Compares ids rather than names, since the two Ashas could not be told apart by name.
  auto ids = [&](const json& args) {
    std::vector<std::int64_t> out;
    for (const auto& party : ok("parties_get_all", args.dump())) out.push_back(party["id"].get<std::int64_t>());
    return out;
  };
  using Ids = std::vector<std::int64_t>;
  const Ids all = {asha_vendor, asha_customer, bharat, chitra, deepak};
  struct Case {
    json args;
    Ids expected;
  };
  // With five parties, limit 2 and offset 4 leave one, and offset 5 is past the end and gives an
  // empty list, not an error. An offset also works without a limit. In the last case the filters
  // leave the customer Asha, Chitra and Deepak, and skipping one with a limit of 1 gives Chitra.
  for (const Case& c : {
           Case{json::object(), all},
           Case{{{"limit", nullptr}, {"offset", nullptr}}, all},
           Case{{{"limit", 2}}, {asha_vendor, asha_customer}},
           Case{{{"limit", 2}, {"offset", 2}}, {bharat, chitra}},
           Case{{{"limit", 2}, {"offset", 4}}, {deepak}},
           Case{{{"offset", 3}}, {chitra, deepak}},
           Case{{{"limit", 2}, {"offset", 5}}, {}},
           Case{{{"limit", 100}}, all},
           // The page is of what the search and the type leave.
           Case{{{"search", "a"}, {"partyType", "vendor"}, {"limit", 2}}, {asha_vendor, bharat}},
           Case{{{"search", "a"}, {"partyType", "customer"}, {"limit", 1}, {"offset", 1}}, {chitra}},
       }) {
    EXPECT_EQ(ids(c.args), c.expected) << c.args.dump();
  }

  // The lower bounds differ: a limit starts at 1, an offset at 0. A number sent as text is
  // refused, not converted.
  for (const auto& [args, error] : std::vector<std::pair<std::string, std::string>>{
           {R"({"limit":0})",
            "invalid args `limit` for command `parties_get_all`: invalid value: integer `0`, expected at least 1"},
           {R"({"limit":2,"offset":-1})",
            "invalid args `offset` for command `parties_get_all`: invalid value: integer `-1`, expected at least 0"},
           {R"({"limit":"2"})",
            "invalid args `limit` for command `parties_get_all`: invalid type: string \"2\", expected i64"},
       }) {
    EXPECT_EQ(refused("parties_get_all", args), error) << args;
  }
}

TEST_F(PartiesTest, ARowThatCannotBeReadFailsTheListAndTheRead) {
  // A readable party beside the bad one shows that a single unreadable row fails the whole list
  // rather than being left out of it.
  const auto good = add_named("Asha");
  struct Case {
    const char* insert;
    const char* error;
  };
  // The rows go in by SQL to get values of the wrong kind into the table: SQLite keeps 'lots' as
  // text even in a numeric column, and the byte FF never occurs in UTF-8. The error names the
  // column as the query's result does, hence "COALESCE(mobile,'')"; rewriting that expression in
  // the SELECT changes the message.
  for (const Case& c : {
           Case{"INSERT INTO parties (id, name, opening_balance) VALUES (50, 'Bad Balance', 'lots')",
                "A stored row cannot be read: column opening_balance holds text where a number belongs"},
           Case{"INSERT INTO parties (id, name) VALUES (50, CAST(X'FF41' AS TEXT))",
                "A stored row cannot be read: column name holds text that is not UTF-8"},
           Case{"INSERT INTO parties (id, name, mobile) VALUES (50, 'Blob Mobile', X'0102')",
                "A stored row cannot be read: column COALESCE(mobile,'') holds a blob where text belongs"},
       }) {
    raw().exec(c.insert);
    EXPECT_EQ(refused("parties_get_all"), c.error) << c.insert;
    EXPECT_EQ(refused("parties_get_by_id", R"({"id":50})"), c.error) << c.insert;
    // The next case uses id 50 again, and a bad row left behind would go on failing the list.
    raw().exec("DELETE FROM parties WHERE id = 50");
  }
  EXPECT_EQ(names(json::object()), json::array({"Asha"}));
  EXPECT_EQ(get(good)["name"], "Asha");
}

TEST_F(PartiesTest, AStatementFailureEmptiesTheListNullsTheReadAndRefusesTheWrite) {
  const auto id = add_named("Asha");
  // Renaming the column makes each statement that mentions gstin fail. Asha must be added before
  // this, because the create names the column too.
  raw().exec("ALTER TABLE parties RENAME COLUMN gstin TO gst_number");
  EXPECT_EQ(ok("parties_get_all"), json::array());
  EXPECT_EQ(ok("parties_get_all", R"({"search":"as","partyType":"customer"})"), json::array());
  EXPECT_TRUE(get(id).is_null());
  // The message of SQLite is passed on as it is, and its wording for an INSERT differs from that
  // for an UPDATE.
  EXPECT_EQ(refused("parties_create", R"({"data":{"name":"Bharat"}})"), "table parties has no column named gstin");
  EXPECT_EQ(refused("parties_update", R"({"id":1,"data":{"name":"Bharat"}})"), "no such column: gstin");
  // Joins the names of all rows, so both an added Bharat and a renamed Asha would show.
  EXPECT_EQ(scalar_text("SELECT group_concat(name) FROM parties"), "Asha");
}

TEST_F(PartiesTest, APoisonedLockAnswersBusyToEveryCommand) {
  add_named("Asha");
  // The party is added first, since from here on the commands are refused. Unlike after a failed
  // statement, the reads answer an error here, not an empty list or null.
  poison_lock();
  for (const auto& [command, args] : std::vector<std::pair<std::string, std::string>>{
           {"parties_create", R"({"data":{"name":"Bharat"}})"},
           {"parties_update", R"({"id":1,"data":{"name":"Bharat"}})"},
           {"parties_delete", R"({"id":1})"},
           {"parties_get_all", "{}"},
           {"parties_get_by_id", R"({"id":1})"},
       }) {
    EXPECT_EQ(refused(command, args), "Database is busy") << command;
  }
  // The name followed by is_active: "Asha1" means the refused update and delete left the row as it
  // was.
  EXPECT_EQ(scalar_text("SELECT name || is_active FROM parties"), "Asha1");
}

}  // namespace
}  // namespace ostrivel::testing
