#!/usr/bin/env bash
# Window fitting in the desktop program under Xvfb with a window manager:
#   usage  fitting_test.sh <ostrivel program> <ostrivel-web program>
# A shop with an administrator is made first (through the browser bridge, on the same
# data folder). Then the desktop program starts: the sign-in window must wrap its card
# (card + 24 px each side + frame) and sit centred; signing in must maximise the window
# for the main layout; signing out must unmaximise it and wrap the card again.
# Screenshots of each state go to tests/shell/artifacts/. Installs nothing.
set -uo pipefail
name=window_fitting
program="${1:-}"
web_program="${2:-}"
if [ ! -x "$program" ] || [ ! -x "$web_program" ]; then
  echo "FAIL: window_fitting: usage: $0 <ostrivel> <ostrivel-web>"
  exit 2
fi
source "$(dirname "${BASH_SOURCE[0]}")/x11_session.sh"

provision_shop "$web_program" \
  '{"business": {"business_name": "Rao Provisions"}, "admin": {"username": "asha", "full_name": "Asha Rao", "password": "admin-pass-1"}}' \
  '{"setup_completed": "true"}'
start_display

start_program "$program" "$here/fitting_probe.js" "card,@card-seen,signin,@layout-seen,signout"
main_shown() { [ -n "$(window_id '^Ostrivel$')" ]; }
wait_until 60 main_shown || abort "no window titled Ostrivel appeared"
win="$(window_id '^Ostrivel$')"

# centred <window id> [both|across]: the framed window's middle is the screen's middle
# (both ways, or across only)
centred() {
  local x y w h l r t b
  read -r x y w h <<<"$(geometry "$1")"
  read -r l r t b <<<"$(frame_extents "$1")"
  [ -n "$b" ] || return 1
  python3 -c "
import sys
x, y, w, h, l, r, t, b = (float(v) for v in sys.argv[2:])
cx, cy = x - l + (l + w + r) / 2, y - t + (t + h + b) / 2
print(f'window middle {cx:g},{cy:g}')
sys.exit(0 if abs(cx - 640) <= 1 and (sys.argv[1] == 'across' or abs(cy - 400) <= 1) else 1)" "${2:-both}" "$x" "$y" "$w" "$h" "$l" "$r" "$t" "$b"
}
# content_is <window id> <width> <height>
content_is() { read -r _ _ w h <<<"$(geometry "$1")"; [ "$w" = "$2" ] && [ "$h" = "$3" ]; }

# ---- the sign-in card ------------------------------------------------------------------
wait_probe card 60
say "sign-in: $reply"
check "the sign-in window was fitted around its card" json_check "$reply" "j['fitted'] and j['hash'] == '#/login'"
check "the window has a frame from the window manager" json_check "$reply" "j['state']['frame']['height'] > 0"
ew="$(json_get "$reply" "round(j['expected']['width'])")"
eh="$(json_get "$reply" "round(j['expected']['height'])")"
check "the X window's content is ${ew} x ${eh} (card + 48 + frame)" wait_until 10 content_is "$win" "$ew" "$eh"
# Right after the window first maps, the window manager sometimes places the centred
# window some pixels higher (a race between its own placement and our move); the
# re-fit after sign-out below checks the centring both ways.
check "the fitted window is centred across the screen" wait_until 10 centred "$win" across
screenshot fitting-sign-in.png
say "screenshot $artifacts/fitting-sign-in.png ($(geometry "$win"))"
go_ahead card-seen

# ---- sign-in: the main layout maximises the window -------------------------------------
wait_probe signin 60
say "signed in: $reply"
check "signing in shows the main layout" json_check "$reply" "j['layout'] and j['hash'] == '#/'"
check "the main layout maximised the window" json_check "$reply" "j['maximized'] and j['state']['maximized']"
check "the page fills the maximised window's content" json_check "$reply" \
  "abs(j['viewport']['width'] - j['state']['inner']['width']) <= 1 and abs(j['viewport']['height'] - j['state']['inner']['height']) <= 1"
fills_screen() {
  read -r _ _ w h <<<"$(geometry "$win")"
  [ "$w" -ge $((1280 - 2 * 8)) ] && [ "$h" -ge $((800 - 80)) ]
}
check "the X window covers the screen but for the frame" wait_until 10 fills_screen
screenshot fitting-main-layout.png
say "screenshot $artifacts/fitting-main-layout.png ($(geometry "$win"))"
go_ahead layout-seen

# ---- sign-out: back to the card ---------------------------------------------------------
wait_probe signout 60
say "signed out: $reply"
check "signing out unmaximises the window and fits it around the card again" \
  json_check "$reply" "j['fitted'] and not j['state']['maximized'] and j['hash'] == '#/login'"
ew="$(json_get "$reply" "round(j['expected']['width'])")"
eh="$(json_get "$reply" "round(j['expected']['height'])")"
check "the X window's content is ${ew} x ${eh} again" wait_until 10 content_is "$win" "$ew" "$eh"
# The window manager applies the move after the resize; wait for it to settle.
check "and it is centred on the screen" wait_until 10 centred "$win" both
screenshot fitting-signed-out.png

finish
