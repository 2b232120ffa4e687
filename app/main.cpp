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
#include "base/thread_pool.h"
#include "display/font_search.h"
#include "display/info_panel.h"
#include "display/plot.h"
#include "series/grid.h"
#include "session/apply_input.h"
#include "session/command_line.h"
#include "session/explorer_plot.h"
#include "session/frame_step.h"
#include "session/journal.h"
#include "session/mouse.h"
#include "session/start_view.h"

#ifdef __EMSCRIPTEN__
#include "web/page_history.h"
#include "web/page_workers.h"
#else
#include "display/window_icon.h"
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

// Explorer mode's keys of the history: Backspace back, Shift+Backspace forward, Home the start
// view. False for every other key.
bool ToHistoryInput(const SDL_keysym& key, Input& input) {
  if (key.sym == SDLK_HOME) {
    input = {InputKind::kHome, 0, 0, 0};
    return true;
  }
  if (key.sym != SDLK_BACKSPACE) return false;
  // The modifiers as the key found them: SDL_GetModState() has taken every event the frame's
  // pump read, so a quick Shift+Backspace would have lost its Shift by the time the frame sees
  // the Backspace.
  input = {(key.mod & KMOD_SHIFT) != 0 ? InputKind::kForward : InputKind::kBack, 0, 0, 0};
  return true;
}

// An event as the frame loop's input: key-downs and the close always, the mouse's and the
// history's keys only in explorer mode (the wheel's steps, which SDL reports each as a press and a
// release of its button, by the press; a left press with Shift held, which only the keyboard's
// state tells, as a box's; with the pointer `held`, its motion as relative). False for every other
// event, which is ignored. Without explorer mode no modifier is looked at.
bool ToInput(const SDL_Event& event, bool explore, bool held, Input& input) {
  if (event.type == SDL_KEYDOWN) {
    if (explore && ToHistoryInput(event.key.keysym, input)) return true;
    input = {InputKind::kKey, event.key.keysym.sym, 0, 0};
    return true;
  }
  if (event.type == SDL_QUIT) {
    input = {InputKind::kClose, 0, 0, 0};
    return true;
  }
  if (!explore) return false;
  if (event.type == SDL_MOUSEMOTION) {
    input = held ? Input{InputKind::kPan, 0, event.motion.xrel, event.motion.yrel}
                 : Input{InputKind::kMove, 0, event.motion.x, event.motion.y};
    return true;
  }
  if (event.type != SDL_MOUSEBUTTONDOWN && event.type != SDL_MOUSEBUTTONUP) return false;
  input = {InputKind::kKey, 0, event.button.x, event.button.y};
  const bool down = event.type == SDL_MOUSEBUTTONDOWN;
  switch (event.button.button) {
    case SDL_BUTTON_WHEELUP: input.kind = InputKind::kWheelIn; return down;
    case SDL_BUTTON_WHEELDOWN: input.kind = InputKind::kWheelOut; return down;
    case SDL_BUTTON_LEFT:
      input.kind = !down                              ? InputKind::kReleaseLeft
                   : (SDL_GetModState() & KMOD_SHIFT) ? InputKind::kPressBox
                                                      : InputKind::kPressLeft;
      return true;
    case SDL_BUTTON_RIGHT: input.kind = InputKind::kPick; return down;
    default: return false;
  }
}

// What the window's frames draw on and write to.
struct Window {
  SDL_Surface* screen;
  JournalWriter* journal;
  bool explore;
  // Explorer mode's video modes: the desktop's size (read before the window first opened), the
  // last windowed size, and whether the window is full screen now.
  GridSize desktop{0, 0};
  GridSize windowed{600, 400};
  bool full_screen = false;
  bool holding = false;  // a drag holds the pointer: hidden, grabbed, its motion relative
};

#ifdef __EMSCRIPTEN__
// The page sizes its canvas itself.
constexpr Uint32 kExplorerMode = 0;
#else
constexpr Uint32 kExplorerMode = SDL_RESIZABLE;
#endif
constexpr Uint32 kVideoFlags = SDL_HWSURFACE | SDL_ASYNCBLIT | SDL_DOUBLEBUF;

// `size` within explorer mode's bounds, each side clamped.
GridSize ClampedWindow(GridSize size) {
  const auto clamp = [](int v, int low, int high) { return v < low ? low : (v > high ? high : v); };
  return {clamp(size.width, MIN_WINDOW_WIDTH, MAX_WINDOW_WIDTH),
          clamp(size.height, MIN_WINDOW_HEIGHT, MAX_WINDOW_HEIGHT)};
}

