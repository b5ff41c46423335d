/*
 * Fills a database with its starting rows in two separate ways. The defaults go in one by one, a
 * failed one being skipped, and can be written at every start because keys already stored are left
 * alone. The sample catalogue is held in constant arrays and goes in as a whole: load_sample_data
 * checks the stored flag and the row counts, opens a transaction, and insert_catalogue writes the
 * rows and finally the flag. The settings table joins the two: sample_data_loaded starts as
 * "false" among the defaults and turns "true" together with the catalogue.
 */
#include "db/seed.hpp"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <cstdint>
#include <map>
#include <string>

#include "core/log.hpp"
#include "core/rows.hpp"

namespace ostrivel::db {

// The size in the type must follow the list, here and in the header: a pair too many does not
// compile, while one too few compiles and leaves a pair of empty strings that would be inserted as
// a setting with an empty key. Every value is text, so switches are the words "true" and "false"
// and rates are written as digits.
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
    // One that cannot be written is left missing until a later start succeeds; readers
    // treat it as absent.
    ignoring_failure(log::kSeed, [&] {
      // Prepared anew for each pair inside the guarded call, so an error in preparing it is passed
      // over like one in running it. OR IGNORE keeps the stored row only where a uniqueness rule
      // on key makes the second insert conflict.
      SQLite::Statement insert(conn, "INSERT OR IGNORE INTO settings (key, value) VALUES (?1, ?2)");
      // A string_view promises no terminating zero, so a string is made of it; bind copies the
      // text, and the temporary may end before exec runs.
      insert.bind(1, std::string(key));
      insert.bind(2, std::string(value));
      insert.exec();
    });
  }
  logger->info("Default settings written");
}

}  // namespace ostrivel::db

