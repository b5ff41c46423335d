#pragma once
// Tasks the staff keep for each other: a title, a status, a priority, an optional assignee
// and due date, and who created it; listed most urgent first.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/command_table.hpp"

namespace ostrivel::commands {

// What the tasks page sends to create or edit a task.
struct CreateTask {
  static constexpr const char* record_name = "CreateTask";
  std::string title;
  std::optional<std::string> description;
  std::optional<std::string> status;  // none: "pending" on create, the stored one on update
  std::optional<std::string> priority;  // none: "medium" on create, the stored one on update
  std::optional<std::int64_t> assignee_id;
  std::optional<std::string> due_date;
  std::optional<std::int64_t> created_by;  // read on create only
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("title", s.title);
    v("description", s.description);
    v("status", s.status);
    v("priority", s.priority);
    v("assignee_id", s.assignee_id);
    v("due_date", s.due_date);
    v("created_by", s.created_by);
  }
};

struct TaskFilters {
  static constexpr const char* record_name = "TaskFilters";
  std::optional<std::string> search;
  std::optional<std::string> status;
  std::optional<std::string> priority;
  std::optional<std::int64_t> assignee_id;  // 0 is no filter
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("search", s.search);
    v("status", s.status);
    v("priority", s.priority);
    v("assignee_id", s.assignee_id);
  }
};

struct Task {
  static constexpr const char* record_name = "Task";
  std::int64_t id = 0;
  std::string title;
  std::string description;
  std::string status;
  std::string priority;
  std::optional<std::int64_t> assignee_id;
  std::string assignee_name;
  std::optional<std::string> due_date;
  std::int64_t created_by = 0;
  std::string created_by_name;
  std::string created_at;
  std::string updated_at;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("id", s.id);
    v("title", s.title);
    v("description", s.description);
    v("status", s.status);
    v("priority", s.priority);
    v("assignee_id", s.assignee_id);
    v("assignee_name", s.assignee_name);
    v("due_date", s.due_date);
    v("created_by", s.created_by);
    v("created_by_name", s.created_by_name);
    v("created_at", s.created_at);
    v("updated_at", s.updated_at);
  }
};

Result<std::vector<Task>> tasks_get_all(DbState& db, std::optional<TaskFilters> filters);
Result<std::int64_t> tasks_create(DbState& db, CreateTask data);
Result<Null> tasks_update(DbState& db, std::int64_t id, CreateTask data);
Result<Null> tasks_delete(DbState& db, std::int64_t id);

void register_tasks_commands(CommandTable& table);

}  // namespace ostrivel::commands
