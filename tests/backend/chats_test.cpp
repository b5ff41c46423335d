// Staff chat: who the caller can write to with their initials, last message, unread count
// and online state; conversations in both directions; sending and marking read.
#include "clock_and_log.hpp"
#include "team_support.hpp"

namespace ostrivel::testing {
namespace {

// Plays out staff chats between users placed in the table and looks at them from each side.
// Messages go in through chats_send_message and come back either as a conversation or summed up in
// the caller's list of people, which holds the last message, the unread count and the online
// state. The unread count belongs to a direction: it covers what the other person sent to the
// caller and falls when the caller marks that conversation read. The online state comes from the
// sessions table, measured against the clock.
class ChatsTest : public TeamTest {
 protected:
  // Without a caller, currentUserId is sent as null and the list covers every active user.
  json people(std::optional<std::int64_t> caller) {
    return ok("chats_get_users", json{{"currentUserId", caller ? json(*caller) : json(nullptr)}}.dump());
  }
  // The caller comes first here, while conversation and mark_read take the other person first.
  // Someone who is not listed gives null, whose fields are null too, so the comparison fails
  // instead of the test crashing.
  json entry(std::int64_t caller, std::int64_t other) {
    for (const auto& p : people(caller))
      if (p["id"] == other) return p;
    return nullptr;
  }
  // Gives the id of the stored message, or -1 when the reply is no whole number. Messages that
  // should be refused are sent directly in the tests.
  std::int64_t send(std::int64_t from, std::int64_t to, const std::string& text) {
    auto id =
        ok("chats_send_message", json{{"data", {{"sender_id", from}, {"recipient_id", to}, {"message", text}}}}.dump());
    return id.is_number_integer() ? id.get<std::int64_t>() : -1;
  }
  // The arguments are the other person and then the caller. The messages are the same either way
  // round.
  json conversation(std::int64_t other, std::int64_t caller) {
    return ok("chats_get_messages", json{{"userId", other}, {"currentUserId", caller}}.dump());
  }
  // Marks what other has sent to caller. Swapping the two ids is still accepted but clears the
  // opposite direction.
  void mark_read(std::int64_t other, std::int64_t caller) {
    EXPECT_EQ(ok("chats_mark_read", json{{"userId", other}, {"currentUserId", caller}}.dump()), nullptr);
  }
};

TEST_F(ChatsTest, EveryOtherActiveUserIsListedByFullNameWithNothingYet) {
  // The users are created in an order that differs from the names, so the expected Arun, Bala,
  // zara cannot come from the ids.
  const auto me = user_row("me", "Meena");
  const auto z = user_row("z", "zara");
  const auto b = user_row("b", "Bala");
  // Inactive, and by name this user would head the list, so a missing check on activity would show
  // at once.
  user_row("gone", "Anand", false);
  const auto a = user_row("a", "Arun");
  const auto list = ok_ordered("chats_get_users", json{{"currentUserId", me}}.dump());
  // Five users exist; the caller and the inactive one are left out.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(keys_of(list[0]), (std::vector<std::string>{"id", "name", "username", "avatar", "is_online", "last_message",
                                                        "last_message_time", "unread_count"}));
  // Byte order: capitals before small letters.
  EXPECT_EQ(plain(list), (json{{{"id", a},
                                {"name", "Arun"},
                                {"username", "a"},
                                {"avatar", "A"},
                                {"is_online", false},
                                {"last_message", ""},
                                {"last_message_time", ""},
                                {"unread_count", 0}},
                               {{"id", b},
                                {"name", "Bala"},
                                {"username", "b"},
                                {"avatar", "B"},
                                {"is_online", false},
                                {"last_message", ""},
                                {"last_message_time", ""},
                                {"unread_count", 0}},
                               {{"id", z},
                                {"name", "zara"},
                                {"username", "z"},
                                {"avatar", "Z"},
                                {"is_online", false},
                                {"last_message", ""},
                                {"last_message_time", ""},
                                {"unread_count", 0}}}));
  // Without a caller everybody active is listed, with nothing to show.
  const auto everyone = people(std::nullopt);
  // The fourth is Meena, who was the caller before and now counts like anyone else.
  ASSERT_EQ(everyone.size(), 4u);
  // The message gives the pair something to show. Without a caller there is no pair, so the text
  // and the count must stay empty.
  send(a, me, "hello");
  for (const auto& p : people(std::nullopt)) {
    EXPECT_EQ(p["last_message"], "");
    EXPECT_EQ(p["unread_count"], 0);
  }
}

