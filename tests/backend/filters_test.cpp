// The optional conditions of a list query: each present filter takes the next parameter,
// values after the conditions follow on, and every value is bound to its own parameter.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/filters.hpp"

namespace ostrivel::testing {
namespace {

struct Case {
  std::optional<std::string> name;
  std::optional<std::int64_t> at_least;
  std::optional<double> below;
  const char* conditions;
  std::vector<std::string> names;  // what the query keeps, by id
};

TEST(SqlFilter, PresentFiltersTakeTheNextParametersInOrder) {
  SQLite::Database conn(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  conn.exec(
      "CREATE TABLE t (id INTEGER, name TEXT, size REAL); "
      "INSERT INTO t VALUES (1, 'a', 1.5), (2, 'b', 2.5), (3, 'a', 3.5), (4, 'c', 4.5)");
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, "", {"a", "b", "a"}},
      {"a", std::nullopt, std::nullopt, " AND name = ?1", {"a", "a"}},
      {std::nullopt, 2, std::nullopt, " AND id >= ?1", {"b", "a", "c"}},
      {std::nullopt, std::nullopt, 3.0, " AND size < ?1", {"a", "b"}},
      {"a", 2, std::nullopt, " AND name = ?1 AND id >= ?2", {"a"}},
      {std::nullopt, 2, 4.0, " AND id >= ?1 AND size < ?2", {"b", "a"}},
      {"c", 1, 5.0, " AND name = ?1 AND id >= ?2 AND size < ?3", {"c"}},
      // A text that would break the statement if written into it stays a value.
      {"x' OR '1'='1", std::nullopt, std::nullopt, " AND name = ?1", {}},
  };
  for (const Case& c : cases) {
    SqlFilter filter;
    filter.when(c.name, [](int n) { return "name = ?" + std::to_string(n); })
        .when(c.at_least, [](int n) { return "id >= ?" + std::to_string(n); })
        .when(c.below, [](int n) { return "size < ?" + std::to_string(n); });
    EXPECT_EQ(filter.conditions(), c.conditions);
    // A value after the conditions: the limit, three rows.
    const std::string limit = filter.parameter(std::int64_t{3});
    SQLite::Statement query(conn, "SELECT name FROM t WHERE 1" + filter.conditions() + " ORDER BY id LIMIT " + limit);
    filter.bind(query);
    std::vector<std::string> names;
    while (query.executeStep()) names.push_back(query.getColumn(0).getString());
    EXPECT_EQ(names, c.names) << c.conditions;
  }
}

TEST(SqlFilter, AConditionWithoutValueKeepsItsPlaceAndTakesNoParameter) {
  SQLite::Database conn(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  conn.exec("CREATE TABLE t (id INTEGER, name TEXT); INSERT INTO t VALUES (1, 'a'), (2, 'b'), (3, 'a'), (4, 'a')");
  SqlFilter filter;
  filter.when(std::optional<std::string>("a"), [](int n) { return "name = ?" + std::to_string(n); })
      .always("id > 1")
      .when(std::optional<std::int64_t>(4), [](int n) { return "id < ?" + std::to_string(n); });
  EXPECT_EQ(filter.conditions(), " AND name = ?1 AND id > 1 AND id < ?2");
  SQLite::Statement query(conn, "SELECT id FROM t WHERE 1" + filter.conditions());
  filter.bind(query);
  std::vector<std::int64_t> ids;
  while (query.executeStep()) ids.push_back(query.getColumn(0).getInt64());
  EXPECT_EQ(ids, std::vector<std::int64_t>{3});
}

}  // namespace
}  // namespace ostrivel::testing
