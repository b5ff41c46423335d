#pragma once
// Reading command arguments out of the page's JSON and writing replies back.
// Records describe their fields once, in a static `fields(self, visitor)`, which serves
// both directions: the reader fills a record from a JSON object, the writer turns it
// into one with the same snake_case names.
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/result.hpp"

namespace ostrivel {

using nlohmann::json;
// Replies keep their keys in the order they were written: a declared record comes out in
// field order, while an object built key by key (a `json`) keeps its sorted order.
using reply_json = nlohmann::ordered_json;

// A map of texts (the `settings` object of settings_set_multiple).
using TextMap = std::map<std::string, std::string>;

// A list whose elements the body reads itself, member by member.
struct JsonList {
  std::vector<json> items;
};

template <class T>
concept RecordType = requires {
  T::record_name;
};

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};

// How a JSON value is described in a mismatch message: "integer `5`", "null".
std::string describe_json(const json& value);

// ---- reading -------------------------------------------------------------

// What a reader of type T expects, in a mismatch message.
template <class T>
std::string expected_name() {
  if constexpr (is_optional<T>::value)
    return expected_name<typename T::value_type>();
  else if constexpr (std::is_same_v<T, std::string>)
    return "a string";
  else if constexpr (std::is_same_v<T, bool>)
    return "a boolean";
  else if constexpr (std::is_same_v<T, std::int64_t>)
    return "i64";
  else if constexpr (std::is_same_v<T, double>)
    return "f64";
  else if constexpr (std::is_same_v<T, TextMap>)
    return "a map of strings";
  else if constexpr (std::is_same_v<T, JsonList> || is_vector<T>::value)
    return "a sequence";
  else if constexpr (std::is_same_v<T, json>)
    return "any value";
  else if constexpr (RecordType<T>)
    return std::string("struct ") + T::record_name;
  else
    static_assert(!sizeof(T), "no reader for this type");
}

inline std::string type_mismatch(const json& found, const std::string& expected) {
  return "invalid type: " + describe_json(found) + ", expected " + expected;
}

template <class T>
Result<T> read_json(const json& value);

class FieldReader {
 public:
  explicit FieldReader(const json& object) : object_(object) {}

  template <class T>
  void operator()(const char* name, T& out) {
    if (error_) return;
    auto it = object_.find(name);
    if constexpr (is_optional<T>::value) {
      if (it == object_.end() || it->is_null()) {
        out.reset();
        return;
      }
      auto r = read_json<typename T::value_type>(*it);
      if (!r) return set_error(r.error(), name);
      out = std::move(r.value());
    } else {
      if (it == object_.end()) {
        error_ = std::string("missing field `") + name + "`";
        return;
      }
      auto r = read_json<T>(*it);
      if (!r) return set_error(r.error(), name);
      out = std::move(r.value());
    }
  }

  const std::optional<std::string>& error() const { return error_; }

 private:
  void set_error(const std::string& reason, const char* name) {
    // A nested record already names its own field.
    error_ = reason.find(" for field `") != std::string::npos ? reason : reason + " for field `" + name + "`";
  }
  const json& object_;
  std::optional<std::string> error_;
};

// Reads a record given as an array of all its values in field order.
class ArrayFieldReader {
 public:
  explicit ArrayFieldReader(const json& array) : array_(array) {}

  template <class T>
  void operator()(const char* name, T& out) {
    if (error_) return;
    const json& element = array_[index_++];
    if constexpr (is_optional<T>::value) {
      if (element.is_null()) {
        out.reset();
        return;
      }
      auto r = read_json<typename T::value_type>(element);
      if (!r) return set_error(r.error(), name);
      out = std::move(r.value());
    } else {
      auto r = read_json<T>(element);
      if (!r) return set_error(r.error(), name);
      out = std::move(r.value());
    }
  }

  const std::optional<std::string>& error() const { return error_; }

 private:
  void set_error(const std::string& reason, const char* name) {
    error_ = reason.find(" for field `") != std::string::npos ? reason : reason + " for field `" + name + "`";
  }
  const json& array_;
  std::size_t index_ = 0;
  std::optional<std::string> error_;
};

// How many fields a record declares.
struct FieldCounter {
  template <class T>
  void operator()(const char*, const T&) {
    ++count;
  }
  std::size_t count = 0;
};

template <class T>
std::size_t record_field_count() {
  static const std::size_t count = [] {
    T probe{};
    FieldCounter counter;
    T::fields(probe, counter);
    return counter.count;
  }();
  return count;
}

