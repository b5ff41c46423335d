// The dispatcher and the generic wrapper: selection by name, the argument readers and
// their refusal texts, the reply forms, and the poisoned lock.
#include <stdexcept>

#include "support.hpp"

namespace ostrivel::testing {
namespace {

// The inner record of `Order`, so the tests can see how a refusal or a reply deals with a record
// inside a list. It is also the payload of `probe_maybe`.
struct Line {
  static constexpr const char* record_name = "Line";
  std::string name;
  double quantity = 0;
  // May be left out of the arguments: it then reads as none and comes back in the reply as an
  // explicit null, as the `probe_record` round trip expects.
  std::optional<std::int64_t> product_id;
  // One list of members serves both reading arguments and writing replies. `S` is a template
  // parameter so that it can bind to a const record as well as one being filled. The quoted names
  // are the JSON keys and also appear in refusals, such as "for field `quantity`".
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("name", s.name);
    v("quantity", s.quantity);
    v("product_id", s.product_id);
  }
};

struct Order {
  // Shown to the caller: a value that is no object is refused with "expected struct Order", so
  // renaming it changes that text.
  static constexpr const char* record_name = "Order";
  // The zero does not stand in for an absent key: an order without `table_id` is refused as a
  // missing field.
  std::int64_t table_id = 0;
  std::vector<Line> lines;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("table_id", s.table_id);
    v("lines", s.lines);
  }
};

// Probe bodies echo what reached them, so each reader can be checked from the reply.
Result<json> probe_optional(DbState&, std::optional<std::int64_t> id, std::optional<std::string> text,
                            std::optional<bool> flag, std::optional<double> number) {
  json seen;
  // Both arms are wrapped in `json` because a conditional needs one common type, which a number
  // and `nullptr` do not have. Each key is set even for none, so the reply has the same four
  // members whatever arrived.
  seen["id"] = id ? json(*id) : json(nullptr);
  seen["text"] = text ? json(*text) : json(nullptr);
  seen["flag"] = flag ? json(*flag) : json(nullptr);
  seen["number"] = number ? json(*number) : json(nullptr);
  return seen;
}
// Folds all three arguments into one integer, so a single number shows that each arrived: id 1,
// amount 100 and text "ab" give 1 + 100 + 2 = 103. The cast drops the fraction of the amount.
Result<std::int64_t> probe_required(DbState&, std::int64_t id, double amount, std::string text) {
  return id + static_cast<std::int64_t>(amount) + static_cast<std::int64_t>(text.size());
}
Result<Order> probe_record(DbState&, Order order) { return order; }
Result<Null> probe_nothing(DbState&) { return nullptr; }
// JSON has no way to write infinity, so this reaches the wrapper's handling of such a number; the
// reply expected is null.
Result<double> probe_not_finite(DbState&) { return std::numeric_limits<double>::infinity(); }
Result<std::optional<Line>> probe_maybe(DbState&, bool present) {
  // The empty optional is a successful result with nothing in it, not a refusal, and the caller
  // sees null.
  if (!present) return std::optional<Line>();
  return std::optional<Line>(Line{"tea", 2, std::nullopt});
}
// The guard is still alive when the exception leaves the body, so it is destroyed during
// unwinding. That is the state that must poison the lock.
Result<Null> probe_throw_holding_lock(DbState& db) {
  auto guard = db.lock();
  // Without this check the throw could happen with no lock held, and the poisoning test would
  // prove nothing.
  if (!guard) return fail(kDatabaseBusy);
  throw std::runtime_error("boom");
}
// Never asks for the lock, which makes it the counterpart of the probe above: the same kind of
// failure must leave the database usable.
Result<Null> probe_throw_without_lock(DbState&) { throw std::runtime_error("bad input handling"); }

