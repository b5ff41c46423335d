#pragma once
// Where the web views may go, and the pop-up windows the page opens with window.open
// (printouts are written into them and printed through the GTK print dialog).
#include <webkit2/webkit2.h>

namespace ostrivel::desktop {

// Keeps `view` on the stored page: navigations to any other scheme or host are refused.
// A pop-up may also show about:blank (and about:srcdoc frames).
void restrict_navigation(WebKitWebView* view, bool is_popup);

// Lets `view` open pop-ups: each gets a web view related to its opener in a window of
// its own, shown when the page is ready and closed when the page closes itself.
void allow_popups(WebKitWebView* view);

// Counts a top-level window; the event loop ends when the last counted one is destroyed.
void count_window(GtkWindow* window);

}  // namespace ostrivel::desktop
