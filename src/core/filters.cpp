/*
 * Numbers each value as it is added and binds it under that number.
 */
#include "core/filters.hpp"

namespace ostrivel {

int SqlFilter::take(Value value) {
  values_.push_back(std::move(value));
  // The size after the push is the 1-based number: values_[2] is ?3.
  return static_cast<int>(values_.size());
}

std::string SqlFilter::parameter(Value value) { return "?" + std::to_string(take(std::move(value))); }

void SqlFilter::bind(SQLite::Statement& statement) const {
  for (std::size_t i = 0; i < values_.size(); ++i)
    std::visit([&](const auto& value) { statement.bind(static_cast<int>(i + 1), value); }, values_[i]);
}

}  // namespace ostrivel
