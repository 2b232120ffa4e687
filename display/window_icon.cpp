#include "display/window_icon.h"

#include <SDL.h>
#include <spng.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "base/data_folders.h"

namespace {

// Far above the installed icon's 256 pixels, and small enough that a stray file cannot claim
// much memory.
constexpr uint32_t kMostIconSide = 1024;
constexpr size_t kMostIconChunkBytes = size_t{1} << 20;

// The bytes of each pixel in the order libspng writes them, whatever the machine's byte order; the
// fourth is left out, as the icon is opaque.
#if SDL_BYTEORDER == SDL_BIG_ENDIAN
constexpr Uint32 kRed = 0xFF000000, kGreen = 0x00FF0000, kBlue = 0x0000FF00;
#else
constexpr Uint32 kRed = 0x000000FF, kGreen = 0x0000FF00, kBlue = 0x00FF0000;
#endif

struct SpngFree {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
struct FileClose {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The PNG at `path` as a surface of its pixels, or null when it cannot be read whole.
SDL_Surface* ReadIcon(const std::string& path) {
  std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "rbe"));
  std::unique_ptr<spng_ctx, SpngFree> owner(spng_ctx_new(0));
  if (file == nullptr || owner == nullptr) return nullptr;
  spng_ctx* ctx = owner.get();
  spng_ihdr ihdr = {};
  size_t bytes = 0;
  int error = spng_set_image_limits(ctx, kMostIconSide, kMostIconSide);
  if (error == 0) error = spng_set_chunk_limits(ctx, kMostIconChunkBytes, kMostIconChunkBytes);
  if (error == 0) error = spng_set_png_file(ctx, file.get());
  if (error == 0) error = spng_get_ihdr(ctx, &ihdr);
  if (error == 0) error = spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &bytes);
  if (error != 0) return nullptr;
  const int width = static_cast<int>(ihdr.width);
  const int height = static_cast<int>(ihdr.height);
  SDL_Surface* icon =
      SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, kRed, kGreen, kBlue, 0);
  if (icon == nullptr) return nullptr;
  // libspng fills rows laid end to end, as a surface of four bytes a pixel has them.
  if (static_cast<size_t>(icon->pitch) * static_cast<size_t>(height) != bytes ||
      spng_decode_image(ctx, icon->pixels, bytes, SPNG_FMT_RGBA8, 0) != 0) {
    SDL_FreeSurface(icon);
    return nullptr;
  }
  return icon;
}

}  // namespace

void SetWindowIcon() {
  for (const std::string& folder : ProgramDataFolders()) {
    SDL_Surface* icon = ReadIcon(folder + "/series-explorer.png");
    if (icon == nullptr) continue;
    // SDL makes the window system's icon from it at once and keeps nothing of it.
    SDL_WM_SetIcon(icon, nullptr);
    SDL_FreeSurface(icon);
    return;
  }
}
