#!/usr/bin/env bash
# Runs a test program with the session bus a case needs, never the user's own:
#   none     no session bus configured at all (no address, no per-user socket, no X display);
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

case "$mode" in
  none) "$@" ;;
  private) dbus-run-session -- "$@" ;;
  *) echo "$0: unknown mode $mode" >&2; exit 2 ;;
esac
