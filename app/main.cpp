// The program: start-up, then one frame every 33 ms until Escape or the window's close.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>

#include "app/frame.h"
#include "app/keys.h"
#include "app/state.h"
#include "display/plot.h"
#include "series/grid.h"
#ifdef __EMSCRIPTEN__
#include "web/font.h"
#endif

namespace {

// All pending events: key-downs to the commands, the close to the running flag. Events after a
// close in the same frame are still handled.
void HandleEvents(LoopFlags& flags) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_KEYDOWN) {
      HandleKey(event.key.keysym.sym, flags);
    } else if (event.type == SDL_QUIT) {
      flags.running = false;
    }
  }
}

// Sleeps out the frame; the next deadline counts from the fresh stamp, so lost time is not made up.
uint32_t PaceAndStamp(uint32_t deadline) {
  const uint32_t delay = PacingDelay(deadline, SDL_GetTicks());
#ifdef __EMSCRIPTEN__
  // The browser shows the canvas and delivers keys only while the program sleeps, so a frame
  // that overran its period still hands it a turn.
  SDL_Delay(delay);
#else
  if (delay > 0) SDL_Delay(delay);
#endif
  const uint32_t stamp = SDL_GetTicks();
  StampFrame(stamp);
  return stamp;
}

}  // namespace

int main() {
  if (SDL_Init(SDL_INIT_VIDEO) < 0) {
    std::fprintf(stderr, "Error in SDL_Init\n");
    return 1;
  }
  if (TTF_Init() < 0) {
    std::fprintf(stderr, "Error in TTF_Init\n");
    return 1;
  }
#ifdef __EMSCRIPTEN__
  font = OpenFont("DejaVuSans.ttf", 14);
#else
  font = TTF_OpenFont("DejaVuSans.ttf", 14);
#endif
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
  CalcGrid();
  uint32_t deadline = SDL_GetTicks();

  LoopFlags flags = {true, false};
  while (flags.running) {
    DriftParameter();
    flags = {true, IsDrifting()};
    HandleEvents(flags);
    if (flags.recompute) CalcGrid();
    deadline += FRAME_PERIOD_MS;
    DrawScreen(screen);
    deadline = PaceAndStamp(deadline);
  }
  SDL_Quit();
  return 0;
}
