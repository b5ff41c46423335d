/*
 * Sorts requests by their head alone and works out the sizes that sorting rests on, keeping no
 * state of its own: the limits and the bytes already held come in as arguments. The checks go from
 * who asks, to how long the body is, to what is asked for, so a foreign request is refused before
 * its length is read. The size classes are used again as a body arrives, and the memory estimate
 * once it is whole.
 */
#include "web/request_policy.hpp"

#include <array>
#include <cctype>
#include <charconv>

#include "core/json_io.hpp"

namespace ostrivel::web {

namespace {

std::string_view trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

Decision refusal(unsigned int status, std::string_view text) { return {Decision::Kind::refuse, status, text}; }

}  // namespace

// The match is exact, port included: for port 8080 "localhost:8080" passes while "localhost" alone
// does not.
bool host_is_ours(std::string_view host, int port) {
  const std::string p = std::to_string(port);
  return host == "127.0.0.1:" + p || host == "localhost:" + p;
}

bool origin_is_ours(std::string_view origin, int port) {
  const std::string p = std::to_string(port);
  return origin == "http://127.0.0.1:" + p || origin == "http://localhost:" + p;
}

bool accepts_brotli(std::string_view header) {
  while (!header.empty()) {
    const auto comma = header.find(',');
    std::string_view item = header.substr(0, comma);
    header = comma == std::string_view::npos ? std::string_view{} : header.substr(comma + 1);
    const auto semi = item.find(';');
    if (!same_letters(trimmed(item.substr(0, semi)), "br")) continue;
    if (semi == std::string_view::npos) return true;
    std::string_view params = item.substr(semi + 1);
    while (!params.empty()) {
      const auto next = params.find(';');
      const std::string_view param = trimmed(params.substr(0, next));
      params = next == std::string_view::npos ? std::string_view{} : params.substr(next + 1);
      // A weight is zero when it holds nothing but zeros and points: "0.000" gives false, "0.8"
      // gives true because of the 8.
      if (param.size() >= 2 && (param[0] == 'q' || param[0] == 'Q') && param[1] == '=')
        return trimmed(param.substr(2)).find_first_not_of("0.") != std::string_view::npos;
    }
    return true;
  }
  return false;
}

// With limits of 64 for waiting bodies, 16 for everyday ones and 4 for till ones, the ceilings are
// 80, 76 and 64.
std::size_t bodies_ceiling(std::size_t body_size, const ConnectionLimits& limits) {
  if (body_size <= limits.till_body) return limits.waiting_bodies + limits.everyday_bodies;
  if (body_size <= limits.everyday_body) return limits.waiting_bodies + limits.everyday_bodies - limits.till_bodies;
  return limits.waiting_bodies;
}

std::size_t body_class_largest(std::size_t body_size, const ConnectionLimits& limits) {
  if (body_size <= limits.till_body) return limits.till_body;
  if (body_size <= limits.everyday_body) return limits.everyday_body;
  return limits.body_bytes;
}

Decision decide(const RequestHead& head, int port, const ConnectionLimits& limits, std::size_t bodies_held) {
  if (!head.host || !host_is_ours(*head.host, port)) return refusal(403, "Forbidden: unknown host");
  // A page on another localhost port counts as same-site, so that value is refused too. A GET may
  // still come cross-site, as when a link is followed.
  const bool cross_site = head.fetch_site == "cross-site" || head.fetch_site == "same-site";
  if ((head.origin && !origin_is_ours(*head.origin, port)) || (head.method != "GET" && cross_site))
    return refusal(403, "Forbidden: cross-origin request");

  std::size_t declared = 0;
  if (head.content_length && !head.content_length->empty()) {
    const std::string_view length = *head.content_length;
    // The number must fill the whole header: "12x" stops early and an overflow sets ec, and both
    // are refused. Without the header `declared` stays 0, and the body is bounded only as it
    // arrives.
    const auto [end, ec] = std::from_chars(length.data(), length.data() + length.size(), declared);
    if (ec != std::errc() || end != length.data() + length.size() || declared > limits.body_bytes)
      return refusal(413, "Payload Too Large");
  }

  constexpr std::string_view kInvoke = "/invoke/";
  if (head.method == "POST" && head.path.starts_with(kInvoke) && head.path.size() > kInvoke.size()) {
    // Only a command's body is kept, so only a command waits for room for it.
    const std::size_t ceiling = bodies_ceiling(declared, limits);
    // The first test guards the subtraction: smaller bodies may have filled past a larger one's
    // ceiling, and unsigned 64 - 70 would wrap to a huge room.
    if (bodies_held > ceiling || declared > ceiling - bodies_held) return refusal(503, "Service Unavailable");
    return {Decision::Kind::command, 0, {}, std::string(head.path.substr(kInvoke.size())), declared};
  }
  if (head.method != "GET" && head.method != "HEAD") return refusal(404, "Not Found");
  return {Decision::Kind::asset, 0, {}, {}, declared};
}

// One pass, adding up as it goes: "[1,2]" costs 24 + 16 for the list and 32 for each number, 104
// in all.
std::size_t args_memory(std::string_view text) {
  constexpr std::size_t kAllocation = 16;  // the allocator's own share of each allocation
  constexpr std::size_t kValue = 16, kString = 32, kObject = 48, kArray = 24, kNode = 32;
  constexpr std::size_t kListPlace = 2 * kValue;
  constexpr std::size_t kMember = kNode + kString + kValue + kAllocation;
  const auto text_cost = [](std::size_t length) { return length < 16 ? 0 : length + 1 + kAllocation; };

  std::size_t cost = 0, depth = 0;
  std::array<bool, kMaxArgsDepth> in_object{};
  bool key_next = false;  // the next text is an object member's key
  const auto place = [&] {
    if (depth > 0 && !in_object[depth - 1]) cost += kListPlace;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      std::size_t length = 0;
      // A backslash takes the character after it along, so an escaped quote does not end the text.
      for (++i; i < text.size() && text[i] != '"'; ++i, ++length)
        if (text[i] == '\\') ++i;
      if (key_next) {
        cost += kMember + text_cost(length);
        key_next = false;
      } else {
        place();
        cost += kString + kAllocation + text_cost(length);
      }
    } else if (c == '{' || c == '[') {
      place();
      cost += (c == '{' ? kObject : kArray) + kAllocation;
      // Stops before in_object would be written past its end.
      if (depth == in_object.size()) return cost;
      in_object[depth++] = c == '{';
      key_next = c == '{';
    } else if (c == '}' || c == ']') {
      if (depth > 0) --depth;
      key_next = false;
    } else if (c == ',') {
      key_next = depth > 0 && in_object[depth - 1];
    } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '-') {
      place();  // a number, true, false or null, to its end
      // Stops on the value's last character, as the outer loop steps past it; "-1.5e+3" is one
      // value.
      while (i + 1 < text.size() && (std::isalnum(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '.' ||
                                     text[i + 1] == '+' || text[i + 1] == '-'))
        ++i;
    }
  }
  return cost;
}

AssetReply asset_reply(std::string_view path, std::string_view accept_encoding) {
  const Asset& asset = asset_for_request(path);
  const bool brotli = accepts_brotli(accept_encoding);
  // The flag must match the form of the body, because the server sets Content-Encoding from the
  // flag alone.
  return {&asset, brotli ? asset_compressed(asset) : std::string_view(asset_content(asset)), brotli};
}

}  // namespace ostrivel::web
