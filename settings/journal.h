// A journal of a session of the window, as text: the view it started at, then one line for each
// frame that handled input, then the last frame. The window writes it (session/journal.h) and
// series-render reads it back to replay the session (session/replay.h).
//
//   series-explorer journal 1              the first line: what this is, and its version
//   x=-1,0 ... part=re                     the start settings, as a picture's chunks hold them
//   keys=a Up                              the --keys the window pressed first (names), or none
//   drift=0.01,0                           --drift, when it was given
//   explore=1                              1 in explorer mode, 0 otherwise
//   window=1000x700                        explorer mode's window at start, in pixels
//   frames                                 the header ends
//   12 a Up #120 wheel-in:200,150          frame 12 handled the keys a, Up and symbol 120 (x),
//   13 press:10,20 move:30,40 release:30,40 then a wheel step at column 200, row 150; a drag
//   14 pick:100,100 #102 resize:1920,1080  a right click, f (102), and the size the window took
//   15 back forward home                   Backspace, Shift+Backspace and Home of explorer mode
//   16 box:10,20 move:90,60 release:90,60  a box drawn with Shift held, and its zoom
//   18 press:10,20 pan:-12,30 release:0,50  a drag whose pointer the window held: its motion
//   19 close #27                           the window's close, Escape (27)
//   end 19                                 the last frame the window showed
//
// Frames are numbered from 0, the first frame the window shows; the frame lines come in
// increasing order. Keys go by the names of --keys where they have one and by "#" and their
// symbol otherwise; the mouse's inputs carry the window's pixel, column then row, but for a held
// pointer's motion, which carries how far it went.
//
// Invariant: a journal read without complaint replays without one: its settings are within their
// bounds, its numbers within those of settings/input.h, its frames in order.
#pragma once

#include <complex>
#include <cstddef>
#include <string>
#include <vector>

#include "app/state.h"
#include "settings/input.h"

// The first line of every journal of this version.
extern const char* const JOURNAL_FIRST_LINE;

// The largest frame number a journal may carry: a day of frames at 30 a second, less one. A replay
// runs every frame up to the one it pictures, a few nanoseconds each, so the longest session
// replays in about 20 ms; the window's journal ends at this frame.
constexpr int MAX_JOURNAL_FRAME = 24 * 60 * 60 * 30 - 1;

// The most bytes of a journal that is read, so that no file can make the reading take unbounded
// memory: 64 MiB, more than a day of frames with an input in every one.
constexpr std::size_t MOST_JOURNAL_BYTES = std::size_t{64} << 20;

struct JournalFrame {
  int frame = 0;              // 0..MAX_JOURNAL_FRAME, greater than the line's before it
  std::vector<Input> inputs;  // in the order the frame handled them; at least one
};

struct Journal {
  StartView view;  // the settings before the start keys, the keys by their --keys names
  std::vector<JournalFrame> frames;
  int last = 0;        // the last frame shown: the end line's, or without one the last frame line's
  bool ended = false;  // the end line was read: the window ended on its own
};

// One input as a journal's word: "a", "#27", "close", "back", "forward", "home",
// "wheel-in:200,150", "wheel-out:C,R", "press:C,R", "move:C,R", "release:C,R", "pick:C,R",
// "resize:W,H", "box:C,R", "pan:DX,DY" (signed). Written into `out` (at least
// JOURNAL_WORD_SIZE bytes), NUL-terminated, without allocating; returns its length. Requires
// InputInBounds(input).
constexpr int JOURNAL_WORD_SIZE = 32;
int JournalWord(const Input& input, char* out);

// The header of a journal, every line up to and including "frames\n".
std::string JournalHeader(const StartView& view);

// Reads a whole journal. Its text up to the last newline is read; what follows it, a line the
// window had not finished when it was stopped, is ignored. Returns "" and fills `out`, or says
// which line is wrong, how and what it holds ("line 3: setting terms: cannot use '0': expected a
// whole number from 1 to 29999: 'terms=0'") and leaves `out` as it was.
std::string ReadJournal(const std::string& text, Journal& out);
