#!/usr/bin/env bash
# The desktop window under Xvfb: usage  desktop_test.sh <path to the ostrivel program>
#
# Starts the real program three times on a private X display with a fresh data folder:
#   1. first start: the database is created with its tables and default settings, the
#      window "Ostrivel" shows the stored page (screenshot: blue app bar, the settings
#      count read through the bridge), the bridge and the window operations answer as
#      the page expects, links open with the system handler, local storage is written;
#      then the window is closed and the program must end cleanly;
#   2. second start: the local storage written before is still there, and a pop-up
#      opened by the page shows up and its print() brings up the print dialog;
#   3. a start with a data folder that cannot be created must fail with the fatal text,
#      shown in a message dialog that the test answers, and leave no database behind;
#   4. a start on a data folder made read-only fails the same way, its window gone;
#   5. without a display a start ends at once with the text alone.
# The display without a window manager (so the window is placed exactly where the program
# asks), the fresh user, the probe module that runs the steps of probe.js inside the page
# and the waits that follow the program's progress are the window tests' shared session
# (x11_session.sh). Installs nothing.
set -uo pipefail
name=desktop_window
program="${1:-}"
if [ -z "$program" ] || [ ! -x "$program" ]; then
  echo "FAIL: desktop_window: usage: $0 <path to the ostrivel program>"
  exit 2
fi
program="$(cd "$(dirname "$program")" && pwd)/$(basename "$program")"
source "$(dirname "${BASH_SOURCE[0]}")/x11_session.sh"

start_display without-window-manager

# ---- a recording handler for opened addresses, in the fresh user's settings -----------
mkdir -p "$XDG_DATA_HOME/applications"
opened="$work/opened.txt"
: >"$opened"
cat >"$work/record-url" <<EOF
#!/bin/sh
printf '%s\n' "\$1" >>"$opened"
EOF
chmod +x "$work/record-url"
cat >"$XDG_DATA_HOME/applications/ostrivel-test-opener.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=Address recorder
Exec=$work/record-url %u
NoDisplay=true
MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;x-scheme-handler/tel;
EOF
{
  echo "[Default Applications]"
  for s in http https mailto tel; do echo "x-scheme-handler/$s=ostrivel-test-opener.desktop"; done
} >"$XDG_CONFIG_HOME/mimeapps.list"

data_dir="$XDG_DATA_HOME/com.zorvi.pos.windows"
db="$data_dir/tillora.db"

# run <run name> <probe steps>: starts the program with this test's page steps
run() { start_program "$program" "$here/probe.js" "$2" "$1"; }
# placement <window id>: "x,y wxh" as the X server has it
placement() {
  xdotool getwindowgeometry "$1" 2>/dev/null |
    sed -n -e 's/^ *Position: \([0-9-]*,[0-9-]*\).*/\1/p' -e 's/^ *Geometry: \([0-9]*x[0-9]*\).*/\1/p' | paste -sd ' '
}
main_window_id() { xdotool search --onlyvisible --name '^Ostrivel$' 2>/dev/null | head -n 1; }
window_shown() { [ -n "$(main_window_id)" ]; }

# ==== run 1: first start ===================================================================
run run1 "page,@go,checks,links,@close,close-window"
wait_until 60 test -f "$db" || abort "run 1: $db was not created"
wait_until 60 window_shown || abort "run 1: no window titled Ostrivel appeared"
win="$(main_window_id)"
wait_probe initial 30
check "the window first appears at 620 x 430, centred on the 1280 x 800 screen" \
  json_check "$reply" "j == {'x': 330, 'y': 185, 'width': 620, 'height': 430}"

wait_probe page 60
page="$reply"
say "page: $page"
check "the stored page is shown from its own origin, with the bridge" \
  json_check "$page" "j['origin'] == 'ostrivel://localhost' and j['bridge'] and j['title'] == 'Ostrivel' and j['text']"
# The settings context loads every setting at start.
page_called() { grep -qxF settings_get_all "$probe_dir/calls.txt" 2>/dev/null; }
check "the page asks the back end for its settings through the bridge" wait_until 30 page_called

check "the database has the 18 base tables and exactly the 29 default settings" python3 - "$db" <<'EOF'
import sqlite3, sys
base = {"users", "sessions", "shifts", "categories", "products", "customers", "tables_restaurant", "sales",
        "sale_items", "held_bills", "inventory_movements", "activity_logs", "settings", "suppliers",
        "purchases", "purchase_items", "sales_returns", "return_items"}
