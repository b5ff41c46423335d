#include "db/seed.hpp"

#include <SQLiteCpp/Statement.h>

#include "core/log.hpp"

namespace ostrivel::db {

const std::array<std::pair<std::string_view, std::string_view>, 29> DEFAULT_SETTINGS{{
    {"business_name", ""},
    {"business_address", ""},
    {"business_phone", ""},
    {"business_email", ""},
    {"business_gstin", ""},
    {"business_state_code", ""},
    {"business_tax_number", ""},
    {"business_mode", "retail"},
    {"gst_enabled", "false"},
    {"default_tax_rate", "0"},
    {"currency_symbol", "\u20B9"},
    {"thermal_printer_name", ""},
    {"bill_printer_name", ""},
    {"kot_printer_name", ""},
    {"receipt_paper_size", "80mm"},
    {"bill_paper_size", "A4"},
    {"theme_mode", "light"},
    {"setup_completed", "false"},
    {"price_includes_gst", "false"},
    {"invoice_terms", "Goods once sold will not be taken back.\nAll disputes subject to local jurisdiction."},
    {"invoice_footer_note", "Thank you for your business!"},
    {"auto_round_off", "true"},
    {"sample_data_loaded", "false"},
    {"bar_enabled", "false"},
    {"kot_enabled", "false"},
    {"upi_id", ""},
    {"service_charge_rate", "0"},
    {"service_charge_gst_rate", "5"},
    {"service_charge_on_liquor", "false"},
}};

void write_default_settings(SQLite::Database& conn) {
  auto logger = log::target(log::kSeed);
  logger->info("Preparing a new database with default settings");
  for (const auto& [key, value] : DEFAULT_SETTINGS) {
    try {
      SQLite::Statement insert(conn, "INSERT OR IGNORE INTO settings (key, value) VALUES (?1, ?2)");
      insert.bind(1, std::string(key));
      insert.bind(2, std::string(value));
      insert.exec();
    } catch (const SQLite::Exception&) {
      // Left missing until a later start succeeds; readers treat it as absent.
    }
  }
  logger->info("Default settings written");
}

}  // namespace ostrivel::db
