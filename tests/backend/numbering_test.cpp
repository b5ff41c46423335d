// Document numbers: how a series writes them, when it starts again, issuing against
// previewing, the numbering commands with their checks, and the dated numbers of
// purchasing documents.
#include <SQLiteCpp/Transaction.h>

#include "clock_and_log.hpp"
#include "commands/numbering.hpp"
#include "commands/purchase_orders.hpp"
#include "support.hpp"

namespace ostrivel::testing {
namespace {

using namespace ostrivel::commands;

// ---- pure pieces ----------------------------------------------------------------------

TEST(FinancialYearLabel, StartsOnTheFirstOfApril) {
  struct Case {
    clock::LocalDate date;
    const char* label;
  };
  // The dates sit on both sides of the April boundary: 31 March 2026 still reads 25-26 and 1 April
  // reads 26-27. Both halves are the last two digits of a year, so the year that starts in April
  // 2099 wraps to 99-00, the same label as 1 January 2000, which falls in the year begun in April
  // 1999.
  for (const Case& c : {Case{{2025, 7, 14}, "25-26"}, Case{{2026, 2, 10}, "25-26"}, Case{{2026, 3, 31}, "25-26"},
                        Case{{2026, 4, 1}, "26-27"}, Case{{2009, 6, 1}, "09-10"}, Case{{2099, 4, 1}, "99-00"},
                        Case{{2000, 1, 1}, "99-00"}})
    EXPECT_EQ(financial_year_label(c.date), c.label) << c.date.year << "-" << c.date.month << "-" << c.date.day;
}

TEST(SeriesPeriodKey, EachResetPeriodHasItsKey) {
  const clock::LocalDate day{2025, 7, 14};
  struct Case {
    const char* reset;
    const char* key;
  };
  // The reset names are matched by exact case. A name that is not known, such as "Daily" or an
  // empty one, falls back to the key "all", so that series behaves like one that never restarts.
  for (const Case& c : {Case{"never", "all"}, Case{"daily", "20250714"}, Case{"monthly", "202507"},
                        Case{"yearly", "2025"}, Case{"fy", "25-26"}, Case{"Daily", "all"}, Case{"", "all"}})
    EXPECT_EQ(series_period_key(c.reset, day), c.key) << c.reset;
  // Month and day are padded to two digits. Without that, 11 January and 1 November 2026 would
  // both give 2026111, and two days would share one key.
  EXPECT_EQ(series_period_key("daily", {2026, 1, 5}), "20260105");
}

TEST(FormatDocumentNumber, PrefixYearSeparatorAndDigits) {
  const clock::LocalDate day{2025, 7, 14};
  struct Case {
    const char* prefix;
    bool include_fy;
    const char* separator;
    std::int64_t padding;
    std::int64_t n;
    const char* written;
  };
  // A separator is written only between parts that are there: an empty prefix without a year gives
  // a bare "123" even when the separator is "/". Padding is a least width and does not cut, so
  // 123456 with padding 4 keeps its six digits.
  for (const Case& c : {
           Case{"INV", true, "/", 4, 1, "INV/25-26/0001"},
           Case{"INV", true, "-", 4, 1, "INV-25-26-0001"},
           Case{"INV", true, "", 4, 1, "INV25-260001"},
           Case{"INV", false, "-", 6, 42, "INV-000042"},
           Case{"", false, "", 0, 7, "7"},
           Case{"", false, "/", 2, 123, "123"},
           Case{"", true, "/", 4, 3, "25-26/0003"},
           Case{"  CN \t", true, "/", 4, 12, "CN/25-26/0012"},  // white space at the ends is dropped
           Case{"   ", false, "/", 3, 5, "005"},  // a blank prefix is left out
           Case{"A", false, "/", 11, 5, "A/0000000005"},  // at most ten digits of padding
           Case{"A", false, "/", -3, 5, "A/5"},  // below nothing counts as nothing
           Case{"INV", true, "/", 4, 123456, "INV/25-26/123456"},
       }) {
    DocumentSeriesRow series;
    series.prefix = c.prefix;
    series.include_fy = c.include_fy;
    series.separator = c.separator;
    series.padding = c.padding;
    EXPECT_EQ(format_document_number(series, c.n, day), c.written) << "'" << c.prefix << "' " << c.n;
  }
}

// ---- issuing through a connection --------------------------------------------------------

class NumberingTest : public AppTest {
 protected:
  // The clock is pinned before the base set-up runs, so whatever that dates falls on the test day
  // too. 14 July 2025 lies in the financial year 25-26, which is the label the expected numbers
  // below carry.
  void SetUp() override {
    clock_.at(2025, 7, 14);
    AppTest::SetUp();
  }

