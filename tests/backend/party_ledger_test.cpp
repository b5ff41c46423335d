// A party's ledger chosen in SQL equals what the list commands give of that party's
// documents, each by its own date, for a table of parties: a customer with sales and
// returns, a namesake whose phone differs, a vendor with purchases and returns, a party
// that is both, one with nothing. Then the range's edges for every kind of document, the
// pages and their running balances, the summary, and the indexes the reads walk.
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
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

json entry(const std::string& date, const char* type, const std::string& ref, const json& debit, const json& credit,
           const json& balance = 0) {
  return {{"date", date}, {"type", type}, {"ref", ref}, {"debit", debit}, {"credit", credit}, {"balance", balance}};
}

// Whether the local time "YYYY-MM-DD HH:MM:SS" falls on a day of the range (an absent
// bound leaves its end open).
bool on_days(const std::string& local, const json& from, const json& to) {
  const std::string day = local.substr(0, 10);
  return (!from.is_string() || day >= from.get<std::string>()) && (!to.is_string() || day <= to.get<std::string>());
}

class PartyLedgerTest : public CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    user_ = std::to_string(add_user("Meena Iyer"));
  }

  std::int64_t id_of(const std::string& sql) { return raw().execAndGet(sql).getInt64(); }

  // The ledger from the list commands' replies: the party's customers row (the oldest of
  // the name search's rows with the same name, phone and GSTIN), its sales of the range
  // but the cancelled ones, the purchases of the range whose supplier has its name, the
  // returns of the range of its sales of any date, the purchase returns of the range whose
  // supplier has its name; then a stable sort by date and the running balance from the
  // opening balance.
  json listed_ledger(std::int64_t party_id, const json& from, const json& to) {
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
    for (const auto& s : ok("sales_get_all")) {
      if (!customer || s["customer_id"] != json(*customer) || s["status"] == "cancelled") continue;
      sale_ids.insert(s["id"].get<std::int64_t>());
    }
    for (const auto& s : ok("sales_get_all", range.dump())) {
      if (!sale_ids.count(s["id"].get<std::int64_t>())) continue;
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
    for (const auto& r : ok("sales_returns_get_all", range.dump())) {
      if (!sale_ids.count(r["sale_id"].get<std::int64_t>())) continue;
      entries.push_back(entry(stamp_of(r["created_at"]), "Sales Return",
                              text_or(r["return_number"], "SR-" + std::to_string(r["id"].get<std::int64_t>())), 0,
                              r["total"]));
    }
    for (const auto& r : ok("purchase_returns_get_all")) {
      if (r["party_name"] != party["name"] || !on_days(stamp_of(r["created_at"]), from, to)) continue;
      entries.push_back(entry(stamp_of(r["created_at"]), "Purchase Return",
                              text_or(r["return_number"], "PR-" + std::to_string(r["id"].get<std::int64_t>())),
                              r["total"], 0));
    }
    std::stable_sort(entries.begin(), entries.end(), [](const json& a, const json& b) {
      return a["date"].get<std::string>() < b["date"].get<std::string>();
    });
    double balance = party["opening_balance"];
    for (auto& e : entries) {
      balance += e["debit"].get<double>() - e["credit"].get<double>();
      e["balance"] = std::round(balance * 100) / 100 + 0.0;  // shown to the paisa
    }
    return entries;
  }

  std::string user_;
};

