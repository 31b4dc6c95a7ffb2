#!/usr/bin/env bash
# Runs a test program with the session bus a case needs, never the user's own:
#   none     no session bus configured at all (no address, no per-user socket, no X display);
#            a D-Bus program the run started and left alive fails it;
#   private  a private bus of its own that ends with the program;
#   dark-portal FAKE_PORTAL
#            a private bus on which the fake portal program given holds the dark colour scheme
#            before the program starts, as a desktop set to dark does;
#   file-portal FAKE_PORTAL
#            a private bus on which the fake portal program given offers the file chooser before
#            the program starts, as a desktop's portal does.
#   tests/app/with-session-bus.sh private build/test/tests/app_tests --gtest_filter='ThemeSessionBus.*'
# The program learns the mode from KOVALT_SESSION_BUS_TEST.
set -euo pipefail
usage="usage: $0 none|private command [argument…] or $0 dark-portal|file-portal FAKE_PORTAL command [argument…]"
[ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }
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
  dark-portal|file-portal)
    [ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }
    if [ "$mode" = dark-portal ]; then
      portal_args="org.freedesktop.appearance color-scheme 1"
    else
      portal_args="--file-chooser"
    fi
    # The portal says "ready" once it holds its values under its name; the program starts then.
    PORTAL_ARGS=$portal_args dbus-run-session -- bash -c '
      set -euo pipefail
      portal=$1
      shift
      coproc PORTAL { exec "$portal" $PORTAL_ARGS; }
      portal_pid=$PORTAL_PID
      trap "kill $portal_pid 2>/dev/null || true" EXIT
      read -r answer <&"${PORTAL[0]}" || answer=
      [ "$answer" = ready ] || { echo "the fake portal did not start" >&2; exit 1; }
      "$@"' with-session-bus "$@" ;;
  *) echo "$0: unknown mode $mode" >&2; exit 2 ;;
esac