// Replaces the command table with the real one plus the probes, so both kinds are called by name
// along the same path.
class DispatchTest : public AppTest {
 protected:
  const CommandTable& table() override {
    // Built once, on the first call, and shared by the tests in the process; being static, it
    // outlives the reference returned. The lambda lets the table be filled and still end up const.
    static const CommandTable t = [] {
      CommandTable t = build_command_table();
      // The names are given in the order of the body's parameters after `DbState&`. They are the
      // keys looked up in the arguments and the names quoted in refusals, so a swapped pair would
      // feed the wrong parameter.
      t.add("probe_optional", probe_optional, {"id", "text", "flag", "number"});
      t.add("probe_required", probe_required, {"id", "amount", "text"});
      t.add("probe_record", probe_record, {"order"});
      t.add("probe_nothing", probe_nothing);
      t.add("probe_not_finite", probe_not_finite);
      t.add("probe_maybe", probe_maybe, {"present"});
      t.add("probe_throw_holding_lock", probe_throw_holding_lock);
      t.add("probe_throw_without_lock", probe_throw_without_lock);
      return t;
    }();
    return t;
  }
};

TEST_F(DispatchTest, UnknownNamesAreRefusedByTheShellText) {
  EXPECT_EQ(refused("no_such_command"), "Command no_such_command not found");
  // Names match byte for byte: letter case counts.
  EXPECT_EQ(refused("Settings_Get", R"({"key":"theme_mode"})"), "Command Settings_Get not found");
  // An empty name goes into the same sentence unchanged, which leaves two spaces.
  EXPECT_EQ(refused(""), "Command  not found");
}

TEST_F(DispatchTest, RefusalTextsOfTheArgumentReaders) {
  struct Case {
    const char* command;
    const char* args;
    const char* text;
  };
  // Whole texts are compared, so wording and quoting are fixed too. An i64 takes neither 7.5 nor
  // "7". 9223372036854775808 is one above the largest i64, so it is refused as an invalid value,
  // not an invalid type.
  const Case cases[] = {
      {"settings_get", "{}",
       "invalid args `key` for command `settings_get`: command settings_get missing required key key"},
      {"settings_get", R"({"key":5})",
       "invalid args `key` for command `settings_get`: invalid type: integer `5`, expected a string"},
      {"settings_get", R"({"key":null})",
       "invalid args `key` for command `settings_get`: invalid type: null, expected a string"},
      {"settings_get", R"({"Key":"theme_mode"})",
       "invalid args `key` for command `settings_get`: command settings_get missing required key key"},
      // Only the first bad argument is named; later ones are not looked at.
      {"settings_set", R"({"key":true})",
       "invalid args `key` for command `settings_set`: invalid type: boolean `true`, expected a string"},
      {"settings_set", R"({"key":"a"})",
       "invalid args `value` for command `settings_set`: command settings_set missing required key value"},
      {"probe_required", R"({"id":7.5,"amount":"x"})",
       "invalid args `id` for command `probe_required`: invalid type: floating point `7.5`, expected i64"},
      {"probe_required", R"({"id":"7","amount":1,"text":"a"})",
       "invalid args `id` for command `probe_required`: invalid type: string \"7\", expected i64"},
      {"probe_required", R"({"id":9223372036854775808,"amount":1,"text":"a"})",
       "invalid args `id` for command `probe_required`: invalid value: integer `9223372036854775808`, expected i64"},
      {"probe_required", R"({"id":1,"amount":"100","text":"a"})",
       "invalid args `amount` for command `probe_required`: invalid type: string \"100\", expected f64"},
      {"probe_optional", R"({"id":[1]})",
       "invalid args `id` for command `probe_optional`: invalid type: sequence, expected i64"},
      {"probe_optional", R"({"flag":"true"})",
       "invalid args `flag` for command `probe_optional`: invalid type: string \"true\", expected a boolean"},
      {"settings_set_multiple", R"({"settings":{"a":"x","b":5}})",
       "invalid args `settings` for command `settings_set_multiple`: invalid type: integer `5`, expected a string "
       "for key `b`"},
      {"settings_set_multiple", R"({"settings":["a"]})",
       "invalid args `settings` for command `settings_set_multiple`: invalid type: sequence, expected a map of "
       "strings"},
      {"probe_record", R"({"order":{"lines":[]}})",
       "invalid args `order` for command `probe_record`: missing field `table_id`"},
      {"probe_record", R"({"order":{"table_id":1,"lines":[{"name":"tea","quantity":"2"}]}})",
       "invalid args `order` for command `probe_record`: invalid type: string \"2\", expected f64 for field "
       "`quantity`"},
      {"probe_record", R"({"order":"tea"})",
       "invalid args `order` for command `probe_record`: invalid type: string \"tea\", expected struct Order"},
  };
  for (const auto& c : cases) EXPECT_EQ(refused(c.command, c.args), c.text) << c.command << " " << c.args;
}

