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

ParsedArgs parse_args_text(std::string_view text) {
  ParsedArgs out;
  std::vector<std::set<std::string>> open_objects;
  std::string current_argument;
  auto watch = [&](int depth, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start: open_objects.emplace_back(); break;
      case json::parse_event_t::object_end:
        if (!open_objects.empty()) open_objects.pop_back();
        break;
      case json::parse_event_t::key: {
        const std::string key = parsed.get<std::string>();
        if (depth == 1) current_argument = key;
        // Only what lies inside an argument counts: the top level keeps its last value.
        if (depth > 1 && !open_objects.empty() && !open_objects.back().insert(key).second &&
            out.duplicate_key.empty()) {
          out.duplicate_argument = current_argument;
          out.duplicate_key = key;
        }
        break;
      }
      default: break;
    }
    return true;
  };
  out.value = json::parse(text.begin(), text.end(), watch, /*allow_exceptions=*/false);
  out.valid = !out.value.is_discarded();
  return out;
}

std::string reply_text(const reply_json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace ostrivel
