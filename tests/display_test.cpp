// Drawing on real SDL surfaces, with SDL's dummy video driver (no display needed).
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "display/help_overlay.h"
#include "display/info_panel.h"
#include "display/plot.h"
#include "fixture.h"
#include "settings/key_names.h"

#ifndef SERIES_TEST_FONT
#error "SERIES_TEST_FONT must name the font file"
#endif

namespace {

class DisplayTest : public CoreTest {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_EQ(TTF_Init(), 0);
    font = TTF_OpenFont(SERIES_TEST_FONT, 14);
    ASSERT_NE(font, nullptr);
    screen = SDL_SetVideoMode(600, 400, 32, SDL_HWSURFACE | SDL_ASYNCBLIT | SDL_DOUBLEBUF);
    ASSERT_NE(screen, nullptr);
  }
  static void TearDownTestSuite() {
    TTF_CloseFont(font);
    font = nullptr;
    TTF_Quit();
    SDL_Quit();
  }
  void SetUp() override {
    CoreTest::SetUp();
    // A pattern in which every cell differs from its neighbours and from bg_color.
    for (int i = 0; i < GRID_SIZE; ++i)
      for (int j = 0; j < GRID_SIZE; ++j) {
        data[i][j] = Color(static_cast<uint8_t>(i), static_cast<uint8_t>(j), 200);
        data[i][j].a = 0;
      }
    SDL_FillRect(screen, nullptr, 0);
  }

  static Uint32 Pixel(SDL_Surface* s, int x, int y) {
    const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    return reinterpret_cast<const Uint32*>(row)[x];
  }
  static Uint32 Mapped(SDL_Surface* s, const Color& c) {
    return SDL_MapRGB(s->format, c.r, c.g, c.b);
  }

  // Checks the plot area: the marker's cells in bg_color, every other cell its colour of `data`.
  static void ExpectPlotWithMarker(int x0, int y0, int x1, int y1) {
    int mismatches = 0;
    for (int x = 0; x < GRID_SIZE; ++x)
      for (int y = 0; y < GRID_SIZE; ++y) {
        const bool in_marker = x >= x0 && x <= x1 && y >= y0 && y <= y1;
        const Uint32 expected = Mapped(screen, in_marker ? bg_color : data[x][y]);
        mismatches += Pixel(screen, x, y) != expected;
      }
    EXPECT_EQ(mismatches, 0);
  }

  static SDL_Surface* screen;
};

SDL_Surface* DisplayTest::screen = nullptr;

TEST_F(DisplayTest, PlotCopyAndMarkerAtTheDefaultParameter) {
  DrawGrid(screen);
  ExpectPlotWithMarker(97, 197, 103, 203);
}

TEST_F(DisplayTest, MarkerPlacements) {
  const struct {
    std::complex<double> x;
    int x0, y0, x1, y1;
  } cases[] = {
      {{-1.0, 0.5}, 97, 147, 103, 153},  // above the axis: the mirrored row
      {{2.0, 0.0}, 397, 197, 399, 203},  // Re x = MAX: nothing spills into the panel
      {{-2.001, 0.0}, 0, 197, 3, 203},
      {{1e9, 0.0}, 1, 1, 0, 0},  // far away: no marker at all
  };
  for (const auto& c : cases) {
    POLYNOM_K = c.x;
    SDL_FillRect(screen, nullptr, 0);
    DrawGrid(screen);
    ExpectPlotWithMarker(c.x0, c.y0, c.x1, c.y1);
    for (int y = 0; y < 400; ++y) ASSERT_EQ(Pixel(screen, 400, y), 0u) << c.x;
  }
}

TEST_F(DisplayTest, MarkerOfAFarParameterAfterManyHalvings) {
  for (int k = 0; k < 25; ++k) {
    MIN *= 0.5;
    MAX *= 0.5;
  }
  DrawGrid(screen);
  ExpectPlotWithMarker(1, 1, 0, 0);
}

TEST_F(DisplayTest, SetPixelWritesOnlyThePlotAndFollowsThePitch) {
  // Rows padded to 700 pixels: pixels must land by pitch, not by width.
  static Uint32 memory[700 * 400];
  std::memset(memory, 0, sizeof memory);
  SDL_Surface* s =
      SDL_CreateRGBSurfaceFrom(memory, 600, 400, 32, 700 * 4, 0xFF0000, 0xFF00, 0xFF, 0);
  ASSERT_NE(s, nullptr);
  const Color c(1, 2, 3);
  const int outside[][2] = {{-1, 0}, {400, 0}, {0, -1}, {0, 400}, {599, 399}, {-1, -1}};
  for (const auto& p : outside) SetPixel(s, p[0], p[1], c);
  for (Uint32 word : memory) ASSERT_EQ(word, 0u);
  const int inside[][2] = {{0, 0}, {399, 399}, {399, 0}, {0, 399}, {17, 5}};
  for (const auto& p : inside) {
    SetPixel(s, p[0], p[1], c);
    EXPECT_EQ(memory[p[1] * 700 + p[0]], 0x010203u) << p[0] << " " << p[1];
  }
  int written = 0;
  for (Uint32 word : memory) written += word != 0;
  EXPECT_EQ(written, 5);
  SDL_FreeSurface(s);
}

