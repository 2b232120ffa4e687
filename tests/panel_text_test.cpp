#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "app/frame.h"
#include "fixture.h"
#include "picture/info_text.h"

namespace {

using PanelTextTest = CoreTest;

std::string Line(int line) {
  char buf[INFO_LINE_SIZE + 16];
  std::memset(buf, '#', sizeof buf);
  FormatInfoLine(line, buf);
  // Nothing is ever written past the line's room.
  for (std::size_t k = INFO_LINE_SIZE; k < sizeof buf; ++k) EXPECT_EQ(buf[k], '#') << line;
  return buf;
}

TEST_F(PanelTextTest, FrameRateOverTheRing) {
  // Frames stamped 33 ms apart; the panel of frame F sees F stamps.
  const char* expected[] = {"inf",  "inf",  "60.6", "45.5", "40.4", "37.9", "36.4",
                            "35.4", "34.6", "34.1", "33.7", "33.7", "33.7", "33.7"};
  uint32_t tick = 5000;
  for (const char* rate : expected) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1lf", FrameRate(fpscounter));
    EXPECT_STREQ(text, rate) << fpscounter.frames;
    StampFrame(tick += 33);
  }
}

TEST_F(PanelTextTest, FrameRateAcrossTheTickWrap) {
  for (uint32_t k = 0; k < 10; ++k) StampFrame(0xFFFFFF00u + 33 * k);
  EXPECT_NEAR(FrameRate(fpscounter), 10 * 1000.0 / 297.0, 1e-9);
  EXPECT_EQ(FrameRate(fpscounter), FrameRate(fpscounter));
}

TEST_F(PanelTextTest, LinesAtStartUp) {
  POLYNOM_R = std::pow(9.0, 1.0 / 49.0);
  const char* expected[] = {"FPS: inf",      "x (wasd): -1.00+0.00i", "x' (arrows): 0.00+0.00i",
                            "M (/): 50",     "levels [/]: 10",        "size -/+: [-2.0; 2.0]",
                            "border (b): 1", "levels (l): 1",         "analytical cont. (q): 1",
                            "Radius : 1.046"};
  for (int line = 0; line < INFO_LINE_COUNT; ++line) EXPECT_EQ(Line(line), expected[line]);
}

TEST_F(PanelTextTest, LinesFollowTheSettings) {
  POLYNOM_K = {-1.0, -0.5};
  POLYNOM_K_SPEED = {0.01, -0.02};
  BORDER_IS_ON = false;
  IS_ANALYTICAL_CONTINUATION = false;
  EXPECT_EQ(Line(1), "x (wasd): -1.00+-0.50i");
  EXPECT_EQ(Line(2), "x' (arrows): 0.01+-0.02i");
  EXPECT_EQ(Line(6), "border (b): 0");
  EXPECT_EQ(Line(8), "analytical cont. (q): 0");
}

TEST_F(PanelTextTest, LongestLinesAreCutToTheirRoom) {
  MIN = -std::ldexp(1.0, 1014);  // the largest square the keys allow: 306 integer digits each
  MAX = std::ldexp(1.0, 1014);
  POLYNOM_K = {-1e300, 1e300};
  for (int line : {1, 5}) {
    const std::string text = Line(line);
    EXPECT_EQ(text.size(), INFO_LINE_SIZE - 1) << line;
  }
  EXPECT_EQ(Line(5).rfind("size -/+: [-17555597020139803786", 0), 0u) << Line(5);
}

std::string ViewLine(int line) {
  char buf[INFO_LINE_SIZE + 16];
  std::memset(buf, '#', sizeof buf);
  FormatViewLine(line, buf);
  for (std::size_t k = INFO_LINE_SIZE; k < sizeof buf; ++k) EXPECT_EQ(buf[k], '#') << line;
  return buf;
}

