// The list of recorded steps and the run of those past a file's record.
#include "db/steps/recorded.hpp"

#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <cstdint>

#include "db/derived/product_search.hpp"
#include "db/derived/stock_figures.hpp"
#include "db/migrations.hpp"
#include "db/steps/step_tools.hpp"

namespace ostrivel::db {
namespace {

using namespace steps;

// A new step goes at the end, in a file of its own.
const RecordedStep kRecordedSteps[] = {
    {"renew the product search triggers", renew_product_search},
    {"file the stock figures by block", install_stock_figures},
    {"index the category counts and the reorder view", index_counts_and_shortages},
    {"keep what each sale was rounded by", keep_sale_round_off},
    {"keep the pieces of each refund", keep_refund_pieces},
    {"keep the round-off of each refund and what it set against the bill", keep_refund_round_off},
    {"keep whether a sale holds its customer as billed", keep_customer_as_billed},
    {"index a party's ledger, the parties list and the returns of a range", index_ledgers_and_lists},
    {"work out what older credit notes set against their bill", reckon_older_adjustments},
    {"index the lines of each return", index_return_lines},
    {"keep the rounding difference of each returned line apart", keep_refund_rounding_difference},
};

// How many recorded steps the file has run.
std::int64_t record_of(SQLite::Database& conn) { return conn.execAndGet("PRAGMA user_version").getInt64(); }

}  // namespace

std::span<const RecordedStep> recorded_steps() { return kRecordedSteps; }

void run_recorded_steps(SQLite::Database& conn, std::span<const RecordedStep> steps) {
  std::int64_t done = 0;
  try {
    done = record_of(conn);
  } catch (const SQLite::Exception& e) {
    steps::logger()->error("Could not read the record of the steps: {}", e.what());
    return;
  }
  for (std::size_t at = static_cast<std::size_t>(std::max<std::int64_t>(done, 0)); at < steps.size(); ++at) {
    const auto& step = steps[at];
    std::optional<std::string> failure;
    try {
      SQLite::Transaction transaction(conn, SQLite::TransactionBehavior::IMMEDIATE);
      failure = step.run(conn);
      if (!failure) {
        // The pragma takes no parameter; the number is this list's own.
        conn.exec("PRAGMA user_version = " + std::to_string(at + 1));
        transaction.commit();
      }
    } catch (const SQLite::Exception& e) {
      failure = e.what();  // rolled back as the transaction went out of scope
    }
    if (failure) {
      steps::logger()->error("Could not {}: {}", step.what, *failure);
      return;
    }
  }
}

}  // namespace ostrivel::db