TEST_F(PartyLedgerTest, EachPartysEntriesAreItsDocumentsOfTheRangeByTheirOwnDates) {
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
  sales_return(1, "CN-001", 2, "2026-04-05 05:00:00", 20.5);  // of a sale in the range, made after it: not listed
  sales_return(2, "CN-002", 4, "2026-03-05 05:00:00", 100);  // of a sale before the range, made in it: listed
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
  purchase_return(2, "DN-002", 3, "2025-12-01 05:00:00", 70);  // made before the range: not listed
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
      {"customer with sales and returns", march_from, march_to, {"INV-001", "CN-002", "INV-002"}},
      {"the namesake whose phone differs", march_from, march_to, {"INV-6", "CN-004"}},
      {"vendor with purchases and returns", march_from, march_to, {"PB-001", "PUR-20260303-0001", "DN-001"}},
      {"both", march_from, march_to, {"INV-009", "INV-008", "PO-5", "CN-005", "DN-004"}},
      {"none", march_from, march_to, {}},
      {"customer over every day", nullptr, nullptr, {"INV-004", "INV-001", "CN-002", "INV-002", "INV-005", "CN-001"}},
      {"vendor from March on", march_from, nullptr, {"PB-001", "PUR-20260303-0001", "DN-001"}},
      {"vendor over every day", nullptr, nullptr, {"DN-002", "PB-003", "PB-001", "PUR-20260303-0001", "DN-001"}},
  };
  const std::map<std::string, std::int64_t> party_of = {{"customer with sales and returns", 1},
                                                        {"the namesake whose phone differs", 2},
                                                        {"vendor with purchases and returns", 3},
                                                        {"both", 4},
                                                        {"none", 5},
                                                        {"customer over every day", 1},
                                                        {"vendor from March on", 3},
                                                        {"vendor over every day", 3}};
  for (const Case& c : cases) {
    const std::int64_t party = party_of.at(c.party);
    const json args = {{"partyId", party}, {"from", c.from}, {"to", c.to}};
    const json ledger = ok("parties_get_ledger", args.dump());
    EXPECT_EQ(ledger, listed_ledger(party, c.from, c.to)) << c.party;
    // The picking itself is what the shop expects, not only what the page did.
    std::vector<std::string> refs;
    for (const auto& e : ledger) refs.push_back(e["ref"]);
    EXPECT_EQ(refs, c.refs) << c.party;
  }

  // The dates are local times and a purchase recorded directly keeps its own; the balance
  // runs from the opening balance.
  const json vendor = ok("parties_get_ledger", R"({"partyId":3,"from":"2026-03-01","to":"2026-03-31"})");
  ASSERT_EQ(vendor.size(), 3u);
  EXPECT_EQ(vendor[0], entry("2026-03-02 10:15:00", "Purchase", "PB-001", 0, 1000, -1000));
  EXPECT_EQ(vendor[1], entry("2026-03-03 01:30:00", "Purchase", "PUR-20260303-0001", 0, 400, -1400));
  EXPECT_EQ(vendor[2], entry("2026-03-20 10:30:00", "Purchase Return", "DN-001", 150, 0, -1250));
  const json customer = ok("parties_get_ledger", R"({"partyId":1,"from":"2026-03-01","to":"2026-03-31"})");
  EXPECT_EQ(column(customer, "balance"), (std::vector<json>{350, 250, 370.5}));
}