  // Each runs under the lock, the way a document command calls them.
  Result<std::string> issue(const std::string& doc_type) {
    // The lock is held for this one call and let go on return. A test that must keep the lock over
    // several steps takes its own guard and passes that connection to the function directly, as
    // the rollback test does.
    auto guard = db().lock();
    return next_document_number(guard->connection(), doc_type);
  }
  // Takes the next number of a series as a bare integer, with no prefix, year or padding. It moves
  // the same next_number column that issue() moves.
  Result<std::int64_t> counter(const std::string& doc_type) {
    auto guard = db().lock();
    return next_document_counter(guard->connection(), doc_type);
  }
  std::string preview(const std::string& doc_type) {
    auto guard = db().lock();
    return preview_document_number(guard->connection(), doc_type);
  }
  // Writes straight to the tables, past the checks of the commands, so a test can set up states
  // that an update would refuse, such as a next number that is text.
  void configure(const std::string& sql) {
    auto conn = raw();
    conn.exec(sql);
  }
  std::string stored(const std::string& doc_type) {
    // The seven columns are joined into one string, so a single comparison shows whether anything
    // in the row moved. In SQL a NULL in one of them would make the whole result NULL. A series
    // that has not issued yet has an empty second part, as in "1||fy|INV|1|/|4".
    return scalar_text(
        "SELECT next_number || '|' || period_key || '|' || reset_period || '|' || prefix || '|' || "
        "include_fy || '|' || separator || '|' || padding FROM document_series WHERE doc_type = '" +
        doc_type + "'");
  }
  // Takes the members without the outer braces and expects the command to succeed. Cases that
  // should fail call refused() with the full arguments instead.
  json update(const std::string& fields) { return ok("numbering_update", R"({"update":{)" + fields + "}}"); }

