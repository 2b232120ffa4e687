// Explorer mode's history through the window's own frames (RunFrame): changes become entries
// after HISTORY_QUIET_FRAMES frames left alone, back, forward and home return to the views to the
// bit, the drift makes no entry, and a journal's replay goes through the same entries.
#include "session/history.h"

#include <SDL_keysym.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fixture.h"
#include "session/apply_input.h"
#include "session/frame_step.h"
#include "session/journal.h"
#include "session/replay.h"
#include "settings/journal.h"

namespace {

using HistoryTest = CoreTest;

const Input kBack = {InputKind::kBack, 0, 0, 0};
const Input kForward = {InputKind::kForward, 0, 0, 0};
const Input kHome = {InputKind::kHome, 0, 0, 0};

Input Key(int key) {
  return {InputKind::kKey, key, 0, 0};
}

Input At(InputKind kind, int column, int row) {
  return {kind, 0, column, row};
}

// Explorer mode's frames as the window runs them, each with the inputs it is given, written to a
// journal as the window writes them when `journal` is open.
struct Session {
  StartView view;
  FrameRun run;
  std::vector<Input> inputs;  // the next frame's
  bool recomputed = false;    // the last frame recomputed
  JournalWriter journal;
  std::vector<Settings> shown;  // the view after each frame, from frame 0 on

  explicit Session(const Settings& start = START_SETTINGS) {
    view.settings = start;
    view.explore = true;
    ApplyStartView(view);
    run.explorer.on = true;
    run.view = &view;
  }

  History& history() { return run.explorer.history; }

  void Frame(std::vector<Input> frame_inputs = {}) {
    inputs = std::move(frame_inputs);
    const FrameSteps steps = {
        [](void* context, FrameRun& r) {
          Session& s = *static_cast<Session*>(context);
          for (const Input& input : s.inputs) {
            if (InputMatters(input, r.explorer)) RecordInput(s.journal, input);
            ApplyInput(input, r.explorer, r.flags);
          }
        },
        [](void* context) { static_cast<Session*>(context)->recomputed = true; },
        [](void* context, FrameRun& r) {
          Session& s = *static_cast<Session*>(context);
          s.shown.push_back(CurrentSettings());
          EndJournalFrame(s.journal, !r.flags.running);
        },
        this};
    recomputed = false;
    RunFrame(run, steps);
  }

  // Frames without input, enough for the last change to become an entry.
  void Settle() {
    for (int k = 0; k < HISTORY_QUIET_FRAMES; ++k) Frame();
  }
};

// A session of changes by keys, the wheel, a drag and the right button, each left alone long
// enough to be an entry, then back, forward and home through them.
TEST_F(HistoryTest, BackForwardAndHomeReturnToTheViewsToTheBit) {
  Session s({.half_size = 0.3, .centre = {0.62, -0.78}});
  s.Frame();
  const Settings start = CurrentSettings();
  std::vector<Settings> views = {start};

  // One change, counted from the frame after it: no entry until the 15th frame left alone.
  s.Frame({Key(SDLK_EQUALS)});
  for (int k = 1; k < HISTORY_QUIET_FRAMES; ++k) s.Frame();
  EXPECT_EQ(s.history().end, 1);
  s.Frame();
  EXPECT_EQ(s.history().end, 2);
  views.push_back(CurrentSettings());

  // Two wheel steps a few frames apart are one entry.
  s.Frame({At(InputKind::kWheelIn, 100, 300)});
  for (int k = 0; k < 5; ++k) s.Frame();
  s.Frame({At(InputKind::kWheelIn, 100, 300)});
  s.Settle();
  EXPECT_EQ(s.history().end, 3);
  views.push_back(CurrentSettings());

  // A drag from press to release is one entry, however long it holds still between moves.
  s.Frame({At(InputKind::kPressLeft, 200, 200), At(InputKind::kMove, 230, 190)});
  for (int k = 0; k < 2 * HISTORY_QUIET_FRAMES; ++k) s.Frame();
  s.Frame({At(InputKind::kMove, 260, 170)});
  s.Frame({At(InputKind::kReleaseLeft, 230, 150)});
  EXPECT_EQ(s.history().end, 3);
  s.Settle();
  EXPECT_EQ(s.history().end, 4);
  views.push_back(CurrentSettings());

  // x set by the right button and the next part, then Backspace at once: the change is an entry
  // all the same, which Shift+Backspace comes back to.
  s.Frame({At(InputKind::kPick, 300, 80), Key(SDLK_TAB)});
  const Settings picked = CurrentSettings();
  s.Frame({kBack});
  EXPECT_TRUE(s.recomputed);
  EXPECT_EQ(s.history().end, 5);
  views.push_back(picked);

  const struct {
    Input input;
    int view;  // index in views
    bool recomputes;
  } steps[] = {
      {kBack, 2, true},
      {kBack, 1, true},
      {kBack, 0, true},
      {kBack, 0, false},
      {kForward, 1, true},
      {kForward, 2, true},
      {kForward, 3, true},
      {kForward, 4, true},
      {kForward, 4, false},
      {kBack, 3, true},
      {Key(SDLK_BACKSPACE), 3, true},
  };
  int n = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(n++);
    s.Frame({step.input});
    EXPECT_TRUE(SameView(CurrentSettings(), views[static_cast<std::size_t>(step.view)]));
    // Every key recomputes; back and forward only when the view changes.
    EXPECT_EQ(s.recomputed, step.recomputes);
    EXPECT_EQ(s.history().end, 5);
  }

