// SPDX-License-Identifier: MIT
// The screen tests' entry point (KOVALT_TEST_GUI), compiled here on its own: in the screen tests'
// target it is part of a unity unit.
#include "tests/support/TestMain.cpp"
