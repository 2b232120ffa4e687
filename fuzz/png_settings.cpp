/*
 * Feeds arbitrary bytes to the settings readers and aborts when a result they accept breaks a
 * bound or changes on the way through its own text. Input goes through the PNG reader as it
 * stands, then takes one of two further routes, chosen by its first eight bytes. Each route ends
 * in the same set of checks, reached only when the reader returns an empty complaint, so rejected
 * input passes quietly. No state is kept between runs.
 */
#include "fuzz/png_settings.h"

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "settings/png_settings.h"
#include "settings/settings_text.h"

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "png settings: invariant broken: %s\n", what);
  std::abort();
}

// Comparing bytes tells 0.0 from -0.0, which == takes as equal.
bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

void CheckSettings(const PictureRequest& p) {
  const Settings& s = p.settings;
  Check(std::isfinite(s.x.real()) && std::isfinite(s.x.imag()), "x finite");
  Check(std::isfinite(s.velocity.real()) && std::isfinite(s.velocity.imag()), "velocity finite");
  Check(s.M >= 1 && s.M <= MAX_TERMS, "M within 1..MAX_TERMS");
  Check(s.levels >= 2, "at least two levels");
  Check(HalfSizeInBounds(s.half_size), "half-size in bounds");
  Check(IsFiniteSquare(ViewSquare(s, p.size)), "the view's edges finite");
  Check(GridSizeInBounds(p.size), "size within its bounds");
  // The round trip starts from a fresh request, so nothing can match merely by being left over
  // from p.
  PictureRequest again;
  Check(ReadSettingsText(SettingsText(p), again).empty(), "its own text reads back");
  Check(again == p, "the same settings from their own text");
  Check(SameBits(again.settings.x.real(), s.x.real()) &&
            SameBits(again.settings.x.imag(), s.x.imag()) &&
            SameBits(again.settings.velocity.real(), s.velocity.real()) &&
            SameBits(again.settings.velocity.imag(), s.velocity.imag()) &&
            SameBits(again.settings.half_size, s.half_size) &&
            SameBits(again.settings.centre.real(), s.centre.real()) &&
            SameBits(again.settings.centre.imag(), s.centre.imag()),
        "the same bits from their own text");
}

void ReadPng(const uint8_t* bytes, size_t size) {
  PictureRequest read;
  if (ReadPngSettingsFromBytes(bytes, size, read).empty()) CheckSettings(read);
}

// Each whole chunk's checksum recomputed over its type and data.
std::vector<uint8_t> WithChecksumsMadeRight(const uint8_t* bytes, size_t size) {
  std::vector<uint8_t> png(bytes, bytes + size);
  size_t at = sizeof kSignature;
  while (at + 12 <= png.size()) {
    const uint32_t length = (uint32_t{png[at]} << 24) | (uint32_t{png[at + 1]} << 16) |
                            (uint32_t{png[at + 2]} << 8) | uint32_t{png[at + 3]};
    // The loop condition keeps this subtraction from wrapping. A chunk that claims more data than
    // remains ends the walk, leaving it and all after it unchanged.
    if (length > png.size() - at - 12) break;
    // The checksum leaves out the length field. With 13 data bytes in a chunk at offset 8, it
    // covers bytes 12 to 28, is stored big-endian at 29 to 32, and the next chunk starts at 33.
    const uLong crc = crc32(0L, png.data() + at + 4, static_cast<uInt>(length + 4));
    uint8_t* end = png.data() + at + 8 + length;
    end[0] = static_cast<uint8_t>(crc >> 24);
    end[1] = static_cast<uint8_t>(crc >> 16);
    end[2] = static_cast<uint8_t>(crc >> 8);
    end[3] = static_cast<uint8_t>(crc);
    at += 12 + length;
  }
  return png;
}

// name=value lines, as --print-settings writes them; a line without '=' is a name with no value.
std::vector<SettingText> Lines(const uint8_t* bytes, size_t size) {
  std::vector<SettingText> text;
  const std::string all(reinterpret_cast<const char*>(bytes), size);
  size_t at = 0;
  while (at < all.size()) {
    size_t end = all.find('\n', at);
    if (end == std::string::npos) end = all.size();
    const std::string line = all.substr(at, end - at);
    const size_t equals = line.find('=');
    // Only the first '=' splits: "a=b=c" gives "a" and "b=c". An empty line gives an empty name
    // and value, but a final newline adds no entry.
    text.push_back(
        {line.substr(0, equals), equals == std::string::npos ? "" : line.substr(equals + 1)});
    at = end + 1;
  }
  return text;
}

}  // namespace

int RunPngSettings(const uint8_t* bytes, size_t size) {
  ReadPng(bytes, size);
  // The size test comes first so that memcmp stays inside short input; it also ensures the chunk
  // walk starts within the bytes.
  if (size >= sizeof kSignature && std::memcmp(bytes, kSignature, sizeof kSignature) == 0) {
    const std::vector<uint8_t> mended = WithChecksumsMadeRight(bytes, size);
    ReadPng(mended.data(), mended.size());
  } else {
    PictureRequest read;
    if (ReadSettingsText(Lines(bytes, size), read).empty()) CheckSettings(read);
  }
  return 0;
}
