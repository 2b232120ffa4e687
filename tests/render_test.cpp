// The renderer's PNG decodes to exactly the image the core computes for the same settings.
#include <spng.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fixture.h"
#include "render/plot_image.h"
#include "series/grid.h"

#ifndef SERIES_RENDER
#error "SERIES_RENDER must name the renderer"
#endif

namespace {

std::vector<uint8_t> DecodePng(const std::string& path, uint32_t& width, uint32_t& height) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> file((std::istreambuf_iterator<char>(in)), {});
  spng_ctx* ctx = spng_ctx_new(0);
  spng_set_png_buffer(ctx, file.data(), file.size());
  spng_ihdr ihdr = {};
  std::vector<uint8_t> rgb;
  size_t size = 0;
  if (spng_get_ihdr(ctx, &ihdr) == 0 && ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR &&
      ihdr.bit_depth == 8 && spng_decoded_image_size(ctx, SPNG_FMT_RGB8, &size) == 0) {
    rgb.resize(size);
    if (spng_decode_image(ctx, rgb.data(), size, SPNG_FMT_RGB8, 0) != 0) rgb.clear();
  }
  width = ihdr.width;
  height = ihdr.height;
  spng_ctx_free(ctx);
  return rgb;
}

struct RenderCase {
  const char* arguments;
  Settings settings;  // what differs from the start settings
  bool marker;
};

class RenderTest : public CoreTest {};

TEST_F(RenderTest, PngHoldsTheCoreImage) {
  const RenderCase cases[] = {
      {"", {}, false},
      {"--marker", {}, true},
      {"--x -0.5,0.5 --marker", {.x = {-0.5, 0.5}}, true},
      {"--x 0.3,-0.2 --terms 7 --levels 3 --no-border",
       {.x = {0.3, -0.2}, .M = 7, .levels = 3, .border = false},
       false},
      {"--no-bands --no-reflect --half-size 1.5 --x -1.2,0.4 --marker",
       {.x = {-1.2, 0.4}, .bands = false, .reflect = false, .half_size = 1.5},
       true},
  };
  const std::string path = testing::TempDir() + "render_test.png";
  static uint8_t expected[PLOT_RGB_SIZE];
  for (const RenderCase& c : cases) {
    const std::string command =
        std::string(SERIES_RENDER) + " " + c.arguments + " --output " + path + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    uint32_t width = 0;
    uint32_t height = 0;
    const std::vector<uint8_t> rgb = DecodePng(path, width, height);
    EXPECT_EQ(width, 400u);
    EXPECT_EQ(height, 400u);
    ASSERT_EQ(rgb.size(), PLOT_RGB_SIZE) << c.arguments;

    ApplySettings(c.settings);
    CapturedStderr(CalcGrid);
    PlotToRgb(c.marker, expected);
    EXPECT_TRUE(std::equal(rgb.begin(), rgb.end(), expected)) << c.arguments;
  }
  std::remove(path.c_str());
}

TEST_F(RenderTest, PlotImageIsScreenOrderedWithTheMarkerOnTop) {
  for (int i = 0; i < GRID_SIZE; ++i)
    for (int j = 0; j < GRID_SIZE; ++j) data[i][j] = Color(uint8_t(i), uint8_t(j), 7);
  static uint8_t rgb[PLOT_RGB_SIZE];
  PlotToRgb(false, rgb);
  // Pixel (x = 3, y = 5) is column 3, row 5.
  const uint8_t* p = rgb + 3 * (5 * 400 + 3);
  EXPECT_EQ(p[0], 3);
  EXPECT_EQ(p[1], 5);
  EXPECT_EQ(p[2], 7);
  PlotToRgb(true, rgb);
  int marker = 0;
  for (std::size_t k = 0; k < PLOT_RGB_SIZE; k += 3)
    marker += rgb[k] == bg_color.r && rgb[k + 1] == bg_color.g && rgb[k + 2] == bg_color.b;
  EXPECT_EQ(marker, 49);
  const uint8_t* centre = rgb + 3 * (200 * 400 + 100);
  EXPECT_EQ(centre[1], bg_color.g);
}

}  // namespace