// Explorer mode's window takes `wanted` pixels (clamped into its bounds, and set as the video
// mode when the clamp changed it or `set_mode` asks), the plot all of it but the panel: the
// stores for the new plot are claimed, then the resize is journaled and applied. Where the memory
// or the video mode cannot be had, the window goes on at its size, and standard error says so.
void ResizeWindow(Window& window, GridSize wanted, Uint32 mode, bool set_mode, FrameRun& run) {
  const GridSize size = ClampedWindow(wanted);
  if (set_mode || !(size == wanted)) {
    SDL_Surface* screen = SDL_SetVideoMode(size.width, size.height, 32, kVideoFlags | mode);
    if (screen == nullptr) {
      std::fprintf(stderr, "series-explorer: cannot open a window of %dx%d: %s\n", size.width,
                   size.height, SDL_GetError());
      return;
    }
    window.screen = screen;
    if (!(size == wanted) && !window.full_screen) {
      std::fprintf(stderr,
                   "series-explorer: the window is %dx%d, the smallest (or largest) with "
                   "room for the plot and the panel\n",
                   size.width, size.height);
    }
  }
  const GridSize plot = {size.width - PANEL_WIDTH, size.height};
  if (plot == PLOT_SIZE) return;
  // A plot that the memory refuses is not journaled: the window goes on at the old one. One over
  // which the view would leave the doubles is journaled, as the replay refuses it alike.
  if (PlotTakes(plot) && !ClaimExplorerPlot(plot)) {
    std::fprintf(stderr, "series-explorer: cannot claim the memory of a %dx%d plot\n", plot.width,
                 plot.height);
    return;
  }
  const Input input = {InputKind::kResize, 0, size.width, size.height};
  RecordInput(*window.journal, input);
  ApplyInput(input, run.explorer, run.flags);
}

// f: full screen at the desktop's size, or back to the last windowed size.
void ToggleFullScreen(Window& window, FrameRun& run) {
#ifdef __EMSCRIPTEN__
  static_cast<void>(window);
  static_cast<void>(run);
#else
  if (window.desktop.width == 0) return;
  if (!window.full_screen) {
    window.windowed = {window.screen->w, window.screen->h};
    window.full_screen = true;
    ResizeWindow(window, window.desktop, SDL_FULLSCREEN, true, run);
  } else {
    window.full_screen = false;
    ResizeWindow(window, window.windowed, kExplorerMode, true, run);
  }
#endif
}

// While the left button drags the plot (not a box), the pointer is hidden and held by the window,
// which the video library then reports by relative motion: a drag goes on past the window's edge.
// The page's pointer stays as it is.
void HoldPointerWhileDragging(Window& window, const Drag& drag) {
#ifdef __EMSCRIPTEN__
  static_cast<void>(window);
  static_cast<void>(drag);
#else
  const bool hold = drag.held && !drag.box;
  if (hold == window.holding) return;
  window.holding = hold;
  if (hold) {
    SDL_WM_GrabInput(SDL_GRAB_ON);
    SDL_ShowCursor(SDL_DISABLE);
  } else {
    SDL_ShowCursor(SDL_ENABLE);
    SDL_WM_GrabInput(SDL_GRAB_OFF);
  }
#endif
}

// All pending events, in order, each written to the journal (when it can change anything) and
// then applied. Events after a close in the same frame are still handled. In explorer mode a
// resize and f change the window's size, journaled as the resize they make, a drag holds the
// pointer, and the pointer's leaving the window takes the readout's cell away, journaled not at all
// (it changes no frame). On the page, the browser's Back or Forward since the last frame comes
// first.
void HandleEvents(void* context, FrameRun& run) {
  Window& window = *static_cast<Window*>(context);
#ifdef __EMSCRIPTEN__
  ShowAskedPageEntry(run);
#endif
  SDL_Event event;
  Input input;
  while (SDL_PollEvent(&event)) {
    if (window.explore && event.type == SDL_VIDEORESIZE && !window.full_screen) {
      ResizeWindow(window, {event.resize.w, event.resize.h}, kExplorerMode, true, run);
      continue;
    }
    if (window.explore && event.type == SDL_ACTIVEEVENT &&
        (event.active.state & SDL_APPMOUSEFOCUS) != 0 && event.active.gain == 0) {
      PointerLeft(run.explorer);
      continue;
    }
    if (!ToInput(event, run.explorer.on, window.holding, input)) continue;
    if (InputMatters(input, run.explorer)) RecordInput(*window.journal, input);
    ApplyInput(input, run.explorer, run.flags);
    HoldPointerWhileDragging(window, run.explorer.drag);
    if (window.explore && input.kind == InputKind::kKey && input.key == SDLK_f) {
      ToggleFullScreen(window, run);
    }
  }
}

