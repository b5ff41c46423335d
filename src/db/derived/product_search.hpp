#pragma once
// The product search index: an FTS5 trigram table over the five searched columns of the
// products, kept by triggers that no outside writer's conflict clause can break. It only
// narrows the rows the search looks at; the products themselves decide.
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>

namespace ostrivel::db {

// Removes the older table of every three characters and its triggers, when a file still
// has them. A failure is logged and tried again at the next start.
void drop_search_grams(SQLite::Database& conn);

// Creates the index, its triggers and its rows, all or none, when the index is missing. An
// engine without FTS5 leaves it missing: the search then scans, and the next start tries again.
void install_product_search(SQLite::Database& conn);

// Replaces triggers that differ from today's (those of an older version) and fills the
// index afresh, so what the older triggers let through is mended; does nothing when they
// are today's or when there is no index. The engine's message when it fails; the caller's
// transaction then rolls back.
std::optional<std::string> renew_product_search(SQLite::Database& conn);

}  // namespace ostrivel::db
