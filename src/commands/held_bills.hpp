/*
 * Declares the two record shapes of a held bill and the commands that use them. CreateHeldBill
 * goes in, and HeldBill comes back with the row's id and creation time added. Each record's fields
 * function hands every member to a visitor under its key.
 */
#pragma once
// Held bills: carts parked under a label at the till, restored and removed later. The
// saved cart is the page's own text; nothing here looks inside it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/command_table.hpp"

namespace ostrivel::commands {

struct CreateHeldBill {
  static constexpr const char* record_name = "CreateHeldBill";
  std::string label;
  std::int64_t user_id = 0;
  std::optional<std::int64_t> table_id;
  std::optional<std::int64_t> customer_id;
  std::string items_json;
  // Optional only on the way in: none is stored as 0, so a bill sent without an amount and one
  // sent with 0 read back alike.
  std::optional<double> discount_amount;
  std::optional<std::string> discount_type;
  std::optional<std::string> notes;
  // S is deduced, so one list serves both const and mutable records. A member left out here is
  // invisible to every visitor.
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("label", s.label);
    v("user_id", s.user_id);
    v("table_id", s.table_id);
    v("customer_id", s.customer_id);
    v("items_json", s.items_json);
    v("discount_amount", s.discount_amount);
    v("discount_type", s.discount_type);
    v("notes", s.notes);
  }
};

struct HeldBill {
  static constexpr const char* record_name = "HeldBill";
  std::int64_t id = 0;
  std::string label;
  std::int64_t user_id = 0;
  std::optional<std::int64_t> table_id;
  std::optional<std::int64_t> customer_id;
  std::string items_json;
  double discount_amount = 0;
  std::optional<std::string> discount_type;
  std::optional<std::string> notes;
  std::string created_at;
  template <class S, class V>
  static void fields(S& s, V& v) {
    // These keys are separate from the column positions used to read the row, so a new column
    // needs both.
    v("id", s.id);
    v("label", s.label);
    v("user_id", s.user_id);
    v("table_id", s.table_id);
    v("customer_id", s.customer_id);
    v("items_json", s.items_json);
    v("discount_amount", s.discount_amount);
    v("discount_type", s.discount_type);
    v("notes", s.notes);
    v("created_at", s.created_at);
  }
};

// Returns the new row's id.
Result<std::int64_t> held_bills_create(DbState& db, CreateHeldBill data);
Result<Null> held_bills_delete(DbState& db, std::int64_t id);
Result<std::vector<HeldBill>> held_bills_get_all(DbState& db);

void register_held_bills_commands(CommandTable& table);

}  // namespace ostrivel::commands
