#!/usr/bin/env bash
# The desktop program on a 1024 x 600 screen (a small till terminal), under Xvfb with a
# window manager:
#   usage  small_screen_test.sh <ostrivel program> <ostrivel-web program>
# A shop with an administrator is made first (through the browser bridge, on the same
# data folder). After sign-in the maximised window must fit the screen, frame and all,
# and its minimum size must not exceed the screen. At the billing screen Charge, then
# Complete Sale, then the receipt's "New Sale" are clicked with the X server's own
# pointer: each must lie on the screen once scrolled into view, and the click must reach
# it; every other button of the receipt must be on the screen too. On Sales & Returns,
# with the side menu open, every action of the sale's row must be in view unscrolled, and
# every cell of the row and of its heading readable beside them.
# Screenshots go to tests/shell/artifacts/. Installs nothing.
set -uo pipefail
name=small_screen
screen_size=1024x600
program="${1:-}"
web_program="${2:-}"
if [ ! -x "$program" ] || [ ! -x "$web_program" ]; then
  echo "FAIL: small_screen: usage: $0 <ostrivel> <ostrivel-web>"
  exit 2
fi
source "$(dirname "${BASH_SOURCE[0]}")/x11_session.sh"

provision_shop "$web_program" \
  '{"business": {"business_name": "Rao Provisions"}, "admin": {"username": "asha", "full_name": "Asha Rao", "password": "admin-pass-1"}}' \
  '{"setup_completed": "true", "gst_enabled": "true"}'
start_display

start_program "$program" "$here/small_screen_probe.js" "signin,charge,@charge-clicked,payment,@complete-clicked,receipt,@new-sale-clicked,closed,history"
main_shown() { [ -n "$(window_id '^Ostrivel$')" ]; }
wait_until 60 main_shown || abort "no window titled Ostrivel appeared"
win="$(window_id '^Ostrivel$')"

# on_screen <window id>: the framed window lies inside the 1024 x 600 screen
on_screen() {
  local x y w h l r t b
  read -r x y w h <<<"$(geometry "$1")"
  read -r l r t b <<<"$(frame_extents "$1")"
  [ -n "$b" ] || return 1
  [ $((x - l)) -ge 0 ] && [ $((y - t)) -ge 0 ] && [ $((x + w + r)) -le 1024 ] && [ $((y + h + b)) -le 600 ]
}
# minimum_fits <window id>: the minimum size the program asked for leaves room for the frame
minimum_fits() {
  local hints l r t b
  hints="$(xprop -id "$1" WM_NORMAL_HINTS 2>/dev/null | sed -n 's/.*minimum size: \([0-9]*\) by \([0-9]*\).*/\1 \2/p')"
  read -r l r t b <<<"$(frame_extents "$1")"
  [ -n "$hints" ] && [ -n "$b" ] || return 1
  read -r mw mh <<<"$hints"
  say "minimum size ${mw} x ${mh}, frame ${l} ${r} ${t} ${b}"
  [ $((mw + l + r)) -le 1024 ] && [ $((mh + t + b)) -le 600 ]
}
# click_at <reply> <what>: moves the pointer to the middle of the element the page step
# described and clicks there, when that middle lies on the screen and the element is the
# topmost thing under it
click_at() {
  local x y sx sy
  read -r x y <<<"$(json_get "$1" "'%d %d' % (j['middle']['x'], j['middle']['y'])")"
  read -r sx sy _ _ <<<"$(geometry "$win")"
  sx=$((sx + x))
  sy=$((sy + y))
  check "$2 is the topmost thing under its middle" json_check "$1" "j['hit']"
  if [ "$sx" -ge 0 ] && [ "$sy" -ge 0 ] && [ "$sx" -lt 1024 ] && [ "$sy" -lt 600 ]; then
    say "ok   $2 is on the screen at $sx,$sy"
  else
    say "FAIL $2 is on the screen (its middle is at $sx,$sy)"
    failures=$((failures + 1))
  fi
  xdotool mousemove --sync "$sx" "$sy" click 1
}

# step_ok: a page step that could not do its part ends the test
step_ok() { json_check "$reply" "'error' not in j" || abort "$(json_get "$reply" "j['error']")"; }

# ---- sign-in: the maximised window fits the screen --------------------------------------
wait_probe signin 90
say "signed in: $reply"
check "signing in shows the main layout in a maximised window" json_check "$reply" "j['layout'] and j['maximized']"
check "the framed window lies on the 1024 x 600 screen" wait_until 10 on_screen "$win"
check "its minimum size, frame included, does not exceed the screen" minimum_fits "$win"
say "window $(geometry "$win"), frame $(frame_extents "$win")"

# ---- the till by the pointer ------------------------------------------------------------
wait_probe charge 60
say "charge: $reply"
step_ok
screenshot small-screen-till.png
say "screenshot $artifacts/small-screen-till.png"
click_at "$reply" "Charge"
go_ahead charge-clicked

wait_probe payment 30
say "payment: $reply"
step_ok
click_at "$reply" "Complete Sale"
go_ahead complete-clicked

wait_probe receipt 30
say "receipt: $reply"
step_ok
screenshot small-screen-receipt.png
check "the receipt has \"New Sale\" and its print buttons" json_check "$reply" \
  "'New Sale' in j['buttons'] and any(name.startswith('Print') for name in j['buttons'])"
check "every button of the receipt is on the screen and topmost" json_check "$reply" \
  "all(b['hit'] and b['box']['y'] >= 0 and b['box']['y'] + b['box']['height'] <= b['viewport']['height'] for b in j['buttons'].values())"
click_at "$(json_get "$reply" "json.dumps(j['buttons']['New Sale'])")" "New Sale"
go_ahead new-sale-clicked

wait_probe closed 30
say "closed: $reply"
check "the click on New Sale put the receipt away after one sale" json_check "$reply" "j['closed'] and j['sales'] == 1"

# ---- Sales & Returns with the side menu open ---------------------------------------------
wait_probe history 30
say "history: $reply"
step_ok
screenshot small-screen-history.png
check "the side menu is open" json_check "$reply" "j['menuOpen']"
check "the sale's row offers Print Receipt, View Invoice and Sales Return" json_check "$reply" \
  "set(j['actions']) == {'Print Receipt', 'View Invoice', 'Sales Return'}"
check "every action of the row is in view, unscrolled, and topmost" json_check "$reply" \
  "all(a['inBox'] and a['onScreen'] and a['topmost'] for a in j['actions'].values())"
check "every cell of the row and its heading reads beside the actions" json_check "$reply" "j['unreadable'] == []"
check "the program is still running" program_running
finish
