#include "settings/png_settings.h"

#include <fcntl.h>
#include <poll.h>
#include <spng.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/check.h"
#include "settings/png_chunks.h"

namespace {

struct SpngFree {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

// The signature is checked before libspng sees the file, so its own complaint about it never comes.
std::string SpngError(int error) {
  if (error == SPNG_IO_EOF || error == SPNG_EOF) return "a PNG cut short";
  return std::string("a damaged PNG: ") + spng_strerror(error);
}

// Every row, through a buffer of one row, so that the whole stream is checked without holding
// the image.
int DecodeRows(spng_ctx* ctx) {
  std::size_t image = 0;
  spng_ihdr ihdr = {};
  int error = spng_get_ihdr(ctx, &ihdr);
  if (error == 0) error = spng_decoded_image_size(ctx, SPNG_FMT_PNG, &image);
  if (error == 0) error = spng_decode_image(ctx, nullptr, 0, SPNG_FMT_PNG, SPNG_DECODE_PROGRESSIVE);
  if (error != 0) return error;
  std::vector<uint8_t> row(image / ihdr.height);
  do {
    error = spng_decode_scanline(ctx, row.data(), row.size());
  } while (error == 0);
  if (error != SPNG_EOI) return error;
  // The chunks after the image data, up to the end.
  return spng_decode_chunks(ctx);
}

// Waits until `fd` has something to read: a non-blocking standard input is waited on, not given up.
std::string WaitToRead(int fd) {
  pollfd ready = {fd, POLLIN, 0};
  if (poll(&ready, 1, -1) < 0 && errno != EINTR) return std::strerror(errno);
  return "";
}

// Appends to `bytes` what `fd` gives, until its end or until `bytes` holds `until` bytes.
std::string ReadUpTo(int fd, std::vector<uint8_t>& bytes, std::size_t until) {
  uint8_t buffer[65536];
  while (bytes.size() < until) {
    const std::size_t room = until - bytes.size();
    const ssize_t n = read(fd, buffer, room < sizeof buffer ? room : sizeof buffer);
    if (n == 0) return "";
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return std::strerror(errno);
      const std::string reason = WaitToRead(fd);
      if (!reason.empty()) return reason;
      continue;
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  return "";
}

// The signature first, so that a stream that is no PNG (zeros, `yes`) is refused after eight
// bytes; then the rest, up to kMostPngBytes.
std::string ReadAll(int fd, std::vector<uint8_t>& bytes) {
  std::string reason = ReadUpTo(fd, bytes, sizeof kPngSignature);
  if (!reason.empty()) return reason;
  if (!BeginsLikeAPng(bytes.data(), bytes.size())) return "not a PNG";
  if (bytes.size() < sizeof kPngSignature) return "";
  reason = ReadUpTo(fd, bytes, kMostPngBytes + 1);
  if (!reason.empty()) return reason;
  if (bytes.size() > kMostPngBytes) return TooLargeAPng();
  return "";
}

// A block device holds a file system or a disk, never a picture: refused before it is read.
bool IsBlockDevice(const struct stat& st) {
  return S_ISBLK(st.st_mode);
}

}  // namespace

std::string ReadPngText(const uint8_t* bytes, std::size_t size, std::vector<SettingText>& text) {
  // A damaged chunk is named here, as libspng drops a damaged ancillary one (a setting's) without
  // a word.
  std::vector<PngChunk> walked;
  const std::string damage = WalkPngChunks(bytes, size, walked);
  if (!damage.empty()) return damage;
  std::unique_ptr<spng_ctx, SpngFree> owner(spng_ctx_new(0));
  spng_ctx* ctx = owner.get();
  if (ctx == nullptr) return "out of memory";
  int error = spng_set_image_limits(ctx, kMostPngSide, kMostPngSide);
  // libspng's limits at the walk's, which has already held the file to them: one chunk as the
  // walk's, all it keeps as large as the file, and its count of kept chunks, which this libspng
  // does not let a decoder change, at its default of as many as the walk lets through.
  if (error == 0) error = spng_set_chunk_limits(ctx, kMostPngChunkBytes, kMostPngBytes);
  int kept_chunks = 0;
  if (error == 0) error = spng_get_option(ctx, SPNG_CHUNK_COUNT_LIMIT, &kept_chunks);
  SERIES_CHECK(error != 0 || static_cast<std::size_t>(kept_chunks) >= kMostPngAncillaryChunks);
  if (error == 0) error = spng_set_png_buffer(ctx, bytes, size);
  if (error == 0) error = DecodeRows(ctx);
  if (error != 0) return SpngError(error);
  uint32_t count = 0;
  error = spng_get_text(ctx, nullptr, &count);
  std::vector<SettingText> read;
  if (error == 0 && count > 0) {
    std::vector<spng_text> chunks(count);
    error = spng_get_text(ctx, chunks.data(), &count);
    if (error != 0) return SpngError(error);
    for (uint32_t k = 0; k < count; ++k) {
      const spng_text& c = chunks[k];
      read.push_back({std::string(c.keyword, strnlen(c.keyword, sizeof c.keyword)),
                      std::string(c.text, c.length)});
    }
  } else if (error != 0 && error != SPNG_ECHUNKAVAIL) {
    return SpngError(error);
  }
  text = std::move(read);
  return "";
}

std::string ReadPngSettingsFromBytes(const uint8_t* bytes, std::size_t size, PictureRequest& out) {
  std::vector<SettingText> text;
  const std::string error = ReadPngText(bytes, size, text);
  return error.empty() ? ReadSettingsText(text, out) : error;
}

std::string ReadPngSettings(const std::string& path, PictureRequest& out) {
  const bool standard_input = path == "-";
  struct stat st;
  if (!standard_input && stat(path.c_str(), &st) == 0 && IsBlockDevice(st)) {
    return "Is a block device";
  }
  const int fd =
      standard_input ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  std::vector<uint8_t> bytes;
  // What was opened may not be what was looked at; standard input is looked at only now.
  std::string error;
  if (fstat(fd, &st) == 0 && IsBlockDevice(st)) {
    error = "Is a block device";
  } else {
    error = ReadAll(fd, bytes);
  }
  if (!standard_input) close(fd);
  if (!error.empty()) return error;
  return ReadPngSettingsFromBytes(bytes.data(), bytes.size(), out);
}