defaults = {"business_name", "business_address", "business_phone", "business_email", "business_gstin",
            "business_state_code", "business_tax_number", "business_mode", "gst_enabled", "default_tax_rate",
            "currency_symbol", "thermal_printer_name", "bill_printer_name", "kot_printer_name",
            "receipt_paper_size", "bill_paper_size", "theme_mode", "setup_completed", "price_includes_gst",
            "invoice_terms", "invoice_footer_note", "auto_round_off", "sample_data_loaded", "bar_enabled",
            "kot_enabled", "upi_id", "service_charge_rate", "service_charge_gst_rate",
            "service_charge_on_liquor"}
conn = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True, timeout=10)
tables = {r[0] for r in conn.execute("SELECT name FROM sqlite_master WHERE type = 'table'")}
keys = [r[0] for r in conn.execute("SELECT key FROM settings")]
missing = base - tables
if missing: print("missing tables:", sorted(missing))
if len(keys) != 29 or set(keys) != defaults: print("settings keys:", sorted(keys))
sys.exit(0 if not missing and len(keys) == 29 and set(keys) == defaults else 1)
EOF

shot="$artifacts/main-window.png"
# What was painted: the share of pixels in the blues of the page's theme (blue clearly above
# red and green), and the number of distinct colours (a blank or one-colour window has few;
# text, icons and edges make hundreds).
blue_share=0
colours=0
measure_screenshot() {
  import -window "$win" "$shot" 2>"$work/import.log" || return 1
  blue_share="$(convert "$shot" -alpha off -fx '(b > 0.45 && b - r > 0.25 && b - g > 0.1) ? 1 : 0' \
    -format '%[fx:mean]' info: 2>/dev/null)"
  colours="$(convert "$shot" -alpha off -format '%k' info: 2>/dev/null)"
  python3 -c "import sys; sys.exit(0 if float('${blue_share:-0}') >= 0.02 and int('${colours:-0}') >= 64 else 1)"
}
# The page's text is in place; its first paint may still be on its way.
wait_until 15 measure_screenshot
say "screenshot $shot: theme-blue share $blue_share, $colours colours"
check "the screenshot shows the page in its blue theme (at least 2% of the window)" \
  python3 -c "import sys; sys.exit(0 if float('${blue_share:-0}') >= 0.02 else 1)"
check "the screenshot shows a drawn page, not a blank window" test "${colours:-0}" -ge 64

go_ahead go
wait_probe checks 60
checks="$reply"
say "checks: $checks"
jc() { check "$1" json_check "$checks" "$2"; }
jc "the page's handler object is the one the probe holds back" "j['same_handler']"
jc "plugin:app|version answers 1.2.0" "j['version'] == {'ok': True, 'value': '1.2.0'}"
jc "plugin:app|name answers Ostrivel" "j['name'] == {'ok': True, 'value': 'Ostrivel'}"
jc "plugin:app|identifier answers the identifier" "j['identifier'] == {'ok': True, 'value': 'com.zorvi.pos.windows'}"
jc "settings_get_all answers the 29 settings" "j['settings']['ok'] and len(j['settings']['value']) == 29"
jc "the numbering series and the first-run check answer through the bridge" \
  "j['numbering']['ok'] and 'sales' in [s['doc_type'] for s in j['numbering']['value']] and j['has_users'] == {'ok': True, 'value': False}"
jc "a refused numbering change arrives as its text" \
  "j['preview_refused'] == {'ok': False, 'error': 'These numbers must never repeat: restart them every financial year with the financial year in the number, or never restart them.'}"
jc "an unknown command is answered with its error text" \
  "j['unknown'] == {'ok': False, 'error': 'Command no_such_command not found'}"
jc "plugin:window|set_position is refused by the grant" \
  "j['set_position'] == {'ok': False, 'error': 'Command plugin:window|set_position not allowed by ACL'}"
jc "plugin:window|close is refused by the grant" \
  "j['close'] == {'ok': False, 'error': 'Command plugin:window|close not allowed by ACL'}"
jc "plugin:updater|check is granted but answers that it is not available" \
  "j['updater'] == {'ok': False, 'error': 'plugin:updater|check is not available in this program'}"
jc "open_url refuses a file: address" \
  "j['open_file'] == {'ok': False, 'error': 'Not allowed to open url file:///etc/passwd'}"
