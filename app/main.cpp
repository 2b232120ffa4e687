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
#include "app/large_pages.h"
#include "app/mouse.h"
#include "app/start_view.h"
#include "app/state.h"
#include "display/font.h"
#include "display/plot.h"
#include "series/grid.h"

#ifndef __EMSCRIPTEN__
#include "app/command_line.h"
#include "app/save_view.h"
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

// What explorer mode keeps from one event to the next; off, the mouse is ignored.
struct Explorer {
  bool on;
  Drag drag;
  bool save;  // p was pressed: the view is saved once this frame's picture is computed
};

// A mouse event of explorer mode: the wheel's steps (SDL reports each as a press and a release of
// its button; the press is the step), the left button's drag, the right button's choice of x.
void HandleMouse(const SDL_Event& event, Explorer& explorer, LoopFlags& flags) {
  if (event.type == SDL_MOUSEMOTION) {
    MovePointer(explorer.drag, event.motion.x, event.motion.y);
    return;
  }
  const int column = event.button.x;
  const int row = event.button.y;
  if (event.type == SDL_MOUSEBUTTONUP) {
    if (event.button.button == SDL_BUTTON_LEFT) ReleaseLeft(explorer.drag, column, row);
    return;
  }
  if (event.type != SDL_MOUSEBUTTONDOWN) return;
  switch (event.button.button) {
    case SDL_BUTTON_WHEELUP: TurnWheel(explorer.drag, column, row, true, flags); break;
    case SDL_BUTTON_WHEELDOWN: TurnWheel(explorer.drag, column, row, false, flags); break;
    case SDL_BUTTON_LEFT: PressLeft(explorer.drag, column, row); break;
    case SDL_BUTTON_RIGHT: PickParameter(column, row, flags); break;
    default: break;
  }
}

// All pending events: key-downs to the commands, the close to the running flag, and in explorer
// mode the explorer's keys and the mouse; without it every other event is ignored. Events after a
// close in the same frame are still handled.
void HandleEvents(LoopFlags& flags, Explorer& explorer) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_KEYDOWN) {
      HandleKey(event.key.keysym.sym, flags);
      if (explorer.on) HandleExplorerKey(event.key.keysym.sym, explorer.save);
    } else if (event.type == SDL_QUIT) {
      flags.running = false;
    } else if (explorer.on) {
      HandleMouse(event, explorer, flags);
    }
  }
}

// The view as this frame computed it, when p asked for it. The page has no working directory to
// save into, and no way to turn explorer mode on.
void SaveAskedView(Explorer& explorer) {
  if (!explorer.save) return;
  explorer.save = false;
#ifndef __EMSCRIPTEN__
  SaveView();
#endif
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

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
  // With a standard descriptor closed and no /dev/null there is nowhere safe to say so.
  if (!OpenStandardDescriptors()) return 1;
  StartView view;
#ifndef __EMSCRIPTEN__
  // The page has no command line; on the desktop a bad one ends here, before any window opens.
  const int status = ReadStartView(argc, argv, view);
  if (status != OPEN_WINDOW) return status;
#endif
  AskForLargePages();
  if (SDL_Init(SDL_INIT_VIDEO) < 0) {
    std::fprintf(stderr, "Error in SDL_Init\n");
    return 1;
  }
  if (TTF_Init() < 0) {
    std::fprintf(stderr, "Error in TTF_Init\n");
    return 1;
  }
  font = OpenFont("DejaVuSans.ttf", 14);
  if (font == nullptr) {
    std::fprintf(stderr, "Error with font\n");
    return 1;
  }
  SDL_Surface* screen =
      SDL_SetVideoMode(600, 400, 32, SDL_HWSURFACE | SDL_ASYNCBLIT | SDL_DOUBLEBUF);
  if (screen == nullptr) {
    SDL_Quit();
    return 1;
  }
  // The window's only caption, so that a desktop tells the explorer from the plain window.
  if (view.explore) SDL_WM_SetCaption("series-explorer --explore", "series-explorer");
  ApplyStartView(view);
  CalcGrid();
  // The tick reading that the next frame's sleep counts from: the last frame's stamp, and before
  // the first frame the end of start-up. A late frame pushes the next one back, so lost time is not
  // made up.
  uint32_t last_stamp = SDL_GetTicks();

  LoopFlags flags = {true, false};
  Explorer explorer = {view.explore, Drag{}, false};
  while (flags.running) {
    DriftParameter();
    flags.recompute = IsDrifting();
    PressStartKey(view, flags);
    HandleEvents(flags, explorer);
    PanToPointer(explorer.drag, flags);
    if (flags.recompute) CalcGrid();
    SaveAskedView(explorer);
    DrawScreen(screen);
    SleepUntil(last_stamp + FRAME_PERIOD_MS);
    last_stamp = SDL_GetTicks();
    StampFrame(last_stamp);
  }
  SDL_Quit();
  return 0;
}
