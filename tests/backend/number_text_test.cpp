// How the back end writes a number in a text people read (a refusal, a reason): as the
// page writes it, from one table of cases that the page's own tests read too.
#include <fstream>
#include <limits>

#include "core/text.hpp"
#include "support.hpp"

namespace ostrivel::testing {
namespace {

TEST(NumberText, QuantitiesAndAmountsAreWrittenAsOnScreen) {
  std::ifstream file(std::string(OSTRIVEL_TEST_CASES) + "/number_texts.json");
  ASSERT_TRUE(file) << "the shared table of number texts";
  const json table = json::parse(file);
  ASSERT_FALSE(table["cases"].empty());
  for (const auto& c : table["cases"]) {
    const double value = c["value"].get<double>();
    EXPECT_EQ(text::quantity(value), c["quantity"].get<std::string>()) << c.dump();
    if (c.contains("amount")) {
      EXPECT_EQ(text::amount(value), c["amount"].get<std::string>()) << c.dump();
    }
  }
}

TEST(NumberText, ATieThatCarriesWritesTheNextDigitUp) {
  // Never met with three or two decimals (no double ties on a 9 there), but the rounding is one.
  EXPECT_EQ(text::detail::fixed_decimals(9.5, 0), "10");
  EXPECT_EQ(text::detail::fixed_decimals(-99.5, 0), "-100");
  EXPECT_EQ(text::detail::fixed_decimals(0.95, 1), "0.9");  // below the tie in binary
  EXPECT_EQ(text::detail::fixed_decimals(0.75, 1), "0.8");
  EXPECT_EQ(text::quantity(std::numeric_limits<double>::quiet_NaN()), "NaN");
  EXPECT_EQ(text::amount(-std::numeric_limits<double>::infinity()), "-Infinity");
}

}  // namespace
}  // namespace ostrivel::testing
