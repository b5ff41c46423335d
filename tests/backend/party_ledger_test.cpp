// A party's ledger chosen in SQL equals what the reports screen used to pick out of the
// whole lists (every sale and purchase of the range, every return ever made) on the page,
// for a table of parties: a customer with sales and returns, a namesake whose phone
// differs, a vendor with purchases and returns, a party that is both, one with nothing.
#include <algorithm>
#include <ctime>
#include <regex>
#include <set>

#include "catalogue_support.hpp"

namespace ostrivel::testing {
namespace {

// A stored UTC time "YYYY-MM-DD HH:MM:SS" in local time, as the page read it; "" when it
// is no such time.
std::string local_stamp_text(const std::string& utc) {
  std::tm parts{};
  if (!strptime(utc.c_str(), "%Y-%m-%d %H:%M:%S", &parts)) return "";
  const std::time_t moment = timegm(&parts);
  std::tm local{};
  localtime_r(&moment, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

std::string stamp_of(const json& utc) {
  if (!utc.is_string() || utc.get<std::string>().empty()) return "";
  const std::string local = local_stamp_text(utc.get<std::string>());
  return local.empty() ? utc.get<std::string>() : local;
}

// A purchase made from an order carries a dated number, and its date is UTC.
std::string purchase_stamp(const json& p) {
  const std::string date = p["purchase_date"];
  if (date.empty()) return "";
  static const std::regex converted("^PUR-\\d{8}-\\d{4,}$");
  if (std::regex_match(p["purchase_number"].get<std::string>(), converted)) {
    const std::string local = local_stamp_text(date);
    if (!local.empty()) return local;
  }
  return date;
}

std::string text_or(const json& value, const std::string& fallback) {
  return value.is_string() && !value.get<std::string>().empty() ? value.get<std::string>() : fallback;
}

json entry(const std::string& date, const char* type, const std::string& ref, const json& debit, const json& credit) {
  return {{"date", date}, {"type", type}, {"ref", ref}, {"debit", debit}, {"credit", credit}};
}

class PartyLedgerTest : public CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    user_ = std::to_string(add_user("Meena Iyer"));
  }

  std::int64_t id_of(const std::string& sql) { return raw().execAndGet(sql).getInt64(); }

  // The page's old picking, from the list commands' replies: the party's customers row
  // (the oldest of the name search's rows with the same name, phone and GSTIN), its sales
  // of the range but the cancelled ones, the purchases of the range whose supplier has its
  // name, the returns of those sales, every purchase return whose supplier has its name;
  // then a stable sort by date.
  json old_ledger(std::int64_t party_id, const json& from, const json& to) {
    const json party = ok("parties_get_by_id", json{{"id", party_id}}.dump());
    const std::string name = party["name"];
    std::optional<std::int64_t> customer;
    for (const auto& c : ok("customers_get_all", json{{"search", name}}.dump())) {
      const bool same = c["name"] == party["name"] && text_or(c["phone"], "") == party["mobile"].get<std::string>() &&
                        text_or(c["gstin"], "") == party["gstin"].get<std::string>();
      if (same && (!customer || c["id"].get<std::int64_t>() < *customer)) customer = c["id"].get<std::int64_t>();
    }
    const json range = {{"from", from}, {"to", to}};
    std::vector<json> entries;
    std::set<std::int64_t> sale_ids;
    for (const auto& s : ok("sales_get_all", range.dump())) {
      if (!customer || s["customer_id"] != json(*customer) || s["status"] == "cancelled") continue;
      sale_ids.insert(s["id"].get<std::int64_t>());
      entries.push_back(entry(stamp_of(s["created_at"]), "Sale",
                              text_or(s["invoice_number"], "INV-" + std::to_string(s["id"].get<std::int64_t>())),
                              s["total"], 0));
    }
    for (const auto& p : ok("purchases_get_all", range.dump())) {
      if (p["supplier_name"] != party["name"]) continue;
      entries.push_back(entry(purchase_stamp(p), "Purchase",
                              text_or(p["purchase_number"], "PO-" + std::to_string(p["id"].get<std::int64_t>())), 0,
                              p["total"]));
    }
    for (const auto& r : ok("sales_returns_get_all")) {
      if (!sale_ids.count(r["sale_id"].get<std::int64_t>())) continue;
      entries.push_back(entry(stamp_of(r["created_at"]), "Sales Return",
                              text_or(r["return_number"], "SR-" + std::to_string(r["id"].get<std::int64_t>())), 0,
                              r["total"]));
    }
    for (const auto& r : ok("purchase_returns_get_all")) {
      if (r["party_name"] != party["name"]) continue;
      entries.push_back(entry(stamp_of(r["created_at"]), "Purchase Return",
                              text_or(r["return_number"], "PR-" + std::to_string(r["id"].get<std::int64_t>())),
                              r["total"], 0));
    }
    std::stable_sort(entries.begin(), entries.end(), [](const json& a, const json& b) {
      return a["date"].get<std::string>() < b["date"].get<std::string>();
    });
    return entries;
  }

  std::string user_;
};

TEST_F(PartyLedgerTest, EachPartysEntriesAreThoseThePagePickedInTheirOrder) {
  // Parties, the customers rows the till made for them (an older namesake with another
  // phone first, then a later copy of Asha's row), suppliers named as parties and one not.
  exec(
      "INSERT INTO parties (name, mobile, gstin, type, opening_balance) VALUES "
      "('Asha Stores', '9840011111', NULL, 'customer', 100), "  // 1
      "('Asha Stores', '9840022222', NULL, 'customer', 0), "  // 2: the namesake
      "('Kiran Traders', '', '29ABCDE1234F1Z5', 'vendor', 0), "  // 3
      "('Both & Co', '9000000000', NULL, 'both', 50), "  // 4
      "('Nobody', NULL, NULL, 'customer', 0)");  // 5
  exec(
      "INSERT INTO customers (id, name, phone, gstin) VALUES (1, 'Asha Stores', '9840022222', NULL), "
      "(2, 'Asha Stores', '9840011111', ''), (3, 'Both & Co', '9000000000', NULL), "
      "(4, 'Asha Stores', '9840011111', NULL), (5, 'asha stores', '9840011111', NULL)");
  exec(
      "INSERT INTO suppliers (id, name) VALUES (1, 'Kiran Traders'), (2, 'Kiran Traders Pvt'), (3, 'Both & Co'), "
      "(4, 'Asha Stores')");

  // Sales: times are UTC, the range is local days in Asia/Kolkata. 20:00 UTC on the last
  // day of February is already March there; 19:00 UTC on the 31st of March is April.
  auto sale = [&](int id, const std::string& number, int customer, const std::string& at, double total,
                  const std::string& status = "completed") {
    exec(
        "INSERT INTO sales (id, invoice_number, customer_id, user_id, subtotal, total, payment_method, status, "
        "created_at) VALUES (" +
        std::to_string(id) + ", '" + number + "', " + std::to_string(customer) + ", " + user_ + ", " +
        std::to_string(total) + ", " + std::to_string(total) + ", 'cash', '" + status + "', '" + at + "')");
  };
  sale(1, "INV-001", 2, "2026-02-28 20:00:00", 250);  // Asha, 1 March local
  sale(2, "INV-002", 2, "2026-03-10 05:00:00", 120.5);
  sale(3, "INV-003", 2, "2026-03-11 05:00:00", 80, "cancelled");
  sale(4, "INV-004", 2, "2026-02-20 05:00:00", 999);  // before the range
  sale(5, "INV-005", 2, "2026-03-31 19:00:00", 30);  // 1 April local: after it
  sale(6, "", 1, "2026-03-12 05:00:00", 75);  // the namesake's, with no number
  sale(7, "INV-007", 4, "2026-03-13 05:00:00", 60);  // a later copy of Asha's row
  sale(8, "INV-008", 3, "2026-03-15 06:30:00", 500);  // Both & Co
  sale(9, "INV-009", 3, "2026-03-15 06:29:59", 40, "held");

  auto sales_return = [&](int id, const std::string& number, int sale_id, const std::string& at, double total) {
    exec(
        "INSERT INTO sales_returns (id, return_number, sale_id, invoice_number, user_id, subtotal, tax_amount, "
        "total, created_at) VALUES (" +
        std::to_string(id) + ", '" + number + "', " + std::to_string(sale_id) + ", 'x', " + user_ + ", " +
        std::to_string(total) + ", 0, " + std::to_string(total) + ", '" + at + "')");
  };
  sales_return(1, "CN-001", 2, "2026-04-05 05:00:00", 20.5);  // of a sale in the range, made after it
  sales_return(2, "CN-002", 4, "2026-03-05 05:00:00", 100);  // of a sale before the range
  sales_return(3, "CN-003", 3, "2026-03-12 05:00:00", 80);  // of the cancelled sale
  sales_return(4, "CN-004", 6, "2026-03-14 05:00:00", 10);  // the namesake's
  sales_return(5, "CN-005", 8, "2026-03-15 06:30:00", 25);  // Both & Co, at its sale's moment

  // Purchases: one recorded directly keeps the local time it was given; one made from an
  // order carries a dated number and a UTC time.
  auto purchase = [&](int id, const std::string& number, int supplier, const std::string& date, double total) {
    exec(
        "INSERT INTO purchases (id, purchase_number, supplier_id, user_id, subtotal, tax_amount, total, "
        "purchase_date) VALUES (" +
        std::to_string(id) + ", '" + number + "', " + std::to_string(supplier) + ", " + user_ + ", " +
        std::to_string(total) + ", 0, " + std::to_string(total) + ", '" + date + "')");
  };
  purchase(1, "PB-001", 1, "2026-03-02 10:15:00", 1000);
  purchase(2, "PUR-20260303-0001", 1, "2026-03-02 20:00:00", 400);  // 3 March 01:30 local
  purchase(3, "PB-003", 1, "2026-01-15 09:00:00", 700);  // before the range
  purchase(4, "PB-004", 2, "2026-03-04 09:00:00", 55);  // another supplier
  purchase(5, "", 3, "2026-03-15 12:00:00", 300);  // Both & Co, no number: 12:00 local like its sales
  exec("INSERT INTO purchase_orders (po_number, user_id, status, converted_purchase_id) VALUES ('PO-1', " + user_ +
       ", 'received', 2)");

  auto purchase_return = [&](int id, const std::string& number, int purchase_id, const std::string& at, double total) {
    exec(
        "INSERT INTO purchase_returns (id, return_number, purchase_id, user_id, subtotal, tax_amount, total, "
        "created_at) VALUES (" +
        std::to_string(id) + ", '" + number + "', " + std::to_string(purchase_id) + ", " + user_ + ", " +
        std::to_string(total) + ", 0, " + std::to_string(total) + ", '" + at + "')");
  };
  purchase_return(1, "DN-001", 1, "2026-03-20 05:00:00", 150);
  purchase_return(2, "DN-002", 3, "2025-12-01 05:00:00", 70);  // of a purchase before the range: listed
  purchase_return(3, "DN-003", 4, "2026-03-21 05:00:00", 5);  // another supplier's
  purchase_return(4, "DN-004", 5, "2026-03-15 06:30:00", 30);  // Both & Co

  struct Case {
    const char* party;
    json from;
    json to;
    std::vector<std::string> refs;
  };
  const json march_from = "2026-03-01";
  const json march_to = "2026-03-31";
  const std::vector<Case> cases = {
      {"customer with sales and returns", march_from, march_to, {"INV-001", "INV-002", "CN-001"}},
      {"the namesake whose phone differs", march_from, march_to, {"INV-6", "CN-004"}},
      {"vendor with purchases and returns", march_from, march_to, {"DN-002", "PB-001", "PUR-20260303-0001", "DN-001"}},
      {"both", march_from, march_to, {"INV-009", "INV-008", "PO-5", "CN-005", "DN-004"}},
      {"none", march_from, march_to, {}},
      {"customer over every day", nullptr, nullptr, {"INV-004", "INV-001", "CN-002", "INV-002", "INV-005", "CN-001"}},
      {"vendor from March on", march_from, nullptr, {"DN-002", "PB-001", "PUR-20260303-0001", "DN-001"}},
  };
  const std::map<std::string, std::int64_t> party_of = {{"customer with sales and returns", 1},
                                                        {"the namesake whose phone differs", 2},
                                                        {"vendor with purchases and returns", 3},
                                                        {"both", 4},
                                                        {"none", 5},
                                                        {"customer over every day", 1},
                                                        {"vendor from March on", 3}};
  for (const Case& c : cases) {
    const std::int64_t party = party_of.at(c.party);
    const json args = {{"partyId", party}, {"from", c.from}, {"to", c.to}};
    const json ledger = ok("parties_get_ledger", args.dump());
    EXPECT_EQ(ledger, old_ledger(party, c.from, c.to)) << c.party;
    // The picking itself is what the shop expects, not only what the page did.
    std::vector<std::string> refs;
    for (const auto& e : ledger) refs.push_back(e["ref"]);
    EXPECT_EQ(refs, c.refs) << c.party;
  }

  // The dates are local times and a purchase recorded directly keeps its own.
  const json vendor = ok("parties_get_ledger", R"({"partyId":3,"from":"2026-03-01","to":"2026-03-31"})");
  ASSERT_EQ(vendor.size(), 4u);
  EXPECT_EQ(vendor[1], entry("2026-03-02 10:15:00", "Purchase", "PB-001", 0, 1000));
  EXPECT_EQ(vendor[2], entry("2026-03-03 01:30:00", "Purchase", "PUR-20260303-0001", 0, 400));
  EXPECT_EQ(vendor[0]["type"], "Purchase Return");
  EXPECT_EQ(vendor[0]["debit"], 70);
}

TEST_F(PartyLedgerTest, AnUnknownPartyIsRefused) {
  EXPECT_EQ(refused("parties_get_ledger", R"({"partyId":42})"), "No party with id 42");
  exec("INSERT INTO parties (name, is_active) VALUES ('Gone', 0)");
  // A deleted party keeps its ledger.
  EXPECT_EQ(ok("parties_get_ledger", R"({"partyId":1})"), json::array());
}

}  // namespace
}  // namespace ostrivel::testing
