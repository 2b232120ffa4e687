// The program: the view its options give, start-up, then one frame every 33 ms until Escape or the
// window's close.
#include <SDL.h>
#include <SDL_ttf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "app/frame.h"
#include "app/keys.h"
#include "app/state.h"
#include "base/large_pages.h"
#include "display/font.h"
#include "display/plot.h"
#include "series/grid.h"
#include "session/apply_input.h"
#include "session/command_line.h"
#include "session/frame_step.h"
#include "session/journal.h"
#include "session/mouse.h"
#include "session/start_view.h"

#ifndef __EMSCRIPTEN__
#include "session/save_view.h"
#endif

namespace {

// Puts /dev/null on each of descriptors 0, 1 and 2 that is closed. Otherwise the next file opened
// takes its number: the X connection, say, would become standard error, and the timing lines would
// be written into the X protocol stream. Going upwards, every lower descriptor is already open, so
// open() takes exactly the closed one. False if /dev/null cannot be opened.
bool OpenStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (open("/dev/null", O_RDWR) != fd) return false;
  }
  return true;
}

// An event as the frame loop's input: key-downs and the close always, the mouse's only in
// explorer mode (the wheel's steps, which SDL reports each as a press and a release of its
// button, by the press). False for every other event, which is ignored.
bool ToInput(const SDL_Event& event, bool explore, Input& input) {
  if (event.type == SDL_KEYDOWN) {
    input = {InputKind::kKey, event.key.keysym.sym, 0, 0};
    return true;
  }
  if (event.type == SDL_QUIT) {
    input = {InputKind::kClose, 0, 0, 0};
    return true;
  }
  if (!explore) return false;
  if (event.type == SDL_MOUSEMOTION) {
    input = {InputKind::kMove, 0, event.motion.x, event.motion.y};
    return true;
  }
  if (event.type != SDL_MOUSEBUTTONDOWN && event.type != SDL_MOUSEBUTTONUP) return false;
  input = {InputKind::kKey, 0, event.button.x, event.button.y};
  const bool down = event.type == SDL_MOUSEBUTTONDOWN;
  switch (event.button.button) {
    case SDL_BUTTON_WHEELUP: input.kind = InputKind::kWheelIn; return down;
    case SDL_BUTTON_WHEELDOWN: input.kind = InputKind::kWheelOut; return down;
    case SDL_BUTTON_LEFT:
      input.kind = down ? InputKind::kPressLeft : InputKind::kReleaseLeft;
      return true;
    case SDL_BUTTON_RIGHT: input.kind = InputKind::kPick; return down;
    default: return false;
  }
}

// What the window's frames draw on and write to.
struct Window {
  SDL_Surface* screen;
  JournalWriter* journal;
};

// All pending events, in order, each written to the journal (when it can change anything) and
// then applied. Events after a close in the same frame are still handled.
void HandleEvents(void* context, FrameRun& run) {
  JournalWriter& journal = *static_cast<Window*>(context)->journal;
  SDL_Event event;
  Input input;
  while (SDL_PollEvent(&event)) {
    if (!ToInput(event, run.explorer.on, input)) continue;
    if (InputMatters(input, run.explorer)) RecordInput(journal, input);
    ApplyInput(input, run.explorer, run.flags);
  }
}

void Recompute(void*) {
  CalcGrid();
}

// The view as this frame computed it, when p asked for it. The page has no working directory to
// save into.
void SaveAskedView(Explorer& explorer) {
  if (!explorer.save) return;
  explorer.save = false;
#ifndef __EMSCRIPTEN__
  SaveView();
#endif
}

// The frame as computed: the view p asked for, the whole window, and the frame's journal line,
// which says whether the session ends with it.
void ShowFrame(void* context, FrameRun& run) {
  Window& window = *static_cast<Window*>(context);
  SaveAskedView(run.explorer);
  DrawScreen(window.screen);
  EndJournalFrame(*window.journal, !run.flags.running);
}

// Sleeps until the tick counter reaches `deadline`; not at all when it already has.
void SleepUntil(uint32_t deadline) {
  const uint32_t delay = PacingDelay(deadline, SDL_GetTicks());
#ifdef __EMSCRIPTEN__
  // The browser shows the canvas and delivers keys only while the program sleeps, so a frame
  // that overran its period still hands it a turn.
  SDL_Delay(delay);
#else
  if (delay > 0) SDL_Delay(delay);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  // With a standard descriptor closed and no /dev/null there is nowhere safe to say so.
  if (!OpenStandardDescriptors()) return 1;
  WindowStart start;
  // A bad command line (the page's arguments, in the browser) ends here, before any window opens.
  const int status = ReadStartView(argc, argv, start);
  if (status != OPEN_WINDOW) return status;
  // The journal begins before the window opens, so that one that cannot be written opens none.
  JournalWriter journal;
  if (!start.journal.empty()) {
    const std::string complaint = OpenJournal(start.journal, start.view, journal);
    if (!complaint.empty()) {
      std::fprintf(stderr, "series-explorer: %s\n", complaint.c_str());
      return 1;
    }
  }
  AskForLargePages();
  if (SDL_Init(SDL_INIT_VIDEO) < 0) {
    std::fprintf(stderr, "Error in SDL_Init\n");
    AbandonJournal(journal);
    return 1;
  }
  if (TTF_Init() < 0) {
    std::fprintf(stderr, "Error in TTF_Init\n");
    AbandonJournal(journal);
    return 1;
  }
  font = OpenFont("DejaVuSans.ttf", 14);
  if (font == nullptr) {
    std::fprintf(stderr, "Error with font\n");
    AbandonJournal(journal);
    return 1;
  }
  SDL_Surface* screen =
      SDL_SetVideoMode(600, 400, 32, SDL_HWSURFACE | SDL_ASYNCBLIT | SDL_DOUBLEBUF);
  if (screen == nullptr) {
    SDL_Quit();
    AbandonJournal(journal);
    return 1;
  }
  // The window's only caption, so that a desktop tells the explorer from the plain window.
  if (start.view.explore) SDL_WM_SetCaption("series-explorer --explore", "series-explorer");
  ApplyStartView(start.view);
  CalcGrid();
  // The tick reading that the next frame's sleep counts from: the last frame's stamp, and before
  // the first frame the end of start-up. A late frame pushes the next one back, so lost time is not
  // made up.
  uint32_t last_stamp = SDL_GetTicks();

  FrameRun run;
  run.explorer.on = start.view.explore;
  run.view = &start.view;
  Window window = {screen, &journal};
  const FrameSteps steps = {&HandleEvents, &Recompute, &ShowFrame, &window};
  while (run.flags.running) {
    // The drift, the start key, the events, the drag's pan, CalcGrid when something asked for it,
    // the saved view, DrawScreen and the journal's line (session/frame_step.h).
    RunFrame(run, steps);
    SleepUntil(last_stamp + FRAME_PERIOD_MS);
    last_stamp = SDL_GetTicks();
    StampFrame(last_stamp);
  }
  SDL_Quit();
  return 0;
}
