/*
 * Serves one-to-one chat from chat_messages: a list of people with the state of each conversation,
 * the messages of one pair, sending, and marking as read. The caller's id is an argument of each
 * listing, and an absent one becomes 0. Fetching a conversation leaves its unread flags alone;
 * they change only through chats_mark_read, after which the next user list shows the lower count.
 * Who is online comes from the sessions table, compared with the time given by utc_text.
 */
#include "commands/chats.hpp"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/VariadicBind.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "commands/auth.hpp"
#include "core/log.hpp"
#include "core/rows.hpp"
#include "core/text.hpp"

namespace ostrivel::commands {
namespace {

// The latest message of the conversation between u and the caller (?1), either way round;
// within one second the later row wins.
std::string latest_of_pair(const char* column) {
  // The column name is pasted into the SQL, so it must be a fixed name from the code and not
  // outside text. The subquery refers to u.id, so it works only inside a query that calls the
  // users table u. Because every use has the same ordering, the message and its time come from the
  // same row.
  return std::string("(SELECT m.") + column +
         " FROM chat_messages m WHERE (m.sender_id = u.id AND m.recipient_id = ?1) "
         "OR (m.sender_id = ?1 AND m.recipient_id = u.id) ORDER BY m.created_at DESC, m.id DESC LIMIT 1)";
}

// Every other active user (?1 the caller), with the last message, the unread count and
// the number of live sessions (?2 the current UTC time).
const std::string& chat_users_sql() {
  // Built once, on the first call, and then reused. COALESCE turns the missing message of a pair
  // that has never written into empty text, and datetime() brings both expiry and current time to
  // one format before they are compared.
  static const std::string sql =
      "SELECT u.id, u.full_name, u.username, COALESCE(" + latest_of_pair("message") + ", ''), COALESCE(" +
      latest_of_pair("created_at") +
      ", ''), "
      "(SELECT COUNT(*) FROM chat_messages m WHERE m.sender_id = u.id AND m.recipient_id = ?1 AND m.is_read = 0), "
      "(SELECT COUNT(*) FROM sessions s WHERE s.user_id = u.id AND s.is_active = 1 "
      "AND datetime(s.expires_at) > datetime(?2)) "
      "FROM users u WHERE u.is_active = 1 AND u.id != ?1 ORDER BY u.full_name";
  return sql;
}

// The left join keeps messages whose sender no longer has a user row, with an empty name. The pair
// condition is symmetric, so swapping ?1 and ?2 gives the same conversation.
constexpr const char* kConversation =
    "SELECT m.id, m.sender_id, COALESCE(u.full_name,''), m.message, m.created_at, m.is_read "
    "FROM chat_messages m LEFT JOIN users u ON u.id = m.sender_id "
    "WHERE (m.sender_id = ?1 AND m.recipient_id = ?2) OR (m.sender_id = ?2 AND m.recipient_id = ?1) "
    "ORDER BY m.created_at ASC, m.id ASC";

}  // namespace

std::string avatar_initials(std::string_view full_name) {
  std::string firsts;
  int words = 0;
  bool in_word = false;
  // Stops as soon as the second word has given its character: " asha  rao devi" collects "a" and
  // "r" and ends as "AR", a single word gives one initial, and an empty name gives none.
  for (std::size_t i = 0; i < full_name.size() && words < 2;) {
    std::size_t length = 0;
    const char32_t c = text::detail::decode_at(full_name, i, length);
    if (text::is_unicode_space(c)) {
      in_word = false;
    } else if (!in_word) {
      in_word = true;
      ++words;
      // Copies all the bytes of the character, so a multi-byte letter is not cut in half.
      firsts.append(full_name.substr(i, length));
    }
    i += length;
  }
  // Full case mapping, in which one character may become several (ß gives SS).
  icu::UnicodeString upper = icu::UnicodeString::fromUTF8(firsts);
  // The root locale keeps the result independent of the machine's language; under Turkish rules
  // "i" would become a dotted capital.
  upper.toUpper(icu::Locale::getRoot());
  std::string out;
  upper.toUTF8String(out);
  return out;
}

Result<std::vector<ChatUser>> chats_get_users(DbState& db, std::optional<std::int64_t> current_user_id) {
  const std::int64_t caller = current_user_id.value_or(0);
  const std::string now = utc_text();
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::vector<ChatUser>> {
    // The pointer from c_str() stays valid because the string behind it is static.
    return list_rows_or_empty<ChatUser>(
        log::kChats, conn, chat_users_sql().c_str(),
        [&](SQLite::Statement& query) { SQLite::bind(query, caller, now); },
        [](RowReader& row) {
          ChatUser user;
          user.id = row.integer(0);
          user.name = row.text(1);
          user.username = row.text(2);
          // Derived from the name, so it must follow the line that reads it.
          user.avatar = avatar_initials(user.name);
          user.last_message = row.text(3);
          user.last_message_time = row.text(4);
          user.unread_count = row.integer(5);
          user.is_online = row.integer(6) > 0;
          return user;
        });
  });
}

Result<std::vector<ChatMessage>> chats_get_messages(DbState& db, std::int64_t user_id,
                                                    std::optional<std::int64_t> current_user_id) {
  const std::int64_t caller = current_user_id.value_or(0);
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::vector<ChatMessage>> {
    return list_rows_or_empty<ChatMessage>(
        log::kChats, conn, kConversation, [&](SQLite::Statement& query) { SQLite::bind(query, user_id, caller); },
        [](RowReader& row) {
          ChatMessage message;
          message.id = row.integer(0);
          message.sender_id = row.integer(1);
          message.sender_name = row.text(2);
          message.message = row.text(3);
          message.timestamp = row.text(4);
          message.is_read = row.flag(5);
          return message;
        });
  });
}

Result<std::int64_t> chats_send_message(DbState& db, SendMessage data) {
  // The trimmed text is what gets stored, so "  hi " is saved as "hi", and a message of blanks
  // alone is refused before the database is used.
  const std::string message = text::trim(data.message);
  if (message.empty()) return fail(kEmptyMessage);
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::int64_t> {
    SQLite::Statement insert(conn, "INSERT INTO chat_messages (sender_id, recipient_id, message) VALUES (?1,?2,?3)");
    SQLite::bind(insert, data.sender_id, data.recipient_id, message);
    insert.exec();
    // The row id belongs to this connection's latest insert, so it must be read before another
    // insert runs on it.
    return conn.getLastInsertRowid();
  });
}

Result<Null> chats_mark_read(DbState& db, std::int64_t user_id, std::optional<std::int64_t> current_user_id) {
  const std::int64_t caller = current_user_id.value_or(0);
  return db.with_connection([&](SQLite::Database& conn) -> Result<Null> {
    // Only what the other person sent to the caller.
    SQLite::Statement update(conn, "UPDATE chat_messages SET is_read = 1 WHERE sender_id = ?1 AND recipient_id = ?2");
    // The order matters here, unlike in the conversation query: swapped ids would mark the
    // caller's own messages as read on the other person's behalf.
    SQLite::bind(update, user_id, caller);
    // Matching no row is not an error, so marking an already read conversation again succeeds.
    update.exec();
    return nullptr;
  });
}

void register_chats_commands(CommandTable& table) {
  table.add("chats_get_users", chats_get_users, {"currentUserId"});
  table.add("chats_get_messages", chats_get_messages, {"userId", "currentUserId"});
  table.add("chats_send_message", chats_send_message, {"data"});
  table.add("chats_mark_read", chats_mark_read, {"userId", "currentUserId"});
}

}  // namespace ostrivel::commands
