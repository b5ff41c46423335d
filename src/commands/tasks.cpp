/*
 * Keeps the staff's task list: one filtered, sorted query for reading and a single statement for
 * each change. A filter travels from TaskFilters into the numbered parameters of kListTasks, and
 * the rows come back through task_from_row. CreateTask serves both creating and updating, but a
 * missing field means different things in the two: creating fills in a default status and
 * priority, while updating keeps the stored ones.
 */
#include "commands/tasks.hpp"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/VariadicBind.h>

#include "core/log.hpp"
#include "core/rows.hpp"
#include "core/search_text.hpp"

namespace ostrivel::commands {
namespace {

// In progress first, then pending, then the rest; within a status high, medium, the rest;
// then the earliest due date, undated tasks last.
constexpr const char* kListTasks =
    "SELECT t.id, t.title, COALESCE(t.description,''), t.status, t.priority, t.assignee_id, "
    "COALESCE(a.full_name,''), t.due_date, COALESCE(t.created_by,0), COALESCE(c.full_name,''), "
    "t.created_at, t.updated_at "
    "FROM tasks t LEFT JOIN users a ON a.id = t.assignee_id LEFT JOIN users c ON c.id = t.created_by "
    "WHERE (?1 = '%%' OR t.title LIKE ?1 OR t.description LIKE ?1) AND (?2 = '' OR t.status = ?2) "
    "AND (?3 = '' OR t.priority = ?3) AND (?4 = 0 OR t.assignee_id = ?4) "
    "ORDER BY CASE t.status WHEN 'in-progress' THEN 0 WHEN 'pending' THEN 1 ELSE 2 END, "
    "CASE t.priority WHEN 'high' THEN 0 WHEN 'medium' THEN 1 ELSE 2 END, "
    "COALESCE(t.due_date, '9999-12-31')";

// The indexes follow the SELECT list of kListTasks and must move with it. Description, creator and
// both joined names are coalesced in the SQL, so they are read as plain values; assignee_id and
// due_date may still be NULL and are read as optionals.
Task task_from_row(RowReader& row) {
  Task task;
  task.id = row.integer(0);
  task.title = row.text(1);
  task.description = row.text(2);
  task.status = row.text(3);
  task.priority = row.text(4);
  task.assignee_id = row.optional_integer(5);
  task.assignee_name = row.text(6);
  task.due_date = row.optional_text(7);
  task.created_by = row.integer(8);
  task.created_by_name = row.text(9);
  task.created_at = row.text(10);
  task.updated_at = row.text(11);
  return task;
}

}  // namespace

Result<std::vector<Task>> tasks_get_all(DbState& db, std::optional<TaskFilters> filters) {
  // No filters at all is treated as a filter object with nothing set, so both list the whole
  // table.
  const TaskFilters f = filters.value_or(TaskFilters{});
  // A refused search returns here, before the database is touched.
  if (auto refusal = search_refusal(f.search)) return fail(*refusal);
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::vector<Task>> {
    return list_rows_or_empty<Task>(
        log::kTasks, conn, kListTasks,
        [&](SQLite::Statement& query) {
          // An unset filter binds the value its condition treats as a match for all rows: with
          // nothing set the four are "%%", "", "" and 0. A search for "ice" binds "%ice%", which
          // finds the word anywhere in the title or description.
          SQLite::bind(query, "%" + f.search.value_or("") + "%", f.status.value_or(""), f.priority.value_or(""),
                       f.assignee_id.value_or(0));
        },
        task_from_row);
  });
}

Result<std::int64_t> tasks_create(DbState& db, CreateTask data) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::int64_t> {
    SQLite::Statement insert(conn,
                             "INSERT INTO tasks (title, description, status, priority, assignee_id, due_date, "
                             "created_by) VALUES (?1,?2,?3,?4,?5,?6,?7)");
    bind_each(insert, data.title, data.description, data.status.value_or("pending"), data.priority.value_or("medium"),
              data.assignee_id, data.due_date, data.created_by);
    insert.exec();
    return conn.getLastInsertRowid();
  });
}

// Title, description, assignee and due date are overwritten with what was sent. A task stored as
// high with a due date, updated with neither priority nor due date, stays high but loses its date.
Result<Null> tasks_update(DbState& db, std::int64_t id, CreateTask data) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<Null> {
    // A null status or priority keeps the stored one; the creator never changes.
    SQLite::Statement update(conn,
                             "UPDATE tasks SET title = ?1, description = ?2, status = COALESCE(?3, status), "
                             "priority = COALESCE(?4, priority), assignee_id = ?5, due_date = ?6, "
                             "updated_at = datetime('now') WHERE id = ?7");
    // The id comes last because the WHERE clause takes ?7; created_by is left out of the list.
    bind_each(update, data.title, data.description, data.status, data.priority, data.assignee_id, data.due_date, id);
    update.exec();
    return nullptr;
  });
}

Result<Null> tasks_delete(DbState& db, std::int64_t id) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<Null> {
    // The row itself goes, unlike tables and users, where deleting only clears is_active.
    SQLite::Statement remove(conn, "DELETE FROM tasks WHERE id = ?1");
    remove.bind(1, id);
    remove.exec();
    return nullptr;
  });
}

void register_tasks_commands(CommandTable& table) {
  table.add("tasks_get_all", tasks_get_all, {"filters"});
  table.add("tasks_create", tasks_create, {"data"});
  table.add("tasks_update", tasks_update, {"id", "data"});
  table.add("tasks_delete", tasks_delete, {"id"});
}

}  // namespace ostrivel::commands