// A view the start options gave says below the ten lines what they do not show: the centre, with
// the decimals that tell neighbouring columns apart, and the part of P.
TEST_F(PanelTextTest, ViewLinesSayTheCentreAndThePart) {
  EXPECT_EQ(ViewLineCount(), 0);
  const struct {
    Settings settings;
    std::vector<std::string> lines;
  } cases[] = {
      {{}, {}},
      {{.centre = {-0.0, 0.0}}, {}},
      {{.centre = {0.62, -0.78}}, {"centre: 0.62,-0.78"}},
      {{.half_size = 0.3, .centre = {0.62, -0.78}}, {"centre: 0.620,-0.780"}},
      {{.half_size = 0x1p-20, .centre = {0.0, 1.0 / 3.0}}, {"centre: 0.000000000,0.333333333"}},
      {{.half_size = DBL_MIN, .centre = {1.0 / 3.0, 0.0}},
       {"centre: 0.33333333333333331,0.00000000000000000"}},
      {{.part = Part::kIm}, {"part: Im P"}},
      {{.part = Part::kAbs}, {"part: |P|"}},
      {{.centre = {0.0, -2.5}, .part = Part::kArg}, {"centre: 0.00,-2.50", "part: arg P"}},
  };
  for (const auto& c : cases) {
    ApplySettings(c.settings);
    ASSERT_EQ(ViewLineCount(), static_cast<int>(c.lines.size())) << c.settings.centre;
    for (std::size_t k = 0; k < c.lines.size(); ++k) {
      EXPECT_EQ(ViewLine(static_cast<int>(k)), c.lines[k]);
    }
    // The ten lines keep their text whatever the view.
    EXPECT_EQ(Line(4), "levels [/]: 10");
  }
  // A centre far out is cut to the line's room.
  ApplySettings({.half_size = 1e-300, .centre = {-1e300, 1e300}});
  EXPECT_EQ(ViewLine(0).size(), INFO_LINE_SIZE - 1);
}

