# Waits of the desktop tests that follow progress rather than a fixed wall. Sourced.
# A wait goes on while the processes under test use the processor: the program with the
# web engine's processes it starts while it runs, else the browser bridge, the window
# manager and the X server. It gives up once its budget passes with none of them using
# any, and at the hang guard of five budgets whatever they do. On a loaded or a small
# machine the program gets less of the processor and takes longer; it still makes
# progress, so the wait goes on.

# Sets `ticks` to the processor time (clock ticks) the processes under test and their
# descendants have used so far.
count_ticks() {
  ticks=0
  local -a queue=() fields kids
  local pid task
  if [ -n "${app_pid:-}" ] && [ -e "/proc/$app_pid" ]; then
    queue=("$app_pid")
  else
    for pid in "${web_pid:-}" "${wm_pid:-}" "${xvfb_pid:-}"; do
      [ -n "$pid" ] && queue+=("$pid")
    done
  fi
  while [ ${#queue[@]} -gt 0 ]; do
    pid="${queue[0]}"
    queue=("${queue[@]:1}")
    read -r -a fields <"/proc/$pid/stat" 2>/dev/null || continue
    # After the name in parentheses (which may hold blanks) come the state, then user
    # and system time as the 12th and 13th fields.
    local rest="${fields[*]}"
    rest="${rest##*) }"
    read -r -a fields <<<"$rest"
    ticks=$((ticks + fields[11] + fields[12]))
    for task in /proc/"$pid"/task/*/children; do
      kids=()
      read -r -a kids <"$task" 2>/dev/null  # the list ends without a line break: read says false
      queue+=("${kids[@]}")
    done
  done
}

# wait_until <seconds> <command...>: polls every 0.2 s until the command succeeds; fails
# once <seconds> pass without progress, or at the hang guard.
wait_until() {
  local budget=$1
  shift
  local started=$SECONDS progressed=$SECONDS checked=$SECONDS seen
  count_ticks
  seen=$ticks
  while :; do
    "$@" && return 0
    ((SECONDS - started >= 5 * budget)) && return 1
    # The processor time is looked at once a second, and after any check that took longer:
    # on a loaded machine one check (a screenshot measured) can take longer than the budget,
    # and the program's progress meanwhile must count.
    if ((SECONDS > checked)); then
      checked=$SECONDS
      count_ticks
      if ((ticks > seen)); then
        seen=$ticks
        progressed=$SECONDS
      fi
    fi
    ((SECONDS - progressed >= budget)) && return 1
    sleep 0.2
  done
}