// Every kind of document by its own date, at the edges of the range (Asia/Kolkata, UTC
// + 5:30): the first and the last second of the range's local days are in it, the second
// before and the second after are not. The returns are of a sale and a purchase made long
// before the range, which does not bring them in or keep them out.
TEST_F(PartyLedgerTest, EachKindOfDocumentIsListedByItsOwnDateToTheEdgesOfTheRange) {
  exec("INSERT INTO parties (id, name, mobile, type) VALUES (1, 'Edge Traders', '9800000000', 'both')");
  exec("INSERT INTO customers (id, name, phone) VALUES (1, 'Edge Traders', '9800000000')");
  exec("INSERT INTO suppliers (id, name) VALUES (1, 'Edge Traders')");
  exec(
      "INSERT INTO sales (id, invoice_number, customer_id, user_id, subtotal, total, payment_method, created_at) "
      "VALUES (100, 'OLD-SALE', 1, " +
      user_ + ", 5, 5, 'cash', '2025-06-01 05:00:00')");
  exec(
      "INSERT INTO purchases (id, purchase_number, supplier_id, user_id, subtotal, tax_amount, total, "
      "purchase_date) VALUES (100, 'OLD-BUY', 1, " +
      user_ + ", 5, 0, 5, '2025-06-01 10:00:00')");
  // The four moments of each kind: before, first, last, after. A time stored in UTC is
  // 5:30 behind the shop's; a purchase recorded directly keeps the shop's own time.
  const char* const utc[] = {"2026-02-28 18:29:59", "2026-02-28 18:30:00", "2026-03-31 18:29:59",
                             "2026-03-31 18:30:00"};
  const char* const local[] = {"2026-02-28 23:59:59", "2026-03-01 00:00:00", "2026-03-31 23:59:59",
                               "2026-04-01 00:00:00"};
  const char* const edge[] = {"before", "first", "last", "after"};
  // The dated numbers of the purchases made from an order.
  const char* const ordered[] = {"PUR-20260228-0001", "PUR-20260301-0001", "PUR-20260331-0001", "PUR-20260401-0001"};
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i + 1);
    const std::string at = std::string("'") + utc[i] + "'";
    exec(
        "INSERT INTO sales (id, invoice_number, customer_id, user_id, subtotal, total, payment_method, "
        "created_at) VALUES (" +
        n + ", 'S-" + edge[i] + "', 1, " + user_ + ", 10, 10, 'cash', " + at + ")");
    exec(
        "INSERT INTO purchases (id, purchase_number, supplier_id, user_id, subtotal, tax_amount, total, "
        "purchase_date) VALUES (" +
        n + ", 'P-" + edge[i] + "', 1, " + user_ + ", 20, 0, 20, '" + local[i] + "')");
    // One made from an order: a dated number and a UTC time.
    exec(
        "INSERT INTO purchases (id, purchase_number, supplier_id, user_id, subtotal, tax_amount, total, "
        "purchase_date) VALUES (" +
        std::to_string(i + 11) + ", '" + ordered[i] + "', 1, " + user_ + ", 30, 0, 30, " + at + ")");
    exec("INSERT INTO purchase_orders (po_number, user_id, status, converted_purchase_id) VALUES ('ORD-" + n + "', " +
         user_ + ", 'received', " + std::to_string(i + 11) + ")");
    exec(
        "INSERT INTO sales_returns (id, return_number, sale_id, invoice_number, user_id, subtotal, tax_amount, "
        "total, created_at) VALUES (" +
        n + ", 'SR-" + edge[i] + "', 100, 'OLD-SALE', " + user_ + ", 1, 0, 1, " + at + ")");
    exec(
        "INSERT INTO purchase_returns (id, return_number, purchase_id, user_id, subtotal, tax_amount, total, "
        "created_at) VALUES (" +
        n + ", 'PR-" + edge[i] + "', 100, " + user_ + ", 2, 0, 2, " + at + ")");
  }
  const json ledger = ok("parties_get_ledger", R"({"partyId":1,"from":"2026-03-01","to":"2026-03-31"})");
  std::vector<json> refs = column(ledger, "ref");
  EXPECT_EQ(refs, (std::vector<json>{"S-first", "P-first", ordered[1], "SR-first", "PR-first", "S-last", "P-last",
                                     ordered[2], "SR-last", "PR-last"}));
  EXPECT_EQ(ledger, listed_ledger(1, "2026-03-01", "2026-03-31"));
  // One day alone: the first, then the last.
  refs = column(ok("parties_get_ledger", R"({"partyId":1,"from":"2026-03-01","to":"2026-03-01"})"), "ref");
  EXPECT_EQ(refs, (std::vector<json>{"S-first", "P-first", ordered[1], "SR-first", "PR-first"}));
  refs = column(ok("parties_get_ledger", R"({"partyId":1,"from":"2026-03-31","to":"2026-03-31"})"), "ref");
  EXPECT_EQ(refs, (std::vector<json>{"S-last", "P-last", ordered[2], "SR-last", "PR-last"}));
  // The days either side hold the others.
  refs = column(ok("parties_get_ledger", R"({"partyId":1,"from":"2026-02-28","to":"2026-02-28"})"), "ref");
  EXPECT_EQ(refs, (std::vector<json>{"S-before", "P-before", ordered[0], "SR-before", "PR-before"}));
  refs = column(ok("parties_get_ledger", R"({"partyId":1,"from":"2026-04-01","to":"2026-04-01"})"), "ref");
  EXPECT_EQ(refs, (std::vector<json>{"S-after", "P-after", ordered[3], "SR-after", "PR-after"}));
}

