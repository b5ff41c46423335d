// Every command in the table against badly shaped arguments, as a careless or hostile
// caller could send them through either bridge. Whatever arrives, the reply is a value
// or one error text, nothing crashes or hangs, and a refused call writes nothing. The
// walk reads the table, so every command added later is covered as it lands.
#include <string>
#include <vector>

#include "support.hpp"

namespace ostrivel::testing {
namespace {

class MalformedArgsTest : public AppTest {
 protected:
  std::int64_t total_changes() {
    auto guard = db().lock();
    return guard ? guard->connection().getTotalChanges() : -1;
  }
};

std::string nested(std::size_t depth, const char* open, const char* close, const std::string& inside) {
  std::string text;
  text.reserve(depth * 2 + inside.size());
  for (std::size_t i = 0; i < depth; ++i) text += open;
  text += inside;
  for (std::size_t i = 0; i < depth; ++i) text += close;
  return text;
}

// Argument values of every JSON shape, each written as JSON text; absent is "".
std::vector<std::string> bad_values() {
  const std::string mebibyte = "\"" + std::string(1 << 20, 'x') + "\"";
  return {
      "",  // the key is left out
      "null",
      "true",
      "0",
      "-1",
      "9223372036854775808",  // one above the 64-bit range
      "1.5",
      "-1e308",
      "\"\"",
      "\"x\"",
      mebibyte,
      "[]",
      "[1,2,3]",  // a record given as an array of the wrong length
      "[null]",
      "{}",
      R"({"unknown":1,"another":[{}]})",
      R"({"a":1,"a":2})",  // a field given twice
      nested(2000, "[", "]", ""),
      nested(2000, "{\"k\":", "}", "1"),
      R"(["\u0000", "\ud83c\udf75", {"x":{"y":null}}])",
  };
}

TEST_F(MalformedArgsTest, EveryCommandAnswersEveryShapeWithAValueOrOneText) {
  const auto values = bad_values();
  std::size_t calls = 0;
  for (const auto& entry : command_table().entries()) {
    // Each argument in turn takes every bad shape while the others are left out, and
    // then all arguments take the same shape at once.
    std::vector<std::vector<std::string>> keysets;
    for (const auto& arg : entry.args) keysets.push_back({arg.key});
    std::vector<std::string> all;
    for (const auto& arg : entry.args) all.push_back(arg.key);
    keysets.push_back(all);
    keysets.push_back({"unknownKey", "db"});

    for (const auto& keys : keysets) {
      for (const auto& value : values) {
        std::string args = "{";
        bool first = true;
        if (!value.empty()) {
          for (const auto& key : keys) {
            if (!first) args += ",";
            first = false;
            args += "\"" + key + "\":" + value;
          }
        }
        args += "}";
        const auto before = total_changes();
        const CommandReply reply = invoke_command_text(command_table(), db(), entry.name, args);
        ++calls;
        const std::string shown = args.size() > 80 ? args.substr(0, 80) + "…" : args;
        if (!reply.ok) {
          ASSERT_TRUE(reply.value.is_string()) << entry.name << " " << shown;
          EXPECT_FALSE(reply.value.get<std::string>().empty()) << entry.name << " " << shown;
          EXPECT_EQ(total_changes(), before) << entry.name << " wrote although it refused " << shown;
        }
        // Whatever came back can be sent to the page.
        EXPECT_NO_THROW((void)reply_text(reply.value)) << entry.name << " " << shown;
        ASSERT_FALSE(db().poisoned()) << entry.name << " ended abnormally on " << shown;
      }
    }
  }
  EXPECT_GT(calls, command_table().entries().size());
}

TEST_F(MalformedArgsTest, ArgumentTextThatIsNotOneObjectIsRefusedForEveryCommand) {
  for (const auto& entry : command_table().entries()) {
    for (const std::string text : {"", "nul", "[]", "\"x\"", "5", "{\"a\":", "{} {}", "\xFF"}) {
      const auto before = total_changes();
      const CommandReply reply = invoke_command_text(command_table(), db(), entry.name, text);
      EXPECT_FALSE(reply.ok) << entry.name << " " << text;
      EXPECT_EQ(reply.value, "The arguments of " + entry.name + " must be a JSON object") << text;
      EXPECT_EQ(total_changes(), before);
    }
  }
}

// Both bridges read arguments through one reader, which stops at the first container
// nested past 64 levels (the argument object itself is the first): nothing deeper is
// built, however deep the text goes.
TEST_F(MalformedArgsTest, ArgumentsNestedPastTheLimitAreRefused) {
  const std::string refusal = "The arguments of settings_get are nested deeper than 64 levels";
  const struct {
    std::size_t depth;  // levels inside the argument object
    const char* open;
    const char* close;
    bool refused;
  } cases[] = {
      {63, "[", "]", false},      {63, "{\"k\":", "}", false}, {64, "[", "]", true},
      {64, "{\"k\":", "}", true}, {100'000, "[", "]", true},   {100'000, "{\"k\":[", "]}", true},
  };
  for (const auto& k : cases) {
    const std::string inside = std::string(k.open).back() == '[' ? "" : "1";
    const std::string args = R"({"key":)" + nested(k.depth, k.open, k.close, inside) + "}";
    const ParsedArgs parsed = parse_args_text(args);
    EXPECT_EQ(parsed.too_deep, k.refused) << k.depth << " " << k.open;
    const CommandReply reply = invoke_command_text(command_table(), db(), "settings_get", args);
    EXPECT_FALSE(reply.ok);
    if (k.refused)
      EXPECT_EQ(reply.value, refusal) << k.depth << " " << k.open;
    else
      EXPECT_EQ(reply.value, "invalid args `key` for command `settings_get`: invalid type: " +
                                 std::string(k.open[0] == '[' ? "sequence" : "map") + ", expected a string")
          << k.depth << " " << k.open;
  }
}

TEST_F(MalformedArgsTest, ARecordFieldGivenTwiceIsRefusedByName) {
  EXPECT_EQ(refused_text("users_create",
                         R"({"data":{"username":"a","username":"b","password":"pw","full_name":"A","role":"admin"}})"),
            "invalid args `data` for command `users_create`: duplicate field `username`");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM users"), 0);
  // A record may come as an array of all its values in field order.
  EXPECT_TRUE(
      invoke_command_text(command_table(), db(), "users_create", R"({"data":["arr","pw","Arr Ay","cashier"]})").ok);
  EXPECT_EQ(scalar_text("SELECT full_name || '/' || role FROM users WHERE username = 'arr'"), "Arr Ay/cashier");
  EXPECT_EQ(
      refused_text("users_create", R"({"data":["arr","pw"]})"),
      "invalid args `data` for command `users_create`: invalid length 2, expected struct CreateUser with 4 elements");
}

}  // namespace
}  // namespace ostrivel::testing
