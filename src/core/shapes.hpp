#pragma once
// What a reply looks like as JSON, read off the C++ type that writes it: a record by its
// field list, so the page's declared types follow the records instead of being typed
// again by hand.
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/json_io.hpp"
#include "core/result.hpp"

namespace ostrivel {

struct Shape {
  enum class Kind {
    null,  // JSON null (a command that answers nothing)
    text,
    integer,
    number,
    flag,
    any,  // a value the body builds member by member
    text_map,  // an object of texts
    list,  // `element[0]` in order
    optional,  // `element[0]` or null
    record,  // `name` with its `fields` in order
  };
  Kind kind = Kind::any;
  std::string name;
  std::vector<std::pair<std::string, Shape>> fields;
  std::vector<Shape> element;  // one, for a list or an optional
};

template <class T>
Shape shape_of();

// Collects a record's fields in order with their shapes.
struct ShapeFields {
  template <class T>
  void operator()(const char* name, const T&) {
    fields.emplace_back(name, shape_of<T>());
  }
  std::vector<std::pair<std::string, Shape>> fields;
};

template <class T>
Shape shape_of() {
  Shape shape;
  using K = Shape::Kind;
  if constexpr (std::is_same_v<T, Null>) {
    shape.kind = K::null;
  } else if constexpr (std::is_same_v<T, std::string>) {
    shape.kind = K::text;
  } else if constexpr (std::is_same_v<T, bool>) {
    shape.kind = K::flag;
  } else if constexpr (std::is_same_v<T, double>) {
    shape.kind = K::number;
  } else if constexpr (std::is_integral_v<T>) {
    shape.kind = K::integer;
  } else if constexpr (std::is_same_v<T, json> || std::is_same_v<T, reply_json>) {
    shape.kind = K::any;
  } else if constexpr (std::is_same_v<T, TextMap>) {
    shape.kind = K::text_map;
  } else if constexpr (std::is_same_v<T, JsonList>) {
    shape.kind = K::list;
    shape.element.push_back(Shape{});
  } else if constexpr (is_optional<T>::value) {
    shape.kind = K::optional;
    shape.element.push_back(shape_of<typename T::value_type>());
  } else if constexpr (is_vector<T>::value) {
    shape.kind = K::list;
    shape.element.push_back(shape_of<typename T::value_type>());
  } else if constexpr (RecordType<T>) {
    shape.kind = K::record;
    shape.name = T::record_name;
    const T probe{};
    ShapeFields collect;
    T::fields(probe, collect);
    shape.fields = std::move(collect.fields);
  } else {
    static_assert(!sizeof(T), "no JSON shape for this type");
  }
  return shape;
}

}  // namespace ostrivel