TEST_F(DispatchTest, OptionalArgumentsAbsentOrNullReachTheBodyAsNone) {
  const json none = json::parse(R"({"id":null,"text":null,"flag":null,"number":null})");
  EXPECT_EQ(ok("probe_optional", "{}"), none);
  EXPECT_EQ(ok("probe_optional", R"({"id":null,"text":null,"flag":null,"number":null})"), none);
  // False, the empty text and a negative id are values, not none. A whole number is accepted where
  // a double is read.
  EXPECT_EQ(ok("probe_optional", R"({"id":-4,"text":"","flag":false,"number":3})"),
            json::parse(R"({"id":-4,"text":"","flag":false,"number":3.0})"));
}

TEST_F(DispatchTest, MembersTheCommandDoesNotReadAreIgnored) {
  // A member called `db` is ignored like any other extra and does not get in the way of the state
  // passed to the body.
  EXPECT_EQ(ok("probe_required", R"({"id":1,"amount":100,"text":"ab","db":"x","extra":[1,2]})"), 103);
  EXPECT_EQ(ok("probe_required", R"({"id":1,"amount":100.5,"text":""})"), 101);
  // Unread members are passed over at depth as well: `colour` sits inside a line and is missing
  // from the reply.
  EXPECT_EQ(ok("probe_record", R"({"order":{"table_id":3,"lines":[{"name":"tea","quantity":2,"colour":"red"}]}})"),
            json::parse(R"({"table_id":3,"lines":[{"name":"tea","quantity":2.0,"product_id":null}]})"));
}

TEST_F(DispatchTest, ReplyForms) {
  EXPECT_TRUE(ok("probe_nothing").is_null());
  auto number = ok("probe_required", R"({"id":40,"amount":1,"text":"a"})");
  EXPECT_TRUE(number.is_number_integer());
  // The dumped text tells 42 from 42.0, which comparing JSON numbers by value would not. The sum
  // is 40 + 1 + 1.
  EXPECT_EQ(number.dump(), "42");
  EXPECT_TRUE(ok("probe_not_finite").is_null());
  EXPECT_TRUE(ok("probe_maybe", R"({"present":false})").is_null());
  EXPECT_EQ(ok("probe_maybe", R"({"present":true})"),
            json::parse(R"({"name":"tea","quantity":2.0,"product_id":null})"));
}

TEST_F(DispatchTest, AnAbnormalEndHoldingTheLockPoisonsItForGood) {
  EXPECT_EQ(refused("probe_throw_holding_lock"), "Command probe_throw_holding_lock failed unexpectedly: boom");
  EXPECT_TRUE(db().poisoned());
  // Repeated to show that a refused call does not clear the poisoning, for reads and for a write
  // alike.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(refused("settings_get", R"({"key":"theme_mode"})"), "Database is busy");
    EXPECT_EQ(refused("settings_get_all"), "Database is busy");
    EXPECT_EQ(refused("settings_set", R"({"key":"a","value":"b"})"), "Database is busy");
  }
  // Argument refusals still come first: the body never ran.
  EXPECT_EQ(refused("settings_get"),
            "invalid args `key` for command `settings_get`: command settings_get missing required key key");
  // Looks at the table itself: the refused `settings_set` calls must have stored nothing.
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM settings WHERE key = 'a'"), 0);
}

TEST_F(DispatchTest, AnAbnormalEndWithoutTheLockIsAnErrorButDoesNotPoison) {
  EXPECT_EQ(refused("probe_throw_without_lock"),
            "Command probe_throw_without_lock failed unexpectedly: bad input handling");
  // The flag alone is not enough, so a real command follows and must still get its answer.
  EXPECT_FALSE(db().poisoned());
  EXPECT_EQ(ok("settings_get", R"({"key":"theme_mode"})"), "light");
}

}  // namespace
}  // namespace ostrivel::testing
