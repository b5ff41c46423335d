#include "shell/desktop/opener.hpp"

#include <cstdio>
#include <string>

#include "shell/config.hpp"

namespace ostrivel::desktop {
namespace {

// Takes over a main-button click that nothing in the page has handled, without Meta or
// Alt, on a link with an address, when the link opens a new window ("_blank") or Ctrl or
// Shift is held, and the address is http, https, mailto or tel: the view does not follow
// it and the address goes to the native side. Listens on the window in the bubbling
// phase, so the page's own handlers have had their turn.
constexpr const char* kLinkScript = R"JS((function () {
  var handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.ostrivelOpenLink;
  if (!handler) return;
  function text(value) {
    if (typeof value === 'string') return value;
    if (value && typeof value.baseVal === 'string') return value.baseVal;
    return '';
  }
  window.addEventListener('click', function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    var node = event.target;
    while (node && !(node.nodeType === 1 && node.localName === 'a')) node = node.parentNode;
    if (!node) return;
    var href = text(node.href);
    if (!href) return;
    var url;
    try { url = new URL(href, document.baseURI); } catch (e) { return; }
    if (!(text(node.target) === '_blank' || event.ctrlKey || event.shiftKey)) return;
    if (['http:', 'https:', 'mailto:', 'tel:'].indexOf(url.protocol) < 0) return;
    event.preventDefault();
    handler.postMessage(url.href);
  });
})();)JS";

bool launch(const std::string& url, std::string* error) {
  GError* err = nullptr;
  if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &err)) return true;
  if (error) *error = err ? err->message : "no handler";
  if (err) g_error_free(err);
  return false;
}

bool is_link_protocol(const std::string& url) {
  char* scheme = g_uri_parse_scheme(url.c_str());
  if (!scheme) return false;
  const std::string s(scheme);
  g_free(scheme);
  return s == "http" || s == "https" || s == "mailto" || s == "tel";
}

void on_link_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  char* text = jsc_value_to_string(value);
  const std::string url(text ? text : "");
  g_free(text);
  // The message comes from page script: check the protocol again here.
  if (!is_link_protocol(url)) return;
  std::string error;
  if (!launch(url, &error)) std::fprintf(stderr, "Could not open %s: %s\n", url.c_str(), error.c_str());
}

}  // namespace

void install_link_opener(WebKitUserContentManager* manager) {
  g_signal_connect(manager, (std::string("script-message-received::") + kLinkHandlerName).c_str(),
                   G_CALLBACK(on_link_message), nullptr);
  webkit_user_content_manager_register_script_message_handler(manager, kLinkHandlerName);
  WebKitUserScript* script = webkit_user_script_new(kLinkScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

CommandReply open_url(const json& args) {
  const json* url = nullptr;
  if (args.is_object()) {
    auto it = args.find("url");
    if (it != args.end() && it->is_string()) url = &*it;
  }
  if (!url) return CommandReply::failure("plugin:opener|open_url needs a text url");
  const std::string address = url->get<std::string>();
  if (auto refusal = shell::check_open_url(address)) return CommandReply::failure(*refusal);
  std::string error;
  if (!launch(address, &error)) return CommandReply::failure("Failed to open url " + address + ": " + error);
  return CommandReply::success(nullptr);
}

}  // namespace ostrivel::desktop
