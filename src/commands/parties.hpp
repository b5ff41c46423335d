#pragma once
// Parties: the one ledger of customers and vendors in `parties`. A party is never removed;
// deleting one only marks it inactive, so documents that name it keep resolving.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/command_table.hpp"

namespace ostrivel::commands {

// What a party is created or overwritten with. Absent texts are stored as NULL, an
// absent type as "customer" and an absent opening balance as 0.
struct CreateParty {
  static constexpr const char* record_name = "CreateParty";
  std::string name;
  std::optional<std::string> mobile;
  std::optional<std::string> email;
  std::optional<std::string> gstin;
  std::optional<std::string> pan;
  std::optional<std::string> type;
  std::optional<std::string> billing_address;
  std::optional<std::string> shipping_address;
  std::optional<std::string> state_code;
  std::optional<double> opening_balance;
  std::optional<std::string> notes;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("name", s.name);
    v("mobile", s.mobile);
    v("email", s.email);
    v("gstin", s.gstin);
    v("pan", s.pan);
    v("type", s.type);
    v("billing_address", s.billing_address);
    v("shipping_address", s.shipping_address);
    v("state_code", s.state_code);
    v("opening_balance", s.opening_balance);
    v("notes", s.notes);
  }
};

// One party as both reads answer it: a missing text reads as an empty text.
struct Party {
  static constexpr const char* record_name = "Party";
  std::int64_t id = 0;
  std::string name;
  std::string mobile;
  std::string email;
  std::string gstin;
  std::string pan;
  std::string type;
  std::string billing_address;
  std::string shipping_address;
  std::string state_code;
  double opening_balance = 0;
  double total_purchases = 0;
  double total_sales = 0;
  std::string notes;
  std::string created_at;
  std::string updated_at;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("id", s.id);
    v("name", s.name);
    v("mobile", s.mobile);
    v("email", s.email);
    v("gstin", s.gstin);
    v("pan", s.pan);
    v("type", s.type);
    v("billing_address", s.billing_address);
    v("shipping_address", s.shipping_address);
    v("state_code", s.state_code);
    v("opening_balance", s.opening_balance);
    v("total_purchases", s.total_purchases);
    v("total_sales", s.total_sales);
    v("notes", s.notes);
    v("created_at", s.created_at);
    v("updated_at", s.updated_at);
  }
};

Result<std::int64_t> parties_create(DbState& db, CreateParty data);
Result<Null> parties_update(DbState& db, std::int64_t id, CreateParty data);
Result<Null> parties_delete(DbState& db, std::int64_t id);
// The active parties by name, narrowed by a search and a type; with `limit` or `offset`
// one page of them (a limit under 1 or an offset under 0 is refused).
Result<std::vector<Party>> parties_get_all(DbState& db, std::optional<std::string> search,
                                           std::optional<std::string> party_type, std::optional<std::int64_t> limit,
                                           std::optional<std::int64_t> offset);
Result<std::optional<Party>> parties_get_by_id(DbState& db, std::int64_t id);
// How many parties the list holds for a search and a type.
Result<std::int64_t> parties_count(DbState& db, std::optional<std::string> search,
                                   std::optional<std::string> party_type);

// One entry of a party's ledger: a sale or a purchase return is a debit (owed to the
// shop), a purchase or a sales return a credit. `date` is the document's local time
// "YYYY-MM-DD HH:MM:SS" (a bill recorded directly keeps the date it was given), "" when
// it has none. `balance` is the party's running balance after the entry: its opening
// balance plus every debit less every credit of the range up to and including it.
struct PartyLedgerEntry {
  static constexpr const char* record_name = "PartyLedgerEntry";
  std::string date;
  std::string type;  // "Sale", "Purchase", "Sales Return" or "Purchase Return"
  std::string ref;
  double debit = 0;
  double credit = 0;
  double balance = 0;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("date", s.date);
    v("type", s.type);
    v("ref", s.ref);
    v("debit", s.debit);
    v("credit", s.credit);
    v("balance", s.balance);
  }
};
// A party's documents of a range of local days (an absent bound leaves that end open),
// each by its own date, in date order, with their running balances: chosen and summed in
// SQL, so what it costs grows with the party's own documents. With `limit` or `offset`
// one page of them (a limit under 1 or an offset under 0 is refused); the balances of a
// page carry on from the entries before it.
Result<std::vector<PartyLedgerEntry>> parties_get_ledger(DbState& db, std::int64_t party_id,
                                                         std::optional<std::string> from, std::optional<std::string> to,
                                                         std::optional<std::int64_t> limit,
                                                         std::optional<std::int64_t> offset);

// The whole of a party's ledger over a range, as `parties_get_ledger` lists it: how many
// entries it holds, their debits and credits added up, and the balance before the first
// (the opening balance) and after the last.
struct PartyLedgerSummary {
  static constexpr const char* record_name = "PartyLedgerSummary";
  std::int64_t count = 0;
  double opening_balance = 0;
  double debit = 0;
  double credit = 0;
  double closing_balance = 0;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("count", s.count);
    v("opening_balance", s.opening_balance);
    v("debit", s.debit);
    v("credit", s.credit);
    v("closing_balance", s.closing_balance);
  }
};
Result<PartyLedgerSummary> parties_get_ledger_summary(DbState& db, std::int64_t party_id,
                                                      std::optional<std::string> from, std::optional<std::string> to);

// A party that has bought from the shop, with what it bought.
struct TopCustomer {
  static constexpr const char* record_name = "TopCustomer";
  std::string name;
  double total = 0;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("name", s.name);
    v("total", s.total);
  }
};

// What the active parties owe and are owed, each party's sales less its purchases (a
// positive balance is owed to the shop, a negative one by it; the opening balance does
// not enter), and the five customers (or parties that are both) with the highest sales
// above 0, ties by name then id.
struct PartyBalances {
  static constexpr const char* record_name = "PartyBalances";
  double receivables = 0;
  double payables = 0;
  std::vector<TopCustomer> top_customers;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("receivables", s.receivables);
    v("payables", s.payables);
    v("top_customers", s.top_customers);
  }
};
Result<PartyBalances> parties_get_balances(DbState& db);

void register_parties_commands(CommandTable& table);

}  // namespace ostrivel::commands