// A long ledger read a page at a time is the whole ledger cut into pieces: the pages
// neither overlap nor skip (entries of one moment included), each balance carries on from
// the page before, and the summary's count, sums and closing balance are the whole
// range's.
TEST_F(PartyLedgerTest, PagesCarryTheRunningBalanceOnAndTheSummaryIsTheWholeRange) {
  exec("INSERT INTO parties (id, name, type, opening_balance) VALUES (1, 'Paged Stores', 'both', 12.25)");
  exec("INSERT INTO customers (id, name) VALUES (1, 'Paged Stores')");
  exec("INSERT INTO suppliers (id, name) VALUES (1, 'Paged Stores')");
  // 40 sales, 3 each of several moments, 10 returns of them, 8 purchases and 4 of their
  // returns, one day apart or at the same moment.
  exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
      "INSERT INTO sales (id, invoice_number, customer_id, user_id, subtotal, total, payment_method, created_at) "
      "SELECT i, printf('S-%02d', i), 1, " +
      user_ +
      ", 0, 10 + i * 1.25, 'cash', "
      "datetime('2026-03-01 06:00:00', '+' || (i / 3) || ' days') FROM n");
  exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10) "
      "INSERT INTO sales_returns (id, return_number, sale_id, invoice_number, user_id, subtotal, tax_amount, total, "
      "created_at) SELECT i, printf('SR-%02d', i), i * 4, 'x', " +
      user_ +
      ", 0, 0, 3.5, "
      "datetime('2026-03-01 06:00:00', '+' || i || ' days') FROM n");
  exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 8) "
      "INSERT INTO purchases (id, purchase_number, supplier_id, user_id, subtotal, tax_amount, total, purchase_date) "
      "SELECT i, printf('P-%02d', i), 1, " +
      user_ +
      ", 0, 0, 40 + i, "
      "datetime('2026-03-01 11:30:00', '+' || (i * 2) || ' days') FROM n");
  exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4) "
      "INSERT INTO purchase_returns (id, return_number, purchase_id, user_id, subtotal, tax_amount, total, created_at) "
      "SELECT i, printf('PR-%02d', i), i, " +
      user_ +
      ", 0, 0, 2.75, "
      "datetime('2026-03-01 06:00:00', '+' || (i * 3) || ' days') FROM n");
  const std::string range = R"("partyId":1,"from":"2026-03-01","to":"2026-03-31")";
  const json whole = ok("parties_get_ledger", "{" + range + "}");
  ASSERT_EQ(whole.size(), 62u);
  // Each balance is the opening balance and every entry up to it; entries of one moment
  // come sales first, then purchases, sales returns, purchase returns, newest first.
  double running = 12.25;
  for (const auto& e : whole) {
    running += e["debit"].get<double>() - e["credit"].get<double>();
    EXPECT_NEAR(e["balance"].get<double>(), running, 0.005) << e.dump();
  }
  EXPECT_EQ(column(whole, "ref")[0], "S-02");  // 1 and 2 share a moment
  EXPECT_EQ(column(whole, "ref")[1], "S-01");
  EXPECT_EQ(column(whole, "ref")[2], "S-05");  // 3, 4 and 5 share the next, with a return

  for (const int size : {1, 7, 25, 62, 100}) {
    json paged = json::array();
    for (int offset = 0; offset < 70; offset += size) {
      const json page = ok("parties_get_ledger", "{" + range + ",\"limit\":" + std::to_string(size) +
                                                     ",\"offset\":" + std::to_string(offset) + "}");
      EXPECT_LE(page.size(), static_cast<std::size_t>(size));
      for (const auto& e : page) paged.push_back(e);
    }
    EXPECT_EQ(paged, whole) << "pages of " << size;
  }
  // An offset alone is every entry after it.
  const json tail = ok("parties_get_ledger", "{" + range + ",\"offset\":60}");
  ASSERT_EQ(tail.size(), 2u);
  EXPECT_EQ(tail[0], whole[60]);

  double debit = 0, credit = 0;
  for (const auto& e : whole) {
    debit += e["debit"].get<double>();
    credit += e["credit"].get<double>();
  }
  const json summary = ok("parties_get_ledger_summary", "{" + range + "}");
  EXPECT_EQ(summary["count"], 62);
  EXPECT_EQ(summary["opening_balance"], 12.25);
  EXPECT_NEAR(summary["debit"].get<double>(), debit, 1e-9);
  EXPECT_NEAR(summary["credit"].get<double>(), credit, 1e-9);
  EXPECT_EQ(summary["closing_balance"], whole.back()["balance"]);
  // A range with nothing in it closes where it opened.
  EXPECT_EQ(ok("parties_get_ledger_summary", R"({"partyId":1,"from":"2027-01-01","to":"2027-01-31"})"),
            (json{{"count", 0}, {"opening_balance", 12.25}, {"debit", 0}, {"credit", 0}, {"closing_balance", 12.25}}));

  EXPECT_EQ(refused("parties_get_ledger", "{" + range + ",\"limit\":0}"),
            "invalid args `limit` for command `parties_get_ledger`: invalid value: integer `0`, expected at least 1");
  EXPECT_EQ(refused("parties_get_ledger_summary", R"({"partyId":9})"), "No party with id 9");
}

