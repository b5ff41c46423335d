# Shared by the desktop window tests: a private X display (with a window manager unless
# the test asks for none), a fresh user, the probe module that runs page steps inside the program,
# and waits that follow the program's progress (waits.sh). Sourced, not run; the sourcing
# script sets `name` first.

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
artifacts="$here/artifacts"
mkdir -p "$artifacts"
work="$(mktemp -d "/tmp/ostrivel-$name.XXXXXX")"
xvfb_pid=""
wm_pid=""
app_pid=""
web_pid=""
failures=0

unlock_on_exit=""  # what a test made immutable (paths without blanks), made mutable again however it ends
cleanup() {
  # shellcheck disable=SC2086
  [ -n "$unlock_on_exit" ] && chattr -i $unlock_on_exit
  local pid
  for pid in "$app_pid" "$web_pid" "$wm_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
  done
  for pid in "$app_pid" "$web_pid" "$wm_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

say() { echo "$name: $*"; }
check() {  # check <description> <command...>
  local what="$1"
  shift
  if "$@"; then
    say "ok   $what"
  else
    say "FAIL $what"
    failures=$((failures + 1))
  fi
}
keep_logs() {
  local log
  for log in "$work"/*.log; do
    [ -f "$log" ] && cp "$log" "$artifacts/$name-$(basename "$log")"
  done
}
finish() {
  keep_logs
  if [ "$failures" -eq 0 ]; then
    echo "PASS: $name"
    exit 0
  fi
  echo "FAIL: $name ($failures failed checks; logs and screenshots in $artifacts)"
  exit 1
}
abort() {  # a failure after which nothing else can be checked
  say "FAIL $*"
  failures=$((failures + 1))
  local log
  for log in "$work"/*.log; do
    [ -s "$log" ] && { say "--- $(basename "$log")"; tail -n 30 "$log"; }
  done
  finish
}
# wait_until <seconds> <command...>: goes on while the processes under test make progress
source "$here/waits.sh"
program_running() { [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; }
# json_check <json> <python expression over j>
json_check() { python3 -c 'import json,sys; j=json.loads(sys.argv[1]); sys.exit(0 if eval(sys.argv[2]) else 1)' "$1" "$2"; }
# json_get <json> <python expression over j>: prints the value
json_get() { python3 -c 'import json,sys; j=json.loads(sys.argv[1]); print(eval(sys.argv[2]))' "$1" "$2"; }

for tool in Xvfb openbox xdotool xwininfo xprop import convert python3 cc pkg-config curl; do
  command -v "$tool" >/dev/null || abort "the tool $tool is missing (scripts/install-deps installs it)"
done

# ---- the probe module (runs page steps inside the real program) -------------------------
cc -shared -fPIC -O1 -o "$work/probe.so" "$here/probe_module.c" $(pkg-config --cflags --libs webkit2gtk-4.1) \
  >"$work/probe-build.log" 2>&1 || { cat "$work/probe-build.log"; abort "the probe module does not build"; }

# ---- a fresh user -----------------------------------------------------------------------
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
unset XDG_RUNTIME_DIR DBUS_SESSION_BUS_ADDRESS
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"

# ---- a private display with a window manager (frames, maximising) ----------------------
# The sourcing script may set `screen_size` (WIDTHxHEIGHT) first; 1280x800 otherwise.
# `start_display without-window-manager`: the bare display, where a window is placed
# exactly where the program asks.
screen_size="${screen_size:-1280x800}"
start_display() {
  exec 3>"$work/display"
  # -noreset: without it the server resets when its last client (the readiness check)
  # leaves, and a client connecting during the reset is refused.
  Xvfb -displayfd 3 -screen 0 "${screen_size}x24" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  wait_until 30 test -s "$work/display" || abort "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
  wait_until 30 xdotool getdisplaygeometry >/dev/null 2>&1 || abort "the display $DISPLAY does not answer"
  if [ "${1:-}" = without-window-manager ]; then
    say "display $DISPLAY"
    return
  fi
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  # The window manager owns the screen once it answers for the desktop count.
  wm_ready() { [ "$(xdotool get_num_desktops 2>/dev/null)" -ge 1 ] 2>/dev/null; }
  wait_until 30 wm_ready || abort "the window manager did not start: $(cat "$work/openbox.log")"
  say "display $DISPLAY with openbox"
}

# ---- a shop ready for sign-in, made through the browser bridge on the same data ---------
# provision_shop <ostrivel-web program> <JSON of setup_provision's arguments> <JSON settings>
provision_shop() {
  "$1" --port 0 >"$work/web.log" 2>&1 &
  web_pid=$!
  web_url() { sed -n 's|^Ostrivel is serving on \(http://127\.0\.0\.1:[0-9]*/\)$|\1|p' "$work/web.log"; }
  web_ready() { [ -n "$(web_url)" ]; }
  wait_until 30 web_ready || abort "ostrivel-web did not start: $(cat "$work/web.log")"
  local url reply
  url="$(web_url)"
  reply="$(curl -s -X POST -H 'Content-Type: application/json' --data "$2" "${url}invoke/setup_provision")"
  [ "$reply" = "null" ] || abort "setup_provision answered $reply"
  reply="$(curl -s -X POST -H 'Content-Type: application/json' --data "{\"settings\": $3}" \
    "${url}invoke/settings_set_multiple")"
  [ "$reply" = "null" ] || abort "settings_set_multiple answered $reply"
  kill "$web_pid"
  wait "$web_pid" 2>/dev/null
  web_pid=""
}

# start_program <program> <probe script> <probe steps> [<run>]: each start has its own
# folder of page-step answers and its own log, named by <run> (a test that starts the
# program more than once names each start).
start_program() {
  local run="${4:-program}"
  probe_dir="$work/$run-probe"
  rm -rf "$probe_dir"
  mkdir -p "$probe_dir"
  cat "$here/probe_prelude.js" "$2" >"$work/$run-steps.js"
  GTK_MODULES="$work/probe.so" OSTRIVEL_PROBE_DIR="$probe_dir" OSTRIVEL_PROBE_SCRIPT="$work/$run-steps.js" \
    OSTRIVEL_PROBE_STEPS="$3" "$1" >"$work/$run.log" 2>&1 &
  app_pid=$!
}
probe_file() { test -s "$probe_dir/$1" || test -s "$probe_dir/probe-error"; }
# wait_probe <step> <seconds>: sets `reply` to the JSON the step returned
wait_probe() {
  wait_until "$2" probe_file "$1.json" || abort "the page step $1 did not finish"
  [ -s "$probe_dir/probe-error" ] && abort "$(cat "$probe_dir/probe-error")"
  reply="$(cat "$probe_dir/$1.json")"
}
go_ahead() { touch "$probe_dir/$1"; }

window_id() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
# geometry <window id>: "x y width height" of the window's content on the screen
# (xwininfo: xdotool adds the frame offset once more for a window inside a frame)
geometry() {
  xwininfo -id "$1" 2>/dev/null | python3 -c '
import sys
d = {k.strip(): v.strip() for k, v in (l.split(":", 1) for l in sys.stdin if ":" in l)}
print(d["Absolute upper-left X"], d["Absolute upper-left Y"], d["Width"], d["Height"])'
}
# frame_extents <window id>: "left right top bottom" of the frame the window manager drew
frame_extents() { xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.* = \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\)$/\1 \2 \3 \4/p'; }
screenshot() { import -window root "$artifacts/$1" 2>>"$work/import.log"; }
