// Services and service categories: the records and their defaults, writes that overwrite
// every column, soft deletes, the list filters, the guard on deleting a category in use,
// and lists that never answer an error.
#include "support.hpp"

namespace ostrivel::testing {
namespace {

// Drives the service and category commands through JSON arguments and compares the replies with
// the stored rows. Tests create records through add_service and add_category, read them back as a
// client would with services, names and category_names, and look past the reply with service_row
// and category_row, which read the tables directly. The two views differ on purpose: the lists
// hide deleted records and show 0 or "" where the table holds NULL. The expected errors are exact
// texts, either SQLite's constraint messages or the argument decoder's, so a change to a column, a
// constraint or a field name shows up here.
constexpr const char* kOld = "2000-01-01 00:00:00";
constexpr const char* kUnitCheck = "CHECK constraint failed: unit IN ('hour','day','month','fixed','visit')";
constexpr const char* kStatusCheck = "CHECK constraint failed: status IN ('active','inactive','discontinued')";
constexpr const char* kForeignKey = "FOREIGN KEY constraint failed";

// Returns the keys in the order the reply holds them. It takes reply_json because a plain json
// object sorts its keys by name, which would hide the order under test.
std::vector<std::string> keys_of(const reply_json& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

class ServicesTest : public AppTest {
 protected:
  std::int64_t add_service(const json& data) { return new_id("services_create", data); }
  std::int64_t add_category(const json& data) { return new_id("service_categories_create", data); }
  // Sends the record under the key `data` and returns the new id. A reply that is not an integer
  // fails the test but does not stop it; the -1 then stands in as an id.
  std::int64_t new_id(const std::string& command, const json& data) {
    auto id = ok(command, json{{"data", data}}.dump());
    EXPECT_TRUE(id.is_number_integer()) << command << " " << id.dump();
    return id.is_number_integer() ? id.get<std::int64_t>() : -1;
  }
  json services(const json& args = json::object()) { return ok("services_get_all", args.dump()); }
  // Finds the service by scanning the unfiltered list, so a deleted or unknown id gives null
  // rather than an error.
  json service(std::int64_t id) {
    for (const auto& s : services())
      if (s["id"] == id) return s;
    return nullptr;
  }
  // Keeps the order of the reply, so comparing the result with an array checks both the filter and
  // the sorting.
  json names(const json& args) {
    json out = json::array();
    for (const auto& s : services(args)) out.push_back(s["name"]);
    return out;
  }
  json category_names() {
    json out = json::array();
    for (const auto& c : ok("service_categories_get_all")) out.push_back(c["name"]);
    return out;
  }
  // Reads the row whether or not the service is deleted. COALESCE turns NULL into '~', which keeps
  // a NULL apart from an empty string and stops it from turning the whole concatenation into NULL.
  // The position of is_active just before created_at matters to the tests that cut the string
  // there.
  std::string service_row(std::int64_t id) {
    return scalar_text(
        "SELECT name || '|' || COALESCE(category_id,'~') || '|' || COALESCE(sac_code,'~') || '|' || rate || '|' || "
        "unit || '|' || gst_rate || '|' || status || '|' || COALESCE(description,'~') || '|' || is_active || '|' || "
        "created_at || '|' || updated_at FROM services WHERE id = " +
        std::to_string(id));
  }
  // The same form as service_row, without timestamps: "Repairs|~|~|0|1" is a category with no
  // description or color, sort_order 0, still active.
  std::string category_row(std::int64_t id) {
    return scalar_text(
        "SELECT name || '|' || COALESCE(description,'~') || '|' || COALESCE(color,'~') || '|' || sort_order || "
        "'|' || is_active FROM service_categories WHERE id = " +
        std::to_string(id));
  }
  // Reads the flag from the table, since the category list cannot tell a deleted category from one
  // that never existed.
  std::int64_t category_active(std::int64_t id) {
    return scalar_int("SELECT is_active FROM service_categories WHERE id = " + std::to_string(id));
  }
  void age_services() {
    raw().exec("UPDATE services SET created_at = '" + std::string(kOld) + "', updated_at = created_at");
  }
};

// Sends only a name and checks the defaults twice, as listed and as stored. The empty lists at the
// start show that a new database brings no services or categories of its own.
TEST_F(ServicesTest, OnlyANameTakesEveryDefaultAndRecordsKeepTheirKeyOrder) {
  EXPECT_EQ(services(), json::array());
  EXPECT_EQ(ok("service_categories_get_all"), json::array());

  const auto id = add_service({{"name", "AC Repair"}});
  const reply_json listed = ok_ordered("services_get_all", R"({"filters":null})");
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(keys_of(listed[0]),
            (std::vector<std::string>{"id", "name", "category_id", "category_name", "sac_code", "rate", "unit",
                                      "gst_rate", "status", "description", "is_active", "created_at", "updated_at"}));
  const json s = plain(listed[0]);
  // created_at is compared with itself because its value is not known in advance, but updated_at
  // is compared with created_at, so a new record must carry the same time in both.
  EXPECT_EQ(s, (json{{"id", id},
                     {"name", "AC Repair"},
                     {"category_id", 0},
                     {"category_name", ""},
                     {"sac_code", ""},
                     {"rate", 0.0},
                     {"unit", "fixed"},
                     {"gst_rate", 18.0},
                     {"status", "active"},
                     {"description", ""},
                     {"is_active", true},
                     {"created_at", s["created_at"]},
                     {"updated_at", s["created_at"]}}));
  // 19 characters is the length of a time such as "2000-01-01 00:00:00", with no fraction or zone.
  EXPECT_EQ(s["created_at"].get<std::string>().size(), 19u);
  // Cutting at "|1|", the is_active field, leaves the timestamps out. The '~' marks show that
  // category, code and description are stored as NULL, although the list above answered 0 and "".
  EXPECT_EQ(service_row(id).substr(0, service_row(id).find("|1|")), "AC Repair|~|~|0.0|fixed|18.0|active|~");

  const auto cat = add_category({{"name", "Repairs"}});
  const reply_json cats = ok_ordered("service_categories_get_all");
  ASSERT_EQ(cats.size(), 1u);
  EXPECT_EQ(keys_of(cats[0]),
            (std::vector<std::string>{"id", "name", "description", "color", "sort_order", "is_active"}));
  EXPECT_EQ(plain(cats[0]), (json{{"id", cat},
                                  {"name", "Repairs"},
                                  {"description", ""},
                                  {"color", ""},
                                  {"sort_order", 0},
                                  {"is_active", true}}));
  EXPECT_EQ(category_row(cat), "Repairs|~|~|0|1");
}

// A record may arrive as an object or as an array of its values. The array carries no names, so
// its order is the contract: moving a field in the record would silently change what such a caller
// stores.
TEST_F(ServicesTest, EveryFieldIsStoredAsSentWhetherObjectOrArray) {
  const json cat = {{"name", "Repairs"}, {"description", "Fix and mend"}, {"color", "#1565C0"}, {"sort_order", 3}};
  const json cat_array = json::array({"Repairs", "Fix and mend", "#1565C0", 3});
  for (const json& data : {cat, cat_array}) {
    const auto id = add_category(data);
    EXPECT_EQ(category_row(id), "Repairs|Fix and mend|#1565C0|3|1") << data.dump();
  }
  // category_id 1 is the first category added above, since ids start at 1 in a new database. The
  // loop above stored two categories named "Repairs", which is allowed.
  const json full = {
      {"name", "AC Repair"}, {"category_id", 1}, {"sac_code", "998713"}, {"rate", 450.5},
      {"unit", "visit"},     {"gst_rate", 5},    {"status", "inactive"}, {"description", "Split and window units"}};
  const json full_array =
      json::array({"AC Repair", 1, "998713", 450.5, "visit", 5, "inactive", "Split and window units"});
  for (const json& data : {full, full_array}) {
    // The service is added first and then looked up in the list, so the joined category_name is
    // checked as well as the stored columns.
    const json s = service(add_service(data));
    EXPECT_EQ(s["category_id"], 1) << data.dump();
    EXPECT_EQ(s["category_name"], "Repairs") << data.dump();
    EXPECT_EQ(s["sac_code"], "998713") << data.dump();
    EXPECT_EQ(s["rate"], 450.5) << data.dump();
    EXPECT_EQ(s["unit"], "visit") << data.dump();
    // Sent as the integer 5: a whole number is accepted for a decimal field.
    EXPECT_EQ(s["gst_rate"], 5.0) << data.dump();
    EXPECT_EQ(s["status"], "inactive") << data.dump();
    EXPECT_EQ(s["description"], "Split and window units") << data.dump();
  }
  // Nothing is unique: the same service twice is two rows.
  EXPECT_EQ(scalar_int("SELECT COUNT(id) FROM services WHERE name = 'AC Repair'"), 2);
}

// Takes one good service and one good category, spoils a single field per case, and expects the
// exact error with both rows and both row counts unchanged.
TEST_F(ServicesTest, RefusedWritesChangeNothing) {
  const auto cat = add_category({{"name", "Repairs"}});
  const json good = {{"name", "AC Repair"}, {"category_id", cat}, {"unit", "hour"}, {"status", "discontinued"}};
  const auto id = add_service(good);
  age_services();
  const std::string service_before = service_row(id);
  const std::string category_before = category_row(cat);
  // Takes the record by value, so each case edits its own copy and `good` stays intact for the
  // next. A discarded value means the key is to be removed.
  auto with = [](json data, const char* key, json value) {
    if (value.is_discarded())
      data.erase(key);
    else
      data[key] = value;
    return data;
  };
  // A discarded value is used as the mark for removal because it cannot be confused with null,
  // which is a value a caller could really send.
  const json gone(json::value_t::discarded);
  const json good_cat = {{"name", "Repairs"}};
  struct Case {
    const char* command;
    json data;
    std::string error;
  };
  // Two layers refuse here. Well-formed values that break a rule reach SQLite, which answers with
  // a CHECK or FOREIGN KEY message: "Hour" fails because the unit comparison is case-sensitive,
  // and category_id 0 fails because no such category exists, even though the list shows 0 for
  // none. Wrong types and missing fields are stopped while the arguments are decoded, and those
  // messages name the argument, the command and, where there is one, the field. The color 0x1565C0
  // is a number in C++, so its message shows it in decimal, 1402304.
  for (const Case& c : {
           Case{"services_create", with(good, "unit", "week"), kUnitCheck},
           Case{"services_update", with(good, "unit", "Hour"), kUnitCheck},
           Case{"services_create", with(good, "status", "deleted"), kStatusCheck},
           Case{"services_update", with(good, "status", ""), kStatusCheck},
           Case{"services_create", with(good, "category_id", 999), kForeignKey},
           Case{"services_update", with(good, "category_id", 999), kForeignKey},
           Case{"services_create", with(good, "category_id", 0), kForeignKey},
           Case{"services_create", with(good, "name", gone),
                "invalid args `data` for command `services_create`: missing field `name`"},
           Case{"services_update", with(good, "rate", "450"),
                "invalid args `data` for command `services_update`: invalid type: string \"450\", expected f64 for "
                "field `rate`"},
           Case{"services_create", with(good, "category_id", 1.5),
                "invalid args `data` for command `services_create`: invalid type: floating point `1.5`, expected i64 "
                "for field `category_id`"},
           Case{"services_create", json::array({"AC Repair"}),
                "invalid args `data` for command `services_create`: invalid length 1, expected struct CreateService "
                "with 8 elements"},
           Case{"service_categories_create", with(good_cat, "name", gone),
                "invalid args `data` for command `service_categories_create`: missing field `name`"},
           Case{"service_categories_update", with(good_cat, "sort_order", "2"),
                "invalid args `data` for command `service_categories_update`: invalid type: string \"2\", expected "
                "i64 for field `sort_order`"},
           Case{"service_categories_update", with(good_cat, "color", 0x1565C0),
                "invalid args `data` for command `service_categories_update`: invalid type: integer `1402304`, "
                "expected a string for field `color`"},
       }) {
    json args = {{"data", c.data}};
    const std::string command = c.command;
    // Updates need an id beside the data, and it points at the existing row, so a write that
    // slipped through would change the row compared below.
    if (command == "services_update") args["id"] = id;
    if (command == "service_categories_update") args["id"] = cat;
    EXPECT_EQ(refused(c.command, args.dump()), c.error) << c.command << " " << c.data.dump();
    EXPECT_EQ(service_row(id), service_before) << c.data.dump();
    EXPECT_EQ(category_row(cat), category_before) << c.data.dump();
    // The row comparisons would miss an extra insert; the counts catch it.
    EXPECT_EQ(scalar_int("SELECT COUNT(id) FROM services"), 1) << c.data.dump();
    EXPECT_EQ(scalar_int("SELECT COUNT(id) FROM service_categories"), 1) << c.data.dump();
  }
  // A json object cannot hold the same key twice, so the repeated `unit` has to be sent as raw
  // text. Both values are valid units, which leaves the repetition as the only reason to refuse.
  const auto twice = invoke_command_text(table(), db(), "services_create",
                                         R"({"data":{"name":"AC Repair","unit":"hour","unit":"day"}})");
  EXPECT_FALSE(twice.ok);
  EXPECT_EQ(twice.value, "invalid args `data` for command `services_create`: duplicate field `unit`");
  EXPECT_EQ(scalar_int("SELECT COUNT(id) FROM services"), 1);
}

// An update is a full replacement: a field left out goes back to its default instead of keeping
// its old value. A caller that wants to change one field has to send all the others too.
TEST_F(ServicesTest, UpdatesOverwriteEveryWrittenColumnWithTheValueOrTheDefault) {
  const auto cat = add_category({{"name", "Repairs"}, {"description", "Fix"}, {"color", "#000"}, {"sort_order", 4}});
  const auto id = add_service({{"name", "AC Repair"},
                               {"category_id", cat},
                               {"sac_code", "998713"},
                               {"rate", 450},
                               {"unit", "hour"},
                               {"gst_rate", 5},
                               {"status", "discontinued"},
                               {"description", "x"}});
  age_services();

  // The doubled braces make `data` an object with one key. Everything else set above is left out
  // on purpose.
  EXPECT_TRUE(ok("services_update", json{{"id", id}, {"data", {{"name", "AC Service"}}}}.dump()).is_null());
  // The cut falls just before created_at, which age_services has set to kOld. The code 998713, the
  // rate 450 and the status 'discontinued' are gone, replaced by NULL, 0.0 and 'active'.
  EXPECT_EQ(service_row(id).substr(0, service_row(id).find("|" + std::string(kOld))),
            "AC Service|~|~|0.0|fixed|18.0|active|~|1");
  // created_at is the one stored value the update must leave alone.
  EXPECT_EQ(scalar_text("SELECT created_at FROM services WHERE id = " + std::to_string(id)), kOld);
  EXPECT_NE(scalar_text("SELECT updated_at FROM services WHERE id = " + std::to_string(id)), kOld);

  EXPECT_TRUE(ok("service_categories_update", json{{"id", cat}, {"data", {{"name", "Mending"}}}}.dump()).is_null());
  // Description and color return to NULL and sort_order goes from 4 to 0, while the last field,
  // is_active, is not part of the update and stays 1.
  EXPECT_EQ(category_row(cat), "Mending|~|~|0|1");

  // A deleted service can be updated and stays deleted; unknown ids are no error.
  ok("services_delete", json{{"id", id}}.dump());
  EXPECT_TRUE(ok("services_update", json{{"id", id}, {"data", {{"name", "AC Again"}}}}.dump()).is_null());
  // The joined text is the new name followed by is_active, so "AC Again0" means renamed and still
  // deleted.
  EXPECT_EQ(scalar_text("SELECT name || is_active FROM services WHERE id = " + std::to_string(id)), "AC Again0");
  EXPECT_TRUE(ok("services_update", json{{"id", 999}, {"data", {{"name", "Ghost"}}}}.dump()).is_null());
  EXPECT_TRUE(ok("service_categories_update", json{{"id", 999}, {"data", {{"name", "Ghost"}}}}.dump()).is_null());
  // One service and one category: the updates to id 999 inserted nothing.
  EXPECT_EQ(scalar_int("SELECT COUNT(id) FROM services") + scalar_int("SELECT COUNT(id) FROM service_categories"), 2);
}

// Deleting clears is_active and keeps the row, so whatever refers to the service still finds it.
// Repeating the delete, or naming an unknown id, also succeeds.
TEST_F(ServicesTest, DeletingAServiceOnlyMarksItInactive) {
  const auto id = add_service({{"name", "AC Repair"}});
  add_service({{"name", "Plumbing"}});
  age_services();
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(ok("services_delete", json{{"id", id}}.dump()).is_null());
  EXPECT_TRUE(ok("services_delete", json{{"id", 999}}.dump()).is_null());
  EXPECT_EQ(names(json::object()), json::array({"Plumbing"}));
  // A search must not bring the deleted service back, though its name matches "AC".
  EXPECT_EQ(names({{"filters", {{"search", "AC"}}}}), json::array());
  // is_active and status are separate: the deleted service reads "0active", its status untouched.
  EXPECT_EQ(scalar_text("SELECT is_active || status FROM services WHERE id = " + std::to_string(id)), "0active");
  EXPECT_NE(scalar_text("SELECT updated_at FROM services WHERE id = " + std::to_string(id)), kOld);
  EXPECT_EQ(scalar_int("SELECT COUNT(id) FROM services"), 2);
}

// Builds a small set of services whose names, codes and states overlap, then runs each filter
// alone and in pairs against the expected names.
TEST_F(ServicesTest, TheListFiltersBySearchCategoryAndStatus) {
  const auto repairs = add_category({{"name", "Repairs"}});
  const auto advice = add_category({{"name", "Advice"}});
  ok("service_categories_delete", json{{"id", advice}}.dump());  // no services yet, so it goes
  add_service({{"name", "AC Repair"}, {"category_id", repairs}, {"sac_code", "998713"}});
  add_service(
      {{"name", "Annual Maintenance"}, {"category_id", repairs}, {"sac_code", "998717"}, {"status", "discontinued"}});
  // The category was deleted just before, yet the service can still be filed under it, because the
  // category's row remains and satisfies the foreign key.
  add_service({{"name", "Consulting"}, {"category_id", advice}, {"sac_code", "998311"}, {"status", "inactive"}});
  add_service({{"name", "deep cleaning"}});
  add_service({{"name", "100% Cotton Wash"}});
  add_service({{"name", "Wash_Dry"}});
  // Shares its category and code with "AC Repair", so it would turn up in several results below if
  // a filter let deleted services through.
  const auto gone = add_service({{"name", "AC Gas Refill"}, {"category_id", repairs}, {"sac_code", "998713"}});
  ok("services_delete", json{{"id", gone}}.dump());

  // Names sort by character code: digits, then capitals, then small letters, which puts "deep
  // cleaning" after "Wash_Dry".
  const json all =
      json::array({"100% Cotton Wash", "AC Repair", "Annual Maintenance", "Consulting", "Wash_Dry", "deep cleaning"});
  struct Case {
    json args;
    json expected;
  };
  // Null, an empty string and category_id 0 all mean no filter. Search looks in the name and the
  // code without regard to case, so "9987" finds 998713 and 998717. The characters % and _ act as
  // LIKE wildcards: "0%C" finds "100% Cotton Wash", "C_R" finds "AC Repair" through its space, and
  // a lone "_" matches everything. Status is compared exactly, so "Active" finds nothing. Filters
  // given together must all hold: "9983" matches only "Consulting", which is not in the category
  // asked for, so the result is empty.
  for (const Case& c : {
           Case{json::object(), all},
           Case{{{"filters", nullptr}}, all},
           Case{{{"filters", json::object()}}, all},
           Case{{{"filters", {{"search", ""}, {"category_id", 0}, {"status", ""}}}}, all},
           Case{{{"filters", {{"search", nullptr}, {"category_id", nullptr}, {"status", nullptr}}}}, all},
           Case{{{"filters", json::array({nullptr, nullptr, nullptr})}}, all},
           Case{{{"filters", {{"search", "9987"}}}}, json::array({"AC Repair", "Annual Maintenance"})},
           Case{{{"filters", {{"search", "ac"}}}}, json::array({"AC Repair"})},
           Case{{{"filters", {{"search", "CLEAN"}}}}, json::array({"deep cleaning"})},
           Case{{{"filters", {{"search", "%"}}}}, all},
           Case{{{"filters", {{"search", "0%C"}}}}, json::array({"100% Cotton Wash"})},
           Case{{{"filters", {{"search", "C_R"}}}}, json::array({"AC Repair"})},
           Case{{{"filters", {{"search", "_"}}}}, all},
           Case{{{"filters", {{"category_id", repairs}}}}, json::array({"AC Repair", "Annual Maintenance"})},
           Case{{{"filters", {{"category_id", advice}}}}, json::array({"Consulting"})},
           Case{{{"filters", {{"category_id", 999}}}}, json::array()},
           Case{{{"filters", {{"status", "discontinued"}}}}, json::array({"Annual Maintenance"})},
           Case{{{"filters", {{"status", "inactive"}}}}, json::array({"Consulting"})},
           Case{{{"filters", {{"status", "Active"}}}}, json::array()},
           Case{{{"filters", {{"search", "9987"}, {"status", "active"}}}}, json::array({"AC Repair"})},
           Case{{{"filters", {{"search", "9983"}, {"category_id", repairs}}}}, json::array()},
       }) {
    EXPECT_EQ(names(c.args), c.expected) << c.args.dump();
  }
  // A deleted category still names its services; a service without one shows 0 and "".
  const json listed = services();
  // The indexes follow the order of `all`: 3 is "Consulting" and 5 is "deep cleaning".
  EXPECT_EQ(listed[3]["category_id"], advice);
  EXPECT_EQ(listed[3]["category_name"], "Advice");
  EXPECT_EQ(listed[5]["category_id"], 0);
  EXPECT_EQ(listed[5]["category_name"], "");
  EXPECT_EQ(category_names(), json::array({"Repairs"}));

  // A number sent as text is refused and not converted, so a badly typed filter never turns into
  // an unfiltered list.
  EXPECT_EQ(refused("services_get_all", R"({"filters":{"category_id":"1"}})"),
            "invalid args `filters` for command `services_get_all`: invalid type: string \"1\", expected i64 for "
            "field `category_id`");
}

// Names break ties within one sort_order, again by character code, so "Zeta" comes before "alpha"
// at order 1. Negative orders are allowed and come first.
TEST_F(ServicesTest, CategoriesAreListedBySortOrderThenName) {
  for (const auto& [name, order] :
       std::vector<std::pair<std::string, int>>{{"Zeta", 1}, {"alpha", 1}, {"Beta", 0}, {"Gamma", 2}, {"Delta", -1}})
    add_category({{"name", name}, {"sort_order", order}});
  // At order 0 this would be listed just before "Beta", so its absence shows that deleted
  // categories are left out.
  const auto gone = add_category({{"name", "Aardvark"}, {"sort_order", 0}});
  ok("service_categories_delete", json{{"id", gone}}.dump());
  EXPECT_EQ(category_names(), json::array({"Delta", "Beta", "Zeta", "alpha", "Gamma"}));
}

// The guard counts the services that are not deleted and names the number in its message. The test
// brings the count from 2 to 1 to 0 and checks after each refusal that the category is still
// active.
TEST_F(ServicesTest, ACategoryInUseByActiveServicesIsNotDeleted) {
  const auto cat = add_category({{"name", "Repairs"}});
  const auto ac = add_service({{"name", "AC Repair"}, {"category_id", cat}});
  // Discontinued, yet it counts as a use; the service without a category added next does not.
  const auto amc = add_service({{"name", "Annual Maintenance"}, {"category_id", cat}, {"status", "discontinued"}});
  add_service({{"name", "Plumbing"}});
  // Uses call because the same request is first refused and later accepted, and both replies are
  // inspected.
  const auto del = [&] { return call("service_categories_delete", json{{"id", cat}}.dump()); };

  // Any status counts; only a service's own delete frees the category.
  EXPECT_EQ(del().value, "This category is used by 2 service(s). Move or remove them first.");
  EXPECT_EQ(category_active(cat), 1);
  ok("services_delete", json{{"id", ac}}.dump());
  EXPECT_EQ(del().value, "This category is used by 1 service(s). Move or remove them first.");
  EXPECT_EQ(category_active(cat), 1);
  EXPECT_EQ(category_names(), json::array({"Repairs"}));
  ok("services_delete", json{{"id", amc}}.dump());
  // The second pass deletes a category that is already inactive, which succeeds just like the
  // first.
  for (int i = 0; i < 2; ++i) {
    const auto reply = del();
    EXPECT_TRUE(reply.ok);
    EXPECT_TRUE(reply.value.is_null());
  }
  EXPECT_EQ(category_active(cat), 0);
  EXPECT_EQ(category_names(), json::array());
  EXPECT_TRUE(ok("service_categories_delete", R"({"id":999})").is_null());
}

// When the count itself fails, the delete has to stop. Treating the failure as zero uses would
// remove a category that an active service still refers to.
TEST_F(ServicesTest, ACategoryWhoseUseCannotBeCountedIsNotDeleted) {
  const auto cat = add_category({{"name", "Repairs"}});
  add_service({{"name", "AC Repair"}, {"category_id", cat}});
  // Renaming the column makes the counting query fail to prepare, while the category table stays
  // intact and could still be written.
  raw().exec("ALTER TABLE services RENAME COLUMN category_id TO category_ref");
  EXPECT_EQ(refused("service_categories_delete", json{{"id", cat}}.dump()), "no such column: category_id");
  EXPECT_EQ(category_active(cat), 1);
}

// Separates two kinds of failure. A stored value of the wrong kind makes the whole list fail with
// a message naming the column, so no row is dropped unnoticed. A query that cannot be prepared,
// because a column is missing, gives an empty list instead, while creating a record in the same
// state still reports the error.
TEST_F(ServicesTest, ListsFailOnUnreadableRowsAndAnswerEmptyWhenTheyCannotBePrepared) {
  add_category({{"name", "Repairs"}});
  add_service({{"name", "AC Repair"}});
  auto conn = raw();
  struct Case {
    const char* command;
    const char* insert;
    const char* error;
  };
  // SQLite keeps a value it cannot convert to the column's type, which is how 'a lot' gets into
  // rate and 1.5 into sort_order. The bytes C3 28 are not valid UTF-8, because C3 must be followed
  // by a continuation byte and 28 is not one.
  for (const Case& c : {
           Case{"services_get_all", "INSERT INTO services (id, name, rate) VALUES (50, 'Bad Rate', 'a lot')",
                "A stored row cannot be read: column rate holds text where a number belongs"},
           Case{"services_get_all", "INSERT INTO services (id, name, description) VALUES (50, 'Blob Text', X'00FF')",
                "A stored row cannot be read: column COALESCE(s.description, '') holds a blob where text belongs"},
           Case{"service_categories_get_all",
                "INSERT INTO service_categories (id, name, sort_order) VALUES (50, 'Half', 1.5)",
                "A stored row cannot be read: column sort_order holds a number with a fraction where a whole number "
                "belongs"},
           Case{"service_categories_get_all",
                "INSERT INTO service_categories (id, name, color) VALUES (50, CAST(X'C328' AS TEXT), 'red')",
                "A stored row cannot be read: column name holds text that is not UTF-8"},
       }) {
    conn.exec(c.insert);
    EXPECT_EQ(refused(c.command), c.error) << c.insert;
    // Clears id 50 from both tables whichever one the case used, so each list meets a single bad
    // row and the next insert finds the id free.
    conn.exec("DELETE FROM services WHERE id = 50; DELETE FROM service_categories WHERE id = 50");
  }
  // With the bad rows gone both lists answer again, so a failure leaves no lasting effect.
  EXPECT_EQ(names(json::object()), json::array({"AC Repair"}));
  EXPECT_EQ(category_names(), json::array({"Repairs"}));

  // From here on the schema itself is altered, so these steps must come after the checks that need
  // working lists.
  conn.exec("ALTER TABLE service_categories RENAME COLUMN color TO colour");
  EXPECT_EQ(ok("service_categories_get_all"), json::array());
  EXPECT_EQ(refused("service_categories_create", R"({"data":{"name":"Advice"}})"),
            "table service_categories has no column named color");
  conn.exec("ALTER TABLE services RENAME COLUMN sac_code TO sac");
  EXPECT_EQ(ok("services_get_all"), json::array());
  // The filtered query is tried as well, since its text differs from the unfiltered one.
  EXPECT_EQ(ok("services_get_all", R"({"filters":{"search":"AC","status":"active"}})"), json::array());
  EXPECT_EQ(refused("services_create", R"({"data":{"name":"Plumbing"}})"),
            "table services has no column named sac_code");
}

// Once the lock is poisoned every command answers the same text, reads included; here a list does
// not fall back to an empty answer. The arguments are all valid, so the refusal can only come from
// the lock.
TEST_F(ServicesTest, APoisonedLockAnswersBusyToEveryCommand) {
  // Added before the lock is poisoned, since no command could create it afterwards.
  const auto cat = add_category({{"name", "Repairs"}});
  poison_lock();
  for (const auto& [command, args] : std::vector<std::pair<std::string, std::string>>{
           {"services_create", R"({"data":{"name":"AC"}})"},
           {"services_update", R"({"id":1,"data":{"name":"AC"}})"},
           {"services_delete", R"({"id":1})"},
           {"services_get_all", R"({"filters":null})"},
           {"service_categories_create", R"({"data":{"name":"Advice"}})"},
           {"service_categories_update", R"({"id":1,"data":{"name":"Advice"}})"},
           {"service_categories_delete", R"({"id":1})"},
           {"service_categories_get_all", "{}"},
       }) {
    EXPECT_EQ(refused(command, args), "Database is busy") << command;
  }
  // The direct reads still work and show that neither the delete nor the create took effect.
  EXPECT_EQ(category_active(cat), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(id) FROM services"), 0);
}

}  // namespace
}  // namespace ostrivel::testing