template <class T>
Result<T> read_json(const json& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    if (!value.is_string()) return fail(type_mismatch(value, expected_name<T>()));
    return value.get<std::string>();
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!value.is_boolean()) return fail(type_mismatch(value, expected_name<T>()));
    return value.get<bool>();
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    if (value.is_number_unsigned()) {
      auto u = value.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(INT64_MAX))
        return fail("invalid value: integer `" + std::to_string(u) + "`, expected i64");
      return static_cast<std::int64_t>(u);
    }
    if (!value.is_number_integer()) return fail(type_mismatch(value, expected_name<T>()));
    return value.get<std::int64_t>();
  } else if constexpr (std::is_same_v<T, double>) {
    if (!value.is_number()) return fail(type_mismatch(value, expected_name<T>()));
    return value.get<double>();
  } else if constexpr (std::is_same_v<T, TextMap>) {
    if (!value.is_object()) return fail(type_mismatch(value, expected_name<T>()));
    TextMap map;
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (!it->is_string()) return fail(type_mismatch(*it, "a string") + " for key `" + it.key() + "`");
      map.emplace(it.key(), it->template get<std::string>());
    }
    return map;
  } else if constexpr (std::is_same_v<T, JsonList>) {
    if (!value.is_array()) return fail(type_mismatch(value, expected_name<T>()));
    return JsonList{value.get<std::vector<json>>()};
  } else if constexpr (std::is_same_v<T, json>) {
    return value;
  } else if constexpr (is_vector<T>::value) {
    if (!value.is_array()) return fail(type_mismatch(value, expected_name<T>()));
    T out;
    out.reserve(value.size());
    for (const auto& element : value) {
      auto r = read_json<typename T::value_type>(element);
      if (!r) return fail(r.error());
      out.push_back(std::move(r.value()));
    }
    return out;
  } else if constexpr (RecordType<T>) {
    if (value.is_array()) {
      const std::size_t wanted = record_field_count<T>();
      if (value.size() > wanted)
        return fail("invalid length " + std::to_string(value.size()) + ", expected fewer elements in array");
      if (value.size() < wanted)
        return fail("invalid length " + std::to_string(value.size()) + ", expected " + expected_name<T>() + " with " +
                    std::to_string(wanted) + (wanted == 1 ? " element" : " elements"));
      T out{};
      ArrayFieldReader reader(value);
      T::fields(out, reader);
      if (reader.error()) return fail(*reader.error());
      return out;
    }
    if (!value.is_object()) return fail(type_mismatch(value, expected_name<T>()));
    T out{};
    FieldReader reader(value);
    T::fields(out, reader);
    if (reader.error()) return fail(*reader.error());
    return out;
  } else {
    static_assert(!sizeof(T), "no reader for this type");
  }
}

// ---- writing -------------------------------------------------------------

template <class T>
reply_json to_json_value(const T& value);

class FieldWriter {
 public:
  template <class T>
  void operator()(const char* name, const T& value) {
    // A record's field names are distinct, so each is appended without looking it up
    // among those before it (a list of 100,000 records spends most of its time there).
    auto& fields = out.get_ref<reply_json::object_t&>();
    fields.reply_json::object_t::Container::emplace_back(name, to_json_value(value));
  }
  reply_json out = reply_json::object();
};

template <class T>
reply_json to_json_value(const T& value) {
  if constexpr (std::is_same_v<T, Null>) {
    return nullptr;
  } else if constexpr (std::is_same_v<T, double>) {
    // A value that is not finite has no JSON form.
    if (!std::isfinite(value)) return nullptr;
    return value;
  } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string> || std::is_integral_v<T> ||
                       std::is_same_v<T, reply_json>) {
    return value;
  } else if constexpr (std::is_same_v<T, json>) {
    // Built key by key: its keys come out in ascending byte order.
    return reply_json(value);
  } else if constexpr (std::is_same_v<T, TextMap>) {
    return reply_json(value);
  } else if constexpr (std::is_same_v<T, JsonList>) {
    reply_json array = reply_json::array();
    for (const auto& element : value.items) array.push_back(reply_json(element));
    return array;
  } else if constexpr (is_optional<T>::value) {
    if (!value) return nullptr;
    return to_json_value(*value);
  } else if constexpr (is_vector<T>::value) {
    reply_json array = reply_json::array();
    array.get_ref<reply_json::array_t&>().reserve(value.size());
    for (const auto& element : value) array.push_back(to_json_value(element));
    return array;
  } else if constexpr (RecordType<T>) {
    FieldWriter writer;
    T::fields(value, writer);
    return std::move(writer.out);
  } else {
    static_assert(!sizeof(T), "no JSON form for this type");
  }
}

