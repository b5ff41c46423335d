#!/usr/bin/env bash
# Restaurant order taking in the desktop program under Xvfb with a window manager:
#   usage  kot_print_test.sh <ostrivel program> <ostrivel-web program>
# A restaurant with kitchen tickets on is made first (through the browser bridge, on the
# same data folder). In the desktop window the administrator signs in and presses F2; the
# order dialog opens, "2x chai" goes on table T1 ("2 pizza", which the menu does not
# have, is named and adds nothing), and saving must open the pop-up
# "KOT 1 — Table T1" holding the ticket, bring up the GTK print dialog over it, and close
# the pop-up once the dialog is cancelled. The line must be stored on ticket 1.
# Screenshot: tests/shell/artifacts/kot-print-dialog.png.
set -uo pipefail
name=kot_printing
program="${1:-}"
web_program="${2:-}"
if [ ! -x "$program" ] || [ ! -x "$web_program" ]; then
  echo "FAIL: kot_printing: usage: $0 <ostrivel> <ostrivel-web>"
  exit 2
fi
source "$(dirname "${BASH_SOURCE[0]}")/x11_session.sh"

provision_shop "$web_program" \
  '{"business": {"business_name": "Rao Dhaba", "business_mode": "restaurant"}, "admin": {"username": "asha", "full_name": "Asha Rao", "password": "admin-pass-1"}}' \
  '{"setup_completed": "true", "business_mode": "restaurant", "kot_enabled": "true", "gst_enabled": "true"}'
start_display

start_program "$program" "$here/kot_print_probe.js" "order,@printed,stored"
wait_probe order 90
say "order: $reply"
check "F2 opened the order dialog" json_check "$reply" "j.get('opened') == 'New order'"
check "the prefilled quantity is selected as it takes the focus" json_check "$reply" "j.get('quantity_selected') is True"
check "a dish the menu does not have is named under the field" json_check "$reply" "j.get('missed') == 'No dish found for 2 pizza'"
check "and adds no line" json_check "$reply" "j.get('lines_after_miss') == 1"
check "the save button offers the ticket" json_check "$reply" "j.get('caption') == 'Save & print KOT (1) — Ctrl+S'"
check "saving opened a pop-up titled \"KOT 1 — Table T1\"" json_check "$reply" "j.get('popup') and j.get('title') == 'KOT 1 — Table T1'"
check "the pop-up holds the ticket with its dish" json_check "$reply" "j.get('has_items')"

popup_shown() { [ -n "$(window_id "^KOT 1")" ]; }
check "the pop-up window is shown" wait_until 30 popup_shown
dialog_shown() { [ -n "$(window_id '^Print$')" ]; }
if wait_until 30 dialog_shown; then
  say "ok   the print dialog \"Print\" opened over the ticket"
  sleep 1 # its first paint
  screenshot kot-print-dialog.png
  say "screenshot $artifacts/kot-print-dialog.png"
  dialog="$(window_id '^Print$')"
  read -r _ _ dw dh <<<"$(geometry "$dialog")"
  check "the dialog is a real window (${dw} x ${dh})" test "${dw:-0}" -ge 300 -a "${dh:-0}" -ge 200
  xdotool windowactivate --sync "$dialog" key --clearmodifiers Escape 2>/dev/null
  popup_gone() { [ -z "$(window_id "^KOT 1")" ] && [ -z "$(window_id '^Print$')" ]; }
  check "after the dialog is cancelled the pop-up closes" wait_until 30 popup_gone
else
  say "FAIL the print dialog \"Print\" opened over the ticket"
  failures=$((failures + 1))
  screenshot kot-print-no-dialog.png
fi

go_ahead printed
wait_probe stored 30
say "stored: $reply"
check "the line is stored on ticket 1" json_check "$reply" "j['items'] == [['Masala Chai', 2, 1]]"
check "the program is still running" program_running
finish
