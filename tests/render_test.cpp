// The renderer's PNG decodes to exactly the image the core computes for the same settings.
#include <spng.h>
#include <sys/wait.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fixture.h"
#include "oracle/png_library.h"
#include "output/png_file.h"
#include "picture/rgb_image.h"
#include "render/memory.h"
#include "render/picture.h"
#include "render/workers.h"
#include "series/grid.h"
#include "settings/settings_text.h"
#include "settings/values.h"

#ifndef SERIES_RENDER
#error "SERIES_RENDER must name the renderer"
#endif

namespace {

// The pixels of a PNG in memory, and its text chunks if `text` is not null.
std::vector<uint8_t> DecodePngBytes(const std::vector<uint8_t>& file, uint32_t& width,
                                    uint32_t& height, std::vector<SettingText>* text = nullptr) {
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
  uint32_t chunks = 0;
  if (text != nullptr && spng_get_text(ctx, nullptr, &chunks) == 0) {
    std::vector<spng_text> read(chunks);
    spng_get_text(ctx, read.data(), &chunks);
    for (const spng_text& t : read) text->push_back({t.keyword, std::string(t.text, t.length)});
  }
  spng_ctx_free(ctx);
  return rgb;
}

std::vector<uint8_t> DecodePng(const std::string& path, uint32_t& width, uint32_t& height) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
  return DecodePngBytes(file, width, height);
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

// The concatenated data of a PNG's IDAT chunks, which must be one zlib stream.
std::vector<uint8_t> ImageData(const std::vector<uint8_t>& png) {
  std::vector<uint8_t> data;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::size_t length = std::size_t{png[at]} << 24 | std::size_t{png[at + 1]} << 16 |
                               std::size_t{png[at + 2]} << 8 | png[at + 3];
    if (std::memcmp(&png[at + 4], "IDAT", 4) == 0) {
      data.insert(data.end(), png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                  png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
    }
    at += 12 + length;
  }
  return data;
}

struct EncodeCase {
  const char* name;
  int width;
  int height;
  std::vector<uint8_t> rgb;
};

// Noise on the left (which deflate cannot shrink) and stripes on the right, in enough rows for
// several bands.
EncodeCase Synthetic(const char* name, int width, int height) {
  const std::size_t w = static_cast<std::size_t>(width);
  const std::size_t h = static_cast<std::size_t>(height);
  EncodeCase c{name, width, height, std::vector<uint8_t>(w * h * 3)};
  uint32_t state = 2463534242u;
  for (std::size_t y = 0; y < h; ++y) {
    for (std::size_t x = 0; x < w; ++x) {
      uint8_t* p = &c.rgb[(y * w + x) * 3];
      for (std::size_t k = 0; k < 3; ++k) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        p[k] = x < w / 2 ? uint8_t(state) : uint8_t((y / 7) * 40 + k);
      }
    }
  }
  return c;
}

// The file is the same bytes on any number of threads; it decodes to the pixels and the
// settings' chunks it was given, its image data is one zlib stream (checksum included) of the
// unfiltered rows, and the window's pictures come out smaller than libspng's defaults made them.
TEST_F(RenderTest, PngIsTheSameOnAnyThreadsAndHoldsThePixelsAndChunks) {
  std::vector<EncodeCase> cases;
  for (const Settings& s :
       {Settings{}, Settings{.x = {-0.5, 0.5}, .bands = false, .border = false}}) {
    ApplySettings(s);
    CapturedStderr(CalcGrid);
    EncodeCase c{s.bands ? "start" : "smooth", GRID_SIZE, GRID_SIZE,
                 std::vector<uint8_t>(PLOT_RGB_SIZE)};
    PlotToRgb(true, c.rgb.data());
    cases.push_back(std::move(c));
  }
  cases.push_back(Synthetic("several bands", 1500, 900));
  cases.push_back(Synthetic("one column", 1, 5));
  const std::vector<SettingText> text = {{"x", "-1,0"}, {"part", "re"}, {"empty", ""}};
  for (const EncodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> png;
    ASSERT_EQ(EncodePng(c.rgb.data(), c.width, c.height, text, png), "");
    for (int threads : {1, 2, 7}) {
      Workers workers = {threads};
      std::vector<uint8_t> again;
      ASSERT_EQ(EncodePng(c.rgb.data(), c.width, c.height, text, again, WorkerSpread(workers)), "");
      EXPECT_EQ(again, png) << threads << " threads";
    }
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<SettingText> read;
    const std::vector<uint8_t> decoded = DecodePngBytes(png, width, height, &read);
    EXPECT_EQ(width, uint32_t(c.width));
    EXPECT_EQ(height, uint32_t(c.height));
    EXPECT_EQ(decoded, c.rgb);
    EXPECT_EQ(read, text);

    const std::vector<uint8_t> data = ImageData(png);
    const std::size_t stride = std::size_t(c.width) * 3;
    std::vector<uint8_t> raw((stride + 1) * std::size_t(c.height) + 1);
    uLongf length = raw.size();
    ASSERT_EQ(uncompress(raw.data(), &length, data.data(), data.size()), Z_OK);
    ASSERT_EQ(length, raw.size() - 1);
    for (int y = 0; y < c.height; ++y) {
      const uint8_t* row = &raw[std::size_t(y) * (stride + 1)];
      ASSERT_EQ(row[0], 0) << "row " << y;
      ASSERT_EQ(std::memcmp(row + 1, &c.rgb[std::size_t(y) * stride], stride), 0) << "row " << y;
    }

    if (c.width == GRID_SIZE) {
      std::vector<uint8_t> library;
      // libspng takes no empty text; the file compared with has one chunk fewer.
      const std::vector<SettingText> nonempty(text.begin(), text.end() - 1);
      ASSERT_EQ(EncodePngWithLibspng(c.rgb.data(), c.width, c.height, nonempty, library), "");
      EXPECT_LT(png.size(), library.size());
    }
  }
}