// Surfaces other than the window's: a 32-bit one smaller than the plot gets the part that fits,
// one of 16 bits nothing; no write lands past the surface's pixels.
TEST_F(DisplayTest, PlotOnSmallerOrShallowerSurfacesStaysOnThem) {
  constexpr int kWidth = 300, kHeight = 200, kPitch = 320;
  constexpr Uint32 kGuard = 0xDEADBEEF;
  static Uint32 memory[kPitch * kHeight + kPitch];  // and a row of guard words after the last
  for (Uint32& word : memory) word = kGuard;
  SDL_Surface* small =
      SDL_CreateRGBSurfaceFrom(memory, kWidth, kHeight, 32, kPitch * 4, 0xFF0000, 0xFF00, 0xFF, 0);
  ASSERT_NE(small, nullptr);
  DrawGrid(small);
  int wrong = 0;
  for (int y = 0; y < kHeight + 1; ++y) {
    for (int x = 0; x < kPitch; ++x) {
      const bool on = x < kWidth && y < kHeight;
      const bool marker = on && Pixel(small, x, y) == Mapped(small, bg_color);
      wrong += on ? !marker && memory[y * kPitch + x] != Mapped(small, data[x][y])
                  : memory[y * kPitch + x] != kGuard;
    }
  }
  EXPECT_EQ(wrong, 0);
  SDL_FreeSurface(small);

  static Uint16 shallow_memory[600 * 400];
  std::memset(shallow_memory, 0, sizeof shallow_memory);
  SDL_Surface* shallow =
      SDL_CreateRGBSurfaceFrom(shallow_memory, 600, 400, 16, 600 * 2, 0xF800, 0x7E0, 0x1F, 0);
  ASSERT_NE(shallow, nullptr);
  DrawGrid(shallow);
  for (Uint16 word : shallow_memory) ASSERT_EQ(word, 0u);
  SDL_FreeSurface(shallow);
}

TEST_F(DisplayTest, ScreenFillsThePanelAndWritesItsText) {
  DrawScreen(screen);
  const Uint32 background = Mapped(screen, bg_color);
  const Uint32 text = Mapped(screen, fg_color);
  // Corners and the gap above the radius line are background; the text is fg on bg.
  for (const auto& p : {std::pair{400, 0}, {599, 0}, {599, 399}, {400, 399}, {405, 5}}) {
    EXPECT_EQ(Pixel(screen, p.first, p.second), background) << p.first << " " << p.second;
  }
  int text_pixels = 0;
  for (int x = 400; x < 600; ++x)
    for (int y = 0; y < 400; ++y) text_pixels += Pixel(screen, x, y) == text;
  EXPECT_GT(text_pixels, 200);
  ExpectPlotWithMarker(97, 197, 103, 203);
}

TEST_F(DisplayTest, PanelLinesStandOneLineSkipApartWithAGapBeforeTheRadius) {
  DrawScreen(screen);
  const Uint32 background = Mapped(screen, bg_color);
  const int skip = TTF_FontLineSkip(font);
  auto row_has_text = [&](int y) {
    for (int x = 400; x < 600; ++x)
      if (Pixel(screen, x, y) != background) return true;
    return false;
  };
  // Nothing from the bottom of line 9 to the top of line 10, 50 pixels further down than usual.
  const int gap_start = 10 + 9 * skip;
  const int radius_top = 60 + 9 * skip;
  for (int y = gap_start + 2; y < radius_top; ++y) EXPECT_FALSE(row_has_text(y)) << y;
  bool radius_drawn = false;
  for (int y = radius_top; y < radius_top + skip; ++y) radius_drawn |= row_has_text(y);
  EXPECT_TRUE(radius_drawn);
}

