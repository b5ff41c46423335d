// The loopback HTTP bridge: serving, commands, and the Host and Origin checks.
#include <httplib.h>

#include <thread>

#include "support.hpp"
#include "web/server.hpp"

namespace ostrivel::testing {
namespace {

class WebBridgeTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    server_ = std::make_unique<web::Server>(command_table(), db());
    port_ = server_->bind(0);
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_->serve(); });
  }
  void TearDown() override {
    server_->stop();
    thread_.join();
  }
  httplib::Client client() {
    httplib::Client c("127.0.0.1", port_);
    c.set_connection_timeout(5);
    c.set_read_timeout(10);
    return c;
  }
  std::string own_origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

  std::unique_ptr<web::Server> server_;
  std::thread thread_;
  int port_ = 0;
};

TEST_F(WebBridgeTest, ServesThePageForAnyPath) {
  auto c = client();
  for (const char* path : {"/", "/index.html", "/no/such/screen"}) {
    auto res = c.Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 200);
    EXPECT_TRUE(res->get_header_value("Content-Type").starts_with("text/html"));
    EXPECT_NE(res->body.find("<div id=\"root\">"), std::string::npos);
  }
}

TEST_F(WebBridgeTest, InvokeAnswersTheReplyOrTheErrorText) {
  auto c = client();
  httplib::Headers h{{"Origin", own_origin()}};
  auto res = c.Post("/invoke/settings_get", h, R"({"key":"theme_mode"})", "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(json::parse(res->body), "light");

  res = c.Post("/invoke/settings_get", h, "{}", "application/json");
  EXPECT_EQ(res->status, 400);
  EXPECT_EQ(json::parse(res->body),
            "invalid args `key` for command `settings_get`: command settings_get missing required key key");

  res = c.Post("/invoke/settings_gett", h, "{}", "application/json");
  EXPECT_EQ(res->status, 400);
  EXPECT_EQ(json::parse(res->body), "Command settings_gett not found");

  res = c.Post("/invoke/settings_get", h, "[1]", "application/json");
  EXPECT_EQ(res->status, 400);
  EXPECT_EQ(json::parse(res->body), "The arguments of settings_get must be a JSON object");

  // Names travel URL-encoded; shell operations are checked against the grant.
  res = c.Post("/invoke/plugin%3Aapp%7Cversion", h, "{}", "application/json");
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(json::parse(res->body), "1.2.0");
  res = c.Post("/invoke/plugin%3Awindow%7Cclose", h, "{}", "application/json");
  EXPECT_EQ(res->status, 400);
  EXPECT_EQ(json::parse(res->body), "Command plugin:window|close not allowed by ACL");
  res = c.Post("/invoke/plugin%3Awindow%7Cset_size", h, R"({"width":400,"height":300})", "application/json");
  EXPECT_EQ(res->status, 400);
  EXPECT_EQ(json::parse(res->body), "plugin:window|set_size is not available in the browser");
}

TEST_F(WebBridgeTest, RefusesForeignHostsAndOrigins) {
  auto c = client();
  struct Case {
    const char* what;
    httplib::Headers headers;
  };
  const Case cases[] = {
      {"rebound host name", {{"Host", "evil.example:" + std::to_string(port_)}}},
      {"wrong port", {{"Host", "127.0.0.1:1"}}},
      {"foreign origin", {{"Origin", "http://evil.example"}}},
      {"other loopback port", {{"Origin", "http://127.0.0.1:1"}}},
      {"cross-site fetch", {{"Sec-Fetch-Site", "cross-site"}}},
  };
  for (const auto& k : cases) {
    auto res = c.Post("/invoke/settings_set", k.headers, R"({"key":"theme_mode","value":"dark"})", "application/json");
    ASSERT_TRUE(res) << k.what;
    EXPECT_EQ(res->status, 403) << k.what;
  }
  EXPECT_EQ(scalar_text("SELECT value FROM settings WHERE key = 'theme_mode'"), "light");
  auto page = c.Get("/", httplib::Headers{{"Host", "evil.example"}});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 403);
}

}  // namespace
}  // namespace ostrivel::testing
