#pragma once
// What the bridge does with a request, decided from its head alone: refused (and with what
// status and text), run as a command, or answered with a stored file and in which form.
// Plain functions of the head's values, with no connection behind them.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/assets.hpp"
#include "web/server.hpp"

namespace ostrivel::web {

// The parts of a request's head the decision reads; a header that was not sent is none.
struct RequestHead {
  std::string_view method;
  std::string_view path;  // decoded, without the query
  std::optional<std::string_view> host;
  std::optional<std::string_view> origin;
  std::optional<std::string_view> fetch_site;  // Sec-Fetch-Site
  std::optional<std::string_view> content_length;
};

struct Decision {
  enum class Kind { refuse, command, asset };
  Kind kind = Kind::refuse;
  unsigned int status = 0;  // a refusal's
  std::string_view text;  // a refusal's
  std::string command;  // the name after /invoke/
  std::size_t declared = 0;  // the body's length as the head declares it (0 without one)
};

// Whether a Host or an Origin is the bridge's own loopback address and port.
bool host_is_ours(std::string_view host, int port);
bool origin_is_ours(std::string_view origin, int port);

// Whether an Accept-Encoding value ("gzip, deflate, br", "br;q=0.8, gzip") names Brotli
// with a weight above zero.
bool accepts_brotli(std::string_view accept_encoding);

// Bodies come in three classes by size: the till's own calls, the page's other calls
// (everyday bodies) and large ones. The most that the bodies being read or waiting for a
// worker may hold together while one of `body_size` bytes is among them: all that `limits`
// allows for a till body, less the part kept for till bodies for an everyday one, less
// also the part kept for everyday bodies for a large one.
std::size_t bodies_ceiling(std::size_t body_size, const ConnectionLimits& limits);
// The largest body of the class of a body of `body_size` bytes: the most room it takes
// before it is counted in a larger class.
std::size_t body_class_largest(std::size_t body_size, const ConnectionLimits& limits);

// The request from anywhere but the page itself is refused (403); a body declared longer
// than a body may be (413) or than the bodies already held (`bodies_held` bytes) leave room
// for (503) is refused before it is read; POST /invoke/<name> runs the command <name>;
// GET and HEAD of any other path are answered with a stored file; anything else is not
// found (404).
Decision decide(const RequestHead& head, int port, const ConnectionLimits& limits, std::size_t bodies_held);

// What the value of an argument text would take in memory once read, roughly as the JSON
// library and the allocator lay it out: each value its place in its container (twice
// that in a list, which grows by doubling), a text or a container its own allocation, an
// object member its node and key. Counted from the text's shape without building
// anything, so that text whose value would take many times its size (a long list of small
// numbers takes about sixteen times its text) is refused before it is read. The count
// stops at the first container nested deeper than the reader takes, which refuses it.
std::size_t args_memory(std::string_view text);

// A stored file as a request for `path` is answered: the Brotli bytes as stored to a client
// that takes them, else the bytes decompressed once; both live as long as the program.
struct AssetReply {
  const Asset* asset;
  std::string_view body;
  bool brotli;
};
AssetReply asset_reply(std::string_view path, std::string_view accept_encoding);

}  // namespace ostrivel::web
