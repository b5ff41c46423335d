/*
 * Reads the definitions SQLite stores for a database and turns them into two forms: schema_text
 * gives a readable script grouped by table, and schema_shape gives sorted lines for comparing two
 * databases. Both start from stored_objects and break tables up with table_parts. Beneath them
 * lies a small scanner that steps over quoted text whole, so a comma, bracket or comment mark
 * inside quotes is never taken for syntax. The database is only read.
 */
#include "db/schema_shape.hpp"

#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace ostrivel::db {
namespace {

// One row of sqlite_master. For an index or trigger, table names the table or view it belongs to;
// for a table or view it is its own name.
struct Stored {
  std::string type;
  std::string name;
  std::string table;
  std::string sql;
};

// Every object with a stored definition but the engine's own (sqlite_sequence, the
// statistics, the automatic indexes of UNIQUE columns), by name.
std::vector<Stored> stored_objects(SQLite::Database& conn) {
  SQLite::Statement query(conn,
                          "SELECT type, name, tbl_name, sql FROM sqlite_master "
                          "WHERE sql IS NOT NULL AND name NOT LIKE ?1 ESCAPE ?2 ORDER BY name");
  // An underscore is a wildcard in LIKE, so it is escaped to match only itself.
  query.bind(1, "sqlite\\_%");
  query.bind(2, "\\");
  std::vector<Stored> objects;
  while (query.executeStep())
    objects.push_back({query.getColumn(0).getString(), query.getColumn(1).getString(), query.getColumn(2).getString(),
                       query.getColumn(3).getString()});
  return objects;
}

// The tables the engine keeps for a virtual table: made with it, never written by us.
std::set<std::string> shadow_tables(SQLite::Database& conn) {
  SQLite::Statement query(conn, "SELECT name FROM pragma_table_list WHERE type = ?1");
  query.bind(1, "shadow");
  std::set<std::string> names;
  while (query.executeStep()) names.insert(query.getColumn(0).getString());
  return names;
}

// Where the quoted text (or name) opening at `at` ends, one past its closing quote.
std::size_t past_quoted(const std::string& sql, std::size_t at) {
  // The caller must pass the position of an opening quote. A bracketed name closes with a
  // different character; the other kinds close with the one that opened them.
  const char close = sql[at] == '[' ? ']' : sql[at];
  for (std::size_t i = at + 1; i < sql.size(); ++i) {
    if (sql[i] != close) continue;
    // In 'it''s' the first inner quote is followed by another, so both are skipped and the text
    // ends at the last one. Bracketed names have no such doubling.
    if (close != ']' && i + 1 < sql.size() && sql[i + 1] == close) {
      ++i;  // a doubled quote stands for itself
      continue;
    }
    return i + 1;
  }
  // Quoted text that never closes runs to the end, so callers always move forward.
  return sql.size();
}

bool opens_quote(char c) { return c == '\'' || c == '"' || c == '`' || c == '['; }

// The text without its comments, every run of blanks one space, trimmed; quoted text as
// it was.
std::string collapsed(const std::string& sql) {
  std::string out;
  bool blank = false;
  // A pending blank is written only before a further piece, which drops blanks at both ends: "  a
  // -- x", a line break and "b " become "a b".
  auto put = [&](const std::string& piece) {
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += piece;
  };
  for (std::size_t i = 0; i < sql.size();) {
    const char c = sql[i];
    if (opens_quote(c)) {
      const std::size_t end = past_quoted(sql, i);
      put(sql.substr(i, end - i));
      i = end;
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      // The line break itself is left for the next round, where it counts as one more blank.
      const std::size_t end = sql.find('\n', i);
      i = end == std::string::npos ? sql.size() : end;
      blank = true;
    } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      const std::size_t end = sql.find("*/", i + 2);
      i = end == std::string::npos ? sql.size() : end + 2;
      blank = true;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      blank = true;
      ++i;
    } else {
      put(std::string(1, c));
      ++i;
    }
  }
  return out;
}

