// Writes the page's record types (ui/src/shell/records.ts) from the command table: one
// TypeScript interface per declared record, in its field order with its JSON types;
// `Replies`, each command's reply by name; and `CommandArgs`, each command's argument
// object by name, the records inside it declared like the replies' (a field the reader
// takes as absent or null may be left out). A reply the body builds member by member
// has no record to read: it is taken from `LooseReplies` in the file's hand-written
// section (a record's field built so, from `LooseFields`; an argument read member by
// member, from `LooseArgs`), which is carried over unchanged from the file given as the
// second argument.
//
//   records_ts <output> [<current records.ts>]
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "lib.hpp"

namespace {

using ostrivel::Shape;
using Kind = Shape::Kind;

constexpr const char* kHandMarker = "// ---- written by hand";

const char* const kHeader =
    "// The back end's replies as the page receives them and the commands' arguments as\n"
    "// the back end reads them. Generated from the declared records by tools/records_ts.cpp;\n"
    "// edit only the hand-written section at the end.\n"
    "// Refresh after changing a record or a command's arguments:\n"
    "//   cmake --build build --target refresh_records\n";

bool holds_loose_value(const Shape& shape) {
  if (shape.kind == Kind::any) return true;
  if (shape.kind == Kind::list || shape.kind == Kind::optional) return holds_loose_value(shape.element[0]);
  return false;
}

// Equal field lists, for one record name met twice.
bool same_shape(const Shape& a, const Shape& b) {
  if (a.kind != b.kind || a.name != b.name || a.fields.size() != b.fields.size() ||
      a.element.size() != b.element.size())
    return false;
  for (std::size_t i = 0; i < a.fields.size(); ++i) {
    if (a.fields[i].first != b.fields[i].first || !same_shape(a.fields[i].second, b.fields[i].second)) return false;
  }
  for (std::size_t i = 0; i < a.element.size(); ++i) {
    if (!same_shape(a.element[i], b.element[i])) return false;
  }
  return true;
}

// Which way a record travels: a reply's record keeps every key (null for none); an
// argument's record may leave out a field its reader takes as absent or null.
enum class Use { reply, argument };

class Writer {
 public:
  // The TypeScript type of a shape; records met on the way are kept for their interfaces.
  std::string type_of(const Shape& shape, Use use) {
    switch (shape.kind) {
      case Kind::null: return "null";
      case Kind::text: return "string";
      case Kind::integer:
      case Kind::number: return "number";
      case Kind::flag: return "boolean";
      case Kind::any: return "unknown";
      case Kind::text_map: return "Record<string, string>";
      case Kind::list: {
        const std::string element = type_of(shape.element[0], use);
        return element.find(' ') == std::string::npos ? element + "[]" : "(" + element + ")[]";
      }
      case Kind::optional: return type_of(shape.element[0], use) + " | null";
      case Kind::record: keep(shape, use); return shape.name;
    }
    return "unknown";
  }

  void keep(const Shape& record, Use use) {
    auto [it, added] = records_.emplace(record.name, Kept{record});
    if (!added && !same_shape(it->second.shape, record)) {
      std::cerr << "records_ts: two records are named " << record.name << "\n";
      std::exit(1);
    }
    bool& met = use == Use::reply ? it->second.in_reply : it->second.in_argument;
    if (met) return;
    met = true;
    for (const auto& [name, field] : record.fields) type_of(field, use);
  }

  // Every record met so far: keep() has already walked their fields. A record that is
  // also part of a reply is declared in its reply form, which a caller can build too.
  std::string interfaces() {
    std::ostringstream out;
    for (const auto& [name, kept] : records_) {
      out << "\nexport interface " << name << " {\n";
      for (const auto& [field, shape] : kept.shape.fields) {
        const bool may_be_left_out = !kept.in_reply && shape.kind == Kind::optional;
        out << "  " << field << (may_be_left_out ? "?: " : ": ")
            << (holds_loose_value(shape) ? "LooseFields['" + name + "']['" + field + "']"
                                         : type_of(shape, kept.in_reply ? Use::reply : Use::argument))
            << ";\n";
      }
      out << "}\n";
    }
    return out.str();
  }

 private:
  struct Kept {
    Shape shape;
    bool in_reply = false;
    bool in_argument = false;
  };
  std::map<std::string, Kept> records_;
};

// One command's argument object: each key with its type, an optional one marked so.
std::string arguments_of(Writer& writer, const ostrivel::CommandTable::Entry& entry) {
  if (entry.args.empty()) return "Record<string, never>";
  std::string members;
  for (const auto& arg : entry.args) {
    const Shape shape = arg.shape();
    const std::string type = holds_loose_value(shape) ? "LooseArgs['" + entry.name + "']['" + arg.key + "']"
                                                      : writer.type_of(shape, Use::argument);
    members += (members.empty() ? " " : "; ") + arg.key + (arg.optional ? "?: " : ": ") + type;
  }
  return "{" + members + " }";
}

std::string hand_section(const char* path) {
  std::ifstream in(path);
  if (!in) return {};
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  const auto at = all.find(kHandMarker);
  if (at == std::string::npos) return {};
  return all.substr(at);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: records_ts <output> [<current records.ts>]\n";
    return 2;
  }
  Writer writer;
  std::map<std::string, std::string> replies;
  std::map<std::string, std::string> arguments;
  for (const auto& entry : ostrivel::command_table().entries()) {
    const Shape reply = entry.reply();
    replies[entry.name] =
        holds_loose_value(reply) ? "LooseReplies['" + entry.name + "']" : writer.type_of(reply, Use::reply);
    arguments[entry.name] = arguments_of(writer, entry);
  }
  std::ostringstream out;
  out << kHeader << writer.interfaces();
  out << "\n/** Each command's reply, by the command's name. */\nexport interface Replies {\n";
  for (const auto& [name, type] : replies) out << "  " << name << ": " << type << ";\n";
  out << "}\n";
  out << "\n/** Each command's argument object, by the command's name. */\nexport interface CommandArgs {\n";
  for (const auto& [name, type] : arguments) out << "  " << name << ": " << type << ";\n";
  out << "}\n";
  const std::string hand = argc == 3 ? hand_section(argv[2]) : std::string();
  if (!hand.empty()) out << "\n" << hand;

  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  file << out.str();
  if (!file) {
    std::cerr << "records_ts: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
