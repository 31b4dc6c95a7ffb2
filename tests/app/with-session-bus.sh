#!/usr/bin/env bash
# Runs a test program with the session bus a case needs, never the user's own:
#   none     no session bus configured at all (no address, no per-user socket, no X display);
#            a D-Bus program the run started and left alive fails it;
#   private  a private bus of its own that ends with the program.
#   tests/app/with-session-bus.sh private build/test/tests/app_tests --gtest_filter='ThemeSessionBus.*'
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 none|private command [argument…]" >&2; exit 2; }
mode=$1
shift

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -m 0700 "$scratch/runtime"
export XDG_RUNTIME_DIR="$scratch/runtime" KOVALT_SESSION_BUS_TEST="$mode"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

# D-Bus programs that the run started (they carry its runtime folder) and that are still alive.
left_behind() {
  local p comm
  for p in /proc/[0-9]*; do
    comm=$(cat "$p/comm" 2>/dev/null) || continue
    case "$comm" in
      dbus-launch|dbus-daemon)
        if tr '\0' '\n' < "$p/environ" 2>/dev/null | grep -qxF "XDG_RUNTIME_DIR=$scratch/runtime"; then
          echo "${p#/proc/} $comm"
        fi ;;
    esac
  done
}

case "$mode" in
  none)
    status=0
    "$@" || status=$?
    stray=$(left_behind)
    if [ -n "$stray" ]; then
      echo "$0: a session bus outlived the program:" >&2
      echo "$stray" >&2
      exit 1
    fi
    exit $status ;;
  private) dbus-run-session -- "$@" ;;
  *) echo "$0: unknown mode $mode" >&2; exit 2 ;;
esac
