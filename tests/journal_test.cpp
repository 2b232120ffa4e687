// The journal as the window writes it and series-render reads it: what the writer puts down reads
// back as the same inputs, damaged and foreign journals are refused with their line, and the
// replay is the window's frame steps.
#include "settings/journal.h"

#include <SDL_keysym.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "session/journal.h"
#include "session/replay.h"

namespace {

using JournalReplayTest = CoreTest;

// The journal text of a start view with no frames yet, up to and including its frames line, so a
// test appends frame lines directly after it.
std::string Head(bool explore = false) {
  StartView view;
  view.explore = explore;
  return JournalHeader(view);
}

// Counts newlines, and the head ends in one, so the first line a test appends is line HeadLines()
// + 1 in the reader's errors.
int HeadLines() {
  const std::string head = Head();
  return static_cast<int>(std::count(head.begin(), head.end(), '\n'));
}

// Opened in binary so that the bytes are compared as they were written. A file that cannot be
// opened gives an empty string, which shows up as a failed comparison in the test.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Takes one session through OpenJournal, RecordInput and EndJournalFrame, checks the text on disk
// word by word, then reads that text back and compares view, frames and inputs with what went in.
// Checking both ends catches a writer and a reader that agree with each other on a changed format.
TEST(JournalTest, WhatTheWindowWritesReadsBack) {
  TemporaryFolder folder;
  const std::string path = folder.path() + "/session";
  StartView view;
  view.settings.M = 120;
  view.settings.centre = {0.62, -0.78};
  view.settings.half_size = 0.3;
  view.settings.part = Part::kArg;
  view.settings.velocity = {0.1, -0.2};
  // Velocity, start keys and drift are three separate parts of the start view. Each gets a value
  // of its own here, so that one stored in place of another would be noticed.
  view.keys = {SDLK_d, SDLK_UP};
  view.drift_given = true;
  view.drift = {0.001, 0.0};
  view.explore = true;
  view.window = {1000, 700};
  view.palette = Palette::kViridis;
  JournalWriter writer;
  ASSERT_EQ(OpenJournal(path, view, writer), "");
  // Covers the ends of the ranges as well as the kinds: a point runs from 0 to 65535, while a pan
  // is signed and runs from -65535 to 65535.
  const std::vector<Input> first = {
      {InputKind::kKey, SDLK_a, 0, 0},    {InputKind::kKey, SDLK_TAB, 0, 0},
      {InputKind::kWheelIn, 0, 200, 150}, {InputKind::kWheelOut, 0, 0, 65535},
      {InputKind::kKey, SDLK_k, 0, 0},    {InputKind::kPressBox, 0, 5, 6},
      {InputKind::kPan, 0, -12, 30},      {InputKind::kPan, 0, 65535, -65535}};
  // Escape has no name among the journal's key words, so it is written by its key symbol, #27,
  // where a and Tab go by name.
  const std::vector<Input> second = {
      {InputKind::kPressLeft, 0, 10, 20},   {InputKind::kMove, 0, 599, 0},
      {InputKind::kReleaseLeft, 0, 30, 40}, {InputKind::kPick, 0, 399, 399},
      {InputKind::kResize, 0, 1920, 1080},  {InputKind::kBack, 0, 0, 0},
      {InputKind::kForward, 0, 0, 0},       {InputKind::kHome, 0, 0, 0},
      {InputKind::kClose, 0, 0, 0},         {InputKind::kKey, SDLK_ESCAPE, 0, 0}};
  // The frame counter moves on even though nothing is written, which is why the inputs recorded
  // next stand under frame 1.
  EndJournalFrame(writer, false);  // frame 0: no input, no line
  for (const Input& input : first) RecordInput(writer, input);
  EndJournalFrame(writer, false);  // frame 1
  EndJournalFrame(writer, false);
  // More inputs than the line's buffer holds: it is written out in pieces, one line still.
  std::vector<Input> many;
  // Each word differs from the others, from move:0,65535 to move:999,64536, so a word lost,
  // repeated or swapped where the buffer is written out would break the comparison with what is
  // read back.
  for (int k = 0; k < 1000; ++k) many.push_back({InputKind::kMove, 0, k, 65535 - k});
  for (const Input& input : many) RecordInput(writer, input);
  EndJournalFrame(writer, false);  // frame 3
  for (const Input& input : second) RecordInput(writer, input);
  // True marks the last frame: its line is followed by the end line, here end 4.
  EndJournalFrame(writer, true);  // frame 4, the last

  const std::string text = FileText(path);
  // The search starts at a newline and runs across the header's last lines into the frames, so it
  // also fixes their order and shows that no line stands for frames 0 and 2.
  EXPECT_NE(text.find("\nkeys=d Up\ndrift=0.001,0\nexplore=1\nwindow=1000x700\nframes\n1 a Tab "
                      "wheel-in:200,150 "
                      "wheel-out:0,65535 k box:5,6 pan:-12,30 pan:65535,-65535\n3 move:0,65535 "
                      "move:1,65534 "),
            std::string::npos)
      << text;
  // The newline in front shows that the long line of frame 3 was closed properly, and the end line
  // has to follow frame 4 at once.
  EXPECT_NE(text.find("\n4 press:10,20 move:599,0 release:30,40 pick:399,399 resize:1920,1080 back "
                      "forward home close #27\nend 4\n"),
            std::string::npos)
      << text;
  Journal journal;
  // An empty string means success here, as it does for OpenJournal; anything else is the message
  // of what went wrong.
  ASSERT_EQ(ReadJournal(text, journal), "");
  EXPECT_EQ(journal.view.settings, view.settings);
  EXPECT_EQ(journal.view.keys, view.keys);
  EXPECT_EQ(journal.view.window, view.window);
  EXPECT_TRUE(journal.view.drift_given);
  EXPECT_EQ(journal.view.drift, view.drift);
  EXPECT_TRUE(journal.view.explore);
  // The start's colour map is the palette line.
  EXPECT_NE(text.find("\npalette=viridis\n"), std::string::npos) << text;
  EXPECT_EQ(journal.view.palette, Palette::kViridis);
  // Only frames with inputs are kept: 1, 3 and 4 of the five that ran. A replay has to fill the
  // gaps by frame number, not by index.
  ASSERT_EQ(journal.frames.size(), 3u);
  EXPECT_EQ(journal.frames[0].frame, 1);
  EXPECT_EQ(journal.frames[0].inputs, first);
  EXPECT_EQ(journal.frames[1].frame, 3);
  EXPECT_EQ(journal.frames[1].inputs, many);
  EXPECT_EQ(journal.frames[2].frame, 4);
  EXPECT_EQ(journal.frames[2].inputs, second);
  EXPECT_EQ(journal.last, 4);
  EXPECT_TRUE(journal.ended);
}

TEST(JournalTest, AJournalThatCannotBeWrittenIsSaidSo) {
  TemporaryFolder folder;
  JournalWriter writer;
  // The folder named missing is never created, so opening the file fails with the system's "No
  // such file or directory", which the message carries at its end.
  const std::string path = folder.path() + "/missing/session";
  EXPECT_EQ(OpenJournal(path, StartView{}, writer),
            "cannot write the journal '" + path + "': No such file or directory");
  // A descriptor of -1 marks a writer without a journal, the state that makes the calls below do
  // nothing.
  EXPECT_EQ(writer.fd, -1);
  // Without a journal, recording is nothing.
  RecordInput(writer, {InputKind::kKey, SDLK_a, 0, 0});
  EndJournalFrame(writer, true);
  // The input was not even gathered in the line's buffer, so nothing is left over that a journal
  // opened later with this writer could pick up.
  EXPECT_EQ(writer.length, 0u);
}

// Files held to `bytes` (RLIMIT_FSIZE, its signal ignored) and the standard error stream sent to a
// pipe, while the object lives: a write past the limit fails with EFBIG, as on a full disk.
class FileSizeLimit {
 public:
  // The limit holds for the whole process, not just for the journal, so the object should live
  // only around the writes under test. The pipe is read in End and not before: more output than a
  // pipe holds would block the writer.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    // By default SIGXFSZ ends the process at the first write past the limit; ignored, it lets that
    // write return EFBIG instead.
    old_signal_ = signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays as it was, because an ordinary process
    // may not raise it again and End could not restore the old values.
    const rlimit limit = {bytes, old_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
    // Flushed before the descriptor is swapped, so that text buffered earlier goes to the real
    // standard error stream and not into the pipe.
    std::fflush(stderr);
    if (pipe(pipe_) == 0) {
      // The copy keeps the real standard error stream open while its descriptor points at the
      // pipe; End puts it back from here.
      stderr_ = dup(STDERR_FILENO);
      dup2(pipe_[1], STDERR_FILENO);
    }
  }
  // Covers a test that leaves early through a failed ASSERT. After an explicit End this call does
  // nothing.
  ~FileSizeLimit() { End(); }
  // Ends the limit; what was written to the standard error stream meanwhile.
  std::string End() {
    // A negative stderr_ means no redirection is in force, so a second End returns an empty string
    // and closes no descriptor twice.
    if (stderr_ < 0) return "";
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, old_signal_);
    // Besides restoring the stream, this drops one of the pipe's two write ends, the one held by
    // descriptor 2. The other is closed below. Both must be gone before the loop reads, as read
    // reports the end of a pipe only when no writer is left and would otherwise wait forever.
    dup2(stderr_, STDERR_FILENO);
    close(stderr_);
    stderr_ = -1;
    close(pipe_[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    // Ends at 0, the end of the pipe, or at a negative result, an error; either way the text read
    // so far is returned.
    while ((n = read(pipe_[0], buffer, sizeof buffer)) > 0)
      text.append(buffer, static_cast<std::size_t>(n));
    close(pipe_[0]);
    return text;
  }

 private:
  rlimit old_ = {};
  sighandler_t old_signal_ = SIG_DFL;
  int pipe_[2] = {-1, -1};
  // Doubles as the flag for End: -1 as long as nothing is redirected, and again once End has run.
  int stderr_ = -1;
};

// A journal whose header cannot be written is refused before the window opens; one that fails
// later is said so once, closed, and left alone while the window goes on.
TEST(JournalTest, AJournalThatFillsItsDiskIsSaidSoOnce) {
  TemporaryFolder folder;
  const std::string path = folder.path() + "/session";
  {
    JournalWriter writer;
    // Ten bytes do not even hold the header's first line, so opening must fail. The limit is
    // declared after the writer and is lifted at the end of this block, before the second one is
    // set.
    FileSizeLimit limit(10);
    EXPECT_EQ(OpenJournal(path, StartView{}, writer),
              "cannot write the journal '" + path + "': File too large");
    EXPECT_EQ(writer.fd, -1);
    // A refused journal is reported through the returned message alone; nothing goes to the
    // standard error stream as well.
    EXPECT_EQ(limit.End(), "");
  }
  JournalWriter writer;
  // Room for the header and four bytes more. The line of frame 0 would be "0 a d" and a newline,
  // six bytes, so its first four, "0 a ", still fit and the rest fails.
  FileSizeLimit limit(Head().size() + 4);
  ASSERT_EQ(OpenJournal(path, StartView{}, writer), "");
  RecordInput(writer, {InputKind::kKey, SDLK_a, 0, 0});
  RecordInput(writer, {InputKind::kKey, SDLK_d, 0, 0});
  EndJournalFrame(writer, false);
  // The failed write closed the journal, so the input and the last frame below go nowhere.
  EXPECT_EQ(writer.fd, -1);
  RecordInput(writer, {InputKind::kKey, SDLK_w, 0, 0});
  EndJournalFrame(writer, true);
  // The whole captured text is compared, so a second message from the later calls would fail here
  // too.
  EXPECT_EQ(limit.End(), "series-explorer: cannot write the journal '" + path +
                             "': File too large; it ends here\n");
  // The part of the line that fitted stays in the file, with no end line after it. The reader
  // takes such an unfinished last line for no frame.
  EXPECT_EQ(FileText(path), Head() + "0 a ");
}

// A session longer than a replay takes ends its journal at the last frame one takes, whole and
// readable, and says so; the window goes on without it.
TEST(JournalTest, AJournalEndsAtTheLastFrameAReplayTakes) {
  TemporaryFolder folder;
  const std::string path = folder.path() + "/session";
  JournalWriter writer;
  ASSERT_EQ(OpenJournal(path, StartView{}, writer), "");
  // The counter is set by hand to the last frame but one, which spares the test from running
  // through all the frames before it.
  writer.frame = MAX_JOURNAL_FRAME - 1;
  RecordInput(writer, {InputKind::kKey, SDLK_a, 0, 0});
  EndJournalFrame(writer, false);
  RecordInput(writer, {InputKind::kKey, SDLK_d, 0, 0});
  // False says that the window goes on, yet the journal still gets its end line, because this
  // frame is the last one a replay takes.
  const std::string said = CapturedStderr([&writer] { EndJournalFrame(writer, false); });
  EXPECT_EQ(said, "series-explorer: the journal '" + path + "' ends at frame " +
                      std::to_string(MAX_JOURNAL_FRAME) +
                      ", the last a replay takes (a day of frames)\n");
  EXPECT_EQ(writer.fd, -1);
  RecordInput(writer, {InputKind::kKey, SDLK_w, 0, 0});
  EndJournalFrame(writer, true);
  const std::string last = std::to_string(MAX_JOURNAL_FRAME);
  // Both frames are there in full and the end line names the second. The w recorded afterwards has
  // left no trace.
  EXPECT_EQ(FileText(path), Head() + std::to_string(MAX_JOURNAL_FRAME - 1) + " a\n" + last +
                                " d\nend " + last + "\n");
  Journal journal;
  ASSERT_EQ(ReadJournal(FileText(path), journal), "");
  // The reader's upper bound and the writer's have to be the same frame: a writer going one
  // further would leave a journal that is refused.
  EXPECT_EQ(journal.last, MAX_JOURNAL_FRAME);
  EXPECT_TRUE(journal.ended);
}

// Each text must read without an error and give the stated frames. The two with a cut last line
// matter most: a line counts only once its newline is there, so "9 wheel-in:20" adds no frame and
// the last one stays 7.
TEST(JournalTest, GoodJournals) {
  const std::string head = Head(true);
  const struct {
    std::string text;
    // Lines with inputs, not frames of the session: a single line for frame 3 counts 1 although
    // the session ends at 2591999.
    std::size_t frames;
    // The end line's frame if there is one, else that of the last whole line, or 0 when there is
    // neither.
    int last;
    // True only with a whole end line; a session that was stopped reads well but is not ended.
    bool ended;
  } cases[] = {
      {head, 0, 0, false},
      {head + "end 0\n", 0, 0, true},
      {head + "0 a\nend 0\n", 1, 0, true},
      {head + "0 a\n7 d\n", 2, 7, false},
      // The window was stopped while writing its last line: that line is no frame.
      {head + "0 a\n7 d\n9 wheel-in:20", 2, 7, false},
      {head + "0 a\n7 d\nen", 2, 7, false},
      {head + "3 - = [ ] 0 9 b l q w s Left Right Up Down #0 #65535\nend 2591999\n", 1, 2591999,
       true},
      // Settings in any order, low and high left out, keys and explore too.
      {"series-explorer journal 1\npart=im\nx=1,2\nvelocity=0,0\nterms=3\nlevels=2\nbands=0\n"
       "border=0\nreflect=0\nmarker=0\nhalf-size=1e-300\ncenter=1e300,0\nsize=16\nframes\n",
       0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Journal journal;
    ASSERT_EQ(ReadJournal(c.text, journal), "");
    EXPECT_EQ(journal.frames.size(), c.frames);
    EXPECT_EQ(journal.last, c.last);
    EXPECT_EQ(journal.ended, c.ended);
  }
  Journal journal;
  // Picks the last case, the one with settings in another order, by its index. A case added before
  // it moves that index.
  ASSERT_EQ(ReadJournal(cases[7].text, journal), "");
  EXPECT_EQ(journal.view.settings.part, Part::kIm);
  EXPECT_EQ(journal.view.settings.centre, std::complex<double>(1e300, 0.0));
  // An explore line that is left out means the plain window.
  EXPECT_FALSE(journal.view.explore);
}

// Pairs each text with the exact message, which names the first line that cannot be used and
// quotes it. A carriage return shows as \x0d, so a journal saved with Windows line ends can be
// told from a good one in the message.
TEST(JournalTest, DamagedAndForeignJournalsNameTheirLine) {
  const std::string head = Head();
  // The first line after the header; m below is the second, for errors that need a good line
  // before them, such as "3 a" followed by "3 d".
  const std::string n = std::to_string(HeadLines() + 1);
  const std::string m = std::to_string(HeadLines() + 2);
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"", "not a journal of series-explorer: it holds no whole line"},
      {"series-explorer journal 1", "not a journal of series-explorer: it holds no whole line"},
      {"x=-1,0\n", "line 1: not a journal of series-explorer: 'x=-1,0'"},
      {"series-explorer journal 10\n",
       "line 1: not a journal of a version this program reads: 'series-explorer journal 10'"},
      {"series-explorer journal 1 \n",
       "line 1: not a journal of a version this program reads: "
       "'series-explorer journal 1 '"},
      {"series-explorer journal 1\r\n",
       "line 1: not a journal of a version this program reads: "
       "'series-explorer journal 1\\x0d'"},
      {"series-explorer journal 1\nx=-1,0\n", "the journal ends before its frames line"},
      {"series-explorer journal 1\nframes\n",
       "line 2: no settings of series-render in it: 'frames'"},
      {"series-explorer journal 1\nterms=50\nframes\n", "line 3: setting x is missing: 'frames'"},
      {"series-explorer journal 1\nterms=5x\n",
       "line 2: setting terms: cannot use '5x': expected a whole number from 1 to 29999: "
       "'terms=5x'"},
      {"series-explorer journal 1\nterms=5\nterms=5\n",
       "line 3: setting terms appears twice: 'terms=5'"},
      {"series-explorer journal 1\ncolour=red\n", "line 2: unknown setting 'colour': 'colour=red'"},
      {"series-explorer journal 1\nhello\n", "line 2: expected NAME=VALUE or frames: 'hello'"},
      {"series-explorer journal 1\nkeys=d Escape\n",
       "line 2: keys: 'Escape' is not a key; expected names of a d w s 0 9 [ ] - = b l q Up Down "
       "Left Right Tab c k: 'keys=d Escape'"},
      // The plain window's --keys has none of explorer mode's keys.
      {[] {
         // Settings may come in any order, so keys can only be checked against explore once all
         // are read. That is why the error names the frames line and not the keys line.
         StartView plain;
         plain.keys = {SDLK_d, SDLK_c};
         return JournalHeader(plain);
       }(),
       "line " + std::to_string(HeadLines()) + ": keys: Tab, c and k need explore=1: 'frames'"},
      // Nor a colour map but the window's.
      {[] {
         // The header is made for explorer mode so that it holds the grey palette, then everything
         // from explore=1 on is replaced by explore=0 and the frames line. As with the keys, the
         // clash is found at frames.
         StartView plain;
         plain.explore = true;
         plain.palette = Palette::kGrey;
         const std::string text = JournalHeader(plain);
         return text.substr(0, text.find("explore=1")) + "explore=0\nframes\n";
       }(),
       "line " + std::to_string(HeadLines()) + ": palette: grey needs explore=1: 'frames'"},
      {"series-explorer journal 1\nexplore=yes\n",
       "line 2: explore: cannot use 'yes': expected 1 or 0: 'explore=yes'"},
      {"series-explorer journal 1\nexplore=1\nexplore=1\n",
       "line 3: explore appears twice: 'explore=1'"},
      {"series-explorer journal 1\nwindow=600x400\nwindow=600x400\n",
       "line 3: window appears twice: 'window=600x400'"},
      {"series-explorer journal 1\nwindow=100x100\n",
       "line 2: window: cannot use '100x100': expected WxH pixels, W from 216 to 8392 and H from "
       "300 to 8192: 'window=100x100'"},
      {"series-explorer journal 1\ndrift=0,nan\n",
       "line 2: drift: cannot use '0,nan': expected RE,IM, two finite numbers: 'drift=0,nan'"},
      {head + "3\n", "line " + n + ": expected a frame and its inputs: '3'"},
      {head + "3 a  d\n", "line " + n + ": expected words separated by single spaces: '3 a  d'"},
      {head + "3 a \n", "line " + n + ": expected words separated by single spaces: '3 a '"},
      {head + "\n", "line " + n + ": expected words separated by single spaces: ''"},
      {head + "-1 a\n",
       "line " + n + ": a frame is a whole number from 0 to 2591999, a day of frames: '-1 a'"},
      {head + "2592000 a\n",
       "line " + n + ": a frame is a whole number from 0 to 2591999, a day of frames: '2592000 a'"},
      {head + "2147483646 a\n", "line " + n +
                                    ": a frame is a whole number from 0 to 2591999, a day of "
                                    "frames: '2147483646 a'"},
      {head + "3 a\n3 d\n", "line " + m + ": frame 3 does not follow frame 3: '3 d'"},
      {head + "3 Escape\n", "line " + n + ": unknown input 'Escape': '3 Escape'"},
      {head + "3 A\n", "line " + n + ": unknown input 'A': '3 A'"},
      {head + "3 #\n", "line " + n + ": unknown input '#': '3 #'"},
      {head + "3 #65536\n",
       "line " + n + ": a key symbol is a whole number from 0 to 65535: '3 #65536'"},
      {head + "3 #+1\n", "line " + n + ": a key symbol is a whole number from 0 to 65535: '3 #+1'"},
      {head + "3 pick:1,\n", "line " + n +
                                 ": input pick: expected COLUMN,ROW, whole numbers from 0 to "
                                 "65535: '3 pick:1,'"},
      {head + "3 move:65536,0\n", "line " + n +
                                      ": input move: expected COLUMN,ROW, whole numbers from 0 "
                                      "to 65535: '3 move:65536,0'"},
      {head + "3 drag:1,1\n", "line " + n + ": unknown input 'drag:1,1': '3 drag:1,1'"},
      // A held pointer's motion is signed, as the window writes it.
      {head + "3 pan:-65536,0\n", "line " + n +
                                      ": input pan: expected DX,DY, whole numbers from -65535 "
                                      "to 65535: '3 pan:-65536,0'"},
      {head + "3 pan:-0,1\n", "line " + n +
                                  ": input pan: expected DX,DY, whole numbers from -65535 to "
                                  "65535: '3 pan:-0,1'"},
      {head + "3 pan:+1,1\n", "line " + n +
                                  ": input pan: expected DX,DY, whole numbers from -65535 to "
                                  "65535: '3 pan:+1,1'"},
      {head + "3 pan:1\n", "line " + n +
                               ": input pan: expected DX,DY, whole numbers from -65535 to "
                               "65535: '3 pan:1'"},
      {head + "3 move:-1,0\n", "line " + n +
                                   ": input move: expected COLUMN,ROW, whole numbers from 0 to "
                                   "65535: '3 move:-1,0'"},
      {head + "3 Back\n", "line " + n + ": unknown input 'Back': '3 Back'"},
      {head + "3 home:1,1\n", "line " + n + ": unknown input 'home:1,1': '3 home:1,1'"},
      // A resize is the window's size, which holds the plot and the panel.
      {head + "3 resize:215,400\n", "line " + n +
                                        ": input resize: expected WIDTH,HEIGHT, from 216 to 8392 "
                                        "by 300 to 8192: '3 resize:215,400'"},
      {head + "3 resize:600,8193\n", "line " + n +
                                         ": input resize: expected WIDTH,HEIGHT, from 216 to "
                                         "8392 by 300 to 8192: '3 resize:600,8193'"},
      {head + "3 a\nend 2\n", "line " + m + ": frame 2 does not follow frame 3: 'end 2'"},
      // A damaged end after frame 0 is no end 0.
      {head + "0 a\nend 1x7\n",
       "line " + m + ": a frame is a whole number from 0 to 2591999, a day of frames: 'end 1x7'"},
      {head + "0 a\nend -1\n",
       "line " + m + ": a frame is a whole number from 0 to 2591999, a day of frames: 'end -1'"},
      {head + "0 a\nend zzz\n",
       "line " + m + ": a frame is a whole number from 0 to 2591999, a day of frames: 'end zzz'"},
      {head + "0 a\nend 0 0\n", "line " + m + ": expected end and the last frame: 'end 0 0'"},
      // Numbers as the window writes them, without leading zeros.
      {head + "0 a\nend 01\n",
       "line " + m + ": a frame is a whole number from 0 to 2591999, a day of frames: 'end 01'"},
      {head + "07 a\n",
       "line " + n + ": a frame is a whole number from 0 to 2591999, a day of frames: '07 a'"},
      {head + "3 #027\n",
       "line " + n + ": a key symbol is a whole number from 0 to 65535: '3 #027'"},
      {head + "end\n", "line " + n + ": expected end and the last frame: 'end'"},
      {head + "end 3\nend 4\n", "line " + m + ": nothing may follow the end line: 'end 4'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Journal journal;
    // A value no case would give. It must still be there afterwards, which shows that a refused
    // text leaves the caller's journal as it was.
    journal.last = 99;
    EXPECT_EQ(ReadJournal(c.text, journal), c.error);
    EXPECT_EQ(journal.last, 99);
  }
}

// Four keys, one in each of frames 0 to 3, then two frames without input. The replay must land on
// the same settings as the same keys given to ReplayKeys.
TEST_F(JournalReplayTest, KeysOneAFrameAreTheKeyReplay) {
  Journal journal;
  ASSERT_EQ(ReadJournal(Head() + "0 Right\n1 d\n2 Up\n3 =\nend 5\n", journal), "");
  // Asks for 10 frames from frame 0 on; the journal ends at frame 5, so 6 come back.
  const std::vector<ShownFrame> shown = ReplayJournal(journal, 0, 10);
  ASSERT_EQ(shown.size(), 6u);
  // The replay works on the program's global settings, so they go back to the start before the
  // keys are applied a second time for comparison.
  RestoreStartSettings();
  ReplayKeys({SDLK_RIGHT, SDLK_d, SDLK_UP, SDLK_EQUALS});
  EXPECT_EQ(shown[3].picture, CurrentSettings());
  // Every frame recomputes while x drifts, so the picture is that of the frame's own x.
  const std::vector<std::complex<double>> xs = FilmXs(3);
  EXPECT_EQ(shown[5].picture.x, xs[2]);
  EXPECT_EQ(shown[5].marker_x, xs[2]);
  EXPECT_EQ(ReplayJournal(journal, 4, 1).size(), 1u);
  // A first frame past the end gives an empty result, not an error.
  EXPECT_TRUE(ReplayJournal(journal, 6, 1).empty());
}

TEST_F(JournalReplayTest, ASlowDriftMovesTheMarkerButNotThePicture) {
  Journal journal;
  // The journal is filled in directly, without text: no inputs, and frames 0 to 3 from the value
  // of last. The drift of 1e-9 a frame is too slow to call for a new picture.
  journal.view.settings.velocity = {1e-9, 0.0};
  journal.last = 3;
  const std::vector<ShownFrame> shown = ReplayJournal(journal, 0, 4);
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[3].picture.x, START_SETTINGS.x);
  std::complex<double> x = START_SETTINGS.x;
  // Added one frame at a time, as the drift does it, and not as four times the step: the sum is
  // compared for equality, and a product could round differently.
  for (int f = 0; f < 4; ++f) x += std::complex<double>(1e-9, 0.0);
  EXPECT_EQ(shown[3].marker_x, x);
  // Makes sure the four steps are not lost in rounding; if they were, the marker would agree with
  // the start x without having moved.
  EXPECT_NE(x, START_SETTINGS.x);
}

// The same line, a pick and Tab (#9), is read without an error in both modes. In the plain window
// the replay passes over both; in explorer mode the pick changes x and Tab goes from the real part
// to the imaginary one.
TEST_F(JournalReplayTest, TheMouseCountsInExplorerModeOnly) {
  for (const bool explore : {false, true}) {
    SCOPED_TRACE(explore);
    RestoreStartSettings();
    Journal journal;
    ASSERT_EQ(ReadJournal(Head(explore) + "2 pick:300,100 #9\n", journal), "");
    // Starts at frame 2, the only one with inputs, so the single frame returned already shows
    // their effect.
    const std::vector<ShownFrame> shown = ReplayJournal(journal, 2, 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].picture.x == START_SETTINGS.x, !explore);
    EXPECT_EQ(shown[0].picture.part, explore ? Part::kIm : Part::kRe);
  }
}

