// The integrations catalogue: seeded by its first listing, listed by category and name,
// and marked connected or not by exact id.
#include "team_support.hpp"

namespace ostrivel::testing {
namespace {

using AppsTest = TeamTest;

// The table starts empty and is filled by apps_get_all, so connecting or disconnecting refuses
// even a genuine id until a listing has run. This is why the tests below that connect an entry or
// edit the table list the catalogue first.
TEST_F(AppsTest, NothingIsKnownBeforeTheFirstListing) {
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM app_integrations"), 0);
  EXPECT_EQ(refused("apps_connect", R"({"id":"payu"})"), "Unknown integration 'payu'");
  EXPECT_EQ(refused("apps_disconnect", R"({"id":"payu"})"), "Unknown integration 'payu'");
  ok("apps_get_all");
  // The same call that was refused above now succeeds, and the listing in between is the only
  // difference.
  EXPECT_EQ(ok("apps_connect", R"({"id":"payu"})"), nullptr);
}

TEST_F(AppsTest, TheCatalogueListsByCategoryThenNameAllDisconnected) {
  const auto list = ok_ordered("apps_get_all");
  EXPECT_EQ(keys_of(list[0]), (std::vector<std::string>{"id", "name", "description", "icon", "category", "is_connected",
                                                        "connected_at"}));
  std::vector<std::string> order;
  for (const auto& app : list) {
    // Category and name are joined into one text, so a single comparison covers the grouping, the
    // order inside each group and the number of entries.
    order.push_back(app["category"].get<std::string>() + "/" + app["name"].get<std::string>());
    EXPECT_EQ(app["icon"], app["category"]);
    EXPECT_EQ(app["is_connected"], false);
    EXPECT_TRUE(app["connected_at"].is_null());
  }
  EXPECT_EQ(order,
            (std::vector<std::string>{"accounting/QuickBooks", "accounting/Tally", "accounting/Zoho Books",
                                      "analytics/Google Analytics", "analytics/Mixpanel", "communication/Email (SMTP)",
                                      "communication/SMS Gateway", "communication/WhatsApp Business", "payment/PayU",
                                      "payment/PhonePe Business", "payment/Razorpay", "payment/Stripe",
                                      "shipping/Blue Dart", "shipping/Delhivery", "shipping/Shiprocket"}));
  // Index 8 is the first payment entry: three accounting, two analytics and three communication
  // entries come before it.
  EXPECT_EQ(plain(list[8]), (json{{"id", "payu"},
                                  {"name", "PayU"},
                                  {"description", "Integrate PayU for seamless online payment processing."},
                                  {"icon", "payment"},
                                  {"category", "payment"},
                                  {"is_connected", false},
                                  {"connected_at", nullptr}}));
}

TEST_F(AppsTest, ConnectingSetsTheFlagAndTimeWhichLaterListingsKeep) {
  ok("apps_get_all");
  EXPECT_EQ(ok("apps_connect", R"({"id":"tally"})"), nullptr);
  // Lists the catalogue afresh on each call, so every check through it also runs the seeding again
  // and shows that the seeding leaves the row alone. A missing entry gives null.
  auto tally = [&] {
    for (const auto& app : ok("apps_get_all"))
      if (app["id"] == "tally") return app;
    return json();
  };
  EXPECT_EQ(tally()["is_connected"], true);
  const std::string at = tally()["connected_at"];
  // The datetime function brings the stored value into SQLite's plain date and time form, which is
  // the form the reply uses.
  EXPECT_EQ(at, scalar_text("SELECT datetime(connected_at) FROM app_integrations WHERE id = 'tally'"));
  EXPECT_EQ(tally()["connected_at"], at);
  // Texts edited in the table are not put back by the seeding either.
  exec("UPDATE app_integrations SET name = 'Tally Prime' WHERE id = 'tally'");
  EXPECT_EQ(tally()["name"], "Tally Prime");

  EXPECT_EQ(ok("apps_disconnect", R"({"id":"tally"})"), nullptr);
  EXPECT_EQ(tally()["is_connected"], false);
  // Disconnecting clears the time along with the flag, so no trace of the earlier connection is
  // listed.
  EXPECT_TRUE(tally()["connected_at"].is_null());
  // Disconnecting what is not connected succeeds; ids are matched exactly.
  EXPECT_EQ(ok("apps_disconnect", R"({"id":"tally"})"), nullptr);
  // A capital letter makes a different id, and a percent sign is taken literally rather than as a
  // wildcard.
  EXPECT_EQ(refused("apps_connect", R"({"id":"Tally"})"), "Unknown integration 'Tally'");
  EXPECT_EQ(refused("apps_connect", R"({"id":"tally%"})"), "Unknown integration 'tally%'");
  // Neither refused call has connected anything by the way.
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM app_integrations WHERE is_connected = 1"), 0);
}

TEST_F(AppsTest, AMissingEntryIsAddedBackAndAnUnreadableRowIsAnError) {
  ok("apps_get_all");
  // Stands for a catalogue entry the table lacks; the next successful listing has to put it back.
  exec("DELETE FROM app_integrations WHERE id = 'stripe'");
  // Two edits in one row: the null description must be listed as an empty text, and the flag must
  // survive the seeding.
  exec("UPDATE app_integrations SET description = NULL, is_connected = 1 WHERE id = 'payu'");
  // SQLite keeps a text that is no number even in a whole-number column, so this insert succeeds
  // and the trouble appears only on reading.
  exec("INSERT INTO app_integrations (id, name, is_connected) VALUES ('broken', 'Broken', 'yes')");
  // A row that cannot be read fails the list rather than shortening it.
  EXPECT_EQ(refused("apps_get_all"),
            "A stored row cannot be read: column is_connected holds text where a whole number belongs");
  // The row has to go first, because the listing fails as long as it is there.
  exec("DELETE FROM app_integrations WHERE id = 'broken'");
  const auto list = ok("apps_get_all");
  // Fourteen entries were left after the delete, and the seeding brings back the fifteenth.
  ASSERT_EQ(list.size(), 15u);
  for (const auto& app : list) {
    if (app["id"] == "payu") {
      EXPECT_EQ(app["description"], "");
      EXPECT_EQ(app["is_connected"], true);
    }
    EXPECT_NE(app["id"], "broken");
  }
  // The restored entry starts out disconnected, like one seeded for the first time.
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM app_integrations WHERE id = 'stripe' AND is_connected = 0"), 1);
}

}  // namespace
}  // namespace ostrivel::testing
