#pragma once
// The page's operations on its one window ("plugin:window|<command>").
//
// Sizes the page reads are PHYSICAL pixels (logical pixels x the window's scale factor);
// sizes it sends are LOGICAL pixels.
//
//   is_maximized                      -> true | false
//   scale_factor                      -> number, e.g. 1
//   outer_size                        -> {"width": w, "height": h}  window with its frame, physical
//   inner_size                        -> {"width": w, "height": h}  content area, physical
//   current_monitor                   -> {"name": text or null,
//                                         "size": {"width": w, "height": h},   physical
//                                         "position": {"x": x, "y": y},        physical
//                                         "workArea": {"position": {"x": x, "y": y},
//                                                      "size": {"width": w, "height": h}},
//                                                      physical: the monitor less its panels
//                                         "scaleFactor": number}
//                                        or null when no monitor is known
//   set_min_size {"width": w, "height": h}   logical, smallest content size  -> null
//                 (no larger than the work area of the window's monitor less the frame)
//   set_size     {"width": w, "height": h}   logical, content size           -> null
//   center        centre on the work area of the window's monitor, and keep it  -> null
//                 there for two seconds while the window manager settles
//   show          show and bring to the front                                -> null
//   maximize, unmaximize                                                      -> null
//
// A missing or non-numeric width or height, or one below 1, answers an error text.
#include <gtk/gtk.h>

#include <optional>
#include <string_view>

#include "core/command_table.hpp"

namespace ostrivel::desktop {

class WindowOperations {
 public:
  explicit WindowOperations(GtkWindow* window);
  WindowOperations(const WindowOperations&) = delete;
  WindowOperations& operator=(const WindowOperations&) = delete;
  ~WindowOperations();

  // The reply for the window command `command` (without "plugin:window|"), or none when
  // this program has no such operation.
  std::optional<CommandReply> run(std::string_view command, const json& args);

 private:
  struct LogicalSize {
    int width, height;
  };
  LogicalSize inner_logical() const;
  GdkRectangle frame_logical() const;
  // The minimum content size asked for, made small enough that the framed window fits
  // the work area of its monitor.
  LogicalSize min_size_within_work_area(int width, int height) const;
  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
  // Moves the framed window to the middle of its monitor's work area; false when it is
  // there already (within a pixel) or on no monitor.
  bool move_to_centre();
  static gboolean on_recentre(gpointer self);

  GtkWindow* window_;
  gulong configure_handler_ = 0;
  // A size asked for with set_size that the window has not reported back yet: until it
  // does, centring works with this size rather than the old one.
  std::optional<LogicalSize> pending_size_;
  // After a centre, the window is looked at again every kRecentreEveryMs until
  // recentre_until_ (monotonic microseconds); a maximise ends it.
  static constexpr guint kRecentreEveryMs = 100;
  static constexpr gint64 kRecentreForUs = 2 * G_USEC_PER_SEC;
  gint64 recentre_until_ = 0;
  guint recentre_source_ = 0;
};

}  // namespace ostrivel::desktop
