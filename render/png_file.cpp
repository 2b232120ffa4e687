#include "render/png_file.h"

#include <fcntl.h>
#include <spng.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct SpngFree {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

std::string Encode(const uint8_t* rgb, int width, int height, std::vector<uint8_t>& png) {
  std::unique_ptr<spng_ctx, SpngFree> ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!ctx) return "out of memory";
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr = {};
  ihdr.width = static_cast<uint32_t>(width);
  ihdr.height = static_cast<uint32_t>(height);
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
  int error = spng_set_ihdr(ctx.get(), &ihdr);
  const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
  if (error == 0)
    error = spng_encode_image(ctx.get(), rgb, size, SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  if (error != 0) return spng_strerror(error);
  std::size_t length = 0;
  void* buffer = spng_get_png_buffer(ctx.get(), &length, &error);
  if (buffer == nullptr) return spng_strerror(error);
  png.assign(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + length);
  std::free(buffer);
  return "";
}

bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string WriteToStandardOutput(const std::vector<uint8_t>& png) {
  if (!WriteAll(STDOUT_FILENO, png)) return std::strerror(errno);
  return "";
}

std::string WriteReplacing(const std::string& path, const std::vector<uint8_t>& png) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  std::string temporary = folder + "/.series-render-XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return std::strerror(errno);
  // mkstemp makes the file private; give it the mode a plain new file would have.
  const mode_t mask = umask(0);
  umask(mask);
  std::string reason;
  if (fchmod(fd, 0666 & ~mask) != 0 || !WriteAll(fd, png)) reason = std::strerror(errno);
  if (close(fd) != 0 && reason.empty()) reason = std::strerror(errno);
  if (reason.empty() && std::rename(temporary.c_str(), path.c_str()) != 0) {
    reason = std::strerror(errno);
  }
  if (!reason.empty()) unlink(temporary.c_str());
  return reason;
}

}  // namespace

std::string WritePng(const std::string& path, const uint8_t* rgb, int width, int height) {
  std::vector<uint8_t> png;
  const std::string reason = Encode(rgb, width, height, png);
  if (!reason.empty()) return reason;
  return path == "-" ? WriteToStandardOutput(png) : WriteReplacing(path, png);
}
