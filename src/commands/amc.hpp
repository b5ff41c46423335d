#pragma once
// Annual maintenance contracts: what is serviced for a party, over which dates, for what
// yearly amount and escalation. The status (upcoming, active, expired) is derived from the
// dates and the shop's local date before every list and after every write.
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/command_table.hpp"

namespace ostrivel::commands {

struct CreateAmc {
  static constexpr const char* record_name = "CreateAmc";
  std::optional<std::int64_t> party_id;
  std::string product_service_name;
  std::optional<std::int64_t> service_id;
  std::optional<std::string> contact_number;
  std::string start_date;
  std::string end_date;
  std::optional<std::string> renewal_date;
  std::optional<double> amount;
  std::optional<bool> escalation_enabled;
  std::optional<double> escalation_rate;
  std::optional<std::int64_t> contract_years;
  std::optional<std::string> status;  // read on create only; the refresh replaces it
  std::optional<std::string> notes;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("party_id", s.party_id);
    v("product_service_name", s.product_service_name);
    v("service_id", s.service_id);
    v("contact_number", s.contact_number);
    v("start_date", s.start_date);
    v("end_date", s.end_date);
    v("renewal_date", s.renewal_date);
    v("amount", s.amount);
    v("escalation_enabled", s.escalation_enabled);
    v("escalation_rate", s.escalation_rate);
    v("contract_years", s.contract_years);
    v("status", s.status);
    v("notes", s.notes);
  }
};

struct AmcFilters {
  static constexpr const char* record_name = "AmcFilters";
  std::optional<std::string> search;
  std::optional<std::string> status;
  std::optional<std::int64_t> party_id;  // 0 is no filter
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("search", s.search);
    v("status", s.status);
    v("party_id", s.party_id);
  }
};

struct AmcContract {
  static constexpr const char* record_name = "AmcContract";
  std::int64_t id = 0;
  std::int64_t party_id = 0;
  std::string party_name;
  std::string product_service_name;
  std::optional<std::int64_t> service_id;
  std::string contact_number;
  std::string start_date;
  std::string end_date;
  std::optional<std::string> renewal_date;
  double amount = 0;
  bool escalation_enabled = false;
  double escalation_rate = 0;
  std::int64_t contract_years = 1;
  std::string status;
  std::string notes;
  std::string created_at;
  std::string updated_at;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("id", s.id);
    v("party_id", s.party_id);
    v("party_name", s.party_name);
    v("product_service_name", s.product_service_name);
    v("service_id", s.service_id);
    v("contact_number", s.contact_number);
    v("start_date", s.start_date);
    v("end_date", s.end_date);
    v("renewal_date", s.renewal_date);
    v("amount", s.amount);
    v("escalation_enabled", s.escalation_enabled);
    v("escalation_rate", s.escalation_rate);
    v("contract_years", s.contract_years);
    v("status", s.status);
    v("notes", s.notes);
    v("created_at", s.created_at);
    v("updated_at", s.updated_at);
  }
};

// Sets every contract's status from its dates and today's local date: expired after the
// end date, upcoming before the start date, else active. An expired contract past its end
// date is left as it is. Throws the engine's error.
void refresh_amc_statuses(SQLite::Database& conn);

Result<std::int64_t> amc_create(DbState& db, CreateAmc data);
Result<Null> amc_update(DbState& db, std::int64_t id, CreateAmc data);
Result<Null> amc_delete(DbState& db, std::int64_t id);
Result<std::vector<AmcContract>> amc_get_all(DbState& db, std::optional<AmcFilters> filters);
// How many contracts `amc_get_all` lists for the same filters.
Result<std::int64_t> amc_count(DbState& db, std::optional<AmcFilters> filters);
Result<std::vector<AmcContract>> amc_get_expiring(DbState& db, std::optional<std::int64_t> days);

void register_amc_commands(CommandTable& table);

}  // namespace ostrivel::commands
