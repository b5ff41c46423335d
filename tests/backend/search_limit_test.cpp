// Every search text a command takes is bounded: 200 characters are searched, 201 are
// refused at once with the same words, before the command reads or writes anything. The
// command table is walked for every argument, and every record field, named `search`, so
// a search added later is held to the same bound.
#include <functional>
#include <map>
#include <set>

#include "core/search_text.hpp"
#include "support.hpp"

namespace ostrivel::testing {
namespace {

// The argument object that sends `text` as the command's search: the key itself, or the
// field `search` of a record argument.
std::optional<json> search_args(const CommandTable::Entry& entry, const std::string& text) {
  for (const auto& arg : entry.args) {
    if (arg.key == "search") return json{{"search", text}};
    if (!arg.shape) continue;
    Shape shape = arg.shape();
    if (shape.kind == Shape::Kind::optional) shape = shape.element.at(0);
    for (const auto& [field, _] : shape.fields)
      if (field == "search") return json{{arg.key, json{{"search", text}}}};
  }
  return std::nullopt;
}

std::string repeated(const std::string& character, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += character;
  return text;
}

class SearchLimitTest : public AppTest {};

TEST_F(SearchLimitTest, EverySearchAnswers200CharactersAndRefuses201ChangingNothing) {
  // A contract past its end still marked active: a list that ran would bring it up to date.
  exec(
      "INSERT INTO parties (id, name, type) VALUES (1, 'Meena Stores', 'customer');"
      "INSERT INTO amc_contracts (id, party_id, product_service_name, start_date, end_date, amount, status) "
      "VALUES (1, 1, 'AC care', '2020-01-01', '2020-12-31', 5000, 'active')");
  std::map<std::string, std::function<json(const std::string&)>> searches;
  for (const auto& entry : command_table().entries()) {
    if (search_args(entry, "").has_value())
      searches[entry.name] = [&entry](const std::string& text) { return *search_args(entry, text); };
  }
  // The code entry's prefix search takes its text as `code`.
  searches["products_search_by_code"] = [](const std::string& text) { return json{{"code", text}}; };

  std::set<std::string> names;
  for (const auto& [name, _] : searches) names.insert(name);
  EXPECT_EQ(names, (std::set<std::string>{"amc_count", "amc_get_all", "customers_get_all", "inventory_count_levels",
                                          "inventory_get_levels", "parties_count", "parties_get_all", "products_count",
                                          "products_get_all", "products_search_by_code", "services_get_all",
                                          "tasks_get_all"}));

  // Characters, not bytes: three-byte letters and a four-byte one count one each.
  for (const std::string character : {"a", "\xE0\xA4\x85", "\xF0\x9F\x8D\xB5"}) {
    for (const auto& [name, args] : searches) {
      SCOPED_TRACE(name + " with " + character);
      auto watcher = raw();
      const auto version = [&] { return watcher.execAndGet("PRAGMA data_version").getInt64(); };
      const std::int64_t before = version();
      EXPECT_EQ(refused(name, args(repeated(character, kSearchTextLimit + 1)).dump()),
                "A search can be at most 200 characters.");
      EXPECT_EQ(version(), before) << "the refused search wrote";
      ok(name, args(repeated(character, kSearchTextLimit)).dump());
    }
  }
  EXPECT_EQ(scalar_text("SELECT status FROM amc_contracts WHERE id = 1"), "expired");
}

}  // namespace
}  // namespace ostrivel::testing
