#include "display/help_overlay.h"

#include <SDL_ttf.h>

#include <algorithm>

#include "base/check.h"
#include "display/info_panel.h"
#include "picture/info_text.h"

namespace {

constexpr int kMargin = 10;
// Between the keys' column and the column of what they do.
constexpr int kColumnGap = 12;

// The widest of the keys, and of the title and what the keys do less the keys' column.
struct HelpColumns {
  int keys = 0;
  int does = 0;
};

HelpColumns MeasureHelp() {
  HelpColumns widths;
  for (const HelpLine& line : HELP_LINES) {
    widths.keys = std::max(widths.keys, PanelTextWidth(line.keys));
    widths.does = std::max(widths.does, PanelTextWidth(line.does));
  }
  widths.does = std::max(widths.does, PanelTextWidth(HELP_TITLE) - widths.keys - kColumnGap);
  return widths;
}

// `text` as the panel writes its lines, its top-left corner at (x, y), the part of it that lies on
// the plot only.
void DrawPlotText(const char* text, int x, int y, GridSize plot, SDL_Surface* screen) {
  if (x >= plot.width || y >= plot.height) return;
  SDL_Color fg = {fg_color.r, fg_color.g, fg_color.b, fg_color.a};
  SDL_Color bg = {bg_color.r, bg_color.g, bg_color.b, bg_color.a};
  SDL_Surface* line = TTF_RenderText_Shaded(font, text, fg, bg);
  if (line == nullptr) return;
  // The target rectangle has the source's size too: the browser's toolchain draws by it.
  const Uint16 w = static_cast<Uint16>(std::min(line->w, plot.width - x));
  const Uint16 h = static_cast<Uint16>(std::min(line->h, plot.height - y));
  SDL_Rect part = {0, 0, w, h};
  SDL_Rect at = {static_cast<Sint16>(x), static_cast<Sint16>(y), w, h};
  SDL_UpperBlit(line, &part, screen, &at);
  SDL_FreeSurface(line);
}

}  // namespace

SDL_Rect HelpBox(GridSize plot) {
  SERIES_CHECK(font != nullptr);
  const HelpColumns widths = MeasureHelp();
  const int width = 2 * kMargin + widths.keys + kColumnGap + widths.does;
  const int skip = TTF_FontLineSkip(font);
  const int height = 2 * kMargin + (1 + HELP_LINE_COUNT) * skip + skip / 2;
  const int x = std::max(0, (plot.width - width) / 2);
  const int y = std::max(0, (plot.height - height) / 2);
  return {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(width),
          static_cast<Uint16>(height)};
}

void DrawHelpOverlay(SDL_Surface* screen, GridSize plot) {
  SERIES_CHECK(font != nullptr);
  const HelpColumns widths = MeasureHelp();
  const SDL_Rect box = HelpBox(plot);
  // Clipped by hand to the plot, the screen's clip rectangle left as every other drawing has it.
  SDL_Rect fill = box;
  fill.w = static_cast<Uint16>(std::min<int>(box.w, plot.width - box.x));
  fill.h = static_cast<Uint16>(std::min<int>(box.h, plot.height - box.y));
  SDL_FillRect(screen, &fill, SDL_MapRGB(screen->format, bg_color.r, bg_color.g, bg_color.b));
  const int left = box.x + kMargin;
  const int second = left + widths.keys + kColumnGap;
  const int skip = TTF_FontLineSkip(font);
  int y = box.y + kMargin;
  DrawPlotText(HELP_TITLE, left, y, plot, screen);
  // Half a line more sets the title apart from the table.
  y += skip + skip / 2;
  for (const HelpLine& line : HELP_LINES) {
    DrawPlotText(line.keys, left, y, plot, screen);
    DrawPlotText(line.does, second, y, plot, screen);
    y += skip;
  }
}
