#!/bin/sh
# Runs a test program with a temporary folder of its own (TMPDIR), and fails the run when the
# program leaves anything in it: a test leaves the temporary folder as it found it. Qt's own
# stand-in for a missing XDG_RUNTIME_DIR, runtime-<user>, made once and then shared by every
# later process, is no leftover. The folder goes in any case.
#   tests/support/with-own-tmp.sh build/test/tests/core_tests --gtest_brief=1
[ $# -ge 1 ] || { echo "usage: $0 command [argument…]" >&2; exit 2; }
own=$(mktemp -d "${TMPDIR:-/tmp}/kovalt-test-XXXXXX") || exit 1
TMPDIR=$own "$@"
status=$?
left=$(ls -A "$own" | grep -vxF "runtime-$(id -un)")
if [ -n "$left" ]; then
  echo "$0: left in the temporary folder:" >&2
  for entry in $left; do
    (cd "$own" && find "$entry" | head -n 12) >&2
  done
  [ "$status" -ne 0 ] || status=1
fi
rm -rf "$own"
exit "$status"
