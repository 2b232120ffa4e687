#include "display/info_panel.h"

#include <SDL_ttf.h>

#include <cstring>

#include "app/check.h"
#include "app/state.h"
#include "display/info_text.h"

namespace {

// The lines drawn last, by where they were drawn: most frames write most lines with the same text
// as the frame before, and rendering text costs more than the rest of the drawing. A kept line is
// used again only for the same text, place and font (the colours are constants), so its pixels
// are those a fresh rendering gives. The program opens its font once; a font closed and another
// opened at the same address would need the lines forgotten.
struct KeptLine {
  SDL_Surface* surface;
  TTF_Font* font;
  Sint16 x, y;
  char text[INFO_LINE_SIZE];
};

// The ten panel lines and the view lines, with room to spare; a line beyond them is rendered and
// freed as it is drawn.
constexpr int kKeptLines = 24;
KeptLine kept[kKeptLines];
int kept_count = 0;

SDL_Surface* RenderLine(const char* text) {
  SDL_Color fg = {fg_color.r, fg_color.g, fg_color.b, fg_color.a};
  SDL_Color bg = {bg_color.r, bg_color.g, bg_color.b, bg_color.a};
  return TTF_RenderText_Shaded(font, text, fg, bg);
}

// The slot of the line drawn at (x, y), holding whatever was drawn there last, or null when every
// slot holds another place.
KeptLine* SlotAt(Sint16 x, Sint16 y) {
  for (int k = 0; k < kept_count; ++k) {
    if (kept[k].x == x && kept[k].y == y) return &kept[k];
  }
  if (kept_count == kKeptLines) return nullptr;
  KeptLine* slot = &kept[kept_count++];
  *slot = {nullptr, nullptr, x, y, {}};
  return slot;
}

}  // namespace

void DrawInfoLine(const char* text, SDL_Rect* pos, SDL_Surface* screen) {
  // The panel is drawn only once main has opened the font, which it does before the first frame.
  SERIES_CHECK(font != nullptr);
  KeptLine* slot = std::strlen(text) < INFO_LINE_SIZE ? SlotAt(pos->x, pos->y) : nullptr;
  SDL_Surface* line = nullptr;
  if (slot != nullptr && slot->surface != nullptr && slot->font == font &&
      std::strcmp(slot->text, text) == 0) {
    line = slot->surface;
  } else {
    line = RenderLine(text);
    if (slot != nullptr) {
      SDL_FreeSurface(slot->surface);
      slot->surface = line;
      slot->font = font;
      std::strcpy(slot->text, line != nullptr ? text : "");
    }
  }
  if (line != nullptr) {
    SDL_Rect at = *pos;
    SDL_UpperBlit(line, nullptr, screen, &at);
    if (slot == nullptr) SDL_FreeSurface(line);
  }
  pos->y = static_cast<Sint16>(pos->y + TTF_FontLineSkip(font));
}

void DrawInfo(SDL_Surface* screen) {
  static char buf[INFO_LINE_SIZE];
  SDL_Rect pos = {410, 10, 200, 400};
  for (int line = 0; line < INFO_LINE_COUNT; ++line) {
    // The radius stands apart from the settings above it.
    if (line == INFO_LINE_COUNT - 1) pos.y = static_cast<Sint16>(pos.y + 50);
    FormatInfoLine(line, buf);
    DrawInfoLine(buf, &pos, screen);
  }
  for (int line = 0; line < ViewLineCount(); ++line) {
    FormatViewLine(line, buf);
    DrawInfoLine(buf, &pos, screen);
  }
}