  PinnedClock clock_;
};

TEST_F(NumberingTest, AFreshSeriesIssuesOneTwoThreeAndRemembersThePeriod) {
  EXPECT_EQ(issue("sales").value(), "INV/25-26/0001");
  // The row holds the number to be given next, not the last one given: after 0001 it stores 2. The
  // first issue also replaces the empty period key with that of the current period.
  EXPECT_EQ(stored("sales"), "2|25-26|fy|INV|1|/|4");
  EXPECT_EQ(issue("sales").value(), "INV/25-26/0002");
  // Each series counts for itself, so credit notes start at 1 although two sales numbers are
  // already gone.
  EXPECT_EQ(issue("credit_note").value(), "CN/25-26/0001");
  EXPECT_EQ(issue("purchase").value(), "PO/25-26/0001");
  EXPECT_EQ(counter("kot").value(), 1);
  EXPECT_EQ(counter("kot").value(), 2);
  EXPECT_EQ(counter("table_order").value(), 1);
  EXPECT_EQ(stored("kot"), "3|20250714|daily||0||0");
}

TEST_F(NumberingTest, EveryResetPeriodStartsAgainAtItsBoundaryAndNotBefore) {
  struct Case {
    const char* reset;
    int include_fy;
    int last_day[5];  // y, m, d, h, min: the last moment of a period (local time)
    int next_day[5];  // the first moment of the next one
    int same_day[5];  // a later moment inside the first period
    const char* last_written;
    const char* next_written;
  };
  const Case cases[] = {
      {"fy", 1, {2026, 3, 31, 23, 59}, {2026, 4, 1, 0, 0}, {2025, 4, 1, 0, 0}, "INV/25-26/0002", "INV/26-27/0001"},
      {"yearly", 0, {2025, 12, 31, 23, 59}, {2026, 1, 1, 0, 0}, {2025, 1, 1, 0, 0}, "INV/0002", "INV/0001"},
      {"monthly", 0, {2026, 1, 31, 23, 59}, {2026, 2, 1, 0, 0}, {2026, 1, 1, 0, 0}, "INV/0002", "INV/0001"},
      {"daily", 0, {2025, 7, 14, 23, 59}, {2025, 7, 15, 0, 0}, {2025, 7, 14, 0, 0}, "INV/0002", "INV/0001"},
      {"never", 0, {2026, 3, 31, 23, 59}, {2031, 4, 1, 0, 0}, {2020, 1, 1, 0, 0}, "INV/0002", "INV/0003"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reset);
    // Each round puts the series back to 1 with an empty key, so the first issue takes 1 and
    // adopts the period it falls in. Without this the count and key of the round before would leak
    // into the next.
    configure(std::string("UPDATE document_series SET next_number = 1, period_key = '', include_fy = ") +
              std::to_string(c.include_fy) + ", reset_period = '" + c.reset + "' WHERE doc_type = 'sales'");
    // The moments are played in order of time: same_day first, then last_day, then next_day. For
    // "fy" that is 1 April 2025 giving 0001, 31 March 2026 at 23:59 giving 0002, and one minute
    // later 0001 under the new label.
    clock_.at(c.same_day[0], c.same_day[1], c.same_day[2], c.same_day[3], c.same_day[4]);
    EXPECT_TRUE(issue("sales").ok());
    clock_.at(c.last_day[0], c.last_day[1], c.last_day[2], c.last_day[3], c.last_day[4]);
    EXPECT_EQ(issue("sales").value(), c.last_written);
    clock_.at(c.next_day[0], c.next_day[1], c.next_day[2], c.next_day[3], c.next_day[4]);
    // The row still holds 3 and the old key here, so the preview has to work out the restart by
    // itself from the clock. It must agree with the issue on the next line, which is the call that
    // writes the new key.
    EXPECT_EQ(preview("sales"), c.next_written);
    EXPECT_EQ(issue("sales").value(), c.next_written);
  }
}

TEST_F(NumberingTest, TheDayTurnsAtLocalMidnightNotAtUtcMidnight) {
  EXPECT_TRUE(counter("kot").ok());
  EXPECT_TRUE(counter("kot").ok());
  // 00:10 on 15 July in the shop is still 14 July in UTC.
  clock_.at_utc(2025, 7, 14, 18, 40);
  // 18:40 UTC plus five and a half hours is 00:10 on the next day. A key built from the UTC date
  // would still be 20250714, and the third call would give 3 instead of 1.
  EXPECT_EQ(counter("kot").value(), 1);
  EXPECT_EQ(stored("kot"), "2|20250715|daily||0||0");
  // 31 March 23:59 against 1 April 00:00 in the shop: a new financial year.
  clock_.at(2026, 3, 31, 23, 59);
  EXPECT_EQ(issue("sales").value(), "INV/25-26/0001");
  clock_.at_utc(2026, 3, 31, 18, 30);
  // 18:30 UTC is exactly local midnight, one minute after the issue above, and the first moment of
  // the new financial year counts as part of it.
  EXPECT_EQ(issue("sales").value(), "INV/26-27/0001");
}

TEST_F(NumberingTest, PreviewShowsTheNextIssueAndWritesNothing) {
  configure("UPDATE document_series SET next_number = 31 WHERE doc_type = 'sales'");  // carried forward
  // The period key is still empty here, and an empty key does not count as a period that has
  // passed. That is why the 31 set by hand is kept and the series does not start again at 1.
  EXPECT_EQ(preview("sales"), "INV/25-26/0031");
  EXPECT_EQ(preview("sales"), "INV/25-26/0031");
  // After two previews both the count and the empty key are as they were. A preview that stored
  // the key would already have tied the series to a period.
  EXPECT_EQ(stored("sales"), "31||fy|INV|1|/|4");
  EXPECT_EQ(issue("sales").value(), "INV/25-26/0031");
  EXPECT_EQ(preview("sales"), "INV/25-26/0032");
  EXPECT_EQ(preview("table_order"), "1");
}

TEST_F(NumberingTest, AMissingSeriesIsAnErrorToIssueAndEmptyToPreview) {
  configure("DELETE FROM document_series WHERE doc_type = 'kot'");
  EXPECT_EQ(issue("kot").error(), "No numbering series is configured for kot.");
  EXPECT_EQ(counter("bogus").error(), "No numbering series is configured for bogus.");
  EXPECT_EQ(preview("kot"), "");
  // A row that does not read as a series counts as missing too.
  configure("UPDATE document_series SET next_number = 'many' WHERE doc_type = 'sales'");
  EXPECT_EQ(issue("sales").error(), "No numbering series is configured for sales.");
  EXPECT_EQ(preview("sales"), "");
}

TEST_F(NumberingTest, ACounterThatCannotBeWrittenIssuesNothing) {
  // The trigger makes every update of the table fail, while reads still work. The number is handed
  // out only if the moved counter could be stored; otherwise the caller gets the database's own
  // message and the row stays at 1.
  configure("CREATE TRIGGER frozen BEFORE UPDATE ON document_series BEGIN SELECT RAISE(ABORT, 'series frozen'); END");
  EXPECT_EQ(issue("sales").error(), "series frozen");
  EXPECT_EQ(counter("kot").error(), "series frozen");
  EXPECT_EQ(stored("sales"), "1||fy|INV|1|/|4");
}

TEST_F(NumberingTest, TheLastNumberNeverOverflows) {
  configure(
      "UPDATE document_series SET next_number = 9223372036854775807, period_key = '25-26' WHERE doc_type = 'sales'");
  // Issuing n means storing n + 1, and this is the largest value a signed 64-bit integer holds.
  // The series therefore refuses instead of wrapping to a negative number, and the row stays
  // unchanged.
  EXPECT_EQ(issue("sales").error(), "The sales series has no numbers left.");
  EXPECT_EQ(stored("sales"), "9223372036854775807|25-26|fy|INV|1|/|4");
  configure("UPDATE document_series SET next_number = 9223372036854775806 WHERE doc_type = 'sales'");
  // One below the largest value can still be issued, because the value to store after it just
  // fits. It is the last number such a series gives.
  EXPECT_EQ(issue("sales").value(), "INV/25-26/9223372036854775806");
}

TEST_F(NumberingTest, InsideACallersTransactionTheCounterRollsBackWithTheDocument) {
  {
    auto guard = db().lock();
    // The transaction is not committed, so its destructor rolls back. It is declared after the
    // guard and so destroyed before it, which means the rollback still happens under the lock. The
    // counter joins the transaction because it writes through the same connection.
    SQLite::Transaction transaction(guard->connection());
    EXPECT_EQ(next_document_counter(guard->connection(), "table_order").value(), 1);
  }  // rolled back
  EXPECT_EQ(counter("table_order").value(), 1);
  // Without one, a number issued to a caller that then fails stays spent: a gap.
  EXPECT_TRUE(issue("sales").ok());
  EXPECT_EQ(issue("sales").value(), "INV/25-26/0002");
}

// ---- the commands -------------------------------------------------------------------------

TEST_F(NumberingTest, GetAllListsTheFiveSeriesInOrderWithTheirPreviews) {
  // One credit note is issued first so that the previews differ: its series must show 0002 while
  // the others still show their first number. Listing the series does not use up a number.
  EXPECT_TRUE(issue("credit_note").ok());
  auto all = ok("numbering_get_all");
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[0], json::parse(R"({"doc_type":"sales","label":"Sales invoice","prefix":"INV","include_fy":true,
      "separator":"/","padding":4,"next_number":1,"reset_period":"fy","period_key":"","preview":"INV/25-26/0001",
      "too_long":false})"));
  std::vector<std::string> order, previews;
  for (const auto& s : all) {
    order.push_back(s["doc_type"]);
    previews.push_back(s["preview"]);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"sales", "credit_note", "purchase", "table_order", "kot"}));
  EXPECT_EQ(previews, (std::vector<std::string>{"INV/25-26/0001", "CN/25-26/0002", "PO/25-26/0001", "1", "1"}));
}

