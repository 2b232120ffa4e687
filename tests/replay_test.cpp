// The key replay and the frames of a film do the window's arithmetic: its command handler and
// its drift, in the order of its frames.
#include "session/replay.h"

#include <SDL_keysym.h>
#include <gtest/gtest.h>

#include <complex>
#include <cstring>
#include <random>
#include <vector>

#include "app/frame.h"
#include "app/keys.h"
#include "fixture.h"
#include "session/apply_input.h"
#include "session/frame_step.h"
#include "session/start_view.h"
#include "settings/key_names.h"

namespace {

using ReplayTest = CoreTest;

bool SameBits(std::complex<double> a, std::complex<double> b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

std::vector<int> Keys(const std::string& names) {
  std::vector<int> keys;
  EXPECT_EQ(ReadKeyNames(names, keys), "");
  return keys;
}

TEST(KeyNamesTest, TheKeyTablesNamesAndNothingElse) {
  std::vector<int> keys;
  ASSERT_EQ(ReadKeyNames(KEY_NAME_LIST, keys), "");
  const std::vector<int> table = {
      SDLK_a,     SDLK_d,      SDLK_w, SDLK_s, SDLK_0, SDLK_9,  SDLK_LEFTBRACKET, SDLK_RIGHTBRACKET,
      SDLK_MINUS, SDLK_EQUALS, SDLK_b, SDLK_l, SDLK_q, SDLK_UP, SDLK_DOWN,        SDLK_LEFT,
      SDLK_RIGHT, SDLK_TAB,    SDLK_c, SDLK_k};
  EXPECT_EQ(keys, table);
  ASSERT_EQ(ReadKeyNames("  d   Right ", keys), "");
  EXPECT_EQ(keys, (std::vector<int>{SDLK_d, SDLK_RIGHT}));
  ASSERT_EQ(ReadKeyNames("", keys), "");
  EXPECT_TRUE(keys.empty());
  keys = {SDLK_q};
  const struct {
    const char* text;
    const char* bad;
  } refused[] = {{"d x", "x"},   {"up", "up"},     {"D", "D"},         {"Escape", "Escape"},
                 {"d,d", "d,d"}, {"d\td", "d\td"}, {"space", "space"}, {"Right Upp", "Upp"},
                 {"dd", "dd"},   {"[]", "[]"},     {"-1", "-1"},       {"q Q", "Q"}};
  for (const auto& c : refused) {
    EXPECT_EQ(ReadKeyNames(c.text, keys), c.bad) << c.text;
    EXPECT_EQ(keys, std::vector<int>{SDLK_q}) << c.text;
  }
}

// The window's frames (RunFrame, as app/main.cpp runs them) with one key pressed in each, as its
// events, and the settings of each recomputation.
struct KeyFrames {
  int key = 0;
  int recomputations = 0;
};

void PressTheFramesKey(void* context, FrameRun& run) {
  ApplyInput({InputKind::kKey, static_cast<KeyFrames*>(context)->key, 0, 0}, run.explorer,
             run.flags);
}

void CountRecomputation(void* context) {
  ++static_cast<KeyFrames*>(context)->recomputations;
}

void EndNothing(void*, FrameRun&) {}

// The window's first frame with no input: what is left of its start view, and its drift.
void NoInputs(void*, FrameRun&) {}

TEST_F(ReplayTest, AnyKeysGiveTheWindowsSettingsBitForBit) {
  std::mt19937 random(12);
  std::vector<int> table = Keys(KEY_NAME_LIST);
  for (int session = 0; session < 50; ++session) {
    std::vector<int> keys(random() % 40);
    for (int& key : keys) key = table[random() % table.size()];
    RestoreStartSettings();
    StartView view;
    KeyFrames frames;
    // Explorer mode's window, which has a command for every named key.
    FrameRun window_run;
    window_run.explorer.on = true;
    window_run.view = &view;
    const FrameSteps steps = {&PressTheFramesKey, &CountRecomputation, &EndNothing, &frames};
    for (int key : keys) {
      frames.key = key;
      RunFrame(window_run, steps);
    }
    // Every key asks for one recomputation in its frame.
    EXPECT_EQ(frames.recomputations, static_cast<int>(keys.size()));
    const Settings window = CurrentSettings();
    RestoreStartSettings();
    ReplayKeys(keys);
    EXPECT_TRUE(CurrentSettings() == window);
    EXPECT_TRUE(SameBits(POLYNOM_K, window.x));
    EXPECT_TRUE(SameBits(POLYNOM_K_SPEED, window.velocity));
  }
}

// Up three times and Down three times, from x = -1 - 0.09i, worked out frame by frame: each frame
// adds the velocity the frame before left, then its key steps the velocity.
TEST_F(ReplayTest, UpThreeTimesAndDownThreeTimesLeaveARestlessVelocity) {
  POLYNOM_K = {-1.0, -0.09};
  ReplayKeys(Keys("Up Up Up Down Down Down"));
  double v = 0.0;
  double x = -0.09;
  x = x + v, v = v + 0.01;  // frame 1: x stays, v = 0.01
  x = x + v, v = v + 0.01;  // frame 2
  x = x + v, v = v + 0.01;  // frame 3
  x = x + v, v = v - 0.01;  // frame 4
  x = x + v, v = v - 0.01;  // frame 5
  x = x + v, v = v - 0.01;  // frame 6
  EXPECT_EQ(POLYNOM_K_SPEED.imag(), v);
  EXPECT_EQ(POLYNOM_K_SPEED.real(), 0.0);
  EXPECT_NEAR(v, -3.5e-18, 0.1e-18);
  EXPECT_NE(v, 0.0);
  EXPECT_FALSE(IsDrifting());  // at rest for the window's recomputation, yet x moves
  EXPECT_EQ(POLYNOM_K.imag(), x);
  EXPECT_EQ(POLYNOM_K.real(), -1.0);

  const std::vector<std::complex<double>> xs = FilmXs(5);
  ASSERT_EQ(xs.size(), 5u);
  for (const std::complex<double>& frame : xs) {
    EXPECT_EQ(frame.imag(), x);
    EXPECT_EQ(frame.real(), -1.0);
    x = x + v;
  }
  EXPECT_NE(xs[4].imag(), xs[0].imag());
  EXPECT_TRUE(SameBits(POLYNOM_K, xs[4]));
}

TEST_F(ReplayTest, FramesAddTheDriftOnceEach) {
  ReplayKeys(Keys("Right Up"));
  // Frame 1: no drift yet, then Right; frame 2: x moves by 0.01 along the real axis, then Up.
  EXPECT_EQ(POLYNOM_K, std::complex<double>(-1.0 + 0.01, 0.0));
  EXPECT_EQ(POLYNOM_K_SPEED, std::complex<double>(0.01, 0.01));
  const std::vector<std::complex<double>> xs = FilmXs(300);
  double re = -1.0 + 0.01;
  double im = 0.0;
  for (std::size_t f = 0; f < xs.size(); ++f) {
    ASSERT_EQ(xs[f].real(), re) << f;
    ASSERT_EQ(xs[f].imag(), im) << f;
    re = re + 0.01;
    im = im + 0.01;
  }
  // 299 additions of 0.01 are not 2.99.
  EXPECT_NE(xs[299].imag(), 2.99);
  EXPECT_NEAR(xs[299].imag(), 2.99, 1e-12);
}

TEST_F(ReplayTest, OneFrameIsTheSettingsAsTheyStand) {
  POLYNOM_K_SPEED = {0.5, 0.5};
  const std::vector<std::complex<double>> xs = FilmXs(1);
  ASSERT_EQ(xs.size(), 1u);
  EXPECT_EQ(xs[0], START_SETTINGS.x);
  EXPECT_EQ(POLYNOM_K, START_SETTINGS.x);
}

// The window's start view: its keys pressed before and in the first frame shown give the settings
// the renderer's --keys gives, bit for bit, and --drift replaces the velocity only once they are
// all pressed.
TEST_F(ReplayTest, StartViewPressesTheKeysAsTheReplayDoes) {
  const Settings start = {.x = {-0.6, 0.2}, .half_size = 0.5, .centre = {0.3, -0.1}};
  const struct {
    const char* keys;
    bool drift_given;
  } cases[] = {{"", false},           {"", true},
               {"d", false},          {"Right Left d", true},
               {"Up d - = w", false}, {"Right Right 0 [ a", true},
               {"Tab c Tab k", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    StartView view;
    view.settings = start;
    view.keys = Keys(c.keys);
    view.drift_given = c.drift_given;
    view.drift = {0.125, -0.25};
    RestoreStartSettings();
    ApplySettings(start);
    ReplayKeys(Keys(c.keys));
    if (c.drift_given) POLYNOM_K_SPEED = view.drift;
    const Settings replayed = CurrentSettings();

    // The renderer's whole view at once is the same.
    RestoreStartSettings();
    ApplyWholeStartView(view);
    EXPECT_TRUE(CurrentSettings() == replayed);
    EXPECT_TRUE(SameBits(POLYNOM_K, replayed.x));
    EXPECT_TRUE(SameBits(POLYNOM_K_SPEED, replayed.velocity));

    RestoreStartSettings();
    ApplyStartView(view);
    // The first frame of the loop: its drift, then what is left of the start view.
    KeyFrames frames;
    FrameRun run;
    run.view = &view;
    const FrameSteps steps = {&NoInputs, &CountRecomputation, &EndNothing, &frames};
    const bool had_keys = !view.keys.empty();
    RunFrame(run, steps);
    // With no keys the first frame drifts the start as every frame does.
    if (!had_keys) {
      EXPECT_TRUE(SameBits(POLYNOM_K_SPEED, c.drift_given ? view.drift : start.velocity));
      continue;
    }
    EXPECT_EQ(frames.recomputations, 1);
    EXPECT_TRUE(view.keys.empty());
    EXPECT_TRUE(CurrentSettings() == replayed);
    EXPECT_TRUE(SameBits(POLYNOM_K, replayed.x));
    EXPECT_TRUE(SameBits(POLYNOM_K_SPEED, replayed.velocity));
    // Later frames press nothing more.
    const Settings after = CurrentSettings();
    LoopFlags flags = {true, false};
    PressStartKey(view, flags);
    EXPECT_FALSE(flags.recompute);
    EXPECT_TRUE(CurrentSettings() == after);
  }
}

}  // namespace
