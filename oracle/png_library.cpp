/*
 * Encodes RGB pixels and text entries to a PNG in memory through libspng. One error code is
 * carried through the header, text and encoding calls, so the first failure skips the later ones
 * and a single return reports it.
 */
#include "oracle/png_library.h"

#include <spng.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Lets the unique_ptr release the context on every return path.
struct SpngFree {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

}  // namespace

std::string EncodePngWithLibspng(const uint8_t* rgb, int width, int height,
                                 const std::vector<SettingText>& text, std::vector<uint8_t>& png) {
  std::unique_ptr<spng_ctx, SpngFree> ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!ctx) return "out of memory";
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr = {};
  ihdr.width = static_cast<uint32_t>(width);
  ihdr.height = static_cast<uint32_t>(height);
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
  int error = spng_set_ihdr(ctx.get(), &ihdr);
  // libspng keeps its own copy of the list; the strings it points into outlive the encoding.
  std::vector<spng_text> chunks(text.size());
  for (std::size_t k = 0; k < text.size(); ++k) {
    // A name longer than the keyword field is cut to fit, and the result is still zero-terminated.
    std::snprintf(chunks[k].keyword, sizeof chunks[k].keyword, "%s", text[k].name.c_str());
    chunks[k].type = SPNG_TEXT;
    chunks[k].length = text[k].value.size();
    chunks[k].text = const_cast<char*>(text[k].value.c_str());
  }
  if (error == 0 && !chunks.empty()) {
    error = spng_set_text(ctx.get(), chunks.data(), static_cast<uint32_t>(chunks.size()));
  }
  if (error == 0) {
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    error = spng_encode_image(ctx.get(), rgb, size, SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  }
  if (error != 0) return spng_strerror(error);
  std::size_t length = 0;
  void* buffer = spng_get_png_buffer(ctx.get(), &length, &error);
  if (buffer == nullptr) return spng_strerror(error);
  png.assign(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + length);
  // libspng passes ownership of the finished buffer to the caller, so it is freed here once its
  // bytes are copied into png.
  std::free(buffer);
  return "";
}