TEST_F(NumberingTest, UpdateSavesTheSeriesAndAnswersItWithItsPreview) {
  auto saved = update(R"("doc_type":"sales","prefix":"BILL","include_fy":false,"separator":"-","padding":6,
                         "reset_period":"never","next_number":40)");
  EXPECT_EQ(saved, json::parse(R"({"doc_type":"sales","label":"Sales invoice","prefix":"BILL","include_fy":false,
      "separator":"-","padding":6,"next_number":40,"reset_period":"never","period_key":"","preview":"BILL-000040",
      "too_long":false})"));
  EXPECT_EQ(issue("sales").value(), "BILL-000040");
  // Lower case and an empty separator pass as given; an absent or null next number keeps it.
  saved =
      update(R"("doc_type":"sales","prefix":"a-1/","include_fy":true,"separator":"","padding":0,"reset_period":"fy")");
  // Issuing 40 left 41 in the row, and the update without a next number keeps it, even though the
  // reset period changes from "never" to "fy" in the same call.
  EXPECT_EQ(saved["next_number"], 41);
  EXPECT_EQ(saved["prefix"], "a-1/");
  saved = update(R"("doc_type":"sales","prefix":"","include_fy":true,"separator":"/","padding":4,"reset_period":"fy",
                    "next_number":null)");
  EXPECT_EQ(saved["next_number"], 41);
  EXPECT_EQ(saved["preview"], "25-26/0041");
  // Unknown members are ignored; the label and the order are never changed.
  saved =
      update(R"("doc_type":"kot","prefix":"K","include_fy":false,"separator":"","padding":0,"reset_period":"monthly",
                    "label":"Renamed","sort_order":0)");
  EXPECT_EQ(saved["label"], "Kitchen ticket");
  EXPECT_EQ(ok("numbering_get_all")[4]["doc_type"], "kot");
}

