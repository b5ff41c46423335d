#pragma once
// Opening addresses with the system's default handler: links the page's user clicks
// ("_blank" targets, or Ctrl/Shift held) and the page's own "plugin:opener|open_url".
#include <webkit2/webkit2.h>

#include "core/command_table.hpp"

namespace ostrivel::desktop {

// The plain script message handler the link script posts an address to.
inline constexpr const char* kLinkHandlerName = "ostrivelOpenLink";

// Puts the link script into every page that uses `manager` and answers its messages.
void install_link_opener(WebKitUserContentManager* manager);

// "plugin:opener|open_url" with {"url": "..."}: checked against the opener's scope, then
// opened. Null, or the refusal or failure text.
CommandReply open_url(const json& args);

}  // namespace ostrivel::desktop
