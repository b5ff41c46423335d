#pragma once
// The table of named commands and the one generic wrapper every command runs through:
// read each argument by its key with the reader its parameter type implies, refuse the
// first bad one before the body runs, call the body, turn its result into the reply.
#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/db_state.hpp"
#include "core/json_io.hpp"
#include "core/result.hpp"
#include "core/shapes.hpp"

namespace ostrivel {

// What the page receives for one call: the reply's JSON value, or an error text. A reply
// meant for a bridge may come already written as JSON text instead of as a value.
struct CommandReply {
  bool ok = false;
  reply_json value;  // the reply, or a JSON string holding the error text; null when `text` holds it
  std::optional<std::string> text;  // the reply's value written as JSON text
  static CommandReply success(reply_json v) { return {true, std::move(v), std::nullopt}; }
  static CommandReply written(std::string t) { return {true, nullptr, std::move(t)}; }
  static CommandReply failure(std::string text) { return {false, reply_json(std::move(text)), std::nullopt}; }
};

// The reply's value as JSON text, whichever form it came in (what both bridges send).
std::string reply_value_text(CommandReply reply);

// How a command hands back its value: as a tree (tests read it) or written as text.
enum class ReplyForm { value, text };

// One argument as the table declares it, for listing and conformance checks.
struct ArgSpec {
  std::string key;
  std::string kind;  // "text", "integer", "number", "flag", "text map", "list", or the record's name
  bool optional = false;
  Shape (*shape)() = nullptr;  // the argument's JSON shape, for the page's declared types
};

template <class T>
std::string arg_kind() {
  if constexpr (is_optional<T>::value)
    return arg_kind<typename T::value_type>();
  else if constexpr (std::is_same_v<T, std::string>)
    return "text";
  else if constexpr (std::is_same_v<T, std::int64_t>)
    return "integer";
  else if constexpr (std::is_same_v<T, double>)
    return "number";
  else if constexpr (std::is_same_v<T, bool>)
    return "flag";
  else if constexpr (std::is_same_v<T, TextMap>)
    return "text map";
  else if constexpr (std::is_same_v<T, JsonList>)
    return "list of objects";
  else if constexpr (is_vector<T>::value)
    return "list of " + arg_kind<typename T::value_type>();
  else if constexpr (RecordType<T>)
    return T::record_name;
  else
    static_assert(!sizeof(T), "no argument kind for this type");
}

std::string argument_error(std::string_view command, std::string_view key, const std::string& reason);

// Reads one argument by key. Optional arguments read an absent key and null alike as none.
template <class T>
Result<T> read_arg(const json& args, std::string_view command, std::string_view key) {
  const json* value = nullptr;
  if (args.is_object()) {
    auto it = args.find(key);
    if (it != args.end()) value = &*it;
  }
  if constexpr (is_optional<T>::value) {
    if (!value || value->is_null()) return T{};
    auto r = read_json<typename T::value_type>(*value);
    if (!r) return fail(argument_error(command, key, r.error()));
    return T{std::move(r.value())};
  } else {
    if (!value)
      return fail(argument_error(command, key,
                                 "command " + std::string(command) + " missing required key " + std::string(key)));
    auto r = read_json<T>(*value);
    if (!r) return fail(argument_error(command, key, r.error()));
    return r;
  }
}

class CommandTable {
 public:
  using Handler = std::function<CommandReply(DbState&, const json&, ReplyForm)>;

  struct Entry {
    std::string name;
    std::vector<ArgSpec> args;
    Handler handler;
    Shape (*reply)() = nullptr;  // the reply's JSON shape, for the page's declared types
  };

  // Registers a command: its name, its body and the argument keys in the body's order. A
  // name already registered is refused (raised, as a fault of the program itself), and the
  // first registration stays.
  template <class R, class... A>
  void add(std::string name, Result<R> (*body)(DbState&, A...), std::array<std::string_view, sizeof...(A)> keys) {
    if (index_.contains(name)) throw std::invalid_argument("Command " + name + " is registered twice");
    Entry entry;
    entry.name = name;
    entry.reply = &shape_of<R>;
    std::size_t i = 0;
    ((entry.args.push_back(ArgSpec{std::string(keys[i]), arg_kind<std::decay_t<A>>(),
                                   is_optional<std::decay_t<A>>::value, &shape_of<std::decay_t<A>>}),
      ++i),
     ...);
    entry.handler = [name, body, keys](DbState& db, const json& args, ReplyForm form) -> CommandReply {
      return run_command<R, std::decay_t<A>...>(name, body, keys, db, args, form, std::index_sequence_for<A...>{});
    };
    index_[entry.name] = entries_.size();
    entries_.push_back(std::move(entry));
  }

  // Registers a command whose body takes no arguments.
  template <class R>
  void add(std::string name, Result<R> (*body)(DbState&)) {
    add<R>(std::move(name), body, std::array<std::string_view, 0>{});
  }

  const Entry* find(std::string_view name) const {
    auto it = index_.find(std::string(name));
    return it == index_.end() ? nullptr : &entries_[it->second];
  }
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  template <class R, class... A, class Body, std::size_t... I>
  static CommandReply run_command(const std::string& name, Body body,
                                  const std::array<std::string_view, sizeof...(A)>& keys, DbState& db, const json& args,
                                  ReplyForm form, std::index_sequence<I...>) {
    std::tuple<std::optional<A>...> values;
    std::optional<std::string> refusal;
    // Reads in order and stops at the first bad argument; later keys are not looked at.
    [[maybe_unused]] auto read_one = [&](auto index) {
      constexpr std::size_t k = decltype(index)::value;
      using T = std::tuple_element_t<k, std::tuple<A...>>;
      auto r = read_arg<T>(args, name, keys[k]);
      if (!r) {
        refusal = r.error();
        return false;
      }
      std::get<k>(values) = std::move(r.value());
      return true;
    };
    [[maybe_unused]] const bool all_read = (read_one(std::integral_constant<std::size_t, I>{}) && ...);
    if (refusal) return CommandReply::failure(*refusal);
    try {
      Result<R> result = body(db, std::move(*std::get<I>(values))...);
      if (!result) return CommandReply::failure(result.error());
      if (form == ReplyForm::text) return CommandReply::written(to_json_text(result.value()));
      return CommandReply::success(to_json_value(result.value()));
    } catch (const std::exception& e) {
      return CommandReply::failure("Command " + name + " failed unexpectedly: " + e.what());
    } catch (...) {
      return CommandReply::failure("Command " + name + " failed unexpectedly");
    }
  }

  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::size_t> index_;
};

// Finds the command by its exact name and runs it. None when no command has that name.
std::optional<CommandReply> dispatch_command(const CommandTable& table, DbState& db, std::string_view name,
                                             const json& args);

// dispatch_command plus the shell's answer to an unknown name.
CommandReply invoke_command(const CommandTable& table, DbState& db, std::string_view name, const json& args);

// The same, a successful reply already written as text: what the bridges send.
CommandReply invoke_command_written(const CommandTable& table, DbState& db, std::string_view name, const json& args);

// The arguments as the page sent them, as text: refused when they are not one JSON object
// or when a record inside them gives a field twice; otherwise invoke_command.
CommandReply invoke_command_text(const CommandTable& table, DbState& db, std::string_view name,
                                 std::string_view args_text);
// The refusal of an argument text, or none when it may be dispatched.
std::optional<std::string> args_text_refusal(std::string_view name, const ParsedArgs& parsed);

}  // namespace ostrivel
