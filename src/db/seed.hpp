#pragma once
#include <SQLiteCpp/Database.h>

#include <array>
#include <string_view>
#include <utility>

namespace ostrivel::db {

// Every setting the system knows by default, in the order it is inserted.
extern const std::array<std::pair<std::string_view, std::string_view>, 29> DEFAULT_SETTINGS;

// Inserts each default setting that is missing; stored values are never touched.
// A pair that cannot be written is passed over: it comes back at a later start.
void write_default_settings(SQLite::Database& conn);

}  // namespace ostrivel::db