  // Home is a change like any key's: an entry after the view it left, which drops those after.
  s.Frame({kHome});
  EXPECT_TRUE(s.recomputed);
  EXPECT_TRUE(SameView(CurrentSettings(), start));
  s.Settle();
  EXPECT_EQ(s.history().end, 5);
  EXPECT_EQ(s.history().at, 4);
  s.Frame({kBack});
  EXPECT_TRUE(SameView(CurrentSettings(), views[3]));
  s.Frame({kForward});
  EXPECT_TRUE(SameView(CurrentSettings(), start));
  // Home at the start view changes nothing and makes no entry.
  s.Frame({kHome});
  EXPECT_FALSE(s.recomputed);
  s.Settle();
  EXPECT_EQ(s.history().end, 5);
  EXPECT_EQ(s.history().made, 5);
}

// The drift moves x every frame and is no change; going back restores the view with its x and
// its velocity, from where the drift goes on.
TEST_F(HistoryTest, TheDriftMakesNoEntryAndBackRestoresTheVelocity) {
  Session s;
  s.Frame();
  s.Frame({Key(SDLK_RIGHT), Key(SDLK_UP)});
  const Settings drifting = CurrentSettings();
  s.Settle();
  for (int k = 0; k < 3 * HISTORY_QUIET_FRAMES; ++k) s.Frame();
  EXPECT_EQ(s.history().end, 2);
  EXPECT_NE(POLYNOM_K, drifting.x);
  s.Frame({Key(SDLK_LEFT), Key(SDLK_DOWN)});
  s.Settle();
  EXPECT_EQ(s.history().end, 3);
  // At rest now: back goes to the drifting view as it was made, x included.
  s.Frame({kBack});
  EXPECT_TRUE(SameView(CurrentSettings(), drifting));
  s.Frame();
  EXPECT_EQ(POLYNOM_K, drifting.x + drifting.velocity);
  s.Frame({kBack});
  EXPECT_TRUE(SameView(CurrentSettings(), s.history().start));
  EXPECT_EQ(POLYNOM_K_SPEED, std::complex<double>(0.0, 0.0));
}

// The ring keeps the newest HISTORY_CAPACITY entries; Home still reaches the start view.
TEST_F(HistoryTest, TheOldestEntriesAreDroppedBeyondTheCapacity) {
  Session s;
  s.Frame();
  const int entries = HISTORY_CAPACITY + 40;
  for (int k = 0; k < entries; ++k) {
    s.Frame({Key(k % 2 == 0 ? SDLK_RIGHTBRACKET : SDLK_d)});
    s.Settle();
  }
  const History& h = s.history();
  EXPECT_EQ(h.end, entries + 1);
  EXPECT_EQ(h.end - h.oldest, HISTORY_CAPACITY);
  for (int k = 1; k < HISTORY_CAPACITY; ++k) s.Frame({kBack});
  EXPECT_EQ(h.at, h.oldest);
  const Settings oldest = CurrentSettings();
  s.Frame({kBack});
  EXPECT_FALSE(s.recomputed);
  EXPECT_TRUE(SameView(CurrentSettings(), oldest));
  s.Frame({kHome});
  EXPECT_TRUE(SameView(CurrentSettings(), START_SETTINGS));
}