// The frames show the start's colour map, then each k's, from the recomputation it asks for on.
TEST_F(JournalReplayTest, TheColourMapIsTheStartsThenEachKs) {
  StartView view;
  view.explore = true;
  view.palette = Palette::kGrey;
  view.keys = {SDLK_k};
  Journal journal;
  ASSERT_EQ(ReadJournal(JournalHeader(view) + "2 k\n3 k a\n", journal), "");
  const std::vector<ShownFrame> shown = ReplayJournal(journal, 0, 4);
  ASSERT_EQ(shown.size(), 4u);
  // The start is grey, but the start key k already acts in frame 0 and gives the window's map.
  // Frame 1 keeps it, the k of frame 2 gives the cyclic map and that of frame 3 viridis.
  const Palette maps[] = {Palette::kWindow, Palette::kWindow, Palette::kCyclic, Palette::kViridis};
  for (std::size_t f = 0; f < shown.size(); ++f) EXPECT_EQ(shown[f].palette, maps[f]) << f;
}

// The replay takes the window's steps at the precision limit: the wheel and = stop where the
// window's stopped, on the journal's plot; h, a key without a picture of its own, changes no frame.
TEST_F(JournalReplayTest, TheReplayStopsAtThePrecisionLimitAndHChangesNoFrame) {
  // All 40 steps go into frame 0. A step in halves the half-size, so the limit comes long before
  // the last one, and the steps after it must change nothing.
  std::string wheel = "0";
  for (int k = 0; k < 40; ++k) wheel += " wheel-in:100,300";
  Journal journal;
  ASSERT_EQ(ReadJournal(Head(true) + wheel + "\n1 = = = =\n2 #104\n3 #104 #9\nend 4\n", journal),
            "");
  // Set after reading, in place of the header's start. Around 1.0 neighbouring doubles lie about
  // 2.2e-16 apart, which is what finally keeps the cells of the plot from being told apart.
  journal.view.settings.centre = {1.0, 0.0};
  journal.view.settings.half_size = 1e-3;
  const std::vector<ShownFrame> shown = ReplayJournal(journal, 0, 5);
  ASSERT_EQ(shown.size(), 5u);
  const Settings& limit = shown[0].picture;
  // More than ten halvings went through, so the view did zoom and was not held at its start.
  EXPECT_LT(limit.half_size, 1e-3 / 1024);
  // This and the next check pin the limit from both sides: the cells of this view can still be
  // told apart, and one more step in is not allowed.
  EXPECT_TRUE(CellsResolved(ViewSquare(limit, shown[0].size), shown[0].size));
  EXPECT_FALSE(ZoomInAllowed(limit, shown[0].size));
  // Frame 1 holds four presses of = and frame 2 the h key, #104; neither may move the view from
  // the limit.
  for (std::size_t frame = 1; frame <= 2; ++frame) EXPECT_EQ(shown[frame].picture, limit) << frame;
  // Tab comes after h in the same frame and still acts, while the half-size stays at the limit.
  EXPECT_EQ(shown[3].picture.part, Part::kIm);
  EXPECT_EQ(shown[3].picture.half_size, limit.half_size);
}

// The start keys: all but the last before the first frame, the last in it, then --drift.
TEST_F(JournalReplayTest, TheStartKeysAndDriftAreTheWindowsStart) {
  Journal journal;
  // The default journal has no inputs and ends at frame 0, so the one frame replayed shows the
  // start alone.
  journal.view.keys = {SDLK_RIGHT, SDLK_d};
  journal.view.drift_given = true;
  journal.view.drift = {0.0, 0.5};
  const std::vector<ShownFrame> shown = ReplayJournal(journal, 0, 1);
  ASSERT_EQ(shown.size(), 1u);
  RestoreStartSettings();
  ReplayKeys({SDLK_RIGHT, SDLK_d});
  EXPECT_EQ(shown[0].picture.x, POLYNOM_K);
  // Right had set a velocity of its own; the given drift replaces it, whereas the x checked above
  // is still that of the two keys.
  EXPECT_EQ(shown[0].picture.velocity, std::complex<double>(0.0, 0.5));
}

}  // namespace
