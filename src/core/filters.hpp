#pragma once
// The optional conditions of a list query: each present filter adds its condition with
// the next numbered parameter, and the values are bound in the same order, so nobody
// counts parameters by hand.
#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ostrivel {

class SqlFilter {
 public:
  using Value = std::variant<std::int64_t, double, std::string>;

  // When `value` is present: " AND " + condition(its parameter number), the value bound to it.
  template <class T, class Condition>
  SqlFilter& when(const std::optional<T>& value, Condition&& condition) {
    if (value) conditions_ += " AND " + std::string(condition(take(Value(*value))));
    return *this;
  }

  // " AND " + a condition with no value of its own, in its place among the others.
  SqlFilter& always(const std::string& condition) {
    conditions_ += " AND " + condition;
    return *this;
  }

  // A value bound after the conditions (a limit, say): its parameter, "?n".
  std::string parameter(Value value);

  // The conditions added so far, each starting with " AND ".
  const std::string& conditions() const { return conditions_; }

  // Binds every value to its parameter.
  void bind(SQLite::Statement& statement) const;

 private:
  int take(Value value);
  std::string conditions_;
  std::vector<Value> values_;
};

}  // namespace ostrivel
