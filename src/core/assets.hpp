#pragma once
// The stored page: one HTML page, one script and the page's font files, Brotli-compressed
// into the program at build time and looked up by exact path.
#include <cstddef>
#include <string>
#include <string_view>

namespace ostrivel {

struct Asset {
  std::string_view path;  // "/index.html", "/assets/index-<hash>.js"
  std::string_view mime_type;  // "text/html", "text/javascript", "font/woff2"
  const unsigned char* compressed;
  std::size_t compressed_size;
  std::size_t size;  // decompressed
};

// The entry stored for `path`, or nullptr.
const Asset* find_asset(std::string_view path);

// What a request for `path` is answered with: its own entry, or the page for any path
// that has none (the empty path included). Query and fragment are ignored.
const Asset& asset_for_request(std::string_view path);

// The decompressed bytes (decompressed once, kept for the program's lifetime).
const std::string& asset_content(const Asset& asset);

// The stored Brotli bytes, as they are (for clients that take `br`).
std::string_view asset_compressed(const Asset& asset);

// The Cache-Control an answer with this entry carries. Script names under /assets/ carry
// a hash of their content, so a browser may keep them for good; the page itself (also
// the answer for unknown paths) names the current script and is checked every time.
std::string_view asset_cache_control(const Asset& asset);

// Every stored entry.
std::size_t asset_count();
const Asset& asset_at(std::size_t index);

}  // namespace ostrivel
