#include "render/png_file.h"

#include <spng.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "render/output_file.h"

namespace {

struct SpngFree {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

std::string Encode(const uint8_t* rgb, int width, int height, void (*rows_done)(int64_t),
                   std::vector<uint8_t>& png) {
  std::unique_ptr<spng_ctx, SpngFree> ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!ctx) return "out of memory";
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr = {};
  ihdr.width = static_cast<uint32_t>(width);
  ihdr.height = static_cast<uint32_t>(height);
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
  int error = spng_set_ihdr(ctx.get(), &ihdr);
  // Row by row, so that a large picture's encoding can be followed; the bytes are the same as
  // those of the whole image at once.
  if (error == 0) {
    error = spng_encode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG,
                              SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
  }
  const std::size_t stride = static_cast<std::size_t>(width) * 3;
  for (int y = 0; error == 0 && y < height; ++y) {
    error = spng_encode_row(ctx.get(), rgb + static_cast<std::size_t>(y) * stride, stride);
    if (rows_done != nullptr) rows_done(y + 1);
  }
  // The last row ends the image.
  if (error == SPNG_EOI) error = 0;
  if (error != 0) return spng_strerror(error);
  std::size_t length = 0;
  void* buffer = spng_get_png_buffer(ctx.get(), &length, &error);
  if (buffer == nullptr) return spng_strerror(error);
  png.assign(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + length);
  std::free(buffer);
  return "";
}

}  // namespace

std::string WritePng(const std::string& path, const uint8_t* rgb, int width, int height,
                     void (*rows_done)(int64_t)) {
  std::vector<uint8_t> png;
  const std::string reason = Encode(rgb, width, height, rows_done, png);
  if (!reason.empty()) return reason;
  return path == "-" ? WriteAll(STDOUT_FILENO, png.data(), png.size()) : WriteOutput(path, png);
}
