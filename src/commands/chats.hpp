#pragma once
// Staff chat: one-to-one messages between users, with unread counts and who is signed in.
// The caller is named by the page (`currentUserId`); nothing is pushed, screens ask again.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/command_table.hpp"

namespace ostrivel::commands {

inline constexpr const char* kEmptyMessage = "Message cannot be empty";

struct SendMessage {
  static constexpr const char* record_name = "SendMessage";
  std::int64_t sender_id = 0;
  std::int64_t recipient_id = 0;
  std::string message;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("sender_id", s.sender_id);
    v("recipient_id", s.recipient_id);
    v("message", s.message);
  }
};

// Someone the caller can write to, with the state of their conversation.
struct ChatUser {
  static constexpr const char* record_name = "ChatUser";
  std::int64_t id = 0;
  std::string name;
  std::string username;
  std::string avatar;
  bool is_online = false;
  std::string last_message;
  std::string last_message_time;
  std::int64_t unread_count = 0;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("id", s.id);
    v("name", s.name);
    v("username", s.username);
    v("avatar", s.avatar);
    v("is_online", s.is_online);
    v("last_message", s.last_message);
    v("last_message_time", s.last_message_time);
    v("unread_count", s.unread_count);
  }
};

struct ChatMessage {
  static constexpr const char* record_name = "ChatMessage";
  std::int64_t id = 0;
  std::int64_t sender_id = 0;
  std::string sender_name;
  std::string message;
  std::string timestamp;
  bool is_read = false;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("id", s.id);
    v("sender_id", s.sender_id);
    v("sender_name", s.sender_name);
    v("message", s.message);
    v("timestamp", s.timestamp);
    v("is_read", s.is_read);
  }
};

// The initials of a full name: the first character of each of its first two words
// (words split at Unicode white space), upper-cased by the full Unicode mapping.
std::string avatar_initials(std::string_view full_name);

Result<std::vector<ChatUser>> chats_get_users(DbState& db, std::optional<std::int64_t> current_user_id);
Result<std::vector<ChatMessage>> chats_get_messages(DbState& db, std::int64_t user_id,
                                                    std::optional<std::int64_t> current_user_id);
Result<std::int64_t> chats_send_message(DbState& db, SendMessage data);
Result<Null> chats_mark_read(DbState& db, std::int64_t user_id, std::optional<std::int64_t> current_user_id);

void register_chats_commands(CommandTable& table);

}  // namespace ostrivel::commands