// The ledger reads the party's own rows through their indexes, whatever else the shop
// holds, and a page far down the parties list walks the list's index in its order
// instead of sorting every party ahead of it.
TEST_F(PartyLedgerTest, TheLedgerAndADeepPartiesPageReadTheirIndexes) {
  exec("INSERT INTO parties (id, name, mobile, type) VALUES (1, 'Plan Stores', '9800000001', 'both')");
  const auto ledger = statements_during([&] {
    ok("parties_get_ledger", R"({"partyId":1,"from":"2026-03-01","to":"2026-03-31","limit":200,"offset":400})");
  });
  const auto read = std::find_if(ledger.begin(), ledger.end(),
                                 [](const std::string& sql) { return sql.find("entries AS") != std::string::npos; });
  ASSERT_NE(read, ledger.end());
  const auto steps = plan_of(*read);
  std::string plan;
  for (const auto& step : steps) plan += step + "\n";
  const auto has = [&](const std::string& text) { return plan.find(text) != std::string::npos; };
  // Every documents table is searched by an index, none scanned.
  for (const char* alias : {"s", "sold", "c", "sup", "p", "r", "pr", "bought", "sold_by"})
    EXPECT_FALSE(std::regex_search(plan, std::regex(std::string("SCAN ") + alias + "( |\n)"))) << alias << "\n" << plan;
  EXPECT_TRUE(has("SEARCH s USING INDEX idx_sales_customer (customer_id=? AND created_at>? AND created_at<?)")) << plan;
  EXPECT_TRUE(has("USING INDEX idx_sales_customer (customer_id=?)")) << plan;  // the returns' sales
  EXPECT_TRUE(has("USING INDEX idx_customers_name (name=?)")) << plan;
  EXPECT_TRUE(has("USING COVERING INDEX idx_suppliers_name (name=?)") || has("USING INDEX idx_suppliers_name (name=?)"))
      << plan;
  EXPECT_TRUE(has("USING INDEX idx_sales_returns_sale (sale_id=?)")) << plan;
  EXPECT_TRUE(has("USING INDEX idx_preturns_purchase (purchase_id=?)")) << plan;

  for (const char* args : {R"({"limit":100,"offset":99900})", R"({"partyType":"vendor","limit":100,"offset":50000})"}) {
    const auto list = statements_during([&] { ok("parties_get_all", args); });
    ASSERT_FALSE(list.empty());
    std::string list_plan;
    for (const auto& step : plan_of(list.back())) list_plan += step + "\n";
    EXPECT_NE(list_plan.find("SCAN parties USING INDEX idx_parties_list"), std::string::npos) << args << list_plan;
    EXPECT_EQ(list_plan.find("TEMP B-TREE"), std::string::npos) << args << list_plan;
  }
}

