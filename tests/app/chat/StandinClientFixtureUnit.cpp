// SPDX-License-Identifier: MIT
// The stand-in driven through the client, as the stand-in's own tests do, for the cards' tests.
// Its tear-down puts a wait macro under a bare if, which this build's warnings flag.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-else"
#include "tests/standin/StandinClientFixture.cpp"
#pragma GCC diagnostic pop