// Every line of the readout, in the panel's font, fits the panel's width: at the precision limit
// of views far out and deep in (where a coordinate takes the most digits), past it (where the
// digits are cut to the most the readout prints), with x far off the view.
TEST_F(DisplayTest, EveryReadoutLineFitsThePanel) {
  const struct {
    std::complex<double> centre;
    double half_size;  // 0: as deep as the wheel and = go
    GridSize size;
    std::complex<double> x;
  } views[] = {
      {{-8.8888888888888888e-250, 8.8888888888888888e-250}, 0.0, {400, 400}, {}},
      {{-8.8888888888888888e-150, 8.8888888888888888e-150}, 0.0, {8192, 8192}, {}},
      {{8.8888888888888888e300, -8.8888888888888888e300}, 0.0, {400, 400}, {}},
      {{-0.88888888888888888, -0.88888888888888888}, 0.0, {16, 300}, {}},
      {{-8.8888888888888888e-200, 8.8888888888888888e-200}, 1e-215, {8192, 8192}, {}},
      {{-8.8888888888888888e250, 8.8888888888888888e250},
       1e200,
       {1720, 1080},
       {-8.8888888888888888e-300, -8.8888888888888888e300}},
      {{-0.88888888888888888, 0.88888888888888888},
       1e-15,
       {400, 400},
       {-0.88888888888888888, -8.8888888888888888e-300}},
  };
  for (const auto& v : views) {
    SCOPED_TRACE(testing::Message() << v.centre << " h " << v.half_size);
    RestoreStartSettings();
    PLOT_SIZE = v.size;
    ApplySettings({.x = v.x == std::complex<double>() ? v.centre : v.x,
                   .half_size = v.half_size > 0 ? v.half_size : std::abs(v.centre) / 2,
                   .centre = v.centre,
                   .part = Part::kArg});
    while (v.half_size == 0.0 && ZoomInAllowed(CurrentSettings(), PLOT_SIZE)) {
      MAX *= 0.5;
      MIN = -MAX;
    }
    const Square view = WindowSquare();
    for (const std::complex<double> z :
         {std::complex<double>(view.column.low, view.row.low),
          std::complex<double>(view.column.high, view.row.high),
          std::complex<double>(AxisCoordinate(view.column, v.size.width, 1),
                               AxisCoordinate(view.row, v.size.height, v.size.height - 1))}) {
      Readout readout;
      FormatReadout({true, z, -8.8888888888888888e-308, Part::kArg}, &PanelTextWidth, readout);
      ASSERT_LT(readout.count, MAX_READOUT_LINES);  // nothing was dropped
      for (int line = 0; line < readout.count; ++line) {
        EXPECT_LE(PanelTextWidth(readout.lines[line]), PANEL_TEXT_WIDTH) << readout.lines[line];
      }
    }
  }
}

// The help names every key of the key table and of explorer mode, and every gesture, in the
// panel's Latin-1 (ASCII, in fact); its box fits the window's plot at the start.
TEST_F(DisplayTest, TheHelpNamesEveryKeyAndFitsThePlot) {
  std::vector<std::string> keys;
  for (const HelpLine& line : HELP_LINES) {
    std::istringstream words(line.keys);
    for (std::string word; words >> word;) keys.push_back(word);
    for (const char* text : {line.keys, line.does}) {
      for (const char* c = text; *c != '\0'; ++c) EXPECT_TRUE(*c >= 0x20 && *c < 0x7f) << text;
    }
  }
  std::istringstream names(std::string(KEY_NAME_LIST) +
                           " Tab c k p f h Backspace Home Escape wheel drag click");
  for (std::string name; names >> name;) {
    const bool arrow = name == "Up" || name == "Down" || name == "Left" || name == "Right";
    EXPECT_NE(std::find(keys.begin(), keys.end(), arrow ? "arrows" : name), keys.end()) << name;
  }
  const SDL_Rect box = HelpBox(GridSize{});
  EXPECT_GE(box.x, 0);
  EXPECT_GE(box.y, 0);
  EXPECT_LE(box.x + box.w, GRID_SIZE);
  EXPECT_LE(box.y + box.h, GRID_SIZE);
}

// The help is drawn over the plot alone and is gone with the next frame: the screen before it,
// with it and after it differ in the help's box only, the panel included.
TEST_F(DisplayTest, TheHelpCoversThePlotAndLeavesIt) {
  std::vector<Color> image(static_cast<std::size_t>(GRID_SIZE) * GRID_SIZE);
  for (std::size_t k = 0; k < image.size(); ++k) {
    image[k] = Color(static_cast<uint8_t>(k), static_cast<uint8_t>(k / 400), 200);
  }
  Readout readout;
  FormatReadout({}, &PanelTextWidth, readout);
  const auto screen_with = [&](bool help) {
    DrawExplorerScreen(screen, image.data(), GridSize{}, 1, ONE_THREAD, {&readout, help});
    std::vector<Uint32> pixels;
    for (int y = 0; y < 400; ++y) {
      for (int x = 0; x < 600; ++x) pixels.push_back(Pixel(screen, x, y));
    }
    return pixels;
  };
  const std::vector<Uint32> before = screen_with(false);
  const std::vector<Uint32> shown = screen_with(true);
  const std::vector<Uint32> after = screen_with(false);
  EXPECT_EQ(after, before);
  const SDL_Rect box = HelpBox(GridSize{});
  const Uint32 text = Mapped(screen, fg_color);
  int outside = 0;
  int inside = 0;
  int text_pixels = 0;
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 600; ++x) {
      const std::size_t k = static_cast<std::size_t>(y) * 600 + static_cast<std::size_t>(x);
      const bool in_box = x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h;
      if (in_box) {
        inside += shown[k] != before[k];
        text_pixels += shown[k] == text;
      } else {
        outside += shown[k] != before[k];
      }
    }
  }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(inside, box.w * box.h / 2);
  EXPECT_GT(text_pixels, 500);
}

}  // namespace
