#pragma once
// Customers of the older model: the rows a sale's and a held bill's customer_id name,
// whose purchases every recorded sale adds to. Parties supersede them on the screens.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/command_table.hpp"

namespace ostrivel::commands {

// Whether a code names a place of supply: a state or union territory of the GST state
// table (01 to 38; 25, merged into 26, no longer) or 97, Other Territory. 99, Centre
// Jurisdiction, names a registration, never a place.
bool is_place_of_supply(const std::string& code);

// Why a customer's or party's state cannot be kept, or none: empty is no state; anything
// else must be a place of supply.
std::optional<std::string> state_code_refusal(const std::optional<std::string>& code);

struct CreateCustomer {
  static constexpr const char* record_name = "CreateCustomer";
  std::string name;
  std::optional<std::string> phone;
  std::optional<std::string> email;
  std::optional<std::string> gstin;
  std::optional<std::string> state_code;
  std::optional<std::string> address;
  std::optional<std::string> notes;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("name", s.name);
    v("phone", s.phone);
    v("email", s.email);
    v("gstin", s.gstin);
    v("state_code", s.state_code);
    v("address", s.address);
    v("notes", s.notes);
  }
};

struct Customer {
  static constexpr const char* record_name = "Customer";
  std::int64_t id = 0;
  std::string name;
  std::optional<std::string> phone;
  std::optional<std::string> email;
  std::optional<std::string> gstin;
  std::optional<std::string> state_code;
  std::optional<std::string> address;
  std::optional<std::string> notes;
  double total_purchases = 0;
  std::string created_at;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("id", s.id);
    v("name", s.name);
    v("phone", s.phone);
    v("email", s.email);
    v("gstin", s.gstin);
    v("state_code", s.state_code);
    v("address", s.address);
    v("notes", s.notes);
    v("total_purchases", s.total_purchases);
    v("created_at", s.created_at);
  }
};

Result<std::int64_t> customers_create(DbState& db, CreateCustomer data);
Result<Null> customers_update(DbState& db, std::int64_t id, CreateCustomer data);
Result<Null> customers_delete(DbState& db, std::int64_t id);
Result<std::vector<Customer>> customers_get_all(DbState& db, std::optional<std::string> search);
// How many customers the whole list holds, for a screen that only shows the number.
Result<std::int64_t> customers_count(DbState& db);

void register_customers_commands(CommandTable& table);

}  // namespace ostrivel::commands