// An update works out the number its new settings would write next and refuses if a stored
// document already has it. Only that next number is shown to matter here, so the test walks the
// count to places where it does and does not collide.
TEST_F(NumberingTest, ASwitchThatLeadsBackToAWrittenNumberIsRefused) {
  configure("INSERT INTO users (username, password_hash, full_name, role) VALUES ('u', 'x', 'U', 'admin')");
  // Issuing only moves the counter and leaves no document behind, so the test stores the sale
  // itself. Without these rows there would be nothing for the check to find.
  auto store_sale = [&](const std::string& number) {
    configure("INSERT INTO sales (invoice_number, user_id, subtotal, total, payment_method) VALUES ('" + number +
              "', 1, 1, 1, 'cash')");
  };
  const std::string never =
      R"("doc_type":"sales","prefix":"INV","include_fy":false,"separator":"/","padding":4,"reset_period":"never")";
  const std::string by_year =
      R"("doc_type":"sales","prefix":"INV","include_fy":true,"separator":"/","padding":4,"reset_period":"fy")";
  update(never);
  for (const char* expected : {"INV/0001", "INV/0002", "INV/0003"}) {
    auto number = issue("sales");
    ASSERT_TRUE(number.ok());
    EXPECT_EQ(*number, expected);
    store_sale(*number);
  }
  // The count carries on under the year label, and a new year starts it at 1 again.
  EXPECT_EQ(update(by_year)["preview"], "INV/25-26/0004");
  // The row carries the key of 25-26, so the first issue after 1 April restarts at 1. That leaves
  // the next number at 2, low enough to meet the old INV/0002 once the year label is taken away.
  clock_.at(2026, 4, 2);
  auto number = issue("sales");
  ASSERT_TRUE(number.ok());
  EXPECT_EQ(*number, "INV/26-27/0001");
  store_sale(*number);
  const std::string before = stored("sales");

  // Back to "never", the count would go on at 2: INV/0002 was written last year.
  EXPECT_EQ(refused("numbering_update", R"({"update":{)" + never + "}}"), "INV/0002 is already in use.");
  EXPECT_EQ(stored("sales"), before);
  // Moving past the written numbers makes the switch acceptable.
  EXPECT_EQ(update(never + R"(,"next_number":4)")["preview"], "INV/0004");

  // A number reserved by a table order counts as written; credit notes look at returns.
  configure("INSERT INTO tables_restaurant (name) VALUES ('T1')");
  // The series now stands at 4 under "never", so going back to yearly labels would write
  // INV/26-27/0004. No sale has that number; it is found on the table order alone.
  configure("INSERT INTO table_orders (table_id, opened_by, invoice_number) VALUES (1, 1, 'INV/26-27/0004')");
  EXPECT_EQ(refused("numbering_update", R"({"update":{)" + by_year + "}}"), "INV/26-27/0004 is already in use.");
  configure(
      "INSERT INTO sales_returns (return_number, sale_id, invoice_number, user_id, subtotal, total) VALUES ('CN/0001', "
      "1, 'INV/0001', 1, 1, 1)");
  EXPECT_EQ(
      refused(
          "numbering_update",
          R"({"update":{"doc_type":"credit_note","prefix":"CN","include_fy":false,"separator":"/","padding":4,"reset_period":"never"}})"),
      "CN/0001 is already in use.");
}

TEST_F(NumberingTest, UpdateRefusesBadValuesWithItsTextsAndChangesNothing) {
  EXPECT_TRUE(issue("sales").ok());  // next 2
  configure("UPDATE document_series SET next_number = 12 WHERE doc_type = 'sales'");
  const std::string good =
      R"("doc_type":"sales","prefix":"INV","include_fy":true,"separator":"/","padding":4,"reset_period":"fy")";
  // Builds one bad variant of the good fields. A member that is present has its value replaced:
  // the value starts after the name, two quotes and a colon, and runs to the next comma or the end
  // of the text. So "padding":4 becomes "padding":11, while next_number, which is absent, is
  // appended.
  auto with = [&](const std::string& key, const std::string& value) {
    std::string fields = good;
    const auto at = fields.find("\"" + key + "\":");
    if (at == std::string::npos) return fields + ",\"" + key + "\":" + value;
    const auto start = at + key.size() + 3;
    const auto end = fields.find_first_of(",}", start);
    return fields.substr(0, start) + value + fields.substr(end == std::string::npos ? fields.size() : end);
  };
  // Sales numbers must stay unique for good. A yearly restart in January 2026 would write
  // INV/25-26/0001 a second time, as the label only changes in April, and a restart each April
  // without the label would repeat INV/0001.
  const std::string never_repeat =
      "These numbers must never repeat: restart them every financial year with the financial year in the number, "
      "or never restart them.";
  struct Case {
    std::string fields;
    std::string text;
  };
  const Case cases[] = {
      {with("reset_period", "\"Daily\""), "That is not a reset period this understands."},
      {with("reset_period", "\"weekly\""), "That is not a reset period this understands."},
      {with("prefix", "\"IN V\""), "A prefix may use letters, digits, / and - only."},
      {with("prefix", "\"INV.\""), "A prefix may use letters, digits, / and - only."},
      {with("prefix", "\"INV\u00C9\""), "A prefix may use letters, digits, / and - only."},
      {with("prefix", "\" INV\""), "A prefix may use letters, digits, / and - only."},
      {with("separator", "\".\""), "A separator may be / or - only."},
      {with("separator", "\"//\""), "A separator may be / or - only."},
      {with("padding", "11"), "Padding runs from 0 to 10 digits."},
      {with("padding", "-1"), "Padding runs from 0 to 10 digits."},
      {with("reset_period", "\"daily\""), never_repeat},
      {with("reset_period", "\"monthly\""), never_repeat},
      {with("reset_period", "\"yearly\""), never_repeat},
      {with("include_fy", "false"), never_repeat},
      {with("doc_type", "\"quotation\""), "There is no such numbering series."},
      {with("next_number", "5"), "The next number cannot go back below 12: those numbers have already been issued."},
      {with("next_number", "0"), "The next number cannot go back below 12: those numbers have already been issued."},
      {with("next_number", "1000000000"), "The next number cannot go above 999999999."},
      {with("next_number", "9223372036854775807"), "The next number cannot go above 999999999."},
      {with("padding", "2.5"),
       "invalid args `update` for command `numbering_update`: invalid type: floating point `2.5`, expected i64 for "
       "field `padding`"},
      {with("include_fy", "\"yes\""),
       "invalid args `update` for command `numbering_update`: invalid type: string \"yes\", expected a boolean for "
       "field `include_fy`"},
      {R"("doc_type":"sales","include_fy":true)",
       "invalid args `update` for command `numbering_update`: missing field `prefix`"},
  };
  // Taken once, after the counter was set to 12. Each refusal is compared with it, so a value
  // saved before a later check failed would show up.
  const std::string before = stored("sales");
  for (const auto& c : cases) {
    EXPECT_EQ(refused("numbering_update", R"({"update":{)" + c.fields + "}}"), c.text) << c.fields;
    EXPECT_EQ(stored("sales"), before) << c.fields;
  }
  // The same rules for the series whose numbers may repeat, except the never-repeat one.
  EXPECT_EQ(
      update(R"("doc_type":"kot","prefix":"","include_fy":false,"separator":"","padding":0,"reset_period":"daily")")
          ["reset_period"],
      "daily");
  // The lower limit includes the stored value itself: 12 has not been issued yet, so saving 12
  // again is accepted.
  EXPECT_EQ(update(with("reset_period", "\"never\"") + ",\"next_number\":12")["next_number"], 12);
  EXPECT_EQ(update(R"("doc_type":"sales","prefix":"INV","include_fy":false,"separator":"/","padding":4,)"
                   R"("reset_period":"never","next_number":999999999)")["next_number"],
            999999999);
  // The limit of 999999999 applies to what can be saved, not to issuing. The series runs on past
  // it to 1000000000.
  EXPECT_EQ(issue("sales").value(), "INV/999999999");
  EXPECT_EQ(issue("sales").value(), "INV/1000000000");
}

