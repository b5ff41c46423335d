// What the browser bridge decides from a request's head alone, with no connection: the
// refusals, the Host and Origin checks, the room for bodies, the route and the stored file.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/assets.hpp"
#include "web/request_policy.hpp"

namespace ostrivel::web {
namespace {

// The port the server under test is taken to listen on. The Host and Origin texts in the cases
// spell 1420 out, so a change here must be made in them too, or good requests are refused as
// foreign.
constexpr int kPort = 1420;
using Kind = Decision::Kind;

// A request head whose defaults already pass: a GET of the page, from the right host, with no
// other header. A case fills the fields by position and leaves the tail at its default, so {"PUT",
// "/invoke/x"} differs from a good head in method and path alone. Reordering the fields would
// silently change what the cases mean.
struct Head {
  const char* method = "GET";
  const char* path = "/";
  // nullopt stands for a header that was not sent, which is not the same as an empty one. The
  // views own nothing, so the text behind them must outlive the case.
  std::optional<std::string_view> host = "127.0.0.1:1420";
  std::optional<std::string_view> origin = std::nullopt;
  std::optional<std::string_view> fetch_site = std::nullopt;
  std::optional<std::string_view> content_length = std::nullopt;
};

// Runs decide() over a table and compares the outcome whole. A cross-site fetch is refused for a
// command but let through for the page, since a link elsewhere may lead there, while a foreign
// Origin is refused even on a GET.
TEST(WebPolicyTest, EachHeadIsRefusedRunOrServedAsItsCaseSays) {
  // The default limits. The body cases below are worked out from these fields, so they move along
  // when a default changes.
  const ConnectionLimits limits;
  // Named strings, not temporaries, because the cases keep only views of them. The pair sits on
  // both sides of the limit: the exact size is taken, one byte more gives 413.
  const std::string at_limit = std::to_string(limits.body_bytes), past_limit = std::to_string(limits.body_bytes + 1);
  // 4u << 20 is 4194304 bytes. It has to stay within body_bytes, or the large-body cases would end
  // in 413 before the room for waiting bodies is looked at.
  const std::size_t large = 4u << 20, everyday = 1000;
  const std::string large_length = std::to_string(large), everyday_length = std::to_string(everyday);
  // The last length that still counts as a till's call and the first that does not. They meet
  // different ceilings when the room is nearly used up.
  const std::string till_length = std::to_string(limits.till_body),
                    over_till_length = std::to_string(limits.till_body + 1);
  const struct {
    const char* what;
    Head head;
    // The cases put this on the edge. A large body with waiting_bodies - 4194304 held comes to
    // waiting_bodies exactly and runs; with one byte more held it gets 503. The body just over the
    // till's size comes to waiting_bodies + everyday_bodies - till_bodies + 1, one byte into the
    // part kept for tills.
    std::size_t held;  // by the bodies already read or waiting
    Kind kind;
    // 0 wherever the request is not refused, and compared there too.
    unsigned int status;  // a refusal's
    std::string command;  // a command's name
  } cases[] = {
      {"the page", {}, 0, Kind::asset, 0, ""},
      {"the page by name", {"GET", "/", "localhost:1420"}, 0, Kind::asset, 0, ""},
      {"a HEAD", {"HEAD", "/index.html"}, 0, Kind::asset, 0, ""},
      {"no Host", {"GET", "/", std::nullopt}, 0, Kind::refuse, 403, ""},
      {"a rebound host name", {"GET", "/", "evil.example:1420"}, 0, Kind::refuse, 403, ""},
      {"another port", {"GET", "/", "127.0.0.1:1"}, 0, Kind::refuse, 403, ""},
      {"a host without its port", {"GET", "/", "127.0.0.1"}, 0, Kind::refuse, 403, ""},
      {"a command", {"POST", "/invoke/settings_get"}, 0, Kind::command, 0, "settings_get"},
      {"a command from the page",
       {"POST", "/invoke/settings_get", "127.0.0.1:1420", "http://127.0.0.1:1420"},
       0,
       Kind::command,
       0,
       "settings_get"},
      {"a command from the page by name",
       {"POST", "/invoke/x", "localhost:1420", "http://localhost:1420"},
       0,
       Kind::command,
       0,
       "x"},
      {"a shell operation", {"POST", "/invoke/plugin:app|version"}, 0, Kind::command, 0, "plugin:app|version"},
      {"a foreign origin", {"POST", "/invoke/x", "127.0.0.1:1420", "https://evil.example"}, 0, Kind::refuse, 403, ""},
      {"another loopback port",
       {"POST", "/invoke/x", "127.0.0.1:1420", "http://127.0.0.1:1"},
       0,
       Kind::refuse,
       403,
       ""},
      {"a foreign origin's GET", {"GET", "/", "127.0.0.1:1420", "https://evil.example"}, 0, Kind::refuse, 403, ""},
      {"a cross-site fetch",
       {"POST", "/invoke/x", "127.0.0.1:1420", std::nullopt, "cross-site"},
       0,
       Kind::refuse,
       403,
       ""},
      {"a same-site fetch",
       {"POST", "/invoke/x", "127.0.0.1:1420", std::nullopt, "same-site"},
       0,
       Kind::refuse,
       403,
       ""},
      {"a same-origin fetch",
       {"POST", "/invoke/x", "127.0.0.1:1420", std::nullopt, "same-origin"},
       0,
       Kind::command,
       0,
       "x"},
      {"a link followed from another site",
       {"GET", "/", "127.0.0.1:1420", std::nullopt, "cross-site"},
       0,
       Kind::asset,
       0,
       ""},
      {"no command name", {"POST", "/invoke/"}, 0, Kind::refuse, 404, ""},
      {"a POST of a page", {"POST", "/"}, 0, Kind::refuse, 404, ""},
      {"a PUT", {"PUT", "/invoke/x"}, 0, Kind::refuse, 404, ""},
      {"a body of the limit",
       {"POST", "/invoke/x", "127.0.0.1:1420", std::nullopt, std::nullopt, at_limit},
       0,
       Kind::command,
       0,
       "x"},
      {"a body past the limit",
       {"POST", "/invoke/x", "127.0.0.1:1420", std::nullopt, std::nullopt, past_limit},
       0,
       Kind::refuse,
       413,
       ""},
      {"a page's body past the limit",
       {"GET", "/", "127.0.0.1:1420", std::nullopt, std::nullopt, past_limit},
       0,
       Kind::refuse,
       413,
       ""},
      {"a length that is no number",
       {"POST", "/invoke/x", "127.0.0.1:1420", std::nullopt, std::nullopt, "12a"},
       0,
       Kind::refuse,
       413,
       ""},
      {"a negative length",
       {"POST", "/invoke/x", "127.0.0.1:1420", std::nullopt, std::nullopt, "-1"},
       0,
       Kind::refuse,
       413,
       ""},
      // The room the waiting bodies leave: a large body only within the bodies' own share,
      // an everyday one also within the part kept for them; a page request keeps no body.
      {"a large body that fits",
       {"POST", "/invoke/x", "127.0.0.1:1420", std::nullopt, std::nullopt, large_length},
       limits.waiting_bodies - large,
       Kind::command,
       0,
       "x"},
      {"a large body one byte too many",
       {"POST", "/invoke/x", "127.0.0.1:1420", std::nullopt, std::nullopt, large_length},
       limits.waiting_bodies - large + 1,
       Kind::refuse,
       503,
       ""},
      {"an everyday body beside full large ones",
       {"POST", "/invoke/x", "127.0.0.1:1420", std::nullopt, std::nullopt, everyday_length},
       limits.waiting_bodies,
       Kind::command,
       0,
       "x"},
      {"an everyday body with no room left",
       {"POST", "/invoke/x", "127.0.0.1:1420", std::nullopt, std::nullopt, everyday_length},
       limits.waiting_bodies + limits.everyday_bodies - everyday + 1,
       Kind::refuse,
       503,
       ""},
      {"a body just over the till's size where everyday bodies have taken their part",
       {"POST", "/invoke/x", "127.0.0.1:1420", std::nullopt, std::nullopt, over_till_length},
       limits.waiting_bodies + limits.everyday_bodies - limits.till_bodies - limits.till_body,
       Kind::refuse,
       503,
       ""},
      {"a till's call beside them",
       {"POST", "/invoke/x", "127.0.0.1:1420", std::nullopt, std::nullopt, till_length},
       limits.waiting_bodies + limits.everyday_bodies - limits.till_bodies,
       Kind::command,
       0,
       "x"},
      {"a body of unknown length with no room left",
       {"POST", "/invoke/x"},
       limits.waiting_bodies + limits.everyday_bodies + 1,
       Kind::refuse,
       503,
       ""},
      {"the page with no room left",
       {"GET", "/", "127.0.0.1:1420", std::nullopt, std::nullopt, large_length},
       limits.waiting_bodies + limits.everyday_bodies,
       Kind::asset,
       0,
       ""},
      // The head is checked in its order: who asks, then the body's length, then the route.
      {"a foreign host's oversized body",
       {"POST", "/invoke/x", "evil.example", std::nullopt, std::nullopt, past_limit},
       0,
       Kind::refuse,
       403,
       ""},
      {"an oversized body of no route",
       {"PUT", "/", "127.0.0.1:1420", std::nullopt, std::nullopt, past_limit},
       0,
       Kind::refuse,
       413,
       ""},
  };
  for (const auto& c : cases) {
    // Names the case in a failure message. The checks are EXPECTs, so one bad case does not hide
    // those after it.
    SCOPED_TRACE(c.what);
    const RequestHead head{c.head.method, c.head.path,       c.head.host,
                           c.head.origin, c.head.fetch_site, c.head.content_length};
    const Decision d = decide(head, kPort, limits, c.held);
    EXPECT_EQ(d.kind, c.kind);
    EXPECT_EQ(d.status, c.status);
    EXPECT_EQ(d.command, c.command);
    // Holds both ways: a refusal must carry a text, and a command or an asset must carry none.
    EXPECT_EQ(d.text.empty(), d.kind != Kind::refuse);
  }
}

TEST(WebPolicyTest, RefusalsSayWhy) {
  const ConnectionLimits limits;
  // Returns an owned string, so the comparison does not lean on the Decision lasting beyond the
  // call.
  const auto text = [&](const RequestHead& head, std::size_t held = 0) {
    return std::string(decide(head, kPort, limits, held).text);
  };
  // The port is the right one here, so the name alone brings the refusal.
  EXPECT_EQ(text({"GET", "/", "evil.example:1420"}), "Forbidden: unknown host");
  EXPECT_EQ(text({"POST", "/invoke/x", "127.0.0.1:1420", "http://evil.example"}), "Forbidden: cross-origin request");
  // Eleven digits, more than 32 bits can hold, so a length cut down to that width would be
  // misread.
  EXPECT_EQ(text({"POST", "/invoke/x", "127.0.0.1:1420", std::nullopt, std::nullopt, "99999999999"}),
            "Payload Too Large");
  EXPECT_EQ(text({"PUT", "/", "127.0.0.1:1420"}), "Not Found");
  // No length is given, so the refusal rests on the held bytes alone, one past both shares
  // together.
  EXPECT_EQ(text({"POST", "/invoke/x", "127.0.0.1:1420"}, limits.waiting_bodies + limits.everyday_bodies + 1),
            "Service Unavailable");
}

// The coding's name and the q are matched in either case, and the name as a whole: "x-br" does not
// count. A weight belongs to its own entry, so gzip;q=0 leaves the br after it usable.
TEST(WebPolicyTest, BrotliIsTakenWhenNamedWithAWeightAboveZero) {
  const struct {
    const char* accept;
    bool brotli;
  } cases[] = {
      {"Br", true},
      {"deflate,br", true},
      {" br ; level=5", true},  // another parameter than the weight
      {"gzip;q=0, br;Q=0.2", true},
      {"br;q=1", true},
      {"", false},
      {"*", false},  // a wildcard still gets the plain bytes
      {"gzip;q=0.9", false},
      {"br;q=0.0, deflate", false},
      {"br ;q= 0", false},
      {"x-br", false},
  };
  for (const auto& c : cases) EXPECT_EQ(accepts_brotli(c.accept), c.brotli) << c.accept;
}

TEST(WebPolicyTest, AnyPathIsAnsweredWithItsStoredFileOrThePage) {
  // Kept as a reference because the checks below compare addresses: a reply must point at the
  // stored asset itself, not at an equal copy.
  const Asset& page = asset_for_request("/");
  ASSERT_EQ(page.path, "/index.html");
  // With the page alone stored, the loop could not tell a real lookup from the fallback to the
  // page.
  ASSERT_GT(asset_count(), 1u);
  for (std::size_t i = 0; i < asset_count(); ++i) {
    const Asset& asset = asset_at(i);
    SCOPED_TRACE(std::string(asset.path));
    // Brotli is picked although gzip is named first.
    const AssetReply packed = asset_reply(asset.path, "gzip, br");
    EXPECT_EQ(packed.asset, &asset);
    EXPECT_TRUE(packed.brotli);
    // Compares sizes only; the bytes themselves are not unpacked here.
    EXPECT_EQ(packed.body.size(), asset.compressed_size);
    const AssetReply plain = asset_reply(asset.path, "gzip");
    EXPECT_EQ(plain.asset, &asset);
    EXPECT_FALSE(plain.brotli);
    EXPECT_EQ(plain.body.size(), asset.size);
  }
  // Paths with no stored file get the page and not a 404, even one that looks like a script under
  // /assets. The empty path is treated the same way.
  for (const char* path : {"", "/", "/settings", "/no/such/screen", "/assets/index-0ld5cr1pt.js"})
    EXPECT_EQ(asset_reply(path, "br").asset, &page) << path;
}

}  // namespace
}  // namespace ostrivel::web