// Collapsed text without the blanks beside brackets and commas, so that "IN ('a', 'b')"
// and "IN('a','b')" compare equal.
std::string canonical(const std::string& sql) {
  const std::string text = collapsed(sql);
  std::string out;
  auto tight = [](char c) { return c == '(' || c == ')' || c == ','; };
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (opens_quote(c)) {
      const std::size_t end = past_quoted(text, i);
      out += text.substr(i, end - i);
      i = end;
      continue;
    }
    // Blanks go on either side of a bracket or comma, so "DECIMAL (10, 2) NOT NULL" becomes
    // "DECIMAL(10,2)NOT NULL". The result is meant for comparing, not for reading.
    if (c == ' ' && ((!out.empty() && tight(out.back())) || (i + 1 < text.size() && tight(text[i + 1])))) {
      ++i;
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

// A table's definition split at its top-level commas: the column definitions and table
// constraints in stored order, and what follows the closing bracket (WITHOUT ROWID).
struct TableParts {
  std::vector<std::string> parts;
  std::string options;
};

// From "CREATE TABLE t (a INTEGER, b TEXT CHECK(b IN ('x,y','z'))) WITHOUT ROWID" come the parts
// "a INTEGER" and "b TEXT CHECK(b IN ('x,y','z'))" and the options "WITHOUT ROWID". Without an
// opening bracket both stay empty.
TableParts table_parts(const std::string& sql) {
  const std::string text = collapsed(sql);
  TableParts table;
  std::size_t open = std::string::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (opens_quote(text[i])) {
      // One less than the end, because the loop's own step adds it back.
      i = past_quoted(text, i) - 1;
    } else if (text[i] == '(') {
      open = i;
      break;
    }
  }
  if (open == std::string::npos) return table;
  int depth = 0;
  std::string part;
  auto keep = [&] {
    const std::string trimmed = collapsed(part);
    if (!trimmed.empty()) table.parts.push_back(trimmed);
    part.clear();
  };
  for (std::size_t i = open + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (opens_quote(c)) {
      const std::size_t end = past_quoted(text, i);
      part += text.substr(i, end - i);
      i = end - 1;
    } else if (c == '(') {
      ++depth;
      part += c;
    } else if (c == ')' && depth == 0) {
      // The bracket closing the table ends the last part, which has no comma after it.
      keep();
      table.options = collapsed(text.substr(i + 1));
      break;
    } else if (c == ')') {
      --depth;
      part += c;
    } else if (c == ',' && depth == 0) {
      keep();
    } else {
      part += c;
    }
  }
  return table;
}

// The comparison is case-sensitive, which works because SQLite stores these leading keywords in
// upper case.
bool is_virtual(const Stored& object) { return collapsed(object.sql).starts_with("CREATE VIRTUAL TABLE"); }

std::string name_in_sql(const std::string& name) {
  const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '_';
  }) && !std::isdigit(static_cast<unsigned char>(name[0]));
  return plain ? name : "\"" + name + "\"";
}

// The stored text of an index, trigger or view as written, each line without its trailing
// blanks, ending with ";".
std::string statement(const std::string& sql) {
  std::string out, line;
  for (std::size_t i = 0; i <= sql.size(); ++i) {
    // Running one past the end flushes the last line, which has no line break after it.
    if (i == sql.size() || sql[i] == '\n') {
      // For a line of blanks only, the search gives npos, and npos + 1 wraps to 0, so the whole
      // line is erased.
      line.erase(line.find_last_not_of(" \t\r") + 1);
      if (!out.empty()) out += '\n';
      out += line;
      line.clear();
    } else {
      line += sql[i];
    }
  }
  return out + ";\n";
}

}  // namespace

std::string schema_text(SQLite::Database& conn) {
  const auto objects = stored_objects(conn);
  const auto shadows = shadow_tables(conn);
  // Points into objects, which must stay unchanged while the map is in use. The query's order by
  // name carries over into each list.
  std::map<std::string, std::vector<const Stored*>> under;  // a table's indexes and triggers
  for (const auto& object : objects)
    if (object.type == "index" || object.type == "trigger") under[object.table].push_back(&object);

  std::string out;
  for (const auto& table : objects) {
    // Shadow tables are left out because creating the virtual table makes them.
    if (table.type != "table" || shadows.count(table.name)) continue;
    out += "\n-- ---- " + table.name + "\n";
    if (is_virtual(table)) {
      out += statement(collapsed(table.sql));
      std::string kept;
      for (const auto& shadow : shadows)
        if (shadow.starts_with(table.name + "_")) kept += (kept.empty() ? "" : ", ") + shadow;
      if (!kept.empty()) out += "-- the engine keeps its tables " + kept + "\n";
    } else {
      const TableParts parts = table_parts(table.sql);
      out += "CREATE TABLE " + name_in_sql(table.name) + " (\n";
      for (std::size_t i = 0; i < parts.parts.size(); ++i)
        out += "    " + parts.parts[i] + (i + 1 < parts.parts.size() ? ",\n" : "\n");
      out += ")" + (parts.options.empty() ? std::string() : " " + parts.options) + ";\n";
    }
    for (const Stored* object : under[table.name]) out += statement(object->sql);
  }
  bool views = false;
  for (const auto& view : objects) {
    if (view.type != "view") continue;
    if (!views) out += "\n-- ---- views\n";
    views = true;
    out += statement(view.sql);
    // A view's triggers follow it, since they can only be created once the view exists.
    for (const Stored* object : under[view.name]) out += statement(object->sql);
  }
  return out;
}

// Gives one line per column or constraint, such as "table sales: discount_type TEXT
// CHECK(discount_type IN('flat','percent'))", so a difference points at the exact part. Unlike
// schema_text it keeps the shadow tables.
std::vector<std::string> schema_shape(SQLite::Database& conn) {
  std::vector<std::string> lines;
  for (const auto& object : stored_objects(conn)) {
    if (object.type == "table" && !is_virtual(object)) {
      const TableParts parts = table_parts(object.sql);
      for (const auto& part : parts.parts) lines.push_back("table " + object.name + ": " + canonical(part));
      if (!parts.options.empty()) lines.push_back("table " + object.name + " is " + canonical(parts.options));
    } else if (object.type == "table") {
      lines.push_back("virtual table " + object.name + ": " + canonical(object.sql));
    } else if (object.type == "view") {
      lines.push_back("view " + object.name + ": " + canonical(object.sql));
    } else {
      lines.push_back(object.type + " " + object.name + " on " + object.table + ": " + canonical(object.sql));
    }
  }
  // Sorting makes column order irrelevant: a column added later to an old table compares equal to
  // the same column in the middle of a fresh one.
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace ostrivel::db