// A search reads every party's name, mobile and GSTIN whatever the plan: it reads the
// table once and sorts its matches, never walking the list's index in name order (which
// reads each party through the index, slowest for a text matched late or not at all). The
// till's look-up of a party's customers row does the same.
TEST_F(PartyLedgerTest, ASearchReadsTheTableOnceInsteadOfWalkingTheList) {
  exec("INSERT INTO parties (id, name, mobile, type) VALUES (1, 'Plan Stores', '9800000001', 'both')");
  exec("INSERT INTO customers (id, name, phone) VALUES (1, 'Plan Stores', '9800000001')");
  const auto plan_during = [&](const char* command, const std::string& args) {
    const auto statements = statements_during([&] { ok(command, args); });
    std::string plan;
    if (!statements.empty())
      for (const auto& step : plan_of(statements.back())) plan += step + "\n";
    return plan;
  };
  for (const char* args : {R"({"search":"zzq"})", R"({"search":"98","partyType":"customer","limit":50})",
                           R"({"search":"Plan","partyType":"vendor","limit":100,"offset":200})"}) {
    const std::string plan = plan_during("parties_get_all", args);
    EXPECT_EQ(plan.find("idx_parties_list"), std::string::npos) << args << "\n" << plan;
    EXPECT_NE(plan.find("SCAN parties"), std::string::npos) << args << "\n" << plan;
  }
  const std::string customers = plan_during("customers_get_all", R"({"search":"zzq"})");
  EXPECT_EQ(customers.find("idx_customers_name"), std::string::npos) << customers;
  EXPECT_NE(customers.find("SCAN customers"), std::string::npos) << customers;
  // The search still answers what it matches, in name order.
  exec("INSERT INTO parties (id, name, mobile, type) VALUES (2, 'Able Plan Co', '9800000002', 'customer')");
  EXPECT_EQ(column(ok("parties_get_all", R"({"search":"plan"})"), "name"),
            (std::vector<json>{"Able Plan Co", "Plan Stores"}));
}

// The running balance is shown to the paisa: sums of paise drift in binary, and a party
// whose bills were all returned, or settled by a purchase of the same amount, stands at
// 0.00, never at a negative zero.
TEST_F(PartyLedgerTest, TheBalanceIsKeptToThePaisa) {
  struct Case {
    const char* what;
    double opening;
    std::vector<std::pair<double, double>> sales_and_purchases;  // (sale, purchase), one of them 0
    std::vector<double> balances;
  };
  const Case cases[] = {
      {"bills settled by a purchase of the same amount", 0, {{10.1, 0}, {20.2, 0}, {0, 30.3}}, {10.1, 30.3, 0}},
      {"an opening balance in paise", 0.1, {{0.2, 0}, {0, 0.3}}, {0.3, 0}},
      {"a balance below nothing", 0, {{0, 0.1}, {0, 0.2}, {0.3, 0}}, {-0.1, -0.3, 0}},
  };
  int party = 0;
  for (const Case& c : cases) {
    const std::string id = std::to_string(++party);
    const std::string name = "'Paise " + id + "'";
    exec("INSERT INTO parties (id, name, type, opening_balance) VALUES (" + id + ", " + name + ", 'both', " +
         std::to_string(c.opening) + ")");
    exec("INSERT INTO customers (id, name) VALUES (" + id + ", " + name + ")");
    exec("INSERT INTO suppliers (id, name) VALUES (" + id + ", " + name + ")");
    int day = 0;
    for (const auto& [sale, bought] : c.sales_and_purchases) {
      const std::string at = "'2026-03-" + std::to_string(10 + ++day) + " 06:00:00'";
      char amount[32];
      if (sale != 0) {
        std::snprintf(amount, sizeof amount, "%.2f", sale);
        exec(
            "INSERT INTO sales (customer_id, invoice_number, user_id, subtotal, total, payment_method, created_at) "
            "VALUES (" +
            id + ", 'S-" + id + "-" + std::to_string(day) + "', " + user_ + ", 0, " + amount + ", 'cash', " + at + ")");
      } else {
        std::snprintf(amount, sizeof amount, "%.2f", bought);
        exec(
            "INSERT INTO purchases (supplier_id, purchase_number, user_id, subtotal, tax_amount, total, "
            "purchase_date) VALUES (" +
            id + ", 'P-" + id + "-" + std::to_string(day) + "', " + user_ + ", 0, 0, " + amount + ", " + at + ")");
      }
    }
    const json ledger = ok("parties_get_ledger", json{{"partyId", party}}.dump());
    EXPECT_EQ(column(ledger, "balance"), std::vector<json>(c.balances.begin(), c.balances.end())) << c.what;
    const double last = ledger.back()["balance"].get<double>();
    EXPECT_FALSE(std::signbit(last)) << c.what;
    const json summary = ok("parties_get_ledger_summary", json{{"partyId", party}}.dump());
    EXPECT_EQ(summary["closing_balance"], ledger.back()["balance"]) << c.what;
  }
}

