// SPDX-License-Identifier: MIT
// The stand-in fixture of the stand-in's own tests, compiled into the app tests too, so the
// shell's end-to-end tests start the same server the same way.
#include "tests/standin/StandinFixture.cpp"
