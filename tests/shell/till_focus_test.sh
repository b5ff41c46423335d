#!/usr/bin/env bash
# Where the next scan lands, in the desktop program under Xvfb with a window manager:
#   usage  till_focus_test.sh <ostrivel program> <ostrivel-web program>
# A shop without GST is made first (through the browser bridge, on the same data
# folder). In the desktop window the administrator signs in and opens the billing
# screen. Then, for every control of the till and every dialog it opens, a page step
# readies it (the control focused, or the dialog open), the X server's own key events
# press the control or put the dialog away, and, once its work shows, a barcode typed as
# X key events 3 ms apart with Return must add one unit of its product and nothing else,
# with no dialog left open. Then a UPI sale and then a sale by Return alone in the
# payment dialog, which must be booked as UPI too. Last, an item code and Return put the
# focus in "Qty"; a click of the X pointer into it and a typed 3 must add 3 units, not 13.
# Installs nothing.
set -uo pipefail
name=till_focus
program="${1:-}"
web_program="${2:-}"
if [ ! -x "$program" ] || [ ! -x "$web_program" ]; then
  echo "FAIL: till_focus: usage: $0 <ostrivel> <ostrivel-web>"
  exit 2
fi
source "$(dirname "${BASH_SOURCE[0]}")/x11_session.sh"

provision_shop "$web_program" \
  '{"business": {"business_name": "Rao Provisions"}, "admin": {"username": "asha", "full_name": "Asha Rao", "password": "admin-pass-1"}}' \
  '{"setup_completed": "true", "gst_enabled": "false", "auto_round_off": "false"}'
start_display

# The walk's length is the page script's: count its steps once, from the same table.
count="$(grep -c '^  { arrange:\|^  {$' "$here/till_focus_probe.js")"
steps="setup"
for ((i = 0; i < count; i++)); do steps+=",prep-$i,@pressed-$i,settle-$i,@scanned-$i,check-$i"; done
steps+=",qty-prep,@qty-typed,qty-shown,@qty-clicked,qty-check"
start_program "$program" "$here/till_focus_probe.js" "$steps"
main_shown() { [ -n "$(window_id '^Ostrivel$')" ]; }
wait_until 60 main_shown || abort "no window titled Ostrivel appeared"
win="$(window_id '^Ostrivel$')"

wait_probe setup 90
say "setup: $reply"
[ "$(json_get "$reply" "j['steps']")" = "$count" ] || abort "the page's walk has $(json_get "$reply" "j['steps']") steps, the script counted $count"
xdotool windowactivate --sync "$win" 2>/dev/null
for ((i = 0; i < count; i++)); do
  wait_probe "prep-$i" 60
  keys="$(json_get "$reply" "j['keys']")"
  scanned="$(json_get "$reply" "j['scan']")"
  barcode="$(json_get "$(cat "$probe_dir/setup.json")" "j['barcodes']['$scanned']")"
  xdotool key --clearmodifiers "$keys"
  go_ahead "pressed-$i"
  wait_probe "settle-$i" 60
  json_check "$reply" "j['settled']" || say "step $i: the keys $keys left the cart $(json_get "$reply" "j['cart']")"
  # The scanner: the barcode and Return, 3 ms a key.
  xdotool type --delay 3 "$barcode"
  xdotool key Return
  go_ahead "scanned-$i"
  wait_probe "check-$i" 60
  check "step $i (the keys $keys): the scan of the $scanned added one unit and left no dialog ($reply)" \
    json_check "$reply" "j['landed'] and j['dialogs'] == 0"
done
check "the sale after a UPI sale, by Return alone, is booked as UPI" json_check "$reply" "j['methods'][:2] == ['upi', 'upi']"

wait_probe qty-prep 60
xdotool type --delay 20 "$(json_get "$reply" "j['code']")"
xdotool key Return
go_ahead qty-typed
wait_probe qty-shown 60
json_check "$reply" "'error' not in j" || abort "$(json_get "$reply" "j['error']")"
read -r x y <<<"$(json_get "$reply" "'%d %d' % (j['middle']['x'], j['middle']['y'])")"
read -r wx wy _ _ <<<"$(geometry "$win")"
xdotool mousemove --sync $((wx + x)) $((wy + y)) click 1
xdotool type --delay 20 3
xdotool key Return
go_ahead qty-clicked
wait_probe qty-check 60
check "a click into Qty after the code and Return, then 3, adds 3 units ($reply)" json_check "$reply" "j['added']"
check "the program is still running" program_running
finish