// ---- writing straight to text ------------------------------------------------------

// Writes a reply value as JSON text without building its tree first (a list of 100,000
// records spends most of its time there). The bytes are those of
// reply_text(to_json_value(value)): every scalar goes through the same serializer, so
// numbers take the same form and strings the same escaping, bytes that are not UTF-8
// replaced the same way; records come out in field order, lists in their order.
class JsonTextWriter {
 public:
  JsonTextWriter() : serializer_(nlohmann::detail::output_adapter<char>(out_), ' ', json::error_handler_t::replace) {}
  JsonTextWriter(const JsonTextWriter&) = delete;
  JsonTextWriter& operator=(const JsonTextWriter&) = delete;

  template <class T>
  void write(const T& value);

  // The text written so far; the writer is spent afterwards.
  std::string take() { return std::move(out_); }

 private:
  // A record's fields, each as "name":value after a comma from the second on.
  struct Fields {
    template <class T>
    void operator()(const char* name, const T& value) {
      writer.out_ += first ? "\"" : ",\"";
      first = false;
      writer.out_ += name;  // a record's field names are plain snake_case: nothing to escape
      writer.out_ += "\":";
      writer.write(value);
    }
    JsonTextWriter& writer;
    bool first = true;
  };

  void dump(const reply_json& value) { serializer_.dump(value, false, false, 0); }

  std::string out_;
  nlohmann::detail::serializer<reply_json> serializer_;
  reply_json text_ = std::string();  // reused for every string, so none is copied into a new value
};

template <class T>
void JsonTextWriter::write(const T& value) {
  if constexpr (std::is_same_v<T, Null>) {
    out_ += "null";
  } else if constexpr (std::is_same_v<T, double>) {
    if (!std::isfinite(value))
      out_ += "null";
    else
      dump(reply_json(value));
  } else if constexpr (std::is_same_v<T, std::string>) {
    text_.get_ref<std::string&>() = value;
    dump(text_);
  } else if constexpr (std::is_same_v<T, bool> || std::is_integral_v<T>) {
    dump(reply_json(value));
  } else if constexpr (std::is_same_v<T, reply_json>) {
    dump(value);
  } else if constexpr (is_optional<T>::value) {
    if (!value)
      out_ += "null";
    else
      write(*value);
  } else if constexpr (is_vector<T>::value) {
    out_ += '[';
    bool first = true;
    for (const auto& element : value) {
      if (!first) out_ += ',';
      first = false;
      write(element);
    }
    out_ += ']';
  } else if constexpr (RecordType<T>) {
    out_ += '{';
    Fields fields{*this};
    T::fields(value, fields);
    out_ += '}';
  } else {
    // Values the page built itself (`json`, text maps, lists of objects): small, and
    // written through their tree as before.
    dump(to_json_value(value));
  }
}

// The value as the bridges send it: the same text as reply_text(to_json_value(value)).
template <class T>
std::string to_json_text(const T& value) {
  JsonTextWriter writer;
  writer.write(value);
  return writer.take();
}

// ---- the page's argument text -------------------------------------------------

// The page's argument object, parsed. A key given twice inside one object of an
// argument's value (a record's field sent twice) is reported: such a call is refused.
// Text nested deeper than kMaxArgsDepth (the outer object is level 1) is refused while it
// is read: no command takes arguments nearly as deep.
inline constexpr std::size_t kMaxArgsDepth = 64;
struct ParsedArgs {
  ParsedArgs() = default;
  // Takes the value apart without allocating: the JSON library's own destructor sets aside
  // a list as long as each container it takes apart, which fails (and, in a destructor,
  // ends the program) when memory has run out while the text was read.
  ~ParsedArgs();
  ParsedArgs(ParsedArgs&&) = default;
  ParsedArgs& operator=(ParsedArgs&&) = default;

  bool valid = false;  // false when the text is not JSON or is nested too deep
  bool too_deep = false;
  json value;
  std::string duplicate_argument;  // the top-level key whose value repeats a key
  std::string duplicate_key;  // the repeated key; empty when none repeats
};
ParsedArgs parse_args_text(std::string_view text);

// A reply value as JSON text, the same for both bridges: bytes that are not UTF-8 (which
// only a caller's own text can bring) are replaced rather than failing the reply.
std::string reply_text(const reply_json& value);

}  // namespace ostrivel
