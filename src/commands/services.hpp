#pragma once
// Services and service categories: work sold by the hour, day, month, visit or job, with
// its SAC code and GST rate, grouped into categories. Both are deleted softly.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/command_table.hpp"

namespace ostrivel::commands {

// What a service is created or overwritten with; absent values take the defaults
// (rate 0, unit "fixed", GST 18, status "active", texts and category NULL).
struct CreateService {
  static constexpr const char* record_name = "CreateService";
  std::string name;
  std::optional<std::int64_t> category_id;
  std::optional<std::string> sac_code;
  std::optional<double> rate;
  std::optional<std::string> unit;
  std::optional<double> gst_rate;
  std::optional<std::string> status;
  std::optional<std::string> description;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("name", s.name);
    v("category_id", s.category_id);
    v("sac_code", s.sac_code);
    v("rate", s.rate);
    v("unit", s.unit);
    v("gst_rate", s.gst_rate);
    v("status", s.status);
    v("description", s.description);
  }
};

struct CreateServiceCategory {
  static constexpr const char* record_name = "CreateServiceCategory";
  std::string name;
  std::optional<std::string> description;
  std::optional<std::string> color;
  std::optional<std::int64_t> sort_order;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("name", s.name);
    v("description", s.description);
    v("color", s.color);
    v("sort_order", s.sort_order);
  }
};

// Filters of the service list; each absent one filters nothing.
struct ServiceFilters {
  static constexpr const char* record_name = "ServiceFilters";
  std::optional<std::string> search;
  std::optional<std::int64_t> category_id;
  std::optional<std::string> status;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("search", s.search);
    v("category_id", s.category_id);
    v("status", s.status);
  }
};

// One listed service: category_id 0 and empty texts where there is none.
struct Service {
  static constexpr const char* record_name = "Service";
  std::int64_t id = 0;
  std::string name;
  std::int64_t category_id = 0;
  std::string category_name;
  std::string sac_code;
  double rate = 0;
  std::string unit;
  double gst_rate = 0;
  std::string status;
  std::string description;
  bool is_active = false;
  std::string created_at;
  std::string updated_at;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("id", s.id);
    v("name", s.name);
    v("category_id", s.category_id);
    v("category_name", s.category_name);
    v("sac_code", s.sac_code);
    v("rate", s.rate);
    v("unit", s.unit);
    v("gst_rate", s.gst_rate);
    v("status", s.status);
    v("description", s.description);
    v("is_active", s.is_active);
    v("created_at", s.created_at);
    v("updated_at", s.updated_at);
  }
};

struct ServiceCategory {
  static constexpr const char* record_name = "ServiceCategory";
  std::int64_t id = 0;
  std::string name;
  std::string description;
  std::string color;
  std::int64_t sort_order = 0;
  bool is_active = false;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("id", s.id);
    v("name", s.name);
    v("description", s.description);
    v("color", s.color);
    v("sort_order", s.sort_order);
    v("is_active", s.is_active);
  }
};

Result<std::int64_t> services_create(DbState& db, CreateService data);
Result<Null> services_update(DbState& db, std::int64_t id, CreateService data);
Result<Null> services_delete(DbState& db, std::int64_t id);
Result<std::vector<Service>> services_get_all(DbState& db, std::optional<ServiceFilters> filters);

Result<std::int64_t> service_categories_create(DbState& db, CreateServiceCategory data);
Result<Null> service_categories_update(DbState& db, std::int64_t id, CreateServiceCategory data);
Result<Null> service_categories_delete(DbState& db, std::int64_t id);
Result<std::vector<ServiceCategory>> service_categories_get_all(DbState& db);

void register_services_commands(CommandTable& table);

}  // namespace ostrivel::commands