TEST_F(NumberingTest, TheValueChecksComeBeforeTheLock) {
  // Throwing while the guard is held makes the guard unwind during an exception, which marks the
  // database as poisoned. From then on a command that needs the lock answers that the database is
  // busy.
  auto poison = [&] {
    auto guard = db().lock();
    throw std::runtime_error("a command ended abnormally");
  };
  EXPECT_THROW(poison(), std::runtime_error);
  ASSERT_TRUE(db().poisoned());
  EXPECT_EQ(refused("numbering_get_all"), "Database is busy");
  EXPECT_EQ(
      refused(
          "numbering_update",
          R"({"update":{"doc_type":"sales","prefix":"INV","include_fy":true,"separator":"/","padding":4,"reset_period":"fy"}})"),
      "Database is busy");
  // This differs from the call above only in its padding of 11. Getting the padding text instead
  // of the busy one shows that the values are checked before the lock is asked for.
  EXPECT_EQ(
      refused(
          "numbering_update",
          R"({"update":{"doc_type":"sales","prefix":"INV","include_fy":true,"separator":"/","padding":11,"reset_period":"fy"}})"),
      "Padding runs from 0 to 10 digits.");
}

TEST_F(NumberingTest, ChangingTheResetPeriodCarriesTheCountOn) {
  // A series in today's period keeps counting under the new rule.
  configure("UPDATE document_series SET next_number = 57 WHERE doc_type = 'sales'");
  EXPECT_TRUE(issue("sales").ok());  // INV/25-26/0057
  auto saved = update(
      R"("doc_type":"sales","prefix":"INV","include_fy":true,"separator":"/","padding":4,"reset_period":"never")");
  EXPECT_EQ(saved["preview"], "INV/25-26/0058");
  // The update also rewrites the key from "25-26" to "all". If the old key stayed, the next issue
  // would take it for a passed period and start again at 1, repeating numbers already given.
  EXPECT_EQ(saved["period_key"], "all");
  EXPECT_EQ(issue("sales").value(), "INV/25-26/0058");
  EXPECT_EQ(issue("sales").value(), "INV/25-26/0059");

  for (int i = 0; i < 4; ++i) EXPECT_TRUE(counter("kot").ok());  // 1..4 today
  saved =
      update(R"("doc_type":"kot","prefix":"","include_fy":false,"separator":"","padding":0,"reset_period":"monthly")");
  EXPECT_EQ(saved["preview"], "5");
  EXPECT_EQ(counter("kot").value(), 5);
  // Changing back within the period keeps counting as well.
  saved =
      update(R"("doc_type":"kot","prefix":"","include_fy":false,"separator":"","padding":0,"reset_period":"daily")");
  EXPECT_EQ(saved["period_key"], "20250714");
  EXPECT_EQ(counter("kot").value(), 6);

  // One whose period has already passed still starts again at 1.
  EXPECT_TRUE(counter("table_order").ok());  // today: 1
  // The stored key is 20250714, and under the old daily rule that period is over. So the count is
  // not carried on, although both days fall in the same month, and the new monthly series starts
  // at 1.
  clock_.at(2025, 7, 15);
  saved = update(
      R"("doc_type":"table_order","prefix":"","include_fy":false,"separator":"","padding":0,"reset_period":"monthly")");
  EXPECT_EQ(saved["preview"], "1");
  EXPECT_EQ(counter("table_order").value(), 1);

  // One never issued keeps its next number, whatever day it is first used.
  saved = update(
      R"("doc_type":"purchase","prefix":"PO","include_fy":true,"separator":"/","padding":4,"reset_period":"never","next_number":7)");
  // The empty key marks a series not used yet and the update leaves it empty. The first issue then
  // adopts the current period without a restart, so the chosen 7 survives.
  EXPECT_EQ(saved["period_key"], "");
  EXPECT_EQ(issue("purchase").value(), "PO/25-26/0007");
}

