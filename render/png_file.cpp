/*
 * Encodes RGB rows into a PNG in memory with libspng, then writes it out or hands it to the
 * caller. Both public functions go through Encode, and an empty string means success throughout.
 * WritePng opens no destination until the encoding has succeeded, so a failed encoding leaves an
 * existing file as it was.
 */
#include "render/png_file.h"

#include <spng.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "render/output_file.h"

namespace {

// Lets every early return of Encode free the context.
struct SpngFree {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

// libspng keeps its own copy of the list; the strings it points into outlive the encoding.
int SetText(spng_ctx* ctx, const std::vector<SettingText>& text) {
  if (text.empty()) return 0;
  std::vector<spng_text> chunks(text.size());
  for (std::size_t k = 0; k < text.size(); ++k) {
    spng_text& c = chunks[k];
    // The keyword array has 80 bytes, so 79 characters and the terminating NUL are the most that
    // fit; the copy below takes the NUL too.
    if (text[k].name.empty() || text[k].name.size() >= sizeof c.keyword) return SPNG_ETEXT_KEYWORD;
    std::memcpy(c.keyword, text[k].name.c_str(), text[k].name.size() + 1);
    c.type = SPNG_TEXT;
    c.length = text[k].value.size();
    // The field is a plain char*, hence the cast; the encoder only reads through it.
    c.text = const_cast<char*>(text[k].value.c_str());
  }
  return spng_set_text(ctx, chunks.data(), static_cast<uint32_t>(chunks.size()));
}

std::string Encode(const uint8_t* rgb, int width, int height, const std::vector<SettingText>& text,
                   void (*rows_done)(int64_t), std::vector<uint8_t>& png) {
  std::unique_ptr<spng_ctx, SpngFree> ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!ctx) return "out of memory";
  // Must be set before encoding starts, as spng_get_png_buffer below needs the internal buffer.
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr = {};
  ihdr.width = static_cast<uint32_t>(width);
  ihdr.height = static_cast<uint32_t>(height);
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
  int error = spng_set_ihdr(ctx.get(), &ihdr);
  if (error == 0) error = SetText(ctx.get(), text);
  // Row by row, so that a large picture's encoding can be followed; the bytes are the same as
  // those of the whole image at once.
  if (error == 0) {
    // With the progressive flag this call only starts the encoding, so it takes no pixels; the
    // finalize flag has the PNG's end written after the last row.
    error = spng_encode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG,
                              SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
  }
  const std::size_t stride = static_cast<std::size_t>(width) * 3;
  // Stops at the first nonzero code. SPNG_EOI is one as well, but comes with the last row. For a
  // width of 400 the stride is 1200, so row 2 starts at byte 2400.
  for (int y = 0; error == 0 && y < height; ++y) {
    error = spng_encode_row(ctx.get(), rgb + static_cast<std::size_t>(y) * stride, stride);
    if (rows_done != nullptr) rows_done(y + 1);
  }
  // The last row ends the image.
  if (error == SPNG_EOI) error = 0;
  if (error != 0) return spng_strerror(error);
  std::size_t length = 0;
  // The buffer now belongs to this function and must be released with free. Until then it and its
  // copy in `png` exist together, which is why PictureBytes counts the RGB size twice.
  void* buffer = spng_get_png_buffer(ctx.get(), &length, &error);
  if (buffer == nullptr) return spng_strerror(error);
  png.assign(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + length);
  std::free(buffer);
  return "";
}

}  // namespace

std::string WritePng(const std::string& path, const uint8_t* rgb, int width, int height,
                     const std::vector<SettingText>& text, void (*rows_done)(int64_t)) {
  std::vector<uint8_t> png;
  const std::string reason = Encode(rgb, width, height, text, rows_done, png);
  if (!reason.empty()) return reason;
  return path == "-" ? WriteAll(STDOUT_FILENO, png.data(), png.size()) : WriteOutput(path, png);
}

std::string EncodePng(const uint8_t* rgb, int width, int height,
                      const std::vector<SettingText>& text, std::vector<uint8_t>& png) {
  return Encode(rgb, width, height, text, nullptr, png);
}
