// Tasks: defaults on create, what an update keeps and clears, the table's own refusals,
// the filters and the order of urgency.
#include "team_support.hpp"

namespace ostrivel::testing {
namespace {

// Helpers that send json through the task commands, plus one that reads the stored row directly,
// so a test can compare what a command reports with what the table holds.
class TasksTest : public TeamTest {
 protected:
  std::int64_t create(json data) {
    auto id = ok("tasks_create", json{{"data", data}}.dump());
    // A fatal assertion cannot be used in a function that returns a value, so a bad reply is
    // recorded as a failure and -1 is returned in place of an id.
    EXPECT_TRUE(id.is_number_integer()) << id.dump();
    return id.is_number_integer() ? id.get<std::int64_t>() : -1;
  }
  // With no argument this sends "filters": null rather than leaving the key out.
  json list(json filters = nullptr) { return ok("tasks_get_all", json{{"filters", filters}}.dump()); }
  // Titles stay in reply order, so comparing them checks the sorting as well as the filtering.
  std::vector<std::string> titles(json filters = nullptr) {
    std::vector<std::string> out;
    for (const auto& t : list(filters)) out.push_back(t["title"]);
    return out;
  }
  // One task's stored columns as one text, NULL shown as <null>.
  std::string row_of(std::int64_t id) {
    // Joining with || gives NULL as soon as one part is NULL, so the columns that may be empty go
    // through COALESCE. The changing updated_at is last, which lets a test cut it off at the final
    // '|'.
    return scalar_text(
        "SELECT title || '|' || COALESCE(description,'<null>') || '|' || status || '|' || priority || '|' || "
        "COALESCE(assignee_id,'<null>') || '|' || COALESCE(due_date,'<null>') || '|' || "
        "COALESCE(created_by,'<null>') || '|' || updated_at FROM tasks WHERE id = " +
        std::to_string(id));
  }
};

TEST_F(TasksTest, ATitleAloneGetsTheDefaultsAndListsWithEmptyNames) {
  const auto id = create({{"title", "Count the cash"}});
  // The update time differs from run to run, so everything from the last '|' onward is dropped
  // before comparing.
  EXPECT_EQ(row_of(id).substr(0, row_of(id).rfind('|')), "Count the cash|<null>|pending|medium|<null>|<null>|<null>");
  const auto all = ok_ordered("tasks_get_all");
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(keys_of(all[0]), (std::vector<std::string>{"id", "title", "description", "status", "priority",
                                                       "assignee_id", "assignee_name", "due_date", "created_by",
                                                       "created_by_name", "created_at", "updated_at"}));
  const auto task = plain(all[0]);
  // Empty columns are not all reported alike: a missing description becomes "", a missing creator
  // becomes 0, and a missing assignee or due date stays null. The two times cannot be known
  // beforehand, so they are taken from the reply.
  EXPECT_EQ(task, (json{{"id", id},
                        {"title", "Count the cash"},
                        {"description", ""},
                        {"status", "pending"},
                        {"priority", "medium"},
                        {"assignee_id", nullptr},
                        {"assignee_name", ""},
                        {"due_date", nullptr},
                        {"created_by", 0},
                        {"created_by_name", ""},
                        {"created_at", task["created_at"]},
                        {"updated_at", task["updated_at"]}}));
  // Ties the reported creation time to the stored one, which the comparison above leaves open. The
  // query needs no WHERE because the table holds a single task.
  EXPECT_EQ(task["created_at"], scalar_text("SELECT created_at FROM tasks"));
}

TEST_F(TasksTest, NamesAreReadWhenListingWhateverTheUsersState) {
  const auto asha = user_row("asha", "Asha Rao");
  const auto ravi = user_row("ravi", "Ravi K");
  // The two name fields are sent on purpose: the create accepts them, but the names listed later
  // come from the users table.
  const auto id = create({{"title", "Shelf labels"},
                          {"description", "aisle 3"},
                          {"status", "in-progress"},
                          {"priority", "high"},
                          {"assignee_id", ravi},
                          {"due_date", "2025-03-01"},
                          {"created_by", asha},
                          {"assignee_name", "ignored"},
                          {"created_by_name", "ignored"}});
  // Renaming and deactivating the user after the create shows that the name is looked up at
  // listing time, not copied into the task, and that an inactive user is still named.
  exec("UPDATE users SET full_name = 'Ravi Kumar', is_active = 0 WHERE id = " + std::to_string(ravi));
  const auto task = list()[0];
  EXPECT_EQ(task["id"], id);
  EXPECT_EQ(task["description"], "aisle 3");
  EXPECT_EQ(task["assignee_id"], ravi);
  EXPECT_EQ(task["assignee_name"], "Ravi Kumar");
  EXPECT_EQ(task["due_date"], "2025-03-01");
  EXPECT_EQ(task["created_by"], asha);
  EXPECT_EQ(task["created_by_name"], "Asha Rao");
}

TEST_F(TasksTest, AnUpdateKeepsANullStatusOrPriorityClearsTheRestAndNeverTheCreator) {
  const auto asha = user_row("asha", "Asha Rao");
  const auto id = create({{"title", "Old"},
                          {"description", "d"},
                          {"status", "in-progress"},
                          {"priority", "high"},
                          {"assignee_id", asha},
                          {"due_date", "2025-01-05"},
                          {"created_by", asha}});
  // Stored times have a resolution of one second, so an update within the second of the create
  // could look as if it had not touched updated_at. An old value makes the change certain to show.
  exec("UPDATE tasks SET updated_at = '2000-01-01 00:00:00'");
  // Status is null, priority is left out, and the creator is 99, a user that does not exist. No
  // foreign key error follows because an update does not write created_by.
  EXPECT_EQ(ok("tasks_update",
               json{{"id", id}, {"data", {{"title", "New"}, {"status", nullptr}, {"created_by", 99}}}}.dump()),
            nullptr);
  const std::string row = row_of(id);
  // Status and priority keep in-progress and high. Description, assignee and due date were left
  // out and are now NULL, so a caller must send them again to keep them.
  EXPECT_EQ(row.substr(0, row.rfind('|')), "New|<null>|in-progress|high|<null>|<null>|" + std::to_string(asha));
  EXPECT_NE(row.substr(row.rfind('|') + 1), "2000-01-01 00:00:00");

  ok("tasks_update",
     json{{"id", id}, {"data", {{"title", "New"}, {"status", "completed"}, {"priority", "low"}}}}.dump());
  EXPECT_EQ(list()[0]["status"], "completed");
  EXPECT_EQ(list()[0]["priority"], "low");
}

TEST_F(TasksTest, TheTableRefusesBadValuesAndNothingChanges) {
  const auto asha = user_row("asha", "Asha Rao");
  const auto id = create({{"title", "Keep me"}, {"assignee_id", asha}});
  // The snapshot includes updated_at, so a refused update that changed nothing but the time would
  // be noticed too.
  const std::string before = row_of(id);
  const std::string check_priority = "CHECK constraint failed: priority IN ('low','medium','high')";
  const std::string check_status = "CHECK constraint failed: status IN ('pending','in-progress','completed')";
  const std::string foreign_key = "FOREIGN KEY constraint failed";
  struct Case {
    const char* command;
    json data;
    std::string error;
  } cases[] = {
      {"tasks_create", {{"title", "x"}, {"priority", "urgent"}}, check_priority},
      {"tasks_create", {{"title", "x"}, {"status", "done"}}, check_status},
      {"tasks_create", {{"title", "x"}, {"assignee_id", 99}}, foreign_key},
      {"tasks_create", {{"title", "x"}, {"created_by", 99}}, foreign_key},
      {"tasks_update", {{"title", "x"}, {"priority", "urgent"}}, check_priority},
      {"tasks_update", {{"title", "x"}, {"status", "done"}}, check_status},
      {"tasks_update", {{"title", "x"}, {"assignee_id", 99}}, foreign_key},
  };
  for (const auto& c : cases) {
    json args = {{"data", c.data}};
    // The id sits beside data, not inside it, and just the update takes one. It names the existing
    // task, so the refusal comes from the bad value and not from a missing row.
    if (std::string(c.command) == "tasks_update") args["id"] = id;
    EXPECT_EQ(refused(c.command, args.dump()), c.error) << c.data.dump();
    // The count catches a create that slipped through, and the row comparison below catches a
    // partly applied update.
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM tasks"), 1);
    EXPECT_EQ(row_of(id), before);
  }
}

TEST_F(TasksTest, ArgumentsOfTheWrongShapeAreRefusedBeforeAnythingRuns) {
  // The wording depends on where the fault sits: a wrong type inside data names the field at the
  // end, while a wrong type for the argument itself, such as id or filters, has no field to name.
  struct Case {
    const char* command;
    const char* args;
    const char* error;
  } cases[] = {
      {"tasks_create", R"({"data":{"description":"no title"}})",
       "invalid args `data` for command `tasks_create`: missing field `title`"},
      {"tasks_create", R"({"data":{"title":"t","assignee_id":"3"}})",
       "invalid args `data` for command `tasks_create`: invalid type: string \"3\", expected i64 for field "
       "`assignee_id`"},
      {"tasks_create", R"({"data":{"title":"t","assignee_id":3.5}})",
       "invalid args `data` for command `tasks_create`: invalid type: floating point `3.5`, expected i64 for "
       "field `assignee_id`"},
      {"tasks_update", R"({"id":"1","data":{"title":"t"}})",
       "invalid args `id` for command `tasks_update`: invalid type: string \"1\", expected i64"},
      {"tasks_delete", R"({})",
       "invalid args `id` for command `tasks_delete`: command tasks_delete missing required key id"},
      {"tasks_get_all", R"({"filters":"open"})",
       "invalid args `filters` for command `tasks_get_all`: invalid type: string \"open\", expected struct "
       "TaskFilters"},
      {"tasks_get_all", R"({"filters":7})",
       "invalid args `filters` for command `tasks_get_all`: invalid type: integer `7`, expected struct "
       "TaskFilters"},
  };
  for (const auto& c : cases) EXPECT_EQ(refused(c.command, c.args), c.error) << c.args;
  // The malformed creates stored nothing, and the table was empty from the start because this test
  // adds no task of its own.
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM tasks"), 0);
}

TEST_F(TasksTest, UpdatingOrDeletingAMissingTaskSucceedsWithoutChange) {
  const auto id = create({{"title", "Stay"}});
  // The reply is null, just as when a row matches, so a caller cannot learn from it that task 999
  // does not exist.
  EXPECT_EQ(ok("tasks_update", R"({"id":999,"data":{"title":"x"}})"), nullptr);
  EXPECT_EQ(ok("tasks_delete", R"({"id":999})"), nullptr);
  EXPECT_EQ(titles(), std::vector<std::string>{"Stay"});
  EXPECT_EQ(ok("tasks_delete", json{{"id", id}}.dump()), nullptr);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM tasks"), 0);
}

TEST_F(TasksTest, FiltersSearchTitlesAndDescriptionsByTheEnginesLike) {
  // The four tasks differ in priority, status, assignee and where the searched text sits, so each
  // filter below selects a different, predictable part of them.
  const auto asha = user_row("asha", "Asha Rao");
  create({{"title", "INVOICE run"}, {"priority", "high"}});
  create({{"title", "Call supplier"}, {"description", "about the Inv totals"}, {"assignee_id", asha}});
  create({{"title", "abc shelf"}, {"status", "completed"}, {"priority", "low"}});
  create({{"title", "Mop"}, {"description", "Ünï floor"}});
  using Titles = std::vector<std::string>;
  // Null, an empty object, empty strings and assignee 0 all mean no restriction. Search text keeps
  // LIKE's wildcards: "a_c" finds "abc shelf" and "%" finds everything. "inv" matches a title in
  // one task and a description in another, and adding priority high leaves just the first, since
  // filters must all hold.
  struct Case {
    json filters;
    Titles expected;
  } cases[] = {
      {nullptr, {"INVOICE run", "Call supplier", "Mop", "abc shelf"}},
      {json::object(), {"INVOICE run", "Call supplier", "Mop", "abc shelf"}},
      {{{"search", ""}, {"status", ""}, {"priority", ""}, {"assignee_id", 0}},
       {"INVOICE run", "Call supplier", "Mop", "abc shelf"}},
      {{{"search", "inv"}}, {"INVOICE run", "Call supplier"}},
      {{{"search", "a_c"}}, {"abc shelf"}},
      {{{"search", "%"}}, {"INVOICE run", "Call supplier", "Mop", "abc shelf"}},
      // LIKE folds A to Z only.
      {{{"search", "ünï"}}, {}},
      {{{"status", "completed"}}, {"abc shelf"}},
      {{{"priority", "medium"}}, {"Call supplier", "Mop"}},
      {{{"assignee_id", asha}}, {"Call supplier"}},
      {{{"search", "inv"}, {"priority", "high"}}, {"INVOICE run"}},
  };
  // The expected lists follow the order of urgency, so the completed "abc shelf" comes last
  // wherever it appears with others.
  for (const auto& c : cases) EXPECT_EQ(titles(c.filters), c.expected) << c.filters.dump();
}

TEST_F(TasksTest, TasksComeInProgressFirstThenByPriorityThenByDueDate) {
  // High priority and an early date would put this task near the top if status were not compared
  // first; being completed, it must come last.
  create({{"title", "done high"}, {"status", "completed"}, {"priority", "high"}, {"due_date", "2024-01-01"}});
  // SQLite sorts NULL before other values by default, but a task without a due date is expected
  // after the dated ones of its priority.
  create({{"title", "pending high undated"}, {"priority", "high"}});
  create({{"title", "pending high feb"}, {"priority", "high"}, {"due_date", "2025-02-01"}});
  // Its date is ten years before that of the medium task, yet it is listed after it, because dates
  // are compared only within the same status and priority.
  create({{"title", "pending low"}, {"priority", "low"}, {"due_date", "2020-01-01"}});
  // Created after the February task but due earlier, so creation order alone would give the wrong
  // result.
  create({{"title", "pending high jan"}, {"priority", "high"}, {"due_date", "2025-01-05"}});
  create({{"title", "in progress low"}, {"status", "in-progress"}, {"priority", "low"}});
  create({{"title", "pending medium"}, {"due_date", "2030-01-01"}});
  EXPECT_EQ(titles(), (std::vector<std::string>{"in progress low", "pending high jan", "pending high feb",
                                                "pending high undated", "pending medium", "pending low", "done high"}));
}

TEST_F(TasksTest, ARowThatCannotBeReadFailsTheList) {
  create({{"title", "fine"}});
  const auto bad = create({{"title", "broken"}});
  // Casting a blob to TEXT keeps its bytes unchanged. The byte ff cannot occur in UTF-8, so the
  // column holds a value of type text that still cannot be decoded.
  exec("UPDATE tasks SET title = CAST(x'ff' AS TEXT) WHERE id = " + std::to_string(bad));
  // The readable task is not returned either: the error names the column and replaces the whole
  // list.
  EXPECT_EQ(refused("tasks_get_all"), "A stored row cannot be read: column title holds text that is not UTF-8");
}

}  // namespace
}  // namespace ostrivel::testing
