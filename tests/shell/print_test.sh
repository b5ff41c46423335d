#!/usr/bin/env bash
# Printing in the desktop program under Xvfb with a window manager:
#   usage  print_test.sh <ostrivel program>
# The page's own printing code (ui/src/shell/print.ts, bundled for the test) is run in
# the program's page: printInPopup must open a pop-up holding the document, bring up the
# system print dialog over it, and close the pop-up once the dialog is done with.
# Screenshot of the dialog: tests/shell/artifacts/printing-dialog.png. Installs nothing.
set -uo pipefail
name=printing
program="${1:-}"
if [ ! -x "$program" ]; then
  echo "FAIL: printing: usage: $0 <ostrivel>"
  exit 2
fi
source "$(dirname "${BASH_SOURCE[0]}")/x11_session.sh"

ui="$here/../../ui"
esbuild="$ui/node_modules/.bin/esbuild"
[ -x "$esbuild" ] || abort "esbuild is missing: run npm ci in ui/ (scripts/install-deps does)"
"$esbuild" "$ui/src/shell/print.ts" --bundle --format=iife --global-name=ostrivelPrint --target=es2022 \
  --log-level=warning >"$work/probe.js" 2>"$work/esbuild.log" || abort "the printing code does not bundle: $(cat "$work/esbuild.log")"
cat "$here/print_probe.js" >>"$work/probe.js"

start_display
start_program "$program" "$work/probe.js" "print"
wait_probe print 60
say "print: $reply"
check "printInPopup opened a pop-up" json_check "$reply" "j['opened']"
check "the pop-up holds the invoice document" json_check "$reply" \
  "j['title'] == 'Invoice' and '<h1 style=\"font-size:28px\">Tax Invoice</h1>' in j['body']"
check "data in the document is escaped" json_check "$reply" "'Rao &amp; Sons &lt;wholesale&gt;' in j['body']"

popup_shown() { [ -n "$(window_id '^Invoice$')" ]; }
check "the pop-up window \"Invoice\" is shown" wait_until 30 popup_shown
dialog_shown() { [ -n "$(window_id '^Print$')" ]; }
if wait_until 30 dialog_shown; then
  say "ok   the print dialog \"Print\" opened"
  sleep 1 # its first paint
  screenshot printing-dialog.png
  say "screenshot $artifacts/printing-dialog.png"
  dialog="$(window_id '^Print$')"
  read -r _ _ dw dh <<<"$(geometry "$dialog")"
  check "the dialog is a real window (${dw} x ${dh})" test "${dw:-0}" -ge 300 -a "${dh:-0}" -ge 200
  # Cancel the dialog: the pop-up must then close.
  xdotool windowactivate --sync "$dialog" key --clearmodifiers Escape 2>/dev/null
  popup_gone() { [ -z "$(window_id '^Invoice$')" ] && [ -z "$(window_id '^Print$')" ]; }
  check "after the dialog is cancelled the pop-up closes" wait_until 30 popup_gone
else
  say "FAIL the print dialog \"Print\" opened"
  failures=$((failures + 1))
  screenshot printing-no-dialog.png
fi
check "the program is still running" program_running
finish