jc "open_url refuses a mailto: address" \
  "j['open_mailto'] == {'ok': False, 'error': 'Not allowed to open url mailto:someone@example.com'}"
jc "open_url opens an https address" "j['open_https'] == {'ok': True, 'value': None}"
jc "arguments that are not JSON are refused" "j['bad_args']['ok'] is False and 'settings_get_all' in j['bad_args']['error']"
jc "scale_factor answers 1 on this display" "j['scale_factor'] == {'ok': True, 'value': 1}"
jc "is_maximized answers false" "j['is_maximized'] == {'ok': True, 'value': False}"
jc "inner_size answers a size no smaller than the minimum 360 x 240" \
  "j['inner_before']['ok'] and j['inner_before']['value']['width'] >= 360 and j['inner_before']['value']['height'] >= 240"
jc "outer_size is at least the inner size" \
  "j['outer_before']['ok'] and all(j['outer_before']['value'][k] >= j['inner_before']['value'][k] for k in ('width', 'height'))"
jc "current_monitor answers the 1280 x 800 screen" \
  "j['monitor']['ok'] and j['monitor']['value']['size'] == {'width': 1280, 'height': 800} and j['monitor']['value']['position'] == {'x': 0, 'y': 0} and j['monitor']['value']['scaleFactor'] == 1"
jc "set_size with a bad width is refused" "j['set_size_bad']['ok'] is False"
jc "set_min_size, set_size, center and show answer null" \
  "all(j[k] == {'ok': True, 'value': None} for k in ('set_min_size', 'set_size', 'center', 'show'))"
jc "after set_size the inner size is 500 x 320" \
  "j['inner_after'] == {'ok': True, 'value': {'width': 500, 'height': 320}}"
jc "local storage takes a value" "j['stored'] == 'kept ostrivel://localhost'"
geometry_centred() { [ "$(placement "$win")" = "390,240 500x320" ]; }
check "after set_size and center the window is 500 x 320 in the middle of the screen" wait_until 10 geometry_centred

wait_probe links 30
links="$reply"
say "links: $links"
check "the page stayed on the stored page after every click" json_check "$links" "j['location'] == j['before']"
check "the link script took over exactly the clicks it should" json_check "$links" \
  "j['taken'] == {'plain': False, 'blank': True, 'ctrl': True, 'shift_mailto': True, 'alt': False, 'meta': False, 'ftp': False, 'handled': False, 'middle': False, 'tel': True}"
all_opened() {
  for url in https://opened.example/page https://blank.example/ https://ctrl.example/ mailto:shift@example.com tel:+911234567; do
    grep -qxF "$url" "$opened" || return 1
  done
}
check "the system handler got every address taken over" wait_until 20 all_opened
check "the system handler got no other address" \
  test "$(grep -cvxE 'https://opened.example/page|https://blank.example/|https://ctrl.example/|mailto:shift@example.com|tel:\+911234567' "$opened")" = 0
say "opened: $(tr '\n' ' ' <"$opened")"

go_ahead close
wait_until 30 eval '! program_running' || abort "run 1: the program did not end when its window was closed"
wait "$app_pid"
status=$?
app_pid=""
check "closing the window ends the program with status 0" test "$status" -eq 0

# ==== run 2: a later start ==================================================================
run run2 "page,storage,popup,@popup-seen,print"
wait_probe page 60
page="$reply"
check "on the second start the stored page is shown again" \
  json_check "$page" "j['origin'] == 'ostrivel://localhost' and j['title'] == 'Ostrivel' and j['text']"
check "and asks the back end for its settings again" wait_until 30 page_called
wait_probe storage 30
storage="$reply"
say "storage: $storage"
check "local storage written in the first run is there in the second" \
  json_check "$storage" "j['stored'] == 'kept ostrivel://localhost'"