TEST_F(NumberingTest, ANewPeriodStartsAtOneWhateverNextNumberIsSavedThatDay) {
  EXPECT_TRUE(issue("sales").ok());
  EXPECT_TRUE(issue("sales").ok());  // next 3 in 25-26
  clock_.at(2026, 4, 1, 9, 0);
  // The lower limit is the stored next number, 3, even though the period it belongs to ended the
  // day before.
  EXPECT_EQ(
      refused(
          "numbering_update",
          R"({"update":{"doc_type":"sales","prefix":"INV","include_fy":true,"separator":"/","padding":4,"reset_period":"fy","next_number":2}})"),
      "The next number cannot go back below 3: those numbers have already been issued.");
  auto saved = update(
      R"("doc_type":"sales","prefix":"INV","include_fy":true,"separator":"/","padding":4,"reset_period":"fy","next_number":50)");
  // Saving 50 is accepted, but the row still carries the key of 25-26. The passed period wins over
  // the saved number, so both the preview and the issue give 1.
  EXPECT_EQ(saved["preview"], "INV/26-27/0001");
  EXPECT_EQ(issue("sales").value(), "INV/26-27/0001");
}

TEST_F(NumberingTest, ALongPreviewWarnsButStillIssues) {
  auto saved = update(
      R"("doc_type":"sales","prefix":"INVOICE","include_fy":true,"separator":"/","padding":10,"reset_period":"fy")");
  EXPECT_EQ(saved["preview"], "INVOICE/25-26/0000000001");
  // The number is 24 characters long: 7 for the prefix, 5 for the year, 10 digits and 2
  // separators. The flag only warns; the update is saved and the number is issued all the same.
  EXPECT_EQ(saved["too_long"], true);
  EXPECT_EQ(issue("sales").value(), "INVOICE/25-26/0000000001");
  saved = update(
      R"("doc_type":"sales","prefix":"INVOICE","include_fy":true,"separator":"/","padding":2,"reset_period":"fy")");
  EXPECT_EQ(saved["preview"], "INVOICE/25-26/02");  // exactly 16
  EXPECT_EQ(saved["too_long"], false);
}

TEST_F(NumberingTest, AnUnreadableRowFailsTheList) {
  configure("UPDATE document_series SET padding = 'wide' WHERE doc_type = 'purchase'");
  EXPECT_EQ(refused("numbering_get_all"),
            "A stored row cannot be read: column padding holds text where a whole number belongs");
  // The update treats a row it cannot read as missing, so it cannot be used to mend the padding.
  // The list above instead fails as a whole and names the column.
  EXPECT_EQ(
      refused(
          "numbering_update",
          R"({"update":{"doc_type":"purchase","prefix":"PO","include_fy":true,"separator":"/","padding":4,"reset_period":"fy"}})"),
      "There is no such numbering series.");
}

// ---- dated numbers ------------------------------------------------------------------------------

class DatedNumberTest : public NumberingTest {
 protected:
  // The base set-up has to come first, since it prepares the database these rows go into. The user
  // is needed by the rows that refer to user_id 1, and the purchase has a number of another shape,
  // which the dated lookup must pass over.
  void SetUp() override {
    NumberingTest::SetUp();
    configure(
        "INSERT INTO users (id, username, password_hash, full_name, role) VALUES (1, 'u', 'x', 'U', 'admin');"
        "INSERT INTO purchases (id, purchase_number, user_id) VALUES (1, 'PO/25-26/0001', 1);");
  }
  // Works out a number from the rows already stored, with no counter behind it. Calling it twice
  // gives the same answer until a document with that number is saved.
  std::string next(const DatedNumberTarget& target) {
    auto guard = db().lock();
    return next_dated_number(guard->connection(), target.table, target.column, target.prefix);
  }
  void store_po(const std::string& number) {
    configure("INSERT INTO purchase_orders (po_number, user_id) VALUES ('" + number + "', 1)");
  }
};

