// Build tool: compresses every file of the built page (fonts included) with Brotli and
// writes them as a C++ table of assets.  Usage: embed_assets <dist folder> <output .cpp>
#include <brotli/encode.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// Only the last extension counts, so "app.min.js" gives ".js". The match is case-sensitive: ".PNG"
// falls through to the octet-stream default.
static std::string mime_for(const fs::path& p) {
  auto ext = p.extension().string();
  if (ext == ".html") return "text/html; charset=utf-8";
  if (ext == ".js" || ext == ".mjs") return "text/javascript; charset=utf-8";
  if (ext == ".css") return "text/css; charset=utf-8";
  if (ext == ".svg") return "image/svg+xml";
  if (ext == ".png") return "image/png";
  if (ext == ".ico") return "image/x-icon";
  if (ext == ".json") return "application/json";
  if (ext == ".woff2") return "font/woff2";
  if (ext == ".woff") return "font/woff";
  return "application/octet-stream";
}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: embed_assets <dist folder> <output .cpp>\n";
    return 2;
  }
  fs::path root = argv[1];
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) files.push_back(entry.path());
  // Directory iteration has no fixed order. Sorting keeps the asset_<i> numbers and the table rows
  // the same from run to run, which the comparison at the end relies on.
  std::sort(files.begin(), files.end());
  // The path is taken relative to the root, so an index.html in a subfolder does not count.
  if (std::none_of(files.begin(), files.end(),
                   [&](const fs::path& p) { return fs::relative(p, root) == "index.html"; })) {
    std::cerr << "embed_assets: " << root << " has no index.html\n";
    return 1;
  }

  std::ostringstream out;
  out << "// Written by embed_assets at build time.\n#include \"core/assets.hpp\"\n\nnamespace ostrivel {\n";
  // Rows collect apart from the arrays, because each array must be defined before the table that
  // names it.
  std::ostringstream table;
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::ifstream in(files[i], std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> packed(BrotliEncoderMaxCompressedSize(raw.size()) + 1024);
    // Holds the buffer's capacity going in and the compressed length coming out; only that many
    // bytes of packed are valid afterwards.
    std::size_t packed_size = packed.size();
    const bool is_font = files[i].extension() == ".woff2" || files[i].extension() == ".woff";
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, is_font ? BROTLI_MODE_FONT : BROTLI_MODE_TEXT,
                               raw.size(), reinterpret_cast<const uint8_t*>(raw.data()), &packed_size, packed.data())) {
      std::cerr << "embed_assets: could not compress " << files[i] << "\n";
      return 1;
    }
    out << "static const unsigned char asset_" << i << "[] = {";
    for (std::size_t k = 0; k < packed_size; ++k) {
      if (k % 24 == 0) out << "\n";
      // Without the cast a uint8_t would print as a character, not a number.
      out << static_cast<unsigned>(packed[k]) << ",";
    }
    out << "\n};\n";
    // Forward slashes on every platform: <root>/fonts/a.woff2 becomes "/fonts/a.woff2".
    std::string web_path = "/" + fs::relative(files[i], root).generic_string();
    table << "    {\"" << web_path << "\", \"" << mime_for(files[i]) << "\", asset_" << i << ", " << packed_size << ", "
          << raw.size() << "},\n";
  }
  // A const at namespace scope is local to its file in C++ unless declared extern.
  out << "\nextern const Asset kStoredAssets[] = {\n" << table.str() << "};\n";
  out << "extern const std::size_t kStoredAssetCount = " << files.size() << ";\n\n}  // namespace ostrivel\n";

  std::string text = out.str();
  std::ifstream existing(argv[2], std::ios::binary);
  std::string old((std::istreambuf_iterator<char>(existing)), std::istreambuf_iterator<char>());
  // Unchanged output is left alone, so its timestamp does not trigger a recompile. A missing file
  // reads as empty and is therefore written.
  if (old != text) std::ofstream(argv[2], std::ios::binary) << text;
  return 0;
}
