/*
 * Answers the page's window commands by calling GTK on one window, and keeps centring right while
 * the window manager is still catching up. A resize is only a request, so the size asked for is
 * remembered until a configure event reports it, and centring reckons with it meanwhile. A centre
 * command also starts a timer that checks the position again until a deadline. Measuring and
 * moving work in logical pixels, and sizes are scaled only as a reply is built.
 */
#include "shell/desktop/window_operations.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace ostrivel::desktop {
namespace {

// Reads {"width": w, "height": h} in logical pixels.
Result<std::pair<int, int>> read_size(std::string_view command, const json& args) {
  auto dimension = [&](const char* key) -> Result<int> {
    if (!args.is_object() || !args.contains(key) || !args[key].is_number())
      return fail("plugin:window|" + std::string(command) + " needs a number " + key);
    const double value = args[key].get<double>();
    // The range is checked before rounding, so 0.9 is refused rather than rounded up to 1, and
    // lround's result is sure to fit an int. NaN would pass both comparisons, hence the isfinite
    // test.
    if (!std::isfinite(value) || value < 1 || value > 100000)
      return fail("plugin:window|" + std::string(command) + " got an unusable " + key);
    return static_cast<int>(std::lround(value));
  };
  auto w = dimension("width");
  if (!w) return fail(w.error());
  auto h = dimension("height");
  if (!h) return fail(h.error());
  return std::pair<int, int>{*w, *h};
}

json size_json(int width, int height) { return json{{"width", width}, {"height", height}}; }

// Before the window is realized it has no GdkWindow, and the primary monitor stands in. That can
// be null as well, so callers must check the result.
GdkMonitor* monitor_of(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkMonitor* monitor = gdk ? gdk_display_get_monitor_at_window(display, gdk) : nullptr;
  return monitor ? monitor : gdk_display_get_primary_monitor(display);
}

}  // namespace

WindowOperations::WindowOperations(GtkWindow* window) : window_(window) {
  // GObject sets window_ to null when the window is destroyed first; run, on_recentre and the
  // destructor rely on that test.
  g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
  configure_handler_ = g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
}

// The timer, the signal handler and the weak pointer each hold an address inside this object, so
// all three must go before its memory does.
WindowOperations::~WindowOperations() {
  if (recentre_source_) g_source_remove(recentre_source_);
  if (window_) {
    g_signal_handler_disconnect(window_, configure_handler_);
    g_object_remove_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
  }
}

gboolean WindowOperations::on_configure(GtkWidget*, GdkEventConfigure*, gpointer data) {
  auto* self = static_cast<WindowOperations*>(data);
  if (self->pending_size_) {
    int w = 0, h = 0;
    gtk_window_get_size(self->window_, &w, &h);
    if (w == self->pending_size_->width && h == self->pending_size_->height) self->pending_size_.reset();
  }
  return FALSE;
}

WindowOperations::LogicalSize WindowOperations::inner_logical() const {
  LogicalSize size{0, 0};
  gtk_window_get_size(window_, &size.width, &size.height);
  return size;
}

GdkRectangle WindowOperations::frame_logical() const {
  const auto inner = inner_logical();
  GdkRectangle frame{0, 0, inner.width, inner.height};
  if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_)))
    gdk_window_get_frame_extents(gdk, &frame);
  else
    gtk_window_get_position(window_, &frame.x, &frame.y);
  // Keeps frame less inner from going negative, since min_size_within_work_area takes that
  // difference as the borders.
  frame.width = std::max(frame.width, inner.width);
  frame.height = std::max(frame.height, inner.height);
  return frame;
}

bool WindowOperations::move_to_centre() {
  GdkMonitor* monitor = monitor_of(window_);
  if (!monitor) return false;
  GdkRectangle work;
  gdk_monitor_get_workarea(monitor, &work);
  GdkRectangle frame = frame_logical();
  // Swaps the old content size for the requested one and keeps the borders: a 1010x740 frame
  // around 1000x700, with 800x600 pending, counts as 810x640. On a 1920x1040 work area at 0,0 that
  // gives x 555 and y 200.
  if (pending_size_) {
    const auto inner = inner_logical();
    frame.width += pending_size_->width - inner.width;
    frame.height += pending_size_->height - inner.height;
  }
  // A frame larger than the work area is put at the area's top left corner rather than at a
  // negative offset from it.
  const int x = work.x + std::max(0, (work.width - frame.width) / 2);
  const int y = work.y + std::max(0, (work.height - frame.height) / 2);
  if (std::abs(frame.x - x) <= 1 && std::abs(frame.y - y) <= 1) return false;
  gtk_window_move(window_, x, y);
  return true;
}

