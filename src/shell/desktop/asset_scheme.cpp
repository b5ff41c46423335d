/*
 * Answers the web view's requests for the page out of memory and tells whether an address belongs
 * to that page. Registration hands WebKit the serve callback, which looks up the asset for a path
 * and replies with its bytes and headers. The address test uses the same scheme constant, so a
 * change of scheme reaches both.
 */
#include "shell/desktop/asset_scheme.hpp"

#include <string>

#include "core/assets.hpp"

namespace ostrivel::desktop {
namespace {

void serve(WebKitURISchemeRequest* request, gpointer) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  // A missing path is looked up as an empty one. The lookup returns a reference, so there is no
  // not-found branch and the status below is always 200.
  const Asset& asset = asset_for_request(path ? path : "");
  // WebKit's scheme requests take no Content-Encoding: the bytes decompressed once,
  // kept for the program's lifetime.
  const std::string& body = asset_content(asset);

  // The stream reads the bytes in place without copying them and, with no destroy function, never
  // frees them. That needs a body which outlives the request.
  GInputStream* stream = g_memory_input_stream_new_from_data(body.data(), static_cast<gssize>(body.size()), nullptr);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
  const std::string mime(asset.mime_type);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Cache-Control", std::string(asset_cache_control(asset)).c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  // The request holds its own references by now, so these release just the ones made here.
  g_object_unref(response);
  g_object_unref(stream);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, kAssetScheme, serve, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kAssetScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAssetScheme);
}

bool is_page_address(const char* uri) {
  if (!uri) return false;
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  if (!parsed) return false;
  const char* scheme = g_uri_get_scheme(parsed);
  const char* host = g_uri_get_host(parsed);
  const bool ours = scheme && g_ascii_strcasecmp(scheme, kAssetScheme) == 0 && host &&
                    g_ascii_strcasecmp(host, kAssetHost) == 0 && g_uri_get_port(parsed) == -1 &&
                    g_uri_get_userinfo(parsed) == nullptr;
  g_uri_unref(parsed);
  return ours;
}

}  // namespace ostrivel::desktop
