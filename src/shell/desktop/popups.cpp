/*
 * Keeps the web views on the stored page, opens the pop-ups it asks for and ends the main loop
 * with the last counted window. A request for a new window passes the policy handler and then
 * on_create, which builds the window but leaves it hidden until the view reports that it is ready.
 * Pop-ups get the same handlers as their opener, so they can open further ones under the same
 * rules. The window count is shared by all of them.
 */
#include "shell/desktop/popups.hpp"

#include <cstring>

#include "shell/config.hpp"
#include "shell/desktop/asset_scheme.hpp"

namespace ostrivel::desktop {
namespace {

// Windows passed to count_window and not yet destroyed. With two open, closing one leaves 1 and
// the loop runs on; closing the other reaches 0 and quits it.
int open_windows = 0;

void on_window_destroyed(GtkWidget*, gpointer) {
  if (--open_windows == 0) gtk_main_quit();
}

bool is_blank(const char* uri) {
  return !uri || !*uri || std::strcmp(uri, "about:blank") == 0 || std::strcmp(uri, "about:srcdoc") == 0;
}

// Blank addresses are for pop-ups alone: a script often opens an empty window and writes into it.
// The same "about:blank" in a view that is not a pop-up is refused.
bool may_show(const char* uri, bool is_popup) { return is_page_address(uri) || (is_popup && is_blank(uri)); }

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer is_popup) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;  // responses: the default handling
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // A new window always starts as a pop-up, which may begin blank.
  const bool popup = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || GPOINTER_TO_INT(is_popup);
  if (may_show(uri, popup))
    webkit_policy_decision_use(decision);
  else
    webkit_policy_decision_ignore(decision);
  // TRUE tells WebKit that the decision has been made here, so its default handling does not run
  // as well.
  return TRUE;
}

// Runs on every title change; a missing or empty title falls back to the product name.
void on_popup_title(WebKitWebView* view, GParamSpec*, gpointer window) {
  const char* title = webkit_web_view_get_title(view);
  gtk_window_set_title(GTK_WINDOW(window), title && *title ? title : shell::kProductName);
}

void on_ready_to_show(WebKitWebView* view, gpointer window) {
  WebKitWindowProperties* properties = webkit_web_view_get_window_properties(view);
  GdkRectangle geometry{0, 0, 0, 0};
  webkit_window_properties_get_geometry(properties, &geometry);
  // A script that gave no size leaves zeros here, and the 800 by 600 set at creation stays.
  if (geometry.width > 0 && geometry.height > 0)
    gtk_window_set_default_size(GTK_WINDOW(window), geometry.width, geometry.height);
  gtk_widget_show_all(GTK_WIDGET(window));
  gtk_window_present(GTK_WINDOW(window));
}

// Destroying the window also sets off its "destroy" handler, which lowers the count.
void on_popup_close(WebKitWebView*, gpointer window) { gtk_widget_destroy(GTK_WIDGET(window)); }

GtkWidget* on_create(WebKitWebView* opener, WebKitNavigationAction* action, gpointer) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // Checked again although the policy handler applies the same rule; a null result means that no
  // window is opened.
  if (!may_show(uri, true)) return nullptr;

  // The related view shares its opener's web process, session, settings and user content
  // (the link script and the message handlers): the pop-up's document is the page's own.
  GtkWidget* popup = webkit_web_view_new_with_related_view(opener);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), shell::kProductName);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  if (GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(opener)); GTK_IS_WINDOW(top))
    gtk_window_set_transient_for(GTK_WINDOW(window), GTK_WINDOW(top));
  // The pop-up stays above its opener's window but is not destroyed with it, so the program runs
  // on until the pop-up is closed too.
  gtk_window_set_destroy_with_parent(GTK_WINDOW(window), FALSE);
  gtk_container_add(GTK_CONTAINER(window), popup);
  // Counted before it is shown, so the opener closing in the meantime does not end the loop.
  count_window(GTK_WINDOW(window));

  // Signal handlers belong to one view and do not come with the related view, so both must be
  // connected again here.
  restrict_navigation(WEBKIT_WEB_VIEW(popup), true);
  allow_popups(WEBKIT_WEB_VIEW(popup));
  g_signal_connect(popup, "notify::title", G_CALLBACK(on_popup_title), window);
  g_signal_connect(popup, "ready-to-show", G_CALLBACK(on_ready_to_show), window);
  g_signal_connect(popup, "close", G_CALLBACK(on_popup_close), window);
  return popup;
}

}  // namespace

// The flag travels inside the pointer itself, so there is nothing to allocate or free.
void restrict_navigation(WebKitWebView* view, bool is_popup) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), GINT_TO_POINTER(is_popup ? 1 : 0));
}

void allow_popups(WebKitWebView* view) { g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr); }

// Call this once for each window: a second call would count it twice and connect the handler
// twice. A window never counted does not keep the loop running.
void count_window(GtkWindow* window) {
  ++open_windows;
  g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroyed), nullptr);
}

}  // namespace ostrivel::desktop
