// The PNG is put together here, chunk by chunk, and its image data compressed by zlib in bands of
// rows that the threads compress side by side. libspng (which reads the pictures back) cannot take
// image data compressed elsewhere.
//
// Invariant: the bands follow from the picture's size alone, and each band starts from the same
// dictionary (the 32 KiB of rows before it) on any thread, so the file is the same bytes for any
// spread; the bands' streams end on a full flush, which byte-aligns them, so that joined they are
// one deflate stream, and their checksums combine into the stream's.
#include "output/png_file.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "output/output_file.h"
#include "settings/png_chunks.h"

namespace {

// A band's raw bytes, about: a picture of up to 872 × 872 is one band; one of 4000 × 4000 is 46,
// enough for every thread to take several and finish together.
constexpr std::size_t kBandBytes = std::size_t{1} << 20;
// Deflate's window, the most of the earlier rows a band can refer back to.
constexpr std::size_t kWindow = 32768;

const uint8_t kNoFilter = 0;

// Measured over the gallery's pictures, film frames at M = 50 and 400 with bands on and off, and
// pictures of 700 to 4000 pixels (bench/README.md): unfiltered rows give the smallest files,
// banded or smooth, at every level from 4 up, since deflate finds the ramp's repeated runs of
// colours in the bytes themselves, which a filter's differences break up. At level 5 a picture of
// the window's size is compressed in less than a third of the time of libspng's defaults (every
// filter tried on each row, level 6, Z_FILTERED) into a smaller file; level 6 would take half as
// long again. From about a million pixels on, where the runs are long, level 6 takes a tenth
// longer than level 5 on banded pictures and a fifth on smooth ones, saves a tenth of the bytes,
// and keeps the 2000-pixel close-up of the gallery below its earlier size; these pictures are
// compressed on every thread besides.
int Level(int width, int height) {
  return static_cast<int64_t>(width) * height >= int64_t{1000} * 1000 ? 6 : 5;
}

// One band of rows [first, last), compressed on its own.
struct Band {
  int first = 0;
  int last = 0;
  std::vector<uint8_t> deflated;
  uLong adler = 1;  // of the band's raw bytes
  bool ok = false;  // false: zlib could not have the memory it needed
};

struct Image {
  const uint8_t* rgb;
  int width;
  int height;
  int level;
  std::size_t stride() const { return static_cast<std::size_t>(width) * 3; }
  std::size_t raw_stride() const { return stride() + 1; }
};

// Hands the stream what it has written, making room for more.
void MakeRoom(z_stream& z, std::vector<uint8_t>& out) {
  const std::size_t used = out.size() - z.avail_out;
  out.resize(std::max<std::size_t>(out.size() * 2, 4096));
  z.next_out = out.data() + used;
  z.avail_out = static_cast<uInt>(out.size() - used);
}

// The raw bytes of rows [first, last): each row's filter byte, then its pixels.
template <class Take>
void ForEachRawRow(const Image& image, int first, int last, Take take) {
  for (int y = first; y < last; ++y) {
    take(&kNoFilter, 1);
    take(image.rgb + static_cast<std::size_t>(y) * image.stride(), image.stride());
  }
}

void DeflateBand(const Image& image, Band& band) {
  z_stream z = {};
  // A raw stream: the zlib header and checksum are the file's, around all the bands.
  if (deflateInit2(&z, image.level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
  if (band.first > 0) {
    // The dictionary: the last kWindow raw bytes before the band, as one stream would hold them.
    const int rows = std::min(
        band.first, static_cast<int>((kWindow + image.raw_stride() - 1) / image.raw_stride()));
    std::vector<uint8_t> before;
    before.reserve(static_cast<std::size_t>(rows) * image.raw_stride());
    ForEachRawRow(image, band.first - rows, band.first,
                  [&](const uint8_t* p, std::size_t n) { before.insert(before.end(), p, p + n); });
    const std::size_t keep = std::min(kWindow, before.size());
    deflateSetDictionary(&z, before.data() + before.size() - keep, static_cast<uInt>(keep));
  }
  const std::size_t raw = static_cast<std::size_t>(band.last - band.first) * image.raw_stride();
  band.deflated.resize(raw / 8 + 1024);
  z.next_out = band.deflated.data();
  z.avail_out = static_cast<uInt>(band.deflated.size());
  int status = Z_OK;
  ForEachRawRow(image, band.first, band.last, [&](const uint8_t* p, std::size_t n) {
    band.adler = adler32(band.adler, p, static_cast<uInt>(n));
    z.next_in = const_cast<uint8_t*>(p);
    z.avail_in = static_cast<uInt>(n);
    while (z.avail_in > 0 && status == Z_OK) {
      if (z.avail_out == 0) MakeRoom(z, band.deflated);
      status = deflate(&z, Z_NO_FLUSH);
    }
  });
  // The last band ends the stream; the others end byte-aligned with nothing pending, which a
  // full flush guarantees when it returns with room to spare.
  const bool last = band.last == image.height;
  while (status == Z_OK || status == Z_BUF_ERROR) {
    if (z.avail_out == 0) MakeRoom(z, band.deflated);
    status = deflate(&z, last ? Z_FINISH : Z_FULL_FLUSH);
    if (!last && status == Z_OK && z.avail_out > 0) break;
  }
  band.ok = status == (last ? Z_STREAM_END : Z_OK);
  band.deflated.resize(band.deflated.size() - z.avail_out);
  band.deflated.shrink_to_fit();
  deflateEnd(&z);
}

}  // namespace

std::string EncodePng(const uint8_t* rgb, int width, int height,
                      const std::vector<SettingText>& text, std::vector<uint8_t>& png,
                      const Spread& spread) {
  for (const SettingText& t : text) {
    if (!IsTextKeyword(t.name)) return "invalid text keyword";
    if (!IsTextValue(t.value)) return "invalid text";
  }
  const Image image = {rgb, width, height, Level(width, height)};
  const int band_rows = static_cast<int>(std::max<std::size_t>(1, kBandBytes / image.raw_stride()));
  std::vector<Band> bands(static_cast<std::size_t>((height + band_rows - 1) / band_rows));
  for (std::size_t b = 0; b < bands.size(); ++b) {
    bands[b].first = static_cast<int>(b) * band_rows;
    bands[b].last = std::min(height, bands[b].first + band_rows);
  }
  auto body = [&](int first, int last) {
    for (int b = first; b < last; ++b) DeflateBand(image, bands[static_cast<std::size_t>(b)]);
  };
  SpreadLoop(spread, "png", static_cast<int>(bands.size()), body);

  uLong adler = 1;
  std::size_t deflated = 0;
  for (const Band& band : bands) {
    if (!band.ok) return "out of memory";
    const std::size_t raw = static_cast<std::size_t>(band.last - band.first) * image.raw_stride();
    adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(raw));
    deflated += band.deflated.size();
  }

  png.clear();
  png.reserve(deflated + 1024);
  png.insert(png.end(), kPngSignature, kPngSignature + 8);
  std::vector<uint8_t> header;
  PutBigEndian32(header, static_cast<uint32_t>(width));
  PutBigEndian32(header, static_cast<uint32_t>(height));
  // 8 bits a sample, truecolour; deflate, adaptive filtering, no interlace.
  header.insert(header.end(), {8, 2, 0, 0, 0});
  PutPngChunk(png, "IHDR", {{header.data(), header.size()}});
  for (const SettingText& t : text) PutTextChunk(png, t);
  // The zlib header says a 32 KiB window and, as zlib itself writes it, the level's class.
  const uint8_t cmf = 0x78;
  uint8_t flg = static_cast<uint8_t>((image.level < 6 ? 1 : 2) << 6);
  flg = static_cast<uint8_t>(flg + 31 - (cmf * 256 + flg) % 31);
  const uint8_t zlib_header[2] = {cmf, flg};
  std::vector<uint8_t> checksum;
  PutBigEndian32(checksum, static_cast<uint32_t>(adler));
  // One IDAT chunk a band: the stream's header in the first, its checksum in the last.
  for (std::size_t b = 0; b < bands.size(); ++b) {
    const ChunkPiece head = b == 0 ? ChunkPiece{zlib_header, 2} : ChunkPiece{nullptr, 0};
    const ChunkPiece tail =
        b + 1 == bands.size() ? ChunkPiece{checksum.data(), 4} : ChunkPiece{nullptr, 0};
    PutPngChunk(png, "IDAT", {head, {bands[b].deflated.data(), bands[b].deflated.size()}, tail});
    std::vector<uint8_t>().swap(bands[b].deflated);
  }
  PutPngChunk(png, "IEND", {});
  return "";
}

std::string WritePng(const std::string& path, const uint8_t* rgb, int width, int height,
                     const std::vector<SettingText>& text, const Spread& spread) {
  std::vector<uint8_t> png;
  const std::string reason = EncodePng(rgb, width, height, text, png, spread);
  if (!reason.empty()) return reason;
  return path == "-" ? WriteAll(STDOUT_FILENO, png.data(), png.size()) : WriteOutput(path, png);
}