TEST_F(ChatsTest, InitialsTakeTheFirstCharacterOfTwoWordsInUpperCase) {
  struct Case {
    const char* name;
    const char* avatar;
  } cases[] = {
      {"front desk team", "FD"},
      {"admin", "A"},
      {"   spaced    out   ", "SO"},
      {"\u00e9lan vital", "\u00c9V"},
      {"\u00dfeta gamma", "SSG"},
      {"tab\tsplit", "TS"},
      {"\u00a0no\u3000break\u2003spaces", "NB"},
      {"\U0001F600 smile", "\U0001F600S"},
      {"\u0905\u092E\u093F\u0924 \u0936\u0930\u094D\u092E\u093E", "\u0905\u0936"},
      {"", ""},
      {" \n\t ", ""},
  };
  const auto me = user_row("me", "Caller");
  int n = 0;
  for (const auto& c : cases) {
    // The counter keeps the user names distinct, while the full name under test may be empty or
    // blank.
    const auto id = user_row("u" + std::to_string(++n), c.name);
    EXPECT_EQ(entry(me, id)["avatar"], c.avatar) << c.name;
  }
}

TEST_F(ChatsTest, MessagesAreTrimmedAndAnEmptyOneIsRefusedUnstored) {
  const auto a = user_row("a", "Arun");
  const auto b = user_row("b", "Bala");
  struct Case {
    const char* sent;
    const char* stored;
  } stored[] = {
      {"  hi there \n", "hi there"},
      {"\u3000 two\nlines \u00a0", "two\nlines"},
      {"x", "x"},
  };
  // White space is removed at both ends only, including the ideographic and the no-break space.
  // The line break inside "two\nlines" stays.
  for (const auto& c : stored) {
    const auto id = send(a, b, c.sent);
    EXPECT_EQ(scalar_text("SELECT message FROM chat_messages WHERE id = " + std::to_string(id)), c.stored);
  }
  // The last of these holds a line separator and a no-break space, so a check for ASCII blanks
  // alone would let it through.
  for (const char* blank : {"", "   ", " \n\r\t ", "\u2028\u00a0"}) {
    EXPECT_EQ(refused("chats_send_message",
                      json{{"data", {{"sender_id", a}, {"recipient_id", b}, {"message", blank}}}}.dump()),
              "Message cannot be empty");
  }
  EXPECT_EQ(refused("chats_send_message",
                    json{{"data", {{"sender_id", a}, {"recipient_id", 999}, {"message", "hi"}}}}.dump()),
            "FOREIGN KEY constraint failed");
  EXPECT_EQ(refused("chats_send_message", R"({"data":{"sender_id":1,"recipient_id":2,"message":5}})"),
            "invalid args `data` for command `chats_send_message`: invalid type: integer `5`, expected a string "
            "for field `message`");
  EXPECT_EQ(refused("chats_send_message", R"({"data":{"sender_id":1,"message":"hi"}})"),
            "invalid args `data` for command `chats_send_message`: missing field `recipient_id`");
  // The three are the messages stored at the start, so none of the refused ones left a row.
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM chat_messages"), 3);
  // A message to oneself is stored like any other.
  EXPECT_GT(send(a, a, "note to self"), 0);
}

TEST_F(ChatsTest, AConversationHoldsBothDirectionsOldestFirstWithSenderNames) {
  const auto a = user_row("a", "Arun");
  const auto b = user_row("b", "Bala");
  const auto c = user_row("c", "Chitra");
  const auto m1 = send(a, b, "one");
  // Shares only the recipient with the pair under test, so it must not turn up in their
  // conversation.
  send(c, b, "elsewhere");
  const auto m2 = send(b, a, "two");
  const auto m3 = send(a, b, "three");
  // The times are set by hand to part them from the order of sending. The message sent last
  // becomes the oldest and the other two share one second, so the expected order m3, m1, m2 shows
  // sorting by time first and by id within a tie.
  exec("UPDATE chat_messages SET created_at = '2025-01-01 10:00:00' WHERE id = " + std::to_string(m3));
  exec("UPDATE chat_messages SET created_at = '2025-01-01 10:05:00' WHERE id = " + std::to_string(m1));
  exec("UPDATE chat_messages SET created_at = '2025-01-01 10:05:00' WHERE id = " + std::to_string(m2));
  const auto messages = ok_ordered("chats_get_messages", json{{"userId", a}, {"currentUserId", b}}.dump());
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(keys_of(messages[0]),
            (std::vector<std::string>{"id", "sender_id", "sender_name", "message", "timestamp", "is_read"}));
  EXPECT_EQ(plain(messages[0]), (json{{"id", m3},
                                      {"sender_id", a},
                                      {"sender_name", "Arun"},
                                      {"message", "three"},
                                      {"timestamp", "2025-01-01 10:00:00"},
                                      {"is_read", false}}));
  EXPECT_EQ(messages[1]["id"], m1);
  EXPECT_EQ(messages[2]["id"], m2);
  EXPECT_EQ(messages[2]["sender_name"], "Bala");
  // The same list from the other side; reading marks nothing.
  EXPECT_EQ(conversation(b, a).size(), 3u);
  // The conversation has been fetched from both sides by now, and every message is still unread.
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM chat_messages WHERE is_read = 1"), 0);
  // The last message of the pair is the latest, the later row within one second.
  const auto e = entry(b, a);
  EXPECT_EQ(e["last_message"], "two");
  EXPECT_EQ(e["last_message_time"], "2025-01-01 10:05:00");
}