TEST_F(RenderTest, PngRefusesTextThatCannotBeAChunk) {
  const uint8_t rgb[3] = {1, 2, 3};
  const std::vector<std::pair<SettingText, std::string>> cases = {
      {{"", "v"}, "invalid text keyword"},
      {{std::string(80, 'k'), "v"}, "invalid text keyword"},
      {{" x", "v"}, "invalid text keyword"},
      {{"x ", "v"}, "invalid text keyword"},
      {{"a  b", "v"}, "invalid text keyword"},
      {{"a\tb", "v"}, "invalid text keyword"},
      {{"x", "a\nb"}, "invalid text"},
      {{"x", std::string("a\0b", 3)}, "invalid text"},
  };
  for (const auto& [chunk, reason] : cases) {
    std::vector<uint8_t> png;
    EXPECT_EQ(EncodePng(rgb, 1, 1, {chunk}, png), reason) << chunk.name;
  }
  std::vector<uint8_t> png;
  EXPECT_EQ(EncodePng(rgb, 1, 1, {{std::string(79, 'k'), "v \xe9"}, {"a b", ""}}, png), "");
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

// A picture made on any number of threads is the one-thread picture, and at the window's size,
// centre and part it is the window's.
TEST_F(RenderTest, ThreadsMakeTheOneThreadPicture) {
  const PictureRequest requests[] = {
      {{}, GRID_SIZE, true},
      {{.x = {-0.5, 0.5}, .bands = false, .half_size = 1.5}, GRID_SIZE, true},
      {{.half_size = 0.25, .centre = {-0.3, 0.6}, .part = Part::kArg}, 333, true},
      {{.x = {0.2, -0.7}, .M = 120, .bands = false, .part = Part::kIm}, 257, false},
      {{.x = {0.2, -0.7}, .levels = 70, .centre = {0.5, 0.5}, .part = Part::kAbs}, 301, false},
      {{.x = {-0.5, 0.5}, .M = 3200, .reflect = false, .part = Part::kArg}, 64, true},
      // The window's size at a centre and part of its own is the window's picture too.
      {{.half_size = 0.3, .centre = {0.62, -0.78}, .part = Part::kIm}, GRID_SIZE, true},
      // Wider than high and higher than wide, at odd sides, the mirror rows of a real x included.
      {{.x = {-0.8, 0.0}, .half_size = 1.3}, GridSize{331, 97}, true},
      {{.x = {0.3, 0.4}, .centre = {-0.2, 0.1}, .part = Part::kAbs}, GridSize{61, 283}, true},
  };
  for (const PictureRequest& request : requests) {
    SCOPED_TRACE(DimensionsText(request.size) + " " +
                 std::to_string(static_cast<int>(request.settings.part)));
    const std::size_t bytes = 3 * static_cast<std::size_t>(request.size.width) *
                              static_cast<std::size_t>(request.size.height);
    std::vector<uint8_t> one;
    // The stores' ranking blocks follow the threads they are claimed for (and 40 is more than
    // the most blocks); a picture is also made with more blocks than threads.
    for (const auto& [claimed_for, threads] :
         {std::pair{1, 1}, std::pair{2, 2}, std::pair{3, 3}, std::pair{8, 8}, std::pair{15, 15},
          std::pair{40, 1}, std::pair{1, 7}}) {
      PictureStores stores;
      ASSERT_TRUE(ClaimPictureStores(request.size, claimed_for, stores));
      Workers workers = {threads, 0};
      std::fill(stores.rgb, stores.rgb + bytes, uint8_t{0x55});
      CapturedStderr([&] { RenderPicture(request, stores, WorkerSpread(workers)); });
      if (one.empty()) {
        one.assign(stores.rgb, stores.rgb + bytes);
      } else {
        EXPECT_TRUE(std::equal(one.begin(), one.end(), stores.rgb))
            << threads << " threads, " << stores.gradient.ranking.blocks << " blocks";
      }
    }
    if (request.size == GRID_SIZE) {
      static uint8_t expected[PLOT_RGB_SIZE];
      ApplySettings(request.settings);
      CapturedStderr(CalcGrid);
      PlotToRgb(request.marker, expected);
      EXPECT_TRUE(std::equal(one.begin(), one.end(), expected)) << "the window's picture";
    }
  }
}

TEST(MemoryLimitTest, AvailableMemoryAndTheVariable) {
  const std::string meminfo =
      "MemTotal:       24000000 kB\nMemFree:        20000000 kB\n"
      "MemAvailable:   22000000 kB\nBuffers:          100000 kB\n";
  const struct {
    std::string meminfo;
    const char* variable;
    bool known;
    uint64_t bytes;
    bool from_variable;
    bool error;
  } cases[] = {
      {meminfo, nullptr, true, 22000000ull * 1024, false, false},
      {meminfo, "1000000", true, 1000000, true, false},
      {meminfo, "0", true, 0, true, false},
      // The variable lowers the limit, never raises it.
      {meminfo, "99999999999999", true, 22000000ull * 1024, false, false},
      {"", nullptr, false, 0, false, false},
      {"", "4096", true, 4096, true, false},
      // A kernel without MemAvailable, or a line of another name, gives no limit.
      {"MemFree: 100 kB\nXMemAvailable: 5 kB\n", nullptr, false, 0, false, false},
      {meminfo, "", false, 0, false, true},
      {meminfo, "12k", false, 0, false, true},
      {meminfo, "-1", false, 0, false, true},
      {meminfo, " 1", false, 0, false, true},
      {meminfo, "99999999999999999999", false, 0, false, true},
      // The largest limit taken, and the first beyond it.
      {"", "9223372036854775807", true, 9223372036854775807ull, true, false},
      {"", "9223372036854775808", false, 0, false, true},
      {"", "18446744073709551615", false, 0, false, true},
      {"", "000000000000000000000000001", true, 1, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.meminfo + " / " + (c.variable ? c.variable : "(unset)"));
    const MemoryLimit limit = ReadMemoryLimit(c.meminfo, c.variable);
    EXPECT_EQ(!limit.error.empty(), c.error) << limit.error;
    EXPECT_EQ(limit.known, c.known);
    EXPECT_EQ(limit.bytes, c.bytes);
    EXPECT_EQ(limit.from_variable, c.from_variable);
  }
  const struct {
    const char* variable;
    std::string error;
  } messages[] = {
      {"x",
       "SERIES_RENDER_MEMORY_LIMIT: cannot use 'x': expected a whole number of bytes from 0 to "
       "9223372036854775807"},
      {"18446744073709551615",
       "SERIES_RENDER_MEMORY_LIMIT: cannot use '18446744073709551615': out of range; expected a "
       "whole number of bytes from 0 to 9223372036854775807"},
      {"1\n2",
       "SERIES_RENDER_MEMORY_LIMIT: cannot use '1\\x0a2': expected a whole number of bytes "
       "from 0 to 9223372036854775807"},
  };
  for (const auto& m : messages) EXPECT_EQ(ReadMemoryLimit(meminfo, m.variable).error, m.error);
  const std::string long_value(100000, '7');
  EXPECT_EQ(ReadMemoryLimit(meminfo, long_value.c_str()).error,
            "SERIES_RENDER_MEMORY_LIMIT: cannot use '" + std::string(64, '7') +
                "...' (100000 bytes): out of range; expected a whole number of bytes from 0 to "
                "9223372036854775807");
  EXPECT_EQ(ByteCount(512), "512 B");
  EXPECT_EQ(ByteCount(3 * 1024), "3.0 KiB");
  EXPECT_EQ(ByteCount(5ull * 1024 * 1024 * 1024 + 200 * 1024 * 1024), "5.2 GiB");
}

// The memory counted for a picture covers what claiming its stores takes: about 4 GiB at the
// largest size, growing as N * N.
TEST(MemoryLimitTest, PictureBytesGrowAsTheCells) {
  EXPECT_GT(PictureBytes(8192, MAX_RANK_BLOCKS), 3ull << 30);
  EXPECT_LT(PictureBytes(8192, MAX_RANK_BLOCKS), 6ull << 30);
  const uint64_t per_cell = (PictureBytes(2000, 1) - PictureBytes(1000, 1)) / (3ull * 1000 * 1000);
  EXPECT_GE(per_cell, 2 * sizeof(double) + 2 * sizeof(RankedCell) + sizeof(Color) + 3);
  EXPECT_GT(PictureBytes(400, 1), 400ull * 400 * per_cell);
  // Each ranking block a thread adds counts, as the stores claim it.
  EXPECT_EQ(PictureBytes(400, 8) - PictureBytes(400, 1), 7ull * RANK_GROUPS * sizeof(uint32_t));
  EXPECT_EQ(PictureBytes(400, 1000), PictureBytes(400, MAX_RANK_BLOCKS));
  // Beyond the stores, only the PNG's two copies of the RGB image.
  EXPECT_EQ(PictureBytes(400, 3) - PictureStoreBytes(400, 3), 2ull * 3 * 400 * 400);
}

}  // namespace