namespace ostrivel::db {
namespace {

struct SampleCategory {
  // Doubles as the key by which the sample products find their category, so renaming one means
  // renaming it in their rows too.
  const char* name;
  const char* description;
  const char* color;
  int sort_order;
};
const SampleCategory kSampleCategories[] = {
    {"Beverages", "Drinks and beverages", "#1565C0", 1},
    {"Snacks", "Chips, biscuits, and snacks", "#FF8F00", 2},
    {"Dairy", "Milk, cheese, and dairy products", "#2E7D32", 3},
    {"Grocery", "Everyday grocery items", "#6A1B9A", 4},
    {"Household", "Cleaning and household items", "#00838F", 5},
    {"Personal Care", "Personal care products", "#C62828", 6},
    {"Stationery", "Office and school supplies", "#4E342E", 7},
    {"Electronics", "Electronic accessories", "#37474F", 8},
};

struct SampleProduct {
  const char* item_code;
  const char* name;
  const char* sku;
  const char* barcode;
  const char* hsn_code;
  // Must equal a name in kSampleCategories to the letter, since insert_catalogue looks up the row
  // id by it. An unknown name throws std::out_of_range, which the handler for SQLite::Exception in
  // load_sample_data does not take.
  const char* category;
  double price;
  double cost_price;
  double gst_rate;
  const char* unit;
  double stock_quantity;
  double low_stock_threshold;
};
// Each row starts with more stock than its threshold, for example D003 with 20 against 8, so none
// meets the reorder index's condition stock_quantity <= low_stock_threshold until stock has gone
// down.
const SampleProduct kSampleProducts[] = {
    {"B001", "Coca Cola 500ml", "BEV001", "8901234560001", "2202", "Beverages", 40, 30, 18, "pcs", 100, 20},
    {"B002", "Pepsi 500ml", "BEV002", "8901234560002", "2202", "Beverages", 40, 30, 18, "pcs", 80, 20},
    {"B003", "Mineral Water 1L", "BEV003", "8901234560003", "2201", "Beverages", 20, 12, 18, "pcs", 200, 50},
    {"B004", "Orange Juice 1L", "BEV004", "8901234560004", "2009", "Beverages", 120, 85, 12, "pcs", 30, 10},
    {"S001", "Lays Classic 50g", "SNK001", "8901234560011", "1905", "Snacks", 20, 14, 12, "pcs", 150, 30},
    {"S002", "Oreo Biscuits", "SNK002", "8901234560012", "1905", "Snacks", 30, 22, 12, "pcs", 100, 25},
    {"S003", "Dark Chocolate Bar", "SNK004", "8901234560014", "1806", "Snacks", 80, 55, 18, "pcs", 60, 15},
    {"D001", "Full Cream Milk 1L", "DAI001", "8901234560021", "0401", "Dairy", 65, 52, 0, "pcs", 50, 20},
    {"D002", "Butter 100g", "DAI003", "8901234560023", "0405", "Dairy", 55, 42, 12, "pcs", 40, 15},
    {"D003", "Paneer 200g", "DAI005", "8901234560025", "0406", "Dairy", 90, 65, 5, "pcs", 20, 8},
    {"G001", "Basmati Rice 5kg", "GRO001", "8901234560031", "1006", "Grocery", 450, 350, 5, "pcs", 30, 10},
    {"G002", "Wheat Flour 1kg", "GRO002", "8901234560032", "1101", "Grocery", 50, 38, 0, "kg", 100, 30},
    {"G003", "Sugar 1kg", "GRO003", "8901234560033", "1701", "Grocery", 45, 36, 5, "kg", 80, 25},
    {"G004", "Cooking Oil 1L", "GRO004", "8901234560034", "1508", "Grocery", 175, 140, 5, "ltr", 40, 15},
    {"G005", "Toor Dal 1kg", "GRO006", "8901234560036", "0713", "Grocery", 160, 125, 0, "kg", 35, 12},
    {"H001", "Dish Soap 500ml", "HOU001", "8901234560041", "3402", "Household", 65, 45, 18, "pcs", 40, 15},
    {"H002", "Tissue Roll Pack", "HOU003", "8901234560043", "4818", "Household", 45, 30, 18, "pcs", 60, 20},
    {"P001", "Toothpaste 100g", "PER001", "8901234560051", "3306", "Personal Care", 85, 60, 18, "pcs", 50, 15},
    {"P002", "Shampoo 200ml", "PER002", "8901234560052", "3305", "Personal Care", 180, 130, 18, "pcs", 35, 10},
    {"T001", "Notebook A4", "STA001", "8901234560061", "4820", "Stationery", 60, 40, 12, "pcs", 100, 30},
    {"T002", "Ballpoint Pen", "STA002", "8901234560062", "9608", "Stationery", 10, 5, 12, "pcs", 200, 50},
    {"E001", "USB Cable", "ELE001", "8901234560071", "8544", "Electronics", 199, 120, 18, "pcs", 25, 8},
    {"E002", "Phone Charger", "ELE002", "8901234560072", "8504", "Electronics", 299, 180, 18, "pcs", 20, 5},
    {"E003", "Earphones", "ELE003", "8901234560073", "8518", "Electronics", 499, 300, 18, "pcs", 15, 5},
};

// Fictitious customers; an empty GSTIN or state code is stored as NULL.
struct SampleCustomer {
  const char* name;
  const char* phone;
  const char* email;
  const char* gstin;
  // Text rather than a number, so that the zero of "07" is kept. Where a row has a GSTIN, this is
  // the two digits it begins with, such as "27" for 27AABCU9603R1ZN.
  const char* state_code;
  const char* address;
};
const SampleCustomer kSampleCustomers[] = {
    {"Meera Iyer", "9812340001", "meera@samplemail.in", "", "", "12, MG Road, Mumbai"},
    {"Kunal Joshi", "9812340002", "kunal@samplemail.in", "", "", "45, Park Street, Pune"},
    {"ABC Traders", "9812340003", "abc@samplemail.in", "27AABCU9603R1ZN", "27", "78, Gandhi Nagar, Mumbai"},
    {"XYZ Corp", "9812340004", "xyz@samplemail.in", "07AADCS0472N1Z4", "07", "23, Nehru Place, Delhi"},
    {"Farah Qureshi", "9812340005", "farah@samplemail.in", "", "", "56, Civil Lines, Hyderabad"},
};

struct SampleTable {
  const char* name;
  int capacity;
  // Column and row within the table's own floor, both from 0. A position is taken once per floor
  // only: T1 and T9 both stand at 0, 0, one on "Main" and the other on "Outdoor".
  int position_x;
  int position_y;
  const char* floor;
};
const SampleTable kSampleTables[] = {
    {"T1", 2, 0, 0, "Main"},    {"T2", 2, 1, 0, "Main"},     {"T3", 4, 2, 0, "Main"},     {"T4", 4, 0, 1, "Main"},
    {"T5", 4, 1, 1, "Main"},    {"T6", 6, 2, 1, "Main"},     {"T7", 6, 0, 2, "Main"},     {"T8", 8, 1, 2, "Main"},
    {"T9", 4, 0, 0, "Outdoor"}, {"T10", 4, 1, 0, "Outdoor"}, {"T11", 6, 2, 0, "Outdoor"}, {"T12", 2, 0, 1, "Outdoor"},
};

// A null pointer and an empty string both end in the one-argument bind, which binds NULL. Binding
// it explicitly matters when a statement is reused, because reset() keeps earlier bindings:
// without it the fifth sample customer, who has no state code, would be stored with the "07" of
// the fourth.
void bind_text_or_null(SQLite::Statement& statement, int index, const char* value) {
  if (value && *value)
    statement.bind(index, value);
  else
    statement.bind(index);
}

// A failing count counts as 0.
std::int64_t row_count(SQLite::Database& conn, const char* sql) {
  return ignoring_failure(log::kSeed,
                          [&] {
                            SQLite::Statement query(conn, sql);
                            return query.executeStep() ? query.getColumn(0).getInt64() : std::int64_t{0};
                          })
      .value_or(0);
}

// Only the exact text "true" counts as loaded. A missing row, NULL, a number, any other text or a
// failed read gives false, and the row counts in load_sample_data then decide alone.
bool already_loaded(SQLite::Database& conn) {
  return ignoring_failure(log::kSeed,
                          [&] {
                            SQLite::Statement query(conn, "SELECT value FROM settings WHERE key = ?1");
                            query.bind(1, "sample_data_loaded");
                            return query.executeStep() && query.getColumn(0).isText() &&
                                   query.getColumn(0).getString() == "true";
                          })
      .value_or(false);
}

// Writes the whole catalogue and throws at the first failure, so it relies on the caller's
// transaction to undo the rows already in. Categories come before products, which need their ids.
void insert_catalogue(SQLite::Database& conn) {
  std::map<std::string, std::int64_t> category_ids;
  SQLite::Statement category(conn,
                             "INSERT INTO categories (name, description, color, sort_order) VALUES (?1, ?2, ?3, ?4)");
  for (const auto& c : kSampleCategories) {
    // A statement that has run must be reset before it takes new bindings; on the first pass this
    // changes nothing.
    category.reset();
    category.bind(1, c.name);
    category.bind(2, c.description);
    category.bind(3, c.color);
    category.bind(4, c.sort_order);
    category.exec();
    // Read straight after the insert, as the next insert on this connection replaces it. The ids
    // cannot be taken as 1 to 8, because load_sample_data does not require the categories table to
    // be empty.
    category_ids[c.name] = conn.getLastInsertRowid();
  }

  SQLite::Statement product(conn,
                            "INSERT INTO products (item_code, name, sku, barcode, hsn_code, category_id, price, "
                            "cost_price, gst_rate, cess_rate, unit, stock_quantity, low_stock_threshold) "
                            "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13)");
  for (const auto& p : kSampleProducts) {
    product.reset();
    product.bind(1, p.item_code);
    product.bind(2, p.name);
    product.bind(3, p.sku);
    product.bind(4, p.barcode);
    product.bind(5, p.hsn_code);
    product.bind(6, static_cast<std::int64_t>(category_ids.at(p.category)));
    product.bind(7, p.price);
    product.bind(8, p.cost_price);
    product.bind(9, p.gst_rate);
    // The sample rows have no field for cess_rate, so all of them get 0.
    product.bind(10, 0.0);
    product.bind(11, p.unit);
    product.bind(12, p.stock_quantity);
    product.bind(13, p.low_stock_threshold);
    product.exec();
  }

  SQLite::Statement customer(conn,
                             "INSERT INTO customers (name, phone, email, gstin, state_code, address) "
                             "VALUES (?1,?2,?3,?4,?5,?6)");
  for (const auto& c : kSampleCustomers) {
    customer.reset();
    customer.bind(1, c.name);
    customer.bind(2, c.phone);
    customer.bind(3, c.email);
    bind_text_or_null(customer, 4, c.gstin);
    bind_text_or_null(customer, 5, c.state_code);
    customer.bind(6, c.address);
    customer.exec();
  }

  SQLite::Statement table(conn,
                          "INSERT INTO tables_restaurant (name, capacity, position_x, position_y, floor) "
                          "VALUES (?1,?2,?3,?4,?5)");
  for (const auto& t : kSampleTables) {
    table.reset();
    table.bind(1, t.name);
    table.bind(2, t.capacity);
    table.bind(3, t.position_x);
    table.bind(4, t.position_y);
    table.bind(5, t.floor);
    table.exec();
  }

  // The defaults normally hold this key as "false", so OR IGNORE would leave it unchanged; REPLACE
  // turns it to "true" and also works where the row is missing. Written in the same transaction as
  // the rows, the flag cannot remain without them.
  SQLite::Statement flag(conn, "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)");
  flag.bind(1, "sample_data_loaded");
  flag.bind(2, "true");
  flag.exec();
}

}  // namespace

// The flag is tested first so that a second call gets the message that fits: after one load there
// are 24 products, and the count alone would answer that the system is not empty. The checks run
// before the transaction opens, so the caller's lock has to cover them and the load together.
Result<Null> load_sample_data(SQLite::Database& conn) {
  if (already_loaded(conn)) return fail(kSampleDataAlreadyLoaded);
  // Both counts always run; every row counts, deactivated products included.
  const std::int64_t products = row_count(conn, "SELECT COUNT(*) FROM products");
  const std::int64_t sales = row_count(conn, "SELECT COUNT(*) FROM sales");
  if (products > 0 || sales > 0) return fail(kSampleDataNeedsEmptySystem);

  auto logger = log::target(log::kSeed);
  logger->info("Loading sample catalogue");
  try {
    // All of it or none: a failed load leaves nothing behind and can be tried again.
    SQLite::Transaction transaction(conn, SQLite::TransactionBehavior::IMMEDIATE);
    // IMMEDIATE takes the write lock at the start, so a database busy with another writer fails
    // before any row is inserted.
    insert_catalogue(conn);
    // Without this call the transaction's destructor rolls everything back, which is also what
    // happens when insert_catalogue throws.
    transaction.commit();
  } catch (const SQLite::Exception& e) {
    return fail(e.what());
  }
  logger->info("Sample catalogue loaded");
  return nullptr;
}

}  // namespace ostrivel::db
