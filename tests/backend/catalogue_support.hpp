#pragma once
// Fixture for the catalogue and stock tests: products, categories and staff made the
// way the page makes them, and the key order of a reply.
#include <string>
#include <vector>

#include "support.hpp"

namespace ostrivel::testing {

class CatalogueTest : public AppTest {
 protected:
  // A new product from the fields given (name and price are filled in when missing).
  std::int64_t add_product(json data) {
    if (!data.contains("name")) data["name"] = "Product " + std::to_string(++made_);
    if (!data.contains("price")) data["price"] = 10;
    return new_id("products_create", json{{"data", data}});
  }
  std::int64_t add_category(json data) { return new_id("categories_create", json{{"data", data}}); }
  // A staff account written straight into the table (no password is ever checked here).
  std::int64_t add_user(const std::string& full_name) {
    auto conn = raw();
    SQLite::Statement insert(conn,
                             "INSERT INTO users (username, password_hash, full_name, role) VALUES (?1, 'x', ?2, ?3)");
    insert.bind(1, "user" + std::to_string(++made_));
    insert.bind(2, full_name);
    insert.bind(3, "cashier");
    insert.exec();
    return conn.getLastInsertRowid();
  }
  void exec(const std::string& sql) { raw().exec(sql); }

  std::int64_t new_id(const std::string& command, const json& args) {
    auto id = ok(command, args.dump());
    EXPECT_TRUE(id.is_number_integer()) << command << " " << args.dump() << " → " << id.dump();
    return id.is_number_integer() ? id.get<std::int64_t>() : -1;
  }

  // The keys of a reply object in the order they were sent.
  static std::vector<std::string> keys_of(const reply_json& object) {
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
    return keys;
  }
  // One field of every element of a list reply.
  static std::vector<json> column(const json& list, const char* key) {
    std::vector<json> values;
    for (const auto& element : list) values.push_back(element.value(key, json("<missing>")));
    return values;
  }

 private:
  int made_ = 0;
};

}  // namespace ostrivel::testing
