/*
 * Drives the key handler without a window and compares the global settings it leaves behind with
 * exact expected values. Each test feeds SDL key symbols through one helper, which passes them to
 * `HandleKey` and hands back the loop flags, while the parameter, term count, levels, switches and
 * square are read straight from the globals. Those globals carry over from one call to the next
 * within a test, so cases that need a known beginning call `RestoreStartSettings` or assign the
 * value first. Much of the checking is at the limits, where a key must leave its setting unchanged
 * yet still ask for a recomputation.
 */
#include <SDL_keysym.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <vector>

#include "app/frame.h"
#include "app/keys.h"
#include "fixture.h"

namespace {

using CommandsTest = CoreTest;

// The flags are fresh on each call, with `recompute` false, so a true one afterwards was set by
// these keys. The settings are not reset here: two calls act like one longer sequence.
LoopFlags Press(std::initializer_list<int> keys) {
  LoopFlags flags = {true, false};
  for (int key : keys) HandleKey(key, flags);
  return flags;
}

TEST_F(CommandsTest, EveryKeyAsksForARecomputation) {
  const int keys[] = {SDLK_ESCAPE, SDLK_SPACE, SDLK_KP5, SDLK_F1, SDLK_z, SDLK_0, SDLK_LSHIFT};
  for (int key : keys) EXPECT_TRUE(Press({key}).recompute) << key;
}

TEST_F(CommandsTest, OnlyEscapeEndsTheRun) {
  EXPECT_FALSE(Press({SDLK_ESCAPE}).running);
  for (int key : {SDLK_q, SDLK_SPACE, SDLK_RETURN, SDLK_9}) EXPECT_TRUE(Press({key}).running);
}

TEST_F(CommandsTest, KeysWithoutACommandChangeNothing) {
  Press({SDLK_SPACE, SDLK_KP5, SDLK_x, SDLK_1, SDLK_RETURN});
  EXPECT_TRUE(CurrentSettings() == START_SETTINGS);
  EXPECT_EQ(MIN, -MAX);
}

TEST_F(CommandsTest, TermCountHalvesDownToOneAndDoublesBelowTheTableSize) {
  // Halving is integer division: 25 gives 12, 3 gives 1, and at 1 the key has no further effect.
  const int halvings[] = {25, 12, 6, 3, 1, 1};
  for (int expected : halvings) {
    Press({SDLK_9});
    EXPECT_EQ(POLYNOM_M, expected);
  }
  const int doublings[] = {2,   4,    8,    16,   32,   64,    128,  256,
                           512, 1024, 2048, 4096, 8192, 16384, 16384};
  // Fourteen doublings take 1 to 16384; the fifteenth would give 32768 and is refused, but still
  // sets `recompute`.
  for (int expected : doublings) {
    EXPECT_TRUE(Press({SDLK_0}).recompute);
    EXPECT_EQ(POLYNOM_M, expected);
  }
  POLYNOM_M = 50;
  // Nine doublings of 50 give 50 * 512 = 25600, a larger count than the powers of two reach.
  for (int k = 0; k < 9; ++k) Press({SDLK_0});
  EXPECT_EQ(POLYNOM_M, 25600);
  Press({SDLK_0});  // 51200 would overrun the coefficient table
  EXPECT_EQ(POLYNOM_M, 25600);
  Press({SDLK_9});
  EXPECT_EQ(POLYNOM_M, 12800);
}

TEST_F(CommandsTest, LevelsStayAtTwoOrMore) {
  const struct {
    int before, key, after;
  } cases[] = {{3, SDLK_LEFTBRACKET, 2},
               {2, SDLK_LEFTBRACKET, 2},
               {10, SDLK_LEFTBRACKET, 9},
               {2, SDLK_RIGHTBRACKET, 3},
               {1000, SDLK_RIGHTBRACKET, 1001},
               // The most levels series-render accepts: one more would overflow.
               {INT_MAX - 1, SDLK_RIGHTBRACKET, INT_MAX},
               {INT_MAX, SDLK_RIGHTBRACKET, INT_MAX},
               {INT_MAX, SDLK_LEFTBRACKET, INT_MAX - 1}};
  for (const auto& c : cases) {
    LEVELS = c.before;
    EXPECT_TRUE(Press({c.key}).recompute);
    EXPECT_EQ(LEVELS, c.after) << c.before;
  }
}

TEST_F(CommandsTest, ParameterAndVelocitySteps) {
  const struct {
    int key;
    std::complex<double> k, speed;
  } cases[] = {
      {SDLK_a, {-1.1, 0.0}, {0.0, 0.0}},      {SDLK_d, {-1.0 + 0.1, 0.0}, {0.0, 0.0}},
      {SDLK_w, {-1.0, 0.1}, {0.0, 0.0}},      {SDLK_s, {-1.0, -0.1}, {0.0, 0.0}},
      {SDLK_UP, {-1.0, 0.0}, {0.0, 0.01}},    {SDLK_DOWN, {-1.0, 0.0}, {0.0, -0.01}},
      {SDLK_RIGHT, {-1.0, 0.0}, {0.01, 0.0}}, {SDLK_LEFT, {-1.0, 0.0}, {-0.01, 0.0}},
  };
  for (const auto& c : cases) {
    // Without this the steps of earlier cases would add up in `POLYNOM_K` and its speed.
    RestoreStartSettings();
    Press({c.key});
    EXPECT_EQ(POLYNOM_K, c.k) << c.key;
    EXPECT_EQ(POLYNOM_K_SPEED, c.speed) << c.key;
  }
}

TEST_F(CommandsTest, VelocityBackToRestStopsRecomputing) {
  Press({SDLK_UP, SDLK_DOWN});
  EXPECT_EQ(POLYNOM_K_SPEED.imag(), 0.0);
  EXPECT_FALSE(IsDrifting());
  Press({SDLK_UP, SDLK_UP, SDLK_UP, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN});
  EXPECT_NE(POLYNOM_K_SPEED.imag(), 0.0);  // rounding leaves about -3.5e-18
  EXPECT_LT(std::fabs(POLYNOM_K_SPEED.imag()), 1e-17);
  EXPECT_FALSE(IsDrifting());
  // A single step of 0.01 must count as motion, so the tolerance that absorbs the rounding residue
  // has to stay below it.
  Press({SDLK_RIGHT});
  EXPECT_TRUE(IsDrifting());
}

// Each key flips its own switch and no other, so that two handlers swapped are seen.
TEST_F(CommandsTest, EachSwitchKeyFlipsItsOwnSwitch) {
  const struct {
    int key;
    bool* flipped;
  } cases[] = {
      {SDLK_b, &BORDER_IS_ON}, {SDLK_l, &LEVELS_IS_ON}, {SDLK_q, &IS_ANALYTICAL_CONTINUATION}};
  for (const auto& c : cases) {
    RestoreStartSettings();
    // Every switch is on at the start, so the first press turns it off and the second on again.
    for (const bool expected : {false, true}) {
      EXPECT_TRUE(Press({c.key}).recompute) << c.key;
      EXPECT_EQ(*c.flipped, expected) << c.key;
      for (const auto& other : cases) {
        if (other.flipped != c.flipped) {
          EXPECT_TRUE(*other.flipped) << c.key;
        }
      }
    }
  }
}

TEST_F(CommandsTest, SquareScalesAboutTheOrigin) {
  Press({SDLK_MINUS});
  EXPECT_EQ(MIN, -4.0);
  EXPECT_EQ(MAX, 4.0);
  RestoreStartSettings();
  Press({SDLK_EQUALS});
  EXPECT_EQ(MIN, -1.0);
  EXPECT_EQ(MAX, 1.0);
}

TEST_F(CommandsTest, SquareGrowthStopsWhereTheCoordinateMapWouldOverflow) {
  for (int k = 0; k < 1100; ++k) EXPECT_TRUE(Press({SDLK_MINUS}).recompute);
  // From 2 this takes 1013 doublings, and the other presses change nothing. The width is then
  // 2^1015, and 400 times it is about 2^1023.6, still finite; one more doubling would pass 2^1024.
  EXPECT_EQ(MAX, std::ldexp(1.0, 1014));
  EXPECT_EQ(MIN, -MAX);
  EXPECT_TRUE(std::isfinite(400.0 * (MAX - MIN)));
  EXPECT_EQ(x2pixel(POLYNOM_K.real()), 200);  // x still lies in the square, and is marked
  Press({SDLK_EQUALS});
  EXPECT_EQ(MAX, std::ldexp(1.0, 1013));
}

// A start half-size between two powers of two doubles up to the last one below the half-size
// that a saved picture's settings can hold, though the coordinate map would allow one more.
TEST_F(CommandsTest, SquareGrowthFromAnyHalfSizeStopsAtTheLargestReadable) {
  MAX = 1.1e305;
  MIN = -MAX;
  Press({SDLK_MINUS});
  EXPECT_EQ(MAX, 1.1e305);
  // Twice 1.1e305 would still map, as 400 * 4.4e305 is 1.76e308, so it is the tighter limit that
  // refuses the key.
  EXPECT_TRUE(std::isfinite(400.0 * 2.0 * (2.0 * MAX)));
  Press({SDLK_EQUALS, SDLK_MINUS});
  EXPECT_EQ(MAX, 1.1e305);
}

TEST_F(CommandsTest, SquareShrinkingStopsAtTheSmallestNormalDouble) {
  // 1023 halvings lead from 2 to 2^-1022; another would give a subnormal number.
  for (int k = 0; k < 1100; ++k) Press({SDLK_EQUALS});
  EXPECT_EQ(MAX, std::ldexp(1.0, -1022));
  EXPECT_EQ(MAX, DBL_MIN);
  EXPECT_EQ(MIN, -MAX);
  Press({SDLK_MINUS});
  EXPECT_EQ(MAX, std::ldexp(1.0, -1021));
}

}  // namespace
