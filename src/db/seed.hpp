#pragma once
#include <SQLiteCpp/Database.h>

#include <array>
#include <string_view>
#include <utility>

#include "core/result.hpp"

namespace ostrivel::db {

// Every setting the system knows by default, in the order it is inserted.
extern const std::array<std::pair<std::string_view, std::string_view>, 29> DEFAULT_SETTINGS;

// Inserts each default setting that is missing; stored values are never touched.
// A pair that cannot be written is passed over: it comes back at a later start.
void write_default_settings(SQLite::Database& conn);

inline constexpr const char* kSampleDataAlreadyLoaded = "Sample data has already been loaded on this computer.";
inline constexpr const char* kSampleDataNeedsEmptySystem =
    "This computer already has products or sales. Sample data can only be loaded into an empty system.";

// The sample catalogue for trying the system out: 8 categories, 24 products, 5 customers
// and 12 restaurant tables, once per database and only into one without products or
// sales. Everything lands in one transaction, or nothing does (the engine's message).
// The caller holds the lock.
Result<Null> load_sample_data(SQLite::Database& conn);

}  // namespace ostrivel::db
