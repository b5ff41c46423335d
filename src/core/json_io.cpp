#include "core/json_io.hpp"

#include <set>

namespace ostrivel {

std::string describe_json(const json& value) {
  switch (value.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case json::value_t::number_integer: return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case json::value_t::number_unsigned: return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case json::value_t::number_float: return "floating point `" + value.dump() + "`";
    case json::value_t::string: return "string " + value.dump();
    case json::value_t::array: return "sequence";
    case json::value_t::object: return "map";
    default: return "unexpected value";
  }
}

namespace {

// Empties every container inside `value`, innermost first, so that nothing is left for the
// JSON library's destructor to set aside: destroying a scalar or an empty container
// allocates nothing. The reader's depth limit bounds the recursion.
void take_apart(json& value) noexcept {
  if (value.is_array()) {
    auto& items = *value.get_ptr<json::array_t*>();
    for (json& item : items) take_apart(item);
    items.clear();
  } else if (value.is_object()) {
    auto& members = *value.get_ptr<json::object_t*>();
    for (auto& member : members) take_apart(member.second);
    members.clear();
  }
}

// Builds the argument value as the parser reads it, stopping at the first container nested
// deeper than kMaxArgsDepth: such text is refused before any deeper level is built, so a
// hostile caller cannot make the parse hold memory in proportion to its nesting. Also notes
// a key given twice inside one object of an argument's value.
class ArgsBuilder {
 public:
  explicit ArgsBuilder(ParsedArgs& out) : out_(out) {}

  bool null() { return put(json(nullptr)); }
  bool boolean(bool value) { return put(json(value)); }
  bool number_integer(json::number_integer_t value) { return put(json(value)); }
  bool number_unsigned(json::number_unsigned_t value) { return put(json(value)); }
  bool number_float(json::number_float_t value, const json::string_t&) { return put(json(value)); }
  bool string(json::string_t& value) { return put(json(std::move(value))); }
  bool binary(json::binary_t& value) { return put(json::binary(std::move(value))); }

  bool start_object(std::size_t) {
    open_objects_.emplace_back();
    return open(json::object());
  }
  bool end_object() {
    open_objects_.pop_back();
    open_.pop_back();
    return true;
  }
  bool start_array(std::size_t) { return open(json::array()); }
  bool end_array() {
    open_.pop_back();
    return true;
  }

  bool key(json::string_t& key) {
    const std::size_t depth = open_.size();
    if (depth == 1) current_argument_ = key;
    // Only what lies inside an argument counts: the top level keeps its last value.
    if (depth > 1 && !open_objects_.back().insert(key).second && out_.duplicate_key.empty()) {
      out_.duplicate_argument = current_argument_;
      out_.duplicate_key = key;
    }
    key_ = std::move(key);
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const json::exception&) { return false; }

 private:
  // Places a value where the parse stands: the whole text, the next element of the open
  // array, or the member of the open object under the key just read (a repeated key keeps
  // its last value).
  bool put(json value) {
    place(std::move(value));
    return true;
  }
  json* place(json value) {
    if (open_.empty()) {
      out_.value = std::move(value);
      return &out_.value;
    }
    json& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    json& member = parent[key_];
    take_apart(member);  // a repeated key's earlier value
    member = std::move(value);
    return &member;
  }
  bool open(json container) {
    if (open_.size() >= kMaxArgsDepth) {
      out_.too_deep = true;
      return false;
    }
    open_.push_back(place(std::move(container)));
    return true;
  }

  ParsedArgs& out_;
  std::vector<json*> open_;  // the containers being read, outermost first
  std::vector<std::set<std::string>> open_objects_;  // the keys seen in each open object
  std::string current_argument_;
  std::string key_;
};

}  // namespace

ParsedArgs::~ParsedArgs() { take_apart(value); }

// Memory running out while the text is read leaves the part read to `out`'s destructor.
ParsedArgs parse_args_text(std::string_view text) {
  ParsedArgs out;
  ArgsBuilder builder(out);
  out.valid = json::sax_parse(text.begin(), text.end(), &builder);
  if (!out.valid) {
    take_apart(out.value);
    out.value = json();
  }
  return out;
}

std::string reply_text(const reply_json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace ostrivel