WindowOperations::LogicalSize WindowOperations::min_size_within_work_area(int width, int height) const {
  LogicalSize fitted{width, height};
  GdkMonitor* monitor = monitor_of(window_);
  if (!monitor) return fitted;
  GdkRectangle work;
  gdk_monitor_get_workarea(monitor, &work);
  const auto inner = inner_logical();
  const GdkRectangle frame = frame_logical();
  // With borders of 10 and 40 on a 1366x728 work area, a minimum of 1024x720 becomes 1024x688. The
  // floor of 1 covers borders that fill the whole area.
  fitted.width = std::max(1, std::min(width, work.width - (frame.width - inner.width)));
  fitted.height = std::max(1, std::min(height, work.height - (frame.height - inner.height)));
  return fitted;
}

gboolean WindowOperations::on_recentre(gpointer data) {
  auto* self = static_cast<WindowOperations*>(data);
  if (!self->window_ || g_get_monotonic_time() >= self->recentre_until_) {
    // Returning G_SOURCE_REMOVE destroys the source, so its id is cleared first: the destructor
    // must not remove a dead id, and the next centre must start a new timer.
    self->recentre_source_ = 0;
    return G_SOURCE_REMOVE;
  }
  if (!gtk_window_is_maximized(self->window_)) self->move_to_centre();
  return G_SOURCE_CONTINUE;
}

std::optional<CommandReply> WindowOperations::run(std::string_view command, const json& args) {
  // Tested before the name, so with the window gone even an unknown command gets this failure and
  // not an empty result.
  if (!window_) return CommandReply::failure("The window is gone");
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));

  if (command == "is_maximized") return CommandReply::success(static_cast<bool>(gtk_window_is_maximized(window_)));
  if (command == "scale_factor") return CommandReply::success(static_cast<double>(scale));
  if (command == "inner_size") {
    const auto inner = inner_logical();
    return CommandReply::success(size_json(inner.width * scale, inner.height * scale));
  }
  if (command == "outer_size") {
    const auto frame = frame_logical();
    return CommandReply::success(size_json(frame.width * scale, frame.height * scale));
  }
  if (command == "current_monitor") {
    GdkMonitor* monitor = monitor_of(window_);
    if (!monitor) return CommandReply::success(nullptr);
    GdkRectangle area, work;
    gdk_monitor_get_geometry(monitor, &area);
    gdk_monitor_get_workarea(monitor, &work);
    const int monitor_scale = gdk_monitor_get_scale_factor(monitor);
    const char* model = gdk_monitor_get_model(monitor);
    auto position_json = [&](const GdkRectangle& r) {
      return json{{"x", r.x * monitor_scale}, {"y", r.y * monitor_scale}};
    };
    return CommandReply::success(json{
        {"name", model ? json(model) : json(nullptr)},
        {"size", size_json(area.width * monitor_scale, area.height * monitor_scale)},
        {"position", position_json(area)},
        {"workArea", json{{"position", position_json(work)},
                          {"size", size_json(work.width * monitor_scale, work.height * monitor_scale)}}},
        {"scaleFactor", static_cast<double>(monitor_scale)},
    });
  }
  if (command == "set_min_size") {
    auto size = read_size(command, args);
    if (!size) return CommandReply::failure(size.error());
    // A minimum the screen cannot hold would push the window's bottom (the till's
    // Charge) off it: the framed window's minimum stays inside the work area.
    const auto fitted = min_size_within_work_area(size->first, size->second);
    GdkGeometry hints{};
    hints.min_width = fitted.width;
    hints.min_height = fitted.height;
    gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
    return CommandReply::success(nullptr);
  }
  if (command == "set_size") {
    auto size = read_size(command, args);
    if (!size) return CommandReply::failure(size.error());
    gtk_window_resize(window_, size->first, size->second);
    // If the window already has this size no configure event need follow, and a pending size could
    // then be left waiting.
    const auto now = inner_logical();
    if (now.width == size->first && now.height == size->second)
      pending_size_.reset();
    else
      pending_size_ = LogicalSize{size->first, size->second};
    return CommandReply::success(nullptr);
  }
  if (command == "center") {
    if (!monitor_of(window_)) return CommandReply::failure("The window is on no monitor");
    move_to_centre();
    // The window manager may still be re-framing the window (after an unmaximise, say), so
    // the frame measured now can be stale: look again for a moment and move once more if
    // the settled frame is off centre.
    recentre_until_ = g_get_monotonic_time() + kRecentreForUs;
    // A running timer is kept and simply lives to the new deadline, so repeated centres never
    // stack timers.
    if (!recentre_source_) recentre_source_ = g_timeout_add(kRecentreEveryMs, on_recentre, this);
    return CommandReply::success(nullptr);
  }
  if (command == "show") {
    gtk_widget_show(GTK_WIDGET(window_));
    gtk_window_present(window_);
    return CommandReply::success(nullptr);
  }
  if (command == "maximize") {
    // The next tick finds the deadline passed and ends the timer, so an earlier centre cannot move
    // the window after a quick unmaximise.
    recentre_until_ = 0;
    gtk_window_maximize(window_);
    return CommandReply::success(nullptr);
  }
  if (command == "unmaximize") {
    gtk_window_unmaximize(window_);
    return CommandReply::success(nullptr);
  }
  return std::nullopt;
}

}  // namespace ostrivel::desktop
