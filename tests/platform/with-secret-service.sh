#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with an unlocked GNOME keyring, so the secret-store
# tests meet a real Secret Service and never the user's own keyring.
#   tests/platform/with-secret-service.sh build/test/tests/platform_tests --gtest_filter='SecretService.*'
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 command [argument…]" >&2; exit 2; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -m 0700 "$scratch/runtime" "$scratch/data"
export XDG_RUNTIME_DIR="$scratch/runtime" XDG_DATA_HOME="$scratch/data"
unset DISPLAY WAYLAND_DISPLAY
export KOVALT_SECRET_SERVICE_TEST=1

# --unlock creates and unlocks the login keyring from the password on stdin; --start then puts the
# secrets component on the session bus. Both daemons end with the bus.
dbus-run-session -- bash -c '
  set -euo pipefail
  printf "%s" "kovalt-test-keyring" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  gnome-keyring-daemon --start --components=secrets >/dev/null 2>&1
  "$@"' bash "$@"
