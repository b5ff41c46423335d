// Maintenance contracts: the status from the dates and the shop's local date, the writes
// and their refusals, the filters, and the list of contracts ending soon.
#include "clock_and_log.hpp"
#include "team_support.hpp"

namespace ostrivel::testing {
namespace {

// Exercises the contract commands with the clock pinned to 15 June 2025 and checks both their
// replies and the table behind them. The helpers create contracts from a start and an end date,
// then read the result back by two routes: through amc_get_all, which answers with the status for
// the current day, or straight from the status column. The status follows from the two dates and
// the shop's local date, so the literal dates below have their meaning only relative to the pinned
// day. Tests that need another day move the clock themselves between calls.
class AmcTest : public TeamTest {
 protected:
  void SetUp() override {
    TeamTest::SetUp();
    // The cases lie to the day around this date: an end of 2025-06-15 is still active and one of
    // 2025-06-14 is expired. Moving it means working out the expected statuses and lists again.
    clock_.at(2025, 6, 15);
  }
  // Fills in the product name because the command refuses data without one, so the missing-name
  // case cannot go through this helper. A reply that is no whole number is recorded as a failure
  // and comes back as -1, and the test goes on.
  std::int64_t create(json data) {
    if (!data.contains("product_service_name")) data["product_service_name"] = "RO purifier";
    auto id = ok("amc_create", json{{"data", data}}.dump());
    EXPECT_TRUE(id.is_number_integer()) << id.dump();
    return id.is_number_integer() ? id.get<std::int64_t>() : -1;
  }
  // The two dates are written last and win over any start_date or end_date in more, which is a
  // copy, so the caller's object stays as it was.
  std::int64_t contract(const std::string& start, const std::string& end, json more = json::object()) {
    more["start_date"] = start;
    more["end_date"] = end;
    return create(more);
  }
  // Without an argument the filters go out as an explicit null, which lists every contract.
  json all(json filters = nullptr) { return ok("amc_get_all", json{{"filters", filters}}.dump()); }
  std::vector<std::int64_t> ids(const json& list) {
    std::vector<std::int64_t> out;
    for (const auto& c : list) out.push_back(c["id"]);
    return out;
  }
  // Reads the status as amc_get_all answers it. An id that is not listed gives a text that equals
  // no real status, so the comparison fails with a readable message.
  std::string status_of(std::int64_t id) {
    for (const auto& c : all())
      if (c["id"] == id) return c["status"];
    return "<missing>";
  }
  // Reads the column without listing first, so it shows what the create or update itself left in
  // the row.
  std::string stored_status(std::int64_t id) {
    return scalar_text("SELECT status FROM amc_contracts WHERE id = " + std::to_string(id));
  }
  // No value is sent as null rather than left out. The command then answers as it does for 30
  // days.
  json expiring(std::optional<std::int64_t> days) {
    return ok("amc_get_expiring", json{{"days", days ? json(*days) : json(nullptr)}}.dump());
  }
  PinnedClock clock_;
};

TEST_F(AmcTest, ACreatedContractTakesItsStatusFromItsDatesAndListsWithDefaults) {
  // Sent as expired, running today: the refresh makes it active.
  const auto id = create({{"start_date", "2025-01-01"}, {"end_date", "2025-12-31"}, {"status", "expired"}});
  EXPECT_EQ(stored_status(id), "active");
  const auto list = ok_ordered("amc_get_all");
  ASSERT_EQ(list.size(), 1u);
  // The order of the keys is checked on the ordered reply. The comparison of the whole object
  // below covers the values only.
  EXPECT_EQ(
      keys_of(list[0]),
      (std::vector<std::string>{"id", "party_id", "party_name", "product_service_name", "service_id", "contact_number",
                                "start_date", "end_date", "renewal_date", "amount", "escalation_enabled",
                                "escalation_rate", "contract_years", "status", "notes", "created_at", "updated_at"}));
  const auto c = plain(list[0]);
  // Only the product name, the dates and the status were sent, so the rest are defaults. Without a
  // party the reply holds 0 and an empty name, while a missing service stays null. The two
  // timestamps are compared with themselves, as their values are not known beforehand.
  EXPECT_EQ(c, (json{{"id", id},
                     {"party_id", 0},
                     {"party_name", ""},
                     {"product_service_name", "RO purifier"},
                     {"service_id", nullptr},
                     {"contact_number", ""},
                     {"start_date", "2025-01-01"},
                     {"end_date", "2025-12-31"},
                     {"renewal_date", nullptr},
                     {"amount", 0.0},
                     {"escalation_enabled", false},
                     {"escalation_rate", 0.0},
                     {"contract_years", 1},
                     {"status", "active"},
                     {"notes", ""},
                     {"created_at", c["created_at"]},
                     {"updated_at", c["updated_at"]}}));
}

TEST_F(AmcTest, EveryFieldSentIsStoredAndReturnedAsSent) {
  const auto party = party_row("Sri Balaji Traders", "9876543210");
  const auto service = service_row("Annual service");
  struct Case {
    double amount;
    double rate;
    int years;
  } cases[] = {{10000, 10, 3}, {999.99, 7.5, 4}, {50000, 0, 5}};
  // The escalation flag is derived from the rate, so 10 and 7.5 send true and 0 sends false, which
  // covers both values.
  for (const auto& k : cases) {
    const auto id = create({{"party_id", party},
                            {"product_service_name", "  Split AC  "},
                            {"service_id", service},
                            {"contact_number", "98450 00000"},
                            {"start_date", "2024-04-01"},
                            {"end_date", "2027-04-01"},
                            {"renewal_date", "2027-03-01"},
                            {"amount", k.amount},
                            {"escalation_enabled", k.rate > 0},
                            {"escalation_rate", k.rate},
                            {"contract_years", k.years},
                            {"notes", "keys with the guard"}});
    // Same end date each time: the newest comes last.
    const auto c = all({{"party_id", party}}).back();
    EXPECT_EQ(c["id"], id);
    EXPECT_EQ(c["party_id"], party);
    EXPECT_EQ(c["party_name"], "Sri Balaji Traders");
    // The spaces around the name come back too: the command does not trim it.
    EXPECT_EQ(c["product_service_name"], "  Split AC  ");
    EXPECT_EQ(c["service_id"], service);
    EXPECT_EQ(c["contact_number"], "98450 00000");
    EXPECT_EQ(c["renewal_date"], "2027-03-01");
    // This is an exact comparison of doubles, so 999.99 must survive the way through JSON and the
    // database without rounding.
    EXPECT_EQ(c["amount"], k.amount);
    EXPECT_EQ(c["escalation_enabled"], k.rate > 0);
    EXPECT_EQ(c["escalation_rate"], k.rate);
    EXPECT_EQ(c["contract_years"], k.years);
    EXPECT_EQ(c["notes"], "keys with the guard");
  }
}

// Pairs of cases sit one day apart on each side of 15 June: ending on the 15th or the 14th,
// starting on the 15th or the 16th. Both boundary days count as active.
TEST_F(AmcTest, TheStatusFollowsTheDatesAgainstTheLocalDate) {
  struct Case {
    const char* start;
    const char* end;
    const char* status;
  } cases[] = {
      {"2025-01-01", "2025-06-15", "active"},  // the end date is the last active day
      {"2025-01-01", "2025-06-14", "expired"},  {"2025-06-15", "2026-06-14", "active"},  // the start date is the first
      {"2025-06-16", "2026-06-15", "upcoming"}, {"2024-01-01", "someday", "active"},  // no calendar date: never expired
      {"2026-01-01", "2026-12-31", "upcoming"},
  };
  // Earlier contracts stay in the table, which does no harm because the status is looked up by id.
  for (const auto& c : cases) EXPECT_EQ(status_of(contract(c.start, c.end)), c.status) << c.start << " " << c.end;
}

TEST_F(AmcTest, LocalMidnightMovesTheStatusEvenWhileTheUtcDateStaysBehind) {
  // The two clock settings are twenty minutes apart with no write between them, so the change of
  // status has to come from reading the list on a new local day.
  clock_.at(2025, 3, 31, 23, 50);
  const auto ending = contract("2024-04-01", "2025-03-31");
  const auto starting = contract("2025-04-01", "2026-03-31");
  EXPECT_EQ(status_of(ending), "active");
  EXPECT_EQ(status_of(starting), "upcoming");
  // A window of 0 days holds today only. One contract ends on this very day, the other a year
  // later.
  EXPECT_EQ(ids(expiring(0)), std::vector<std::int64_t>{ending});
  // 00:10 in the shop is still 31 March in UTC.
  clock_.at(2025, 4, 1, 0, 10);
  // The first contract ended yesterday by the local date and the second started today. Had the UTC
  // date been used, both would have kept their earlier status.
  EXPECT_EQ(status_of(ending), "expired");
  EXPECT_EQ(status_of(starting), "active");
  // The window is now 1 April alone: one contract ended the day before it and the other ends in
  // March 2026.
  EXPECT_EQ(ids(expiring(0)), std::vector<std::int64_t>{});
}

TEST_F(AmcTest, TheRefreshLeavesExpiredRowsAndUpdatedAtAloneAndAnUpdateRevivesAContract) {
  // Its end date lies more than a year back, so the row is expired from its creation on and the
  // listing has nothing to change.
  const auto old = contract("2023-01-01", "2024-01-01");
  // A stamp no real write could produce. If a later step touches updated_at, the difference shows
  // even within the same second.
  exec("UPDATE amc_contracts SET updated_at = '2000-01-01 00:00:00'");
  // This call is also the step under test: it lists the contracts between the stamping above and
  // the check of the stamp below.
  EXPECT_EQ(status_of(old), "expired");
  EXPECT_EQ(scalar_text("SELECT updated_at FROM amc_contracts"), "2000-01-01 00:00:00");

  // The status in an update is ignored; the dates decide.
  EXPECT_EQ(ok("amc_update", json{{"id", old},
                                  {"data",
                                   {{"product_service_name", "RO purifier"},
                                    {"start_date", "2023-01-01"},
                                    {"end_date", "2025-06-15"},
                                    {"status", "upcoming"}}}}
                                 .dump()),
            nullptr);
  // The new end date is the pinned today, the last active day, so the result is active although
  // the update sent upcoming.
  EXPECT_EQ(stored_status(old), "active");
  // A real update does renew the timestamp, unlike the listing before it.
  EXPECT_NE(scalar_text("SELECT updated_at FROM amc_contracts"), "2000-01-01 00:00:00");
  ok("amc_update",
     json{{"id", old},
          {"data", {{"product_service_name", "x"}, {"start_date", "2025-07-01"}, {"end_date", "2026-07-01"}}}}
         .dump());
  // The start on 1 July is after the pinned 15 June, so the same row goes from active to upcoming.
  EXPECT_EQ(stored_status(old), "upcoming");
  // The update clears what it is not given, back to the create's defaults.
  EXPECT_EQ(scalar_text("SELECT amount || '|' || escalation_enabled || '|' || contract_years || '|' || "
                        "COALESCE(notes,'<null>') FROM amc_contracts"),
            "0.0|0|1|<null>");

  // An update of an id that does not exist succeeds with null and creates no row. The dates "a"
  // and "b" raise no complaint either, since only their presence and type are checked.
  EXPECT_EQ(ok("amc_update", R"({"id":999,"data":{"product_service_name":"x","start_date":"a","end_date":"b"}})"),
            nullptr);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM amc_contracts"), 1);
  // Deleting an unknown id is also a success, so a reply of null does not prove that a row was
  // removed.
  EXPECT_EQ(ok("amc_delete", R"({"id":999})"), nullptr);
  EXPECT_EQ(ok("amc_delete", json{{"id", old}}.dump()), nullptr);
  EXPECT_EQ(all(), json::array());
}

TEST_F(AmcTest, RefusedWritesChangeNothing) {
  const auto party = party_row("Asha");
  // The party is needed for the snapshot below: in SQL a null party_id would turn the whole joined
  // text into null.
  const auto kept = contract("2025-01-01", "2025-12-31", {{"party_id", party}});
  const std::string row = "SELECT party_id || '|' || product_service_name || '|' || status FROM amc_contracts";
  const std::string before = scalar_text(row);
  // A sent status reaches the insert before the dates decide it, so an unknown one such as
  // "closed" is refused by the table even though a valid one would be replaced.
  const std::string check = "CHECK constraint failed: status IN ('active','expired','upcoming')";
  const std::string foreign_key = "FOREIGN KEY constraint failed";
  const json base = {{"product_service_name", "AC"}, {"start_date", "2025-01-01"}, {"end_date", "2025-12-31"}};
  // Copies the valid base and overrides or adds fields. It cannot take a field away, so the
  // missing-field cases spell out their data in full.
  auto with = [&](json changes) {
    json d = base;
    d.update(changes);
    return d;
  };
  struct Case {
    const char* command;
    json data;
    std::string error;
  } cases[] = {
      {"amc_create", with({{"status", "closed"}}), check},
      {"amc_create", with({{"party_id", 999}}), foreign_key},
      {"amc_create", with({{"service_id", 999}}), foreign_key},
      {"amc_update", with({{"party_id", 999}}), foreign_key},
      {"amc_create",
       {{"start_date", "2025-01-01"}, {"end_date", "2025-12-31"}},
       "invalid args `data` for command `amc_create`: missing field `product_service_name`"},
      {"amc_create",
       {{"product_service_name", "AC"}, {"end_date", "2025-12-31"}},
       "invalid args `data` for command `amc_create`: missing field `start_date`"},
      {"amc_update",
       {{"product_service_name", "AC"}, {"start_date", "2025-01-01"}},
       "invalid args `data` for command `amc_update`: missing field `end_date`"},
      {"amc_create", with({{"contract_years", 1.5}}),
       "invalid args `data` for command `amc_create`: invalid type: floating point `1.5`, expected i64 for field "
       "`contract_years`"},
      {"amc_create", with({{"escalation_enabled", 1}}),
       "invalid args `data` for command `amc_create`: invalid type: integer `1`, expected a boolean for field "
       "`escalation_enabled`"},
  };
  for (const auto& c : cases) {
    json args = {{"data", c.data}};
    // Only the update takes an id, and it gets the existing contract's, so a refused change that
    // was partly stored would show in the snapshot.
    if (std::string(c.command) == "amc_update") args["id"] = kept;
    EXPECT_EQ(refused(c.command, args.dump()), c.error) << c.data.dump();
    // Both checks run after every case, so a leftover row or a changed field is reported with the
    // case that caused it.
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM amc_contracts"), 1);
    EXPECT_EQ(scalar_text(row), before);
  }
  EXPECT_EQ(refused("amc_get_all", R"({"filters":"active"})"),
            "invalid args `filters` for command `amc_get_all`: invalid type: string \"active\", expected struct "
            "AmcFilters");
}

TEST_F(AmcTest, FiltersSearchNamesAndContactsAndTheListEndsSoonestFirst) {
  const auto asha = party_row("Asha Stores");
  const auto bala = party_row("Bala Foods");
  // The end dates are out of step with the order of creation, so a list in id order would fail. By
  // end date the contracts run c, b, a, d.
  const auto a = contract("2025-01-01", "2025-09-30",
                          {{"party_id", asha}, {"product_service_name", "Chiller"}, {"contact_number", "98450"}});
  const auto b = contract("2025-01-01", "2025-07-01", {{"party_id", bala}, {"product_service_name", "UPS 5 kVA"}});
  const auto c = contract("2024-01-01", "2025-01-01", {{"product_service_name", "Oven_2"}});
  const auto d = contract("2025-08-01", "2026-08-01", {{"party_id", asha}, {"product_service_name", "Freezer"}});
  // An end that is no calendar date puts this contract at the head of the list, although as plain
  // text it would sort after the digits. It also counts as active.
  const auto e = contract("2025-01-01", "not a date", {{"product_service_name", "Scale"}});
  using Ids = std::vector<std::int64_t>;
  // Empty texts and party 0 filter nothing, just like null. The search ignores case and looks in
  // the party name, the product name and the contact number: "asha" finds a and d by their party,
  // "984" finds a by its number. "%" matches all five because it works as a wildcard. Filters
  // given together must all hold, so asha with upcoming leaves d alone.
  struct Case {
    json filters;
    Ids expected;
  } cases[] = {
      {nullptr, {e, c, b, a, d}},           {{{"search", ""}, {"status", ""}, {"party_id", 0}}, {e, c, b, a, d}},
      {{{"search", "%"}}, {e, c, b, a, d}}, {{{"search", "asha"}}, {a, d}},
      {{{"search", "ups"}}, {b}},           {{{"search", "984"}}, {a}},
      {{{"search", "n_2"}}, {c}},           {{{"status", "active"}}, {e, b, a}},
      {{{"status", "expired"}}, {c}},       {{{"status", "upcoming"}}, {d}},
      {{{"party_id", asha}}, {a, d}},       {{{"party_id", asha}, {"status", "upcoming"}}, {d}},
  };
  for (const auto& k : cases) EXPECT_EQ(ids(all(k.filters)), k.expected) << k.filters.dump();
}

// The last day counts: from 15 June, 7 days reach 22 June, 30 days reach 15 July and 31 days reach
// 16 July.
TEST_F(AmcTest, TheExpiringListRunsFromTodayThroughTheGivenDays) {
  const auto today = contract("2025-01-01", "2025-06-15");
  // No id is kept because this contract ended yesterday and must not appear for any number of
  // days.
  contract("2025-01-01", "2025-06-14");
  const auto in7 = contract("2025-01-01", "2025-06-22");
  const auto in30 = contract("2025-01-01", "2025-07-15");
  const auto in31 = contract("2025-01-01", "2025-07-16");
  // This one has not started yet but ends 16 days from today, so it belongs in the 30-day list.
  // The list goes by the end date, not by the active status.
  const auto upcoming = contract("2025-06-20", "2025-07-01");
  // An end that is no date can never fall inside the window, however long it is.
  contract("2025-01-01", "someday");
  using Ids = std::vector<std::int64_t>;
  struct Case {
    std::optional<std::int64_t> days;
    Ids expected;
  } cases[] = {
      {0, {today}},
      {7, {today, in7}},
      {std::nullopt, {today, in7, upcoming, in30}},
      {30, {today, in7, upcoming, in30}},
      {31, {today, in7, upcoming, in30, in31}},
      {-1, {}},
  };
  // The -99 only labels the case without days in a failure message; the command itself is sent
  // null.
  for (const auto& k : cases) EXPECT_EQ(ids(expiring(k.days)), k.expected) << k.days.value_or(-99);
  EXPECT_EQ(expiring(0)[0]["status"], "active");
}

}  // namespace
}  // namespace ostrivel::testing
