#include "db/steps/recorded.hpp"

#include "db/steps/step_tools.hpp"

namespace ostrivel::db::steps {

// Each returned line keeps what it refunded piece by piece: the discount beside its rate,
// its taxes one by one, and its share of a table's service charge and of that charge's
// GST; each credit note keeps its service charge and that charge's GST. A line booked
// before keeps a NULL discount: it stored its refund over its quantity as its rate.
const AddedColumn kAddedColumns[] = {
    {"return_items", "discount", "ALTER TABLE return_items ADD COLUMN discount REAL"},
    {"return_items", "cgst_amount", "ALTER TABLE return_items ADD COLUMN cgst_amount REAL NOT NULL DEFAULT 0"},
    {"return_items", "sgst_amount", "ALTER TABLE return_items ADD COLUMN sgst_amount REAL NOT NULL DEFAULT 0"},
    {"return_items", "igst_amount", "ALTER TABLE return_items ADD COLUMN igst_amount REAL NOT NULL DEFAULT 0"},
    {"return_items", "cess_amount", "ALTER TABLE return_items ADD COLUMN cess_amount REAL NOT NULL DEFAULT 0"},
    {"return_items", "vat_amount", "ALTER TABLE return_items ADD COLUMN vat_amount REAL NOT NULL DEFAULT 0"},
    {"return_items", "service_charge", "ALTER TABLE return_items ADD COLUMN service_charge REAL NOT NULL DEFAULT 0"},
    {"return_items", "service_charge_gst",
     "ALTER TABLE return_items ADD COLUMN service_charge_gst REAL NOT NULL DEFAULT 0"},
    {"sales_returns", "service_charge", "ALTER TABLE sales_returns ADD COLUMN service_charge REAL NOT NULL DEFAULT 0"},
    {"sales_returns", "service_charge_gst",
     "ALTER TABLE sales_returns ADD COLUMN service_charge_gst REAL NOT NULL DEFAULT 0"},
};

std::optional<std::string> keep_refund_pieces(SQLite::Database& conn) {
  return add_missing_columns(conn, kAddedColumns);
}

}  // namespace ostrivel::db::steps
