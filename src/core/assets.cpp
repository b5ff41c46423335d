/*
 * Finds stored page files by path and unpacks them on demand. A request path is stripped and
 * looked up, with the page as fallback; the entry found then yields its plain bytes, its Brotli
 * bytes or its cache rule.
 */
#include "core/assets.hpp"

#include <brotli/decode.h>

#include <map>
#include <mutex>
#include <stdexcept>

namespace ostrivel {

// Written by the build from the page's files.
extern const Asset kStoredAssets[];
extern const std::size_t kStoredAssetCount;

std::size_t asset_count() { return kStoredAssetCount; }
const Asset& asset_at(std::size_t index) { return kStoredAssets[index]; }

const Asset* find_asset(std::string_view path) {
  for (std::size_t i = 0; i < kStoredAssetCount; ++i)
    if (kStoredAssets[i].path == path) return &kStoredAssets[i];
  return nullptr;
}

const Asset& asset_for_request(std::string_view path) {
  // "/index.html?x=1#top" is cut at the "?" and looks up "/index.html".
  auto cut = path.find_first_of("?#");
  if (cut != std::string_view::npos) path = path.substr(0, cut);
  if (const Asset* asset = find_asset(path)) return *asset;
  const Asset* page = find_asset("/index.html");
  if (!page) throw std::logic_error("the stored page has no /index.html");
  return *page;
}

const std::string& asset_content(const Asset& asset) {
  static std::mutex guard;
  // Keyed by the entry's address, so pass the stored entry, not a copy. Map nodes do not move, so
  // returned references survive later inserts.
  static std::map<const Asset*, std::string> cache;
  std::lock_guard<std::mutex> hold(guard);
  auto it = cache.find(&asset);
  if (it != cache.end()) return it->second;
  std::string out(asset.size, '\0');
  // Goes in as the buffer's capacity and comes back as the bytes produced, so a short result is
  // caught below. A failure throws before anything is cached.
  std::size_t written = out.size();
  auto status = BrotliDecoderDecompress(asset.compressed_size, asset.compressed, &written,
                                        reinterpret_cast<uint8_t*>(out.data()));
  if (status != BROTLI_DECODER_RESULT_SUCCESS || written != asset.size)
    throw std::runtime_error("a stored asset could not be decompressed: " + std::string(asset.path));
  return cache.emplace(&asset, std::move(out)).first->second;
}

std::string_view asset_compressed(const Asset& asset) {
  return {reinterpret_cast<const char*>(asset.compressed), asset.compressed_size};
}

std::string_view asset_cache_control(const Asset& asset) {
  return asset.path.starts_with("/assets/") ? "public, max-age=31536000, immutable" : "no-cache";
}

}  // namespace ostrivel
