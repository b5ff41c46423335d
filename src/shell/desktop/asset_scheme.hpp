#pragma once
// The stored page, served to the web view from memory under its own URI scheme.
#include <webkit2/webkit2.h>

namespace ostrivel::desktop {

inline constexpr const char* kAssetScheme = "ostrivel";
inline constexpr const char* kAssetHost = "localhost";
// Where the window loads the page from.
inline constexpr const char* kPageAddress = "ostrivel://localhost/index.html";

// Registers the scheme with `context` (secure and CORS-enabled, so the page gets a
// proper origin for its module script and its local storage) and serves every path
// with its stored asset, or the page when there is none.
void register_asset_scheme(WebKitWebContext* context);

// True when `uri` is an address of the stored page's own origin (ostrivel://localhost/...).
bool is_page_address(const char* uri);

}  // namespace ostrivel::desktop