TEST_F(DatedNumberTest, TheSequenceFollowsTheNewestNumberOfTheDay) {
  EXPECT_EQ(next(kPurchaseOrderNumbers), "PO-20250714-0001");
  EXPECT_EQ(next(kPurchaseOrderNumbers), "PO-20250714-0001");  // nothing is reserved
  store_po("PO-20250714-0001");
  store_po("PO-20250714-0002");
  EXPECT_EQ(next(kPurchaseOrderNumbers), "PO-20250714-0003");
  // The other kinds and other days count on their own.
  EXPECT_EQ(next(kPurchaseReturnNumbers), "DN-20250714-0001");
  EXPECT_EQ(next(kConvertedPurchaseNumbers), "PUR-20250714-0001");  // PO/25-26/0001 never matches
  clock_.at(2025, 7, 15, 9, 0);
  EXPECT_EQ(next(kPurchaseOrderNumbers), "PO-20250715-0001");
}

TEST_F(DatedNumberTest, WhatTheNewestNumberReadsAs) {
  struct Case {
    const char* newest;
    const char* next;
  };
  // The text after the date is read as a whole number and raised by one; four digits are the least
  // width, so 9999 leads to 10000. Text that does not read as a number to its end, such as "12a"
  // or "0001-x", or one too large to raise, starts the day at 0001.
  for (const Case& c :
       {Case{"PO-20250714-0099", "PO-20250714-0100"}, Case{"PO-20250714-9999", "PO-20250714-10000"},
        Case{"PO-20250714-10000", "PO-20250714-10001"}, Case{"PO-20250714-+5", "PO-20250714-0006"},
        Case{"po-20250714-0007", "PO-20250714-0008"},  // LIKE ignores ASCII case
        Case{"PO-20250714-", "PO-20250714-0001"}, Case{"PO-20250714-12a", "PO-20250714-0001"},
        Case{"PO-20250714-0001-x", "PO-20250714-0001"}, Case{"PO-20250714-9223372036854775807", "PO-20250714-0001"},
        Case{"PO-20250714-99999999999999999999", "PO-20250714-0001"}}) {
    // The table is emptied so that the case's own number is the newest row.
    configure("DELETE FROM purchase_orders");
    store_po(c.newest);
    EXPECT_EQ(next(kPurchaseOrderNumbers), c.next) << c.newest;
  }
}

TEST_F(DatedNumberTest, TheNewestRowDecidesNotTheHighestNumber) {
  store_po("PO-20250714-0005");
  store_po("PO-20250714-0003");
  // The row stored last is 0003, so 0004 follows although 0005 exists. Once that row is deleted,
  // 0005 is the newest and 0006 comes next.
  EXPECT_EQ(next(kPurchaseOrderNumbers), "PO-20250714-0004");
  configure("DELETE FROM purchase_orders WHERE po_number = 'PO-20250714-0003'");
  EXPECT_EQ(next(kPurchaseOrderNumbers), "PO-20250714-0006");
}

TEST_F(DatedNumberTest, TheDateIsTheShopsLocalDate) {
  clock_.at_utc(2025, 7, 14, 19, 0);  // 00:30 on 15 July in the shop
  EXPECT_EQ(next(kPurchaseOrderNumbers), "PO-20250715-0001");
}

TEST_F(DatedNumberTest, OnlyTheKnownTablesAndColumnsAreEverLookedUp) {
  configure(
      "INSERT INTO sales (invoice_number, user_id, subtotal, total, payment_method) VALUES ('INV-20250714-0005', 1, 1, "
      "1, 'cash')");
  auto guard = db().lock();
  auto& conn = guard->connection();
  // A sale numbered 0005 for this day exists, so a real lookup would give 0006. Sales is not among
  // the known targets, so the answer is the first number of the day.
  EXPECT_EQ(next_dated_number(conn, "sales", "invoice_number", "INV"), "INV-20250714-0001");
  // Table and column names cannot be bound as SQL parameters and would have to be written into the
  // statement. A name that is not known is therefore not looked up at all, and the count of users
  // below confirms that the text was not run.
  EXPECT_EQ(next_dated_number(conn, "purchase_orders", "po_number FROM purchase_orders; DROP TABLE users; --", "PO"),
            "PO-20250714-0001");
  // Table and column are accepted as a pair: return_number does not go with purchase orders, so
  // this too falls back to the first number.
  EXPECT_EQ(next_dated_number(conn, "purchase_orders", "return_number", "PO"), "PO-20250714-0001");
  EXPECT_EQ(conn.execAndGet("SELECT COUNT(*) FROM users").getInt(), 1);
}

}  // namespace
}  // namespace ostrivel::testing
