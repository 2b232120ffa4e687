#include "display/info_panel.h"

#include <SDL_ttf.h>

#include <climits>

#include "app/state.h"
#include "base/check.h"
#include "picture/info_text.h"

void DrawInfoLine(const char* text, SDL_Rect* pos, SDL_Surface* screen) {
  // The panel is drawn only once main has opened the font, which it does before the first frame.
  SERIES_CHECK(font != nullptr);
  SDL_Color fg = {fg_color.r, fg_color.g, fg_color.b, fg_color.a};
  SDL_Color bg = {bg_color.r, bg_color.g, bg_color.b, bg_color.a};
  SDL_Surface* line = TTF_RenderText_Shaded(font, text, fg, bg);
  if (line != nullptr) {
    SDL_Rect at = *pos;
    SDL_UpperBlit(line, nullptr, screen, &at);
    SDL_FreeSurface(line);
  }
  pos->y = static_cast<Sint16>(pos->y + TTF_FontLineSkip(font));
}

namespace {

// The ten lines; returns where the next line goes.
SDL_Rect DrawTenLines(SDL_Surface* screen) {
  static char buf[INFO_LINE_SIZE];
  // 10 pixels right of the plot: (410, 10) beside the plain window's.
  SDL_Rect pos = {static_cast<Sint16>(PLOT_SIZE.width + 10), 10, 200, 400};
  for (int line = 0; line < INFO_LINE_COUNT; ++line) {
    // The radius stands apart from the settings above it.
    if (line == INFO_LINE_COUNT - 1) pos.y = static_cast<Sint16>(pos.y + 50);
    FormatInfoLine(line, buf);
    DrawInfoLine(buf, &pos, screen);
  }
  return pos;
}

}  // namespace

void DrawInfo(SDL_Surface* screen) {
  static char buf[INFO_LINE_SIZE];
  SDL_Rect pos = DrawTenLines(screen);
  for (int line = 0; line < ViewLineCount(); ++line) {
    FormatViewLine(line, buf);
    DrawInfoLine(buf, &pos, screen);
  }
}

void DrawExplorerInfo(SDL_Surface* screen, const Readout& readout) {
  SDL_Rect pos = DrawTenLines(screen);
  for (int line = 0; line < readout.count; ++line) DrawInfoLine(readout.lines[line], &pos, screen);
}

int PanelTextWidth(const char* text) {
  SERIES_CHECK(font != nullptr);
  int width = 0;
  int height = 0;
  if (TTF_SizeText(font, text, &width, &height) != 0) return INT_MAX;
  return width;
}
