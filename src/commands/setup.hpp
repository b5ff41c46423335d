#pragma once
// First-run provisioning: the business details, the first administrator, whether anyone
// can sign in yet, and the sample catalogue for trying the system out.
#include <optional>
#include <string>

#include "core/command_table.hpp"

namespace ostrivel::commands {

inline constexpr const char* kBusinessNameRequired = "Business name is required";
inline constexpr const char* kSignInNameRequired = "A sign-in name is required";
inline constexpr const char* kPasswordTooShort = "Password must be at least 8 characters";
inline constexpr const char* kAdministratorAlreadySetUp =
    "This installation already has an active user. Sign in and manage accounts from the users screen instead.";
inline constexpr std::size_t kMinPasswordBytes = 8;

struct BusinessDetails {
  static constexpr const char* record_name = "BusinessDetails";
  std::string business_name;
  std::optional<std::string> business_email;
  std::optional<std::string> business_phone;
  std::optional<std::string> business_address;
  std::optional<std::string> business_gstin;
  std::optional<std::string> business_state_code;
  std::optional<std::string> business_mode;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("business_name", s.business_name);
    v("business_email", s.business_email);
    v("business_phone", s.business_phone);
    v("business_address", s.business_address);
    v("business_gstin", s.business_gstin);
    v("business_state_code", s.business_state_code);
    v("business_mode", s.business_mode);
  }
};

struct AdminAccount {
  static constexpr const char* record_name = "AdminAccount";
  std::string username;
  std::string full_name;
  std::string password;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("username", s.username);
    v("full_name", s.full_name);
    v("password", s.password);
  }
};

// Stores the business details and, on a first run, creates (or refreshes) the
// administrator. All of it lands, or none of it.
Result<Null> setup_provision(DbState& db, BusinessDetails business, std::optional<AdminAccount> admin);
// Whether any active user exists; false as well when that cannot be told.
Result<bool> setup_has_users(DbState& db);
Result<Null> setup_load_sample_data(DbState& db);

void register_setup_commands(CommandTable& table);

}  // namespace ostrivel::commands