// The plain window's CalcGrid, or explorer mode's picture at its plot's size on its threads.
void Recompute(void* context) {
  if (static_cast<Window*>(context)->explore) {
    RecomputeExplorerPlot();
  } else {
    CalcGrid();
  }
}

// The view as this frame computed it, when p asked for it. The page has no working directory to
// save into.
void SaveAskedView(Explorer& explorer) {
  if (!explorer.asks.save) return;
  explorer.asks.save = false;
#ifndef __EMSCRIPTEN__
  SaveView();
#endif
}

// The frame as computed: the view p asked for, the whole window, and the frame's journal line,
// which says whether the session ends with it.
void ShowFrame(void* context, FrameRun& run) {
  Window& window = *static_cast<Window*>(context);
  SaveAskedView(run.explorer);
  if (window.explore) {
    const Drag& drag = run.explorer.drag;
    const BoxCells cells = BoxCellsOf(drag);
    const PlotBox box = {drag.held && drag.box, cells.column0, cells.row0, cells.column1,
                         cells.row1};
    // Formatted every frame, as the panel's lines are, into room of its own.
    static Readout readout;
    const Pointer& pointer = run.explorer.pointer;
    const PointerCell cell =
        pointer.seen ? ExplorerCell(pointer.column, pointer.row) : PointerCell{};
    FormatReadout(cell, &PanelTextWidth, readout);
    DrawExplorerScreen(window.screen, ExplorerPlot().image, PLOT_SIZE, ExplorerPlotGeneration(),
                       ExplorerSpread(), {&readout, run.explorer.asks.help, box});
  } else {
    DrawScreen(window.screen);
  }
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
  // A window started with options may be in any folder, which is the user's: its font is looked
  // for beside the program too.
  font = FindFont(argc > 1, 14);
  if (font == nullptr) {
    std::fprintf(stderr, "Error with font\n");
    AbandonJournal(journal);
    return 1;
  }
  Window window = {nullptr, &journal, start.view.explore};
  if (window.explore) {
    // Afterwards the video library reports the window's size instead of the desktop's.
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (info != nullptr) window.desktop = {info->current_w, info->current_h};
  }
#ifndef __EMSCRIPTEN__
  // The page's tab has the page's icon.
  if (start.view.explore) SetWindowIcon();
#endif
  // The plain window is the program's 600 by 400 pixels; explorer mode's may be resized.
  const GridSize opened = window.explore ? start.view.window : GridSize{600, 400};
  SDL_Surface* screen = SDL_SetVideoMode(opened.width, opened.height, 32,
                                         kVideoFlags | (window.explore ? kExplorerMode : 0));
  if (screen == nullptr) {
    SDL_Quit();
    AbandonJournal(journal);
    return 1;
  }
  window.screen = screen;
  // The window's only caption, so that a desktop tells the explorer from the plain window.
  if (start.view.explore) SDL_WM_SetCaption("series-explorer --explore", "series-explorer");
  ApplyStartView(start.view);
  if (window.explore) {
    StartExplorerThreads(start.threads > 0 ? start.threads : ProcessorCount());
#ifdef __EMSCRIPTEN__
    // The page's one thread hands each grid to its workers, where it has them.
    SetExplorerGridOffload(PageWorkersOffload());
#endif
    if (!ClaimExplorerPlot(PLOT_SIZE)) {
      std::fprintf(stderr, "series-explorer: cannot claim the memory of a %dx%d plot\n",
                   PLOT_SIZE.width, PLOT_SIZE.height);
      SDL_Quit();
      AbandonJournal(journal);
      return 1;
    }
  }
  Recompute(&window);
  // The tick reading that the next frame's sleep counts from: the last frame's stamp, and before
  // the first frame the end of start-up. A late frame pushes the next one back, so lost time is not
  // made up.
  uint32_t last_stamp = SDL_GetTicks();

  FrameRun run;
  run.explorer.on = start.view.explore;
  run.view = &start.view;
#ifdef __EMSCRIPTEN__
  SharePageHistory(run);
#endif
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
