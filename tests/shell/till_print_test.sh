#!/usr/bin/env bash
# The till in the desktop program under Xvfb with a window manager:
#   usage  till_print_test.sh <ostrivel program> <ostrivel-web program>
# A shop with GST and a UPI address is made first (through the browser bridge, on the
# same data folder). In the desktop window the administrator signs in, rings up two units
# at the billing screen and completes the sale; "Print Receipt" must open the pop-up
# "Receipt - <invoice number>" holding the receipt with its UPI code, bring up the GTK
# print dialog over it, and close the pop-up once the dialog is cancelled. The sale must
# be stored, paid in full. Screenshot: tests/shell/artifacts/till-print-dialog.png.
set -uo pipefail
name=till_printing
program="${1:-}"
web_program="${2:-}"
if [ ! -x "$program" ] || [ ! -x "$web_program" ]; then
  echo "FAIL: till_printing: usage: $0 <ostrivel> <ostrivel-web>"
  exit 2
fi
source "$(dirname "${BASH_SOURCE[0]}")/x11_session.sh"

provision_shop "$web_program" \
  '{"business": {"business_name": "Rao Provisions", "business_gstin": "29AAACR5055K1Z5", "business_state_code": "29"}, "admin": {"username": "asha", "full_name": "Asha Rao", "password": "admin-pass-1"}}' \
  '{"setup_completed": "true", "gst_enabled": "true", "upi_id": "raoprovisions@okaxis"}'
start_display

start_program "$program" "$here/till_print_probe.js" "sale,@printed,stored"
wait_probe sale 90
say "sale: $reply"
check "the sale was completed and its receipt shown" json_check "$reply" \
  "j.get('receipt', '').startswith('Receipt — ') and j['charged'] == 'Charge ₹248.00'"
invoice="$(json_get "$reply" "j.get('receipt', '').replace('Receipt — ', '')")"
check "Print Receipt opened a pop-up titled \"Receipt - $invoice\"" json_check "$reply" \
  "j['opened'] and j['title'] == 'Receipt - $invoice'"
check "the pop-up holds the receipt with its items and UPI code" json_check "$reply" "j['has_items'] and j['has_qr']"

popup_shown() { [ -n "$(window_id "^Receipt - ")" ]; }
check "the pop-up window is shown" wait_until 30 popup_shown
dialog_shown() { [ -n "$(window_id '^Print$')" ]; }
if wait_until 30 dialog_shown; then
  say "ok   the print dialog \"Print\" opened over the receipt"
  sleep 1 # its first paint
  screenshot till-print-dialog.png
  say "screenshot $artifacts/till-print-dialog.png"
  dialog="$(window_id '^Print$')"
  read -r _ _ dw dh <<<"$(geometry "$dialog")"
  check "the dialog is a real window (${dw} x ${dh})" test "${dw:-0}" -ge 300 -a "${dh:-0}" -ge 200
  xdotool windowactivate --sync "$dialog" key --clearmodifiers Escape 2>/dev/null
  popup_gone() { [ -z "$(window_id "^Receipt - ")" ] && [ -z "$(window_id '^Print$')" ]; }
  check "after the dialog is cancelled the pop-up closes" wait_until 30 popup_gone
else
  say "FAIL the print dialog \"Print\" opened over the receipt"
  failures=$((failures + 1))
  screenshot till-print-no-dialog.png
fi

go_ahead printed
wait_probe stored 30
say "stored: $reply"
check "the sale is stored under the receipt's number, 2 × 118 at 5 % = 247.80 rounded to 248" json_check "$reply" \
  "j['count'] == 1 and j['invoice_number'] == '$invoice' and j['total'] == 248"
check "and paid in full" json_check "$reply" "j['summary']['paid'] == 248 and j['summary']['due'] == 0"
check "the program is still running" program_running
finish