// An older file's table bills of 1 x 10.70 under VAT 5 % hold 11.235, printed 11.23 (the
// documents' rule): the ledger shows each debit as printed and closes at their sum, and
// its totals are the sums of its printed figures.
TEST_F(PartyLedgerTest, TheLedgerClosesAtTheSumOfItsPrintedFigures) {
  exec("INSERT INTO parties (id, name, type, opening_balance) VALUES (1, 'Half Paisa Bar', 'both', 0.125)");
  exec("INSERT INTO customers (id, name) VALUES (1, 'Half Paisa Bar')");
  exec("INSERT INTO suppliers (id, name) VALUES (1, 'Half Paisa Bar')");
  exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10) "
      "INSERT INTO sales (invoice_number, customer_id, user_id, subtotal, total, payment_method, created_at) "
      "SELECT printf('T-%02d', i), 1, " +
      user_ + ", 10.70, 11.235, 'cash', datetime('2026-03-01 06:00:00', '+' || i || ' days') FROM n");
  exec(
      "INSERT INTO purchases (purchase_number, supplier_id, user_id, subtotal, tax_amount, total, purchase_date) "
      "VALUES ('P-1', 1, " +
      user_ + ", 0, 0, 2.675, '2026-03-20 10:00:00')");
  const json ledger = ok("parties_get_ledger", R"({"partyId":1})");
  ASSERT_EQ(ledger.size(), 11u);
  // The opening balance 0.125 is a tie and prints 0.13.
  long long balance = 13;
  for (const auto& e : ledger) {
    const bool sale = e["type"] == "Sale";
    EXPECT_EQ(e["debit"], sale ? 11.23 : 0.0) << e.dump();
    EXPECT_EQ(e["credit"], sale ? 0.0 : 2.67) << e.dump();  // 2.675 lies just below the half
    balance += sale ? 1123 : -267;
    EXPECT_EQ(e["balance"], balance / 100.0) << e.dump();
  }
  EXPECT_EQ(ledger.back()["balance"], 109.76);
  EXPECT_EQ(
      ok("parties_get_ledger_summary", R"({"partyId":1})"),
      (json{
          {"count", 11}, {"opening_balance", 0.13}, {"debit", 112.3}, {"credit", 2.67}, {"closing_balance", 109.76}}));
}

TEST_F(PartyLedgerTest, AnUnknownPartyIsRefused) {
  EXPECT_EQ(refused("parties_get_ledger", R"({"partyId":42})"), "No party with id 42");
  exec("INSERT INTO parties (name, is_active) VALUES ('Gone', 0)");
  // A deleted party keeps its ledger.
  EXPECT_EQ(ok("parties_get_ledger", R"({"partyId":1})"), json::array());
}

}  // namespace
}  // namespace ostrivel::testing
