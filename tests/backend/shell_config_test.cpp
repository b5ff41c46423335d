// The stored page and the grant of shell operations.
#include <algorithm>
#include <regex>

#include "core/assets.hpp"
#include "shell/config.hpp"
#include "support.hpp"

namespace ostrivel::testing {
namespace {

// Checks the files stored in the program and the rules that decide which shell operations run. The
// page leads to its script by the path written in its HTML, and a request that names no stored
// file is answered with the page. Operations are judged by window label and name together; a
// refusal comes back as a message, a grant as no value.
TEST(StoredPage, ThePageAndItsOneScriptAreStored) {
  const Asset* page = find_asset("/index.html");
  ASSERT_NE(page, nullptr);
  const std::string& html = asset_content(*page);
  EXPECT_EQ(html.size(), page->size);
  std::smatch m;
  // The capture leaves out src and the quotes, so m[1] is the path exactly as find_asset takes it.
  ASSERT_TRUE(std::regex_search(html, m, std::regex(R"re(src="(/assets/index-[A-Za-z0-9_-]+\.js)")re"))) << html;
  const Asset* script = find_asset(m[1].str());
  ASSERT_NE(script, nullptr) << m[1];
  EXPECT_TRUE(script->mime_type.starts_with("text/javascript"));
  EXPECT_LT(script->compressed_size, script->size);
  EXPECT_LE(script->size, 1'200'000u);
}

TEST(StoredPage, TheFontsAreStoredWithTheirType) {
  std::vector<std::string> fonts;
  for (std::size_t i = 0; i < asset_count(); ++i) {
    const Asset& asset = asset_at(i);
    EXPECT_NE(asset.mime_type, "application/octet-stream") << asset.path;
    if (asset.path.ends_with(".woff2")) {
      EXPECT_EQ(asset.mime_type, "font/woff2") << asset.path;
      // These four bytes open every WOFF2 file, so the content is checked as well as the type.
      EXPECT_EQ(asset_content(asset).substr(0, 4), "wOF2") << asset.path;
      fonts.emplace_back(asset.path);
    }
  }
  for (const char* face : {"/assets/roboto-latin-400-normal-", "/assets/roboto-latin-ext-400-normal-",
                           "/assets/roboto-mono-latin-400-normal-"})
    EXPECT_TRUE(std::any_of(fonts.begin(), fonts.end(), [&](const std::string& p) { return p.starts_with(face); }))
        << face;
}

TEST(StoredPage, UnknownPathsAndTheRootGetThePage) {
  for (const char* path : {"/", "", "/users", "/assets/missing.js", "/index.html?x=1", "/#/settings"})
    EXPECT_EQ(asset_for_request(path).path, "/index.html") << path;
}

TEST(Grant, OnlyListedOperationsFromTheMainWindowRun) {
  // The exact count makes a grant added or dropped anywhere in the list show up here, even for an
  // operation not named below.
  EXPECT_EQ(shell::granted_operation_count(), 103u);
  for (const char* op : {"plugin:window|set_size", "plugin:window|is_maximized", "plugin:app|version",
                         "plugin:opener|open_url", "plugin:updater|check", "plugin:window|current_monitor"})
    EXPECT_EQ(shell::check_operation("main", op), std::nullopt) << op;
  struct Case {
    const char* label;
    const char* op;
  };
  // set_size was granted to "main" above, so the popup case is refused for its label alone and the
  // last case for its missing "plugin:" prefix.
  for (auto c :
       {Case{"main", "plugin:window|set_position"}, Case{"main", "plugin:window|close"},
        Case{"main", "plugin:window|set_title"}, Case{"main", "plugin:opener|reveal_item_in_dir"},
        Case{"main", "plugin:shell|execute"}, Case{"popup", "plugin:window|set_size"}, Case{"main", "window|set_size"}})
    EXPECT_EQ(shell::check_operation(c.label, c.op), std::string("Command ") + c.op + " not allowed by ACL");
}

// The window and the browser answer the application's identity from the same place.
TEST(Grant, TheApplicationsIdentityIsAnsweredOnce) {
  EXPECT_EQ(shell::app_identity("plugin:app|version"), "1.2.0");
  EXPECT_EQ(shell::app_identity("plugin:app|name"), shell::kProductName);
  EXPECT_EQ(shell::app_identity("plugin:app|identifier"), "com.zorvi.pos.windows");
  for (const char* op : {"plugin:app|shell_version", "app|version", "plugin:window|title", "plugin:app|"})
    EXPECT_EQ(shell::app_identity(op), std::nullopt) << op;
}

TEST(Grant, TheOpenerOpensOnlyWebAddresses) {
  EXPECT_EQ(shell::check_open_url("https://example.com/download"), std::nullopt);
  EXPECT_EQ(shell::check_open_url("http://example.com"), std::nullopt);
  // "HTTPS//x" lacks the colon that ends a scheme. With the empty address the message stops right
  // after "url ".
  for (const char* url : {"file:///etc/passwd", "mailto:a@b.c", "javascript:alert(1)", "HTTPS//x", ""})
    EXPECT_EQ(shell::check_open_url(url), std::string("Not allowed to open url ") + url);
}

}  // namespace
}  // namespace ostrivel::testing
