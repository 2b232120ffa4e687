#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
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

}  // namespace