// The page's Back and Forward: the browser's entry for entry k shows entry k's view, or the view
// of its address once the ring no longer keeps it; a change then follows it.
TEST_F(HistoryTest, ThePageShowsAnEntryInPlace) {
  Session s;
  s.Frame();
  s.Frame({Key(SDLK_b)});
  s.Settle();
  s.Frame({Key(SDLK_q)});
  s.Settle();
  const Settings last = CurrentSettings();
  LoopFlags flags = {true, false};
  ShowHistoryView(s.history(), 1, nullptr, flags);
  EXPECT_TRUE(flags.recompute);
  EXPECT_FALSE(BORDER_IS_ON);
  EXPECT_TRUE(IS_ANALYTICAL_CONTINUATION);
  EXPECT_EQ(s.history().at, 1);
  s.Frame({kForward});
  EXPECT_TRUE(SameView(CurrentSettings(), last));
  // An entry the ring does not hold: the address's view, and nothing kept before it.
  const Settings outside = {.M = 7};
  ShowHistoryView(s.history(), 500, &outside, flags);
  EXPECT_TRUE(SameView(CurrentSettings(), outside));
  s.Frame({kBack});
  EXPECT_TRUE(SameView(CurrentSettings(), outside));
  s.Frame({Key(SDLK_l)});
  s.Settle();
  EXPECT_EQ(s.history().oldest, 501);
  EXPECT_EQ(s.history().end, 502);
  ShowHistoryView(s.history(), 400, nullptr, flags);
  EXPECT_EQ(s.history().at, 501);
}

// Without explorer mode Backspace and Home are keys without a command, and the history's inputs
// are nothing, as the mouse's are.
TEST_F(HistoryTest, ThePlainWindowHasNoHistory) {
  Session s;
  s.run.explorer.on = false;
  s.Frame({Key(SDLK_d)});
  const Settings moved = CurrentSettings();
  for (const Input& input : {Key(SDLK_BACKSPACE), Key(SDLK_HOME), kBack, kForward, kHome}) {
    s.Frame({input});
    EXPECT_TRUE(SameView(CurrentSettings(), moved));
    EXPECT_EQ(s.recomputed, input.kind == InputKind::kKey);
    EXPECT_EQ(InputMatters(input, s.run.explorer), input.kind == InputKind::kKey);
  }
  EXPECT_FALSE(s.history().begun);
}

// A session written to a journal as the window writes it replays frame by frame to the same
// views: its back, forward and home are words of their own, and its steps group alike.
TEST_F(HistoryTest, AJournalsReplayGoesThroughTheSameEntries) {
  TemporaryFolder folder;
  const std::string path = folder.path() + "/session";
  Session s({.velocity = {0.001, 0.0}, .half_size = 1.0});
  ASSERT_EQ(OpenJournal(path, s.view, s.journal), "");
  s.Frame();
  s.Frame({At(InputKind::kWheelIn, 120, 80)});
  s.Settle();
  s.Frame({Key(SDLK_TAB), Key(SDLK_0)});
  for (int k = 0; k < 5; ++k) s.Frame();
  s.Frame({At(InputKind::kWheelOut, 300, 300)});
  s.Settle();
  s.Frame({kBack});
  s.Frame({kBack});
  s.Frame({kForward});
  s.Frame({Key(SDLK_c), kHome});
  s.Settle();
  s.Frame({kBack, Key(SDLK_ESCAPE)});
  const std::vector<Settings> window = s.shown;

  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find(" back\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" forward\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" c home\n"), std::string::npos) << text;
  Journal journal;
  ASSERT_EQ(ReadJournal(text, journal), "");
  RestoreStartSettings();
  const std::vector<ShownFrame> replayed =
      ReplayJournal(journal, 0, static_cast<int>(window.size()) + 1);
  ASSERT_EQ(replayed.size(), window.size());
  for (std::size_t f = 0; f < window.size(); ++f) {
    SCOPED_TRACE(f);
    // The drift recomputes every frame, so each frame's picture is the window's view then.
    EXPECT_TRUE(SameView(replayed[f].picture, window[f]));
  }
  // Home dropped the entry of Tab, 0 and the step out; the last back went to the view before it,
  // the first step in's.
  EXPECT_EQ(window.back().part, Part::kRe);
  EXPECT_EQ(window.back().M, 50);
  EXPECT_EQ(window.back().half_size, 0.5);
}

}  // namespace