wait_probe popup 30
popup="$reply"
say "popup: $popup"
check "window.open gives a pop-up with the link script" json_check "$popup" "j['opened'] and j['link_taken']"
popup_link_opened() { grep -qxF https://popup.example/ "$opened"; }
check "a link clicked in the pop-up opens with the system handler" wait_until 20 popup_link_opened
popup_shown() { [ -n "$(xdotool search --onlyvisible --name '^Ostrivel probe printout$' 2>/dev/null)" ]; }
check "the pop-up window is shown" wait_until 30 popup_shown
# Only now the probe asks the pop-up to print (print() holds the page, and its answer, until
# the dialog is answered, so the test waits for the dialog instead).
go_ahead popup-seen
print_dialog() { [ -n "$(xdotool search --onlyvisible --name '^Print$' 2>/dev/null)" ]; }
if wait_until 30 print_dialog; then
  say "ok   print() in the pop-up opens the print dialog"
  import -window "$(xdotool search --onlyvisible --name '^Print$' | head -n 1)" "$artifacts/print-dialog.png" 2>/dev/null
else
  say "FAIL print() in the pop-up opens the print dialog"
  failures=$((failures + 1))
fi
check "the database still holds exactly 29 settings" python3 -c '
import sqlite3, sys
c = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True, timeout=10)
sys.exit(0 if c.execute("SELECT COUNT(*) FROM settings").fetchone()[0] == 29 else 1)' "$db"
kill "$app_pid" 2>/dev/null
wait "$app_pid" 2>/dev/null
app_pid=""

# A start that fails shows "Failed to setup app: " and its reason in a message dialog titled
# Ostrivel (the probe module reports the dialog's text) and ends once it is answered.
# expect_failure_dialog <run> <the reason's start>
expect_failure_dialog() {
  local said
  dialog_said() { test -s "$probe_dir/message-dialog.txt"; }
  wait_until 60 dialog_said || abort "$1: no message dialog appeared"
  said="$(cat "$probe_dir/message-dialog.txt")"
  say "$1 dialog: $(printf '%s' "$said" | tr '\n' '|')"
  check "$1: the dialog is titled Ostrivel and says the fatal text" \
    python3 -c 'import sys; t, _, x = sys.argv[1].partition("\n"); sys.exit(0 if t == "Ostrivel" and x.startswith("Failed to setup app: " + sys.argv[2]) else 1)' "$said" "$2"
  local dialog
  dialog="$(window_id '^Ostrivel$')"
  [ -n "$dialog" ] || abort "$1: the dialog is not on the screen"
  check "$1: the window main is not shown behind it" test "$(xdotool search --onlyvisible --name '^Ostrivel$' | wc -l)" = 1
  import -window "$dialog" "$artifacts/$1-failure-dialog.png" 2>>"$work/import.log"
  check "$1: the program waits for the dialog to be answered" program_running
  xdotool windowfocus --sync "$dialog" key Escape
  wait_until 60 eval '! program_running' || abort "$1: the program did not end when its dialog was answered"
  wait "$app_pid"
  status=$?
  app_pid=""
  say "$1 ended with status $status: $(head -c 300 "$work/$1.log")"
  check "$1: the start ends with a non-zero status" test "$status" -ne 0
  check "$1: the fatal text goes to the standard error stream as well" grep -q "^Failed to setup app: $2" "$work/$1.log"
}

# ==== run 3: a data folder that cannot be created ===========================================
XDG_DATA_HOME=/proc/forbidden start_program "$program" "$here/probe.js" "" run3
expect_failure_dialog run3 "Could not create app data dir"
check "and no database file anywhere but the first run's" \
  test "$(find "$work" -name 'tillora.db*' -not -path "$data_dir/*" | wc -l)" = 0 -a ! -e /proc/forbidden

# ==== run 4: a data folder that cannot be written ===========================================
# The folder and the database's files (the journal run 2 left included) made immutable,
# which holds for root too; where that cannot be done, the run is left out.
if chattr +i "$data_dir" "$data_dir"/tillora.db* 2>/dev/null; then
  unlock_on_exit="$data_dir $(echo "$data_dir"/tillora.db*)"
  if touch "$data_dir/probe" 2>/dev/null; then
    rm -f "$data_dir/probe"
    say "skip run 4: the data folder stays writable here"
  else
    start_program "$program" "$here/probe.js" "" run4
    expect_failure_dialog run4 "Could not write to the data folder $data_dir"
  fi
  chattr -i $unlock_on_exit
  unlock_on_exit=""
else
  say "skip run 4: no way here to make the data folder unwritable"
fi

# ==== run 5: the same failure without a display =============================================
(
  unset DISPLAY
  XDG_DATA_HOME=/proc/forbidden exec "$program"
) >"$work/run5.log" 2>&1 &
app_pid=$!
wait_until 60 eval '! program_running' || abort "run 5: without a display the failed start did not end by itself"
wait "$app_pid"
status=$?
app_pid=""
check "run 5: without a display the failed start ends with a non-zero status" test "$status" -ne 0
check "run 5: and says there is no display" grep -qF 'Failed to setup app: could not create the window "main": no display' "$work/run5.log"

finish