// The readout's numbers: the significant digits down to the decimal place of the cell's leading
// digit, in the form strtod reads, the exponent without its plus and leading zeros.
TEST_F(PanelTextTest, NumbersHaveTheDigitsThatTellCellsApart) {
  const struct {
    double v;
    double cell;
    int digits;
    const char* text;
  } cases[] = {
      {0.62, 0.0015, 3, "0.62"},
      {-1.0, 0.01, 3, "-1"},
      {2.0, 0.01, 3, "2"},
      {0.0, 0.01, 1, "0"},
      {-0.0, 0.01, 1, "-0"},
      {1e-20, 0.01, 1, "1e-20"},  // smaller than a cell: its leading digit is enough
      {1.0 / 3.0, 0x1p-40, 13, "0.3333333333333"},
      {123456.789, 10.0, 5, "1.2346e5"},
      {-1.5e-7, 1e-9, 3, "-1.5e-7"},
      {2.5e300, 1e290, 11, "2.5e300"},
      {-8.8888888888888888e-290, 2e-302, 13, "-8.888888888889e-290"},
      // At a power of ten the rounding may carry into the next digit: still one unit a cell.
      {9.996, 0.01, 3, "10"},
      // Past what the precision limit leaves, at most 14.
      {1.0 / 3.0, 1e-300, 14, "0.33333333333333"},
      {std::numeric_limits<double>::infinity(), 0.01, 14, "inf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.v << " on cells of " << c.cell);
    EXPECT_EQ(TellingDigits(c.v, c.cell), c.digits);
    char text[64];
    FormatNumber(c.v, c.digits, text, sizeof text);
    EXPECT_STREQ(text, c.text);
  }
  // A room too small is cut, never overrun.
  char small[5] = {'#', '#', '#', '#', '#'};
  FormatNumber(-1.5e-7, 3, small, 4);
  EXPECT_STREQ(small, "-1.");
  EXPECT_EQ(small[4], '#');
}

// A rough measure of the panel's text, 8 pixels a character, so that each layout of a complex
// value shows in the cases below.
int EightPixelsEach(const char* text) {
  return 8 * static_cast<int>(std::strlen(text));
}

std::vector<std::string> ReadoutLines(const PointerCell& cell, TextWidth width = &EightPixelsEach) {
  Readout readout;
  FormatReadout(cell, width, readout);
  return {readout.lines, readout.lines + readout.count};
}

TEST_F(PanelTextTest, TheReadoutOfTheView) {
  EXPECT_EQ(ReadoutLines({}), (std::vector<std::string>{"centre 0+0i", "half-size 2", "x -1+0i"}));
  const PointerCell cell = {true, {0.5, -0.25}, 1.23456789, Part::kAbs};
  PART = Part::kAbs;
  EXPECT_EQ(ReadoutLines(cell),
            (std::vector<std::string>{"part: |P|", "centre 0+0i", "half-size 2", "x -1+0i",
                                      "z 0.5-0.25i", "|P| 1.23457"}));
  // Deep in: 13 digits on cells of 5e-13; one line, two, or three where the label and the real
  // part do not fit together.
  PART = Part::kRe;
  ApplySettings({.x = {-0.25, 1e-11}, .half_size = 1e-10, .centre = {0.30000000000123, -1.0}});
  const PointerCell deep = {true, {0.3000000000007, -1.0000000000998}, -1.5e300, Part::kRe};
  EXPECT_EQ(ReadoutLines(deep),
            (std::vector<std::string>{"centre 0.3000000000012", "-1i", "half-size 1e-10",
                                      "x -0.25+1e-11i", "z 0.3000000000007", "-1.0000000000998i",
                                      "Re P -1.5e300"}));
  const auto wide = [](const char* text) { return 10 * static_cast<int>(std::strlen(text)); };
  EXPECT_EQ(ReadoutLines(deep, wide),
            (std::vector<std::string>{"centre", "0.3000000000012", "-1i", "half-size 1e-10",
                                      "x -0.25+1e-11i", "z 0.3000000000007", "-1.0000000000998i",
                                      "Re P -1.5e300"}));
  const auto narrow = [](const char* text) { return 4 * static_cast<int>(std::strlen(text)); };
  EXPECT_EQ(
      ReadoutLines(deep, narrow),
      (std::vector<std::string>{"centre 0.3000000000012-1i", "half-size 1e-10", "x -0.25+1e-11i",
                                "z 0.3000000000007-1.0000000000998i", "Re P -1.5e300"}));
}

// At the deepest view the wheel and = reach, every cell's coordinates as the readout prints them
// are their own: the printed values of neighbouring cells differ, and each lies within half a
// cell of its coordinate.
TEST_F(PanelTextTest, TheReadoutTellsNeighbouringCellsApartAtThePrecisionLimit) {
  const struct {
    std::complex<double> centre;
    GridSize size;
  } views[] = {
      {{0.62, -0.78}, {400, 400}},          {{-1e6, 3e5}, {1720, 1080}},
      {{1.0 / 3.0, -2.0 / 3.0}, {16, 300}}, {{3e-300, 0.0}, {400, 400}},
      {{-8.5e300, 1e300}, {8192, 8192}},
  };
  for (const auto& v : views) {
    SCOPED_TRACE(testing::Message() << v.centre << " on " << v.size.width << "x" << v.size.height);
    ApplySettings({.half_size = std::fabs(v.centre.real()) / 4, .centre = v.centre});
    PLOT_SIZE = v.size;
    for (int halvings = 0; ZoomInAllowed(CurrentSettings(), PLOT_SIZE); ++halvings) {
      ASSERT_LT(halvings, 2100);
      MAX *= 0.5;
      MIN = -MAX;
    }
    const Square view = WindowSquare();
    ASSERT_TRUE(CellsResolved(view, PLOT_SIZE));
    for (const auto& [axis, N] :
         {std::pair{view.column, v.size.width}, {view.row, v.size.height}}) {
      const double cell = (axis.high - axis.low) / N;
      for (int i = 0; i + 1 < N; i += (N > 64 ? N / 64 : 1)) {
        std::string texts[2];
        for (int k : {0, 1}) {
          const double c = AxisCoordinate(axis, N, i + k);
          char text[64];
          FormatNumber(c, TellingDigits(c, cell), text, sizeof text);
          EXPECT_LE(std::fabs(std::strtod(text, nullptr) - c), 0.5 * cell) << text;
          texts[k] = text;
        }
        EXPECT_NE(texts[0], texts[1]) << "cell " << i;
      }
    }
  }
}

// The panel says so where the wheel and = stop, and one step out it says nothing.
TEST_F(PanelTextTest, TheReadoutSaysWhereThePrecisionLimitIs) {
  ApplySettings({.half_size = 1.0, .centre = {1.0, 0.0}});
  int halvings = 0;
  while (ZoomInAllowed(CurrentSettings(), PLOT_SIZE)) {
    MAX *= 0.5;
    MIN = -MAX;
    ASSERT_LT(++halvings, 100);
  }
  const auto said = [] {
    const std::vector<std::string> lines = ReadoutLines({});
    return std::count(lines.begin(), lines.end(), "at the precision limit");
  };
  EXPECT_EQ(said(), 1);
  MAX *= 2.0;
  MIN = -MAX;
  EXPECT_EQ(said(), 0);
}

}  // namespace
