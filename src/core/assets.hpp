#pragma once
// The stored page: one HTML page, one script and the page's font files, Brotli-compressed
// into the program at build time and looked up by exact path.
#include <cstddef>
#include <string>
#include <string_view>

namespace ostrivel {

struct Asset {
  std::string_view path;       // "/index.html", "/assets/index-<hash>.js"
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

// The decompressed bytes (kept after the first call).
const std::string& asset_content(const Asset& asset);

// Every stored entry.
std::size_t asset_count();
const Asset& asset_at(std::size_t index);

}  // namespace ostrivel
