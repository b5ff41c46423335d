/*
 * Keeps a fixed list of integrations present in the app_integrations table and switches the
 * connected flag on its rows. Listing is what fills the table: apps_get_all first inserts whatever
 * is absent, then reads every row back. Connecting and disconnecting share set_connected, differ
 * only in their SQL, and do not seed, so a catalogue id whose row has not been added yet is
 * refused like an unknown one.
 */
#include "commands/apps.hpp"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/VariadicBind.h>

#include <array>

#include "core/log.hpp"
#include "core/rows.hpp"

namespace ostrivel::commands {
namespace {

struct CatalogueEntry {
  const char* id;
  const char* name;
  const char* description;
  const char* category;  // also stored as the icon
};

// The size is written out, so it has to change with the list: a larger number than entries would
// leave null pointers at the end for the seeding to bind. Editing a name or description here
// reaches only databases that do not have the row yet.
constexpr std::array<CatalogueEntry, 15> kCatalogue = {{
    {"payu", "PayU", "Integrate PayU for seamless online payment processing.", "payment"},
    {"razorpay", "Razorpay", "Accept online payments with Razorpay payment gateway integration.", "payment"},
    {"stripe", "Stripe", "Global payment processing with Stripe integration.", "payment"},
    {"phonepe", "PhonePe Business", "Accept UPI payments through PhonePe Business.", "payment"},
    {"tally", "Tally", "Sync your accounting data with Tally ERP.", "accounting"},
    {"zoho-books", "Zoho Books", "Integrate with Zoho Books for complete accounting management.", "accounting"},
    {"quickbooks", "QuickBooks", "Connect with QuickBooks for automated bookkeeping.", "accounting"},
    {"delhivery", "Delhivery", "Ship orders seamlessly with Delhivery logistics.", "shipping"},
    {"shiprocket", "Shiprocket", "Multi-carrier shipping solution with Shiprocket.", "shipping"},
    {"bluedart", "Blue Dart", "Express delivery integration with Blue Dart.", "shipping"},
    {"whatsapp", "WhatsApp Business", "Send order updates and invoices via WhatsApp Business API.", "communication"},
    {"sms-gateway", "SMS Gateway", "Send SMS notifications and OTPs to customers.", "communication"},
    {"email-smtp", "Email (SMTP)", "Configure SMTP for sending transactional emails.", "communication"},
    {"google-analytics", "Google Analytics", "Track user behavior and sales analytics with Google Analytics.",
     "analytics"},
    {"mixpanel", "Mixpanel", "Advanced product analytics and user tracking with Mixpanel.", "analytics"},
}};

// Adds the entries that are missing, not connected; present ones keep their flag and texts.
// An entry that cannot be added is passed over and the next one is still tried: the list
// shows what the table holds.
void seed_catalogue(SQLite::Database& conn) {
  for (const auto& entry : kCatalogue) {
    ignoring_failure(log::kApps, [&] {
      SQLite::Statement insert(conn,
                               "INSERT OR IGNORE INTO app_integrations (id, name, description, icon, category, "
                               "is_connected) VALUES (?1, ?2, ?3, ?4, ?5, 0)");
      // The category is bound twice, as ?4 for the icon and ?5 for the category, so "payu" stores
      // "payment" in both columns.
      SQLite::bind(insert, entry.id, entry.name, entry.description, entry.category, entry.category);
      insert.exec();
    });
  }
}

// Runs one flag change; an id that matched nothing is refused.
Result<Null> set_connected(DbState& db, const std::string& id, const char* sql) {
  // The SQL must take the id as ?1 and have no other parameter, since nothing else is bound.
  return db.with_connection([&](SQLite::Database& conn) -> Result<Null> {
    SQLite::Statement update(conn, sql);
    update.bind(1, id);
    // SQLite counts matched rows even when the values stay the same, so connecting an already
    // connected id succeeds and renews its time; zero means that no row has this id.
    if (update.exec() == 0) return fail(unknown_integration(id));
    return nullptr;
  });
}

}  // namespace

std::string unknown_integration(const std::string& id) { return "Unknown integration '" + id + "'"; }

Result<std::vector<AppIntegration>> apps_get_all(DbState& db) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::vector<AppIntegration>> {
    // Seeding has to come before the query, or the first listing on a fresh table would lack the
    // catalogue.
    seed_catalogue(conn);
    return list_rows_or_empty<AppIntegration>(
        log::kApps, conn,
        "SELECT id, name, COALESCE(description,''), COALESCE(icon,''), COALESCE(category,''), is_connected, "
        "connected_at FROM app_integrations ORDER BY category, name",
        [](SQLite::Statement&) {},
        [](RowReader& row) {
          AppIntegration app;
          app.id = row.text(0);
          app.name = row.text(1);
          app.description = row.text(2);
          app.icon = row.text(3);
          app.category = row.text(4);
          app.is_connected = row.flag(5);
          // NULL stays distinct from a text here: an entry that is seeded or disconnected has no
          // time.
          app.connected_at = row.optional_text(6);
          return app;
        });
  });
}

Result<Null> apps_connect(DbState& db, std::string id) {
  // SQLite's datetime('now') is in UTC, not the shop's local time.
  return set_connected(db, id,
                       "UPDATE app_integrations SET is_connected = 1, connected_at = datetime('now') WHERE id = ?1");
}

Result<Null> apps_disconnect(DbState& db, std::string id) {
  // The time is cleared together with the flag, so a disconnected entry does not keep an old one.
  return set_connected(db, id, "UPDATE app_integrations SET is_connected = 0, connected_at = NULL WHERE id = ?1");
}

void register_apps_commands(CommandTable& table) {
  table.add("apps_get_all", apps_get_all);
  table.add("apps_connect", apps_connect, {"id"});
  table.add("apps_disconnect", apps_disconnect, {"id"});
}

}  // namespace ostrivel::commands