TEST_F(ChatsTest, MarkingReadTouchesOnlyWhatTheOtherPersonSentToTheCaller) {
  const auto a = user_row("a", "Arun");
  const auto b = user_row("b", "Bala");
  const auto c = user_row("c", "Chitra");
  // Bala now has two unread messages from Arun and one from Chitra, and Arun has one from Bala.
  // Each count is kept per sender.
  send(a, b, "1");
  send(a, b, "2");
  send(c, b, "from c");
  send(b, a, "reply");
  EXPECT_EQ(entry(b, a)["unread_count"], 2);
  EXPECT_EQ(entry(b, c)["unread_count"], 1);
  EXPECT_EQ(entry(a, b)["unread_count"], 1);

  // Bala is the caller, so only the two messages from Arun to Bala are marked.
  mark_read(a, b);
  EXPECT_EQ(entry(b, a)["unread_count"], 0);
  EXPECT_EQ(entry(b, c)["unread_count"], 1);
  // B's own message to A keeps its flag until A reads it.
  EXPECT_EQ(entry(a, b)["unread_count"], 1);
  // The conversation runs "1", "2", "reply", so its last message is Bala's own and its first is
  // one that Bala has just read.
  EXPECT_EQ(conversation(a, b).back()["is_read"], false);
  EXPECT_EQ(conversation(a, b).front()["is_read"], true);
  mark_read(b, a);
  EXPECT_EQ(entry(a, b)["unread_count"], 0);
  // Nothing to mark, or no caller: still success.
  mark_read(c, a);
  // Here currentUserId is left out altogether, not sent as null.
  EXPECT_EQ(ok("chats_mark_read", json{{"userId", a}}.dump()), nullptr);
}

TEST_F(ChatsTest, AUserIsOnlineWhileOneOfTheirSessionsIsActiveAndUnexpired) {
  PinnedClock clock;
  clock.at_utc(2025, 6, 1, 12, 0);
  const auto me = user_row("me", "Caller");
  // A session counts only if the same row is both active and unexpired. In "expired and signed
  // out" one row is active but over and the other still runs but is switched off, so testing the
  // two conditions on different rows would wrongly give online. The plain expired case ended one
  // second before noon.
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, int>> sessions;  // expires_at, is_active
    bool online;
  } cases[] = {
      {"live", {{"2025-06-02 00:00:00", 1}}, true},
      {"two live", {{"2025-06-01 12:30:00", 1}, {"2025-06-01 23:00:00", 1}}, true},
      {"signed out", {{"2025-06-02 00:00:00", 0}}, false},
      {"expired", {{"2025-06-01 11:59:59", 1}}, false},
      {"expired and signed out", {{"2025-06-01 11:00:00", 1}, {"2025-06-03 00:00:00", 0}}, false},
      {"never", {}, false},
  };
  int n = 0;
  std::vector<std::int64_t> ids;
  for (const auto& c : cases) {
    const auto id = user_row("u" + std::to_string(++n), c.name);
    ids.push_back(id);
    // Numbers the sessions of one user, so that two of them get different tokens.
    int t = 0;
    for (const auto& [expires, active] : c.sessions)
      insert("INSERT INTO sessions (user_id, token, expires_at, is_active) VALUES (?1, ?2, ?3, ?4)",
             {std::to_string(id), std::to_string(id) + "-" + std::to_string(++t), expires, std::to_string(active)});
    EXPECT_EQ(entry(me, id)["is_online"], c.online) << c.name;
  }
  // Later that evening both sessions of "two live" have run out; "live" still runs.
  clock.at_utc(2025, 6, 1, 23, 30);
  // The ids follow the order of the cases, so index 1 is "two live", whose later session ended at
  // 23:00, and index 0 is "live", which runs until midnight.
  EXPECT_EQ(entry(me, ids[1])["is_online"], false);
  EXPECT_EQ(entry(me, ids[0])["is_online"], true);
}

TEST_F(ChatsTest, ASignInThroughTheCommandsMakesTheUserOnline) {
  const auto me = user_row("me", "Caller");
  // Created through the command and not as a bare row, because the sign-in below has to accept
  // this password.
  ok("users_create", R"({"data":{"username":"tara","password":"pw","full_name":"Tara","role":"cashier"}})");
  const auto tara = scalar_int("SELECT id FROM users WHERE username = 'tara'");
  // The starting point: an account alone does not make anyone online, so the change after the
  // sign-in comes from its session.
  EXPECT_EQ(entry(me, tara)["is_online"], false);
  ASSERT_EQ(ok("auth_login", R"({"username":"tara","password":"pw"})")["success"], true);
  EXPECT_EQ(entry(me, tara)["is_online"], true);
}

}  // namespace
}  // namespace ostrivel::testing
