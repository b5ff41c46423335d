// The command table: a name registers once; a second registration under it is refused and
// the first one keeps answering.
#include <stdexcept>

#include "support.hpp"

namespace ostrivel::testing {
namespace {

// Two bodies with different replies show which registration answers a name. One test gives both
// the same name in a local table and invokes it; the other builds the whole system's table and
// tries to add each listed name again.
Result<std::string> first_body(DbState&) { return std::string("first"); }
Result<std::string> second_body(DbState&, std::string text) { return text; }

class CommandTableTest : public AppTest {};

TEST_F(CommandTableTest, ANameAlreadyRegisteredIsRefusedAndTheFirstStays) {
  CommandTable table;
  table.add("probe_once", first_body);
  try {
    table.add("probe_once", second_body, {"text"});
    ADD_FAILURE() << "the second registration was taken";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Command probe_once is registered twice");
  }
  EXPECT_EQ(table.entries().size(), 1u);
  // The text argument would satisfy second_body as well, so a replaced entry would answer "second"
  // here.
  auto reply = invoke_command(table, db(), "probe_once", json::parse(R"({"text":"second"})"));
  ASSERT_TRUE(reply.ok);
  EXPECT_EQ(reply.value.dump(), "\"first\"");
}

TEST_F(CommandTableTest, EveryCommandOfTheSystemIsRefusedASecondTime) {
  CommandTable table = build_command_table();
  const std::size_t registered = table.entries().size();
  // The names are copied out first, so add() is not called while the table's own entries are being
  // walked.
  std::vector<std::string> names;
  for (const auto& entry : table.entries()) names.push_back(entry.name);
  for (const auto& name : names) EXPECT_THROW(table.add(name, first_body), std::invalid_argument) << name;
  EXPECT_EQ(table.entries().size(), registered);
  EXPECT_EQ(invoke_command(table, db(), "sales_get_next_invoice", json::object()).value.dump().find("first"),
            std::string::npos);
}

}  // namespace
}  // namespace ostrivel::testing
