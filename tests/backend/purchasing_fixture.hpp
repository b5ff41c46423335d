#pragma once
// The shop that purchasing tests buy for: user 1, "Soap" (id 1, stock counted, 10 in
// stock at cost 20), "Rice" (id 2, stock not counted, none in stock at cost 45) and the
// vendor party 7 "Acme Traders"; the clock stands at 14 July 2025, 10:30 in the shop.
#include <string>

#include "clock_and_log.hpp"
#include "support.hpp"

namespace ostrivel::testing {

class PurchasingTest : public AppTest {
 protected:
  void SetUp() override {
    clock_.at(2025, 7, 14, 10, 30);
    AppTest::SetUp();
    exec(R"SQL(
      INSERT INTO users (id, username, password_hash, full_name, role) VALUES (1, 'asha', 'x', 'Asha Rao', 'admin');
      INSERT INTO products (id, name, price, cost_price, stock_quantity, track_inventory)
        VALUES (1, 'Soap', 40, 20, 10, 1), (2, 'Rice', 60, 45, 0, 0);
      INSERT INTO parties (id, name, mobile, email, gstin, type, billing_address)
        VALUES (7, 'Acme Traders', '9876543210', 'acme@example.in', '27ABCDE1234F1Z5', 'vendor', '12 Market Road, Pune');
    )SQL");
  }

  double stock_of(int product_id) {
    return number("SELECT stock_quantity FROM products WHERE id = " + std::to_string(product_id));
  }
  double cost_of(int product_id) {
    return number("SELECT cost_price FROM products WHERE id = " + std::to_string(product_id));
  }

  PinnedClock clock_;
};

}  // namespace ostrivel::testing
