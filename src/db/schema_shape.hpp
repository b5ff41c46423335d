#pragma once
// The schema as a database holds it, read from its stored definitions: every table with its
// column definitions and constraints, and under it its indexes and triggers; the views.
// Written out as the committed schema file (tools/schema_sql.cpp writes what a fresh file
// holds), and compared between two files (an older file brought up to date and a fresh one)
// without regard to the order in which the steps added columns.
#include <SQLiteCpp/Database.h>

#include <string>
#include <vector>

namespace ostrivel::db {

// The schema as SQL that an empty database can run: tables in name order, each followed by
// its indexes and triggers in name order, then the views with theirs. A table's definitions are one to
// a line in their stored order, comments left out; a virtual table is its own statement and
// the tables the engine keeps for it are named in a comment.
std::string schema_text(SQLite::Database& conn);

// One line for each definition (a table's column or constraint, an index, a trigger, a
// view), blanks and comments left out, sorted: equal for two files of the same shape.
std::vector<std::string> schema_shape(SQLite::Database& conn);

}  // namespace ostrivel::db
