/*
 * Checks and edits a PNG as a row of chunks held in memory, leaving the image data undecoded.
 * WalkPngChunks is the gate: it proves lengths, checksums and limits, and lists each chunk by its
 * offset. The readers and InsertTextChunks then index into the same bytes by those offsets without
 * checking bounds again, so the bytes must stay alive and unchanged between the two steps. Writing
 * goes through PutPngChunk, which uses the same Crc32 as the walk. Failures come back as a reason
 * string, empty on success.
 */
#include "settings/png_chunks.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "base/check.h"
#include "settings/values.h"

namespace {

constexpr std::size_t kChunkFrame = 12;  // length, type and checksum around a chunk's data

// The reflected polynomial 0xedb88320, eight bytes a step: table[0][n] is the remainder of the
// byte n shifted through it, table[k][n] that of n followed by k zero bytes. Eight lookups a step
// instead of one a byte read a picture's image data about five times as fast.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

constexpr CrcTables MakeCrcTables() {
  CrcTables table = {};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
    table[0][n] = c;
  }
  // Each row takes the one before through one more zero byte, so row k - 1 must be complete before
  // row k is begun.
  for (std::size_t k = 1; k < 8; ++k) {
    for (std::size_t n = 0; n < 256; ++n) {
      const uint32_t c = table[k - 1][n];
      table[k][n] = table[0][c & 0xff] ^ (c >> 8);
    }
  }
  return table;
}
constexpr CrcTables kCrc = MakeCrcTables();

// Built from single bytes, so it needs no alignment and gives the same number on a host of either
// byte order.
uint32_t LittleEndian(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

uint32_t BigEndian(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", v);
  return text;
}

// A chunk as a message names it: its type, and the keyword of a text chunk ("tEXt 'terms'").
std::string ChunkName(const uint8_t* type, const uint8_t* data, uint32_t length) {
  const std::string kind(reinterpret_cast<const char*>(type), 4);
  const bool text = kind == "tEXt" || kind == "zTXt" || kind == "iTXt";
  std::string name = QuotedValue(kind);
  if (text) {
    const auto* keyword = reinterpret_cast<const char*>(data);
    // Appended piece by piece: g++ 12 at -O3 reports a false overlap (-Wrestrict) inside the
    // standard library's sum of a literal and a temporary string.
    name += ' ';
    // The keyword is bounded by the chunk's length, as a damaged chunk may hold no NUL at all.
    name += QuotedValue(std::string(keyword, strnlen(keyword, length)));
  }
  return name;
}

bool Printable(uint8_t c) {
  return (c >= 32 && c <= 126) || c >= 161;
}

}  // namespace

std::string TooLargeAPng() {
  return "larger than " + std::to_string(kMostPngBytes >> 20) + " MiB";
}

bool BeginsLikeAPng(const uint8_t* bytes, std::size_t size) {
  // An empty input passes before memcmp can be given a null pointer. A file of only the first
  // three signature bytes passes too, and the walk then calls it cut short rather than not a PNG.
  return size == 0 || std::memcmp(bytes, kPngSignature, std::min(size, sizeof kPngSignature)) == 0;
}

uint32_t Crc32(const uint8_t* bytes, std::size_t size, uint32_t crc) {
  // The register is kept inverted outside this function: undoing the inversion of an earlier
  // result resumes where that call stopped, and a `crc` of 0 starts from all ones.
  uint32_t c = ~crc;
  std::size_t i = 0;
  for (; size - i >= 8; i += 8) {
    // Only the first four bytes mix with the running remainder, which is 32 bits wide. The first
    // byte has seven more after it in the step, hence table 7; the last has none, hence table 0.
    const uint32_t low = c ^ LittleEndian(bytes + i);
    const uint32_t high = LittleEndian(bytes + i + 4);
    c = kCrc[7][low & 0xff] ^ kCrc[6][(low >> 8) & 0xff] ^ kCrc[5][(low >> 16) & 0xff] ^
        kCrc[4][low >> 24] ^ kCrc[3][high & 0xff] ^ kCrc[2][(high >> 8) & 0xff] ^
        kCrc[1][(high >> 16) & 0xff] ^ kCrc[0][high >> 24];
  }
  for (; i < size; ++i) c = kCrc[0][(c ^ bytes[i]) & 0xff] ^ (c >> 8);
  return ~c;
}

bool PngChunk::Is(const char* name) const {
  return std::memcmp(type, name, 4) == 0;
}

std::string WalkPngChunks(const uint8_t* bytes, std::size_t size, std::vector<PngChunk>& chunks) {
  chunks.clear();
  if (size == 0) return "an empty file, not a PNG";
  if (!BeginsLikeAPng(bytes, size)) return "not a PNG";
  std::size_t at = sizeof kPngSignature;
  std::size_t ancillary = 0;
  for (;;) {
    // The first test guards the subtraction: a file of 5 bytes, with `at` at 8, would otherwise
    // wrap to a huge remainder. Twelve bytes left also make the length field readable.
    if (size < at || size - at < kChunkFrame) return "a PNG cut short";
    const uint32_t length = BigEndian(bytes + at);
    // The format's own bound, which no chunk of a real file comes near.
    if (length > 0x7fffffffu) {
      return "a damaged PNG: the chunk at byte " + std::to_string(at) + " claims " +
             std::to_string(length) + " bytes";
    }
    // Compared by subtraction, which the test above keeps from wrapping. With 100 bytes and a
    // chunk at 33, 67 remain, so its data may take at most 55. From here on the type, data and
    // checksum are all within the file.
    if (length > size - at - kChunkFrame) return "a PNG cut short";
    const uint8_t* type = bytes + at + 4;
    const uint32_t stored = BigEndian(type + 4 + length);
    // The checksum covers the type and the data but not the length field. The bound on `length`
    // above keeps this sum within 32 bits.
    const uint32_t computed = Crc32(type, length + 4);
    if (stored != computed) {
      return "a damaged PNG: the " + ChunkName(type, type + 4, length) + " chunk at byte " +
             std::to_string(at) + " has the checksum " + Hex(stored) + " where its contents give " +
             Hex(computed);
    }
    // A text is read as far as its first NUL elsewhere, and the format forbids one in it.
    const auto* contents = reinterpret_cast<const char*>(type + 4);
    // Equal to `length` when there is no NUL; the test below then stops before it computes a text
    // that would start past the data.
    const std::size_t keyword = strnlen(contents, length);
    if (std::memcmp(type, "tEXt", 4) == 0 && keyword < length &&
        std::memchr(contents + keyword + 1, '\0', length - keyword - 1) != nullptr) {
      return "a damaged PNG: the " + ChunkName(type, type + 4, length) + " chunk at byte " +
             std::to_string(at) + " holds a NUL in its text " +
             QuotedValue(std::string(contents + keyword + 1, length - keyword - 1));
    }
    PngChunk chunk;
    chunk.at = at;
    chunk.length = length;
    std::memcpy(chunk.type, type, 4);
    // The limits come after the checks of damage: a damaged chunk is said to be damaged, a
    // whole one past a limit to be past it.
    if (length > kMostPngChunkBytes) {
      return "the " + ChunkName(type, type + 4, length) + " chunk at byte " + std::to_string(at) +
             " holds " + std::to_string(length) + " bytes, more than the " +
             std::to_string(kMostPngChunkBytes) + " a chunk may hold";
    }
    // The count rises only for a chunk that is none of the four named, so the 1000th is still
    // accepted and the 1001st refused.
    if (!chunk.Is("IHDR") && !chunk.Is("PLTE") && !chunk.Is("IDAT") && !chunk.Is("IEND") &&
        ++ancillary > kMostPngAncillaryChunks) {
      return "more than " + std::to_string(kMostPngAncillaryChunks) +
             " ancillary chunks (text and the like)";
    }
    chunks.push_back(chunk);
    // The only successful way out, so a list from a successful walk is never empty and ends with
    // IEND. Each other pass moves `at` on by at least 12 bytes, so the loop ends.
    if (chunk.Is("IEND")) return "";
    at = chunk.end();
  }
}

std::vector<SettingText> PngTextChunks(const uint8_t* bytes, const std::vector<PngChunk>& chunks) {
  std::vector<SettingText> text;
  for (const PngChunk& c : chunks) {
    if (!c.Is("tEXt")) continue;
    const auto* contents = reinterpret_cast<const char*>(bytes + c.body());
    const std::size_t keyword = strnlen(contents, c.length);
    // Skips the NUL when there is one. Data of 9 bytes, "terms", NUL, "100", give keyword 5 and
    // value 6, so the text is the last 3 bytes; without a NUL the text is empty.
    const std::size_t value = keyword < c.length ? keyword + 1 : c.length;
    text.push_back(
        {std::string(contents, keyword), std::string(contents + value, c.length - value)});
  }
  return text;
}

bool IsTextKeyword(const std::string& k) {
  if (k.empty() || k.size() > 79 || k.front() == ' ' || k.back() == ' ') return false;
  for (std::size_t i = 0; i < k.size(); ++i) {
    if (!Printable(static_cast<uint8_t>(k[i]))) return false;
    // At the last character k[i + 1] is the string's own terminating NUL, which may be read and is
    // no space.
    if (k[i] == ' ' && k[i + 1] == ' ') return false;
  }
  return true;
}

bool IsTextValue(const std::string& v) {
  return std::all_of(v.begin(), v.end(), [](char c) { return Printable(static_cast<uint8_t>(c)); });
}

void PutBigEndian32(std::vector<uint8_t>& out, uint32_t v) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                            static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  out.insert(out.end(), bytes, bytes + 4);
}

// The pieces must not point into `out`, which may move its storage as it grows. Their sizes are
// summed first because the length is written ahead of the data, and the checksum is carried from
// the type through each piece in turn.
void PutPngChunk(std::vector<uint8_t>& out, const char* type,
                 std::initializer_list<ChunkPiece> pieces) {
  std::size_t length = 0;
  for (const ChunkPiece& p : pieces) length += p.size;
  PutBigEndian32(out, static_cast<uint32_t>(length));
  const auto* t = reinterpret_cast<const uint8_t*>(type);
  out.insert(out.end(), t, t + 4);
  uint32_t crc = Crc32(t, 4);
  for (const ChunkPiece& p : pieces) {
    if (p.size == 0) continue;
    out.insert(out.end(), p.data, p.data + p.size);
    crc = Crc32(p.data, p.size, crc);
  }
  PutBigEndian32(out, crc);
}

void PutTextChunk(std::vector<uint8_t>& out, const SettingText& text) {
  SERIES_CHECK(IsTextKeyword(text.name) && IsTextValue(text.value));
  const uint8_t nul = 0;
  PutPngChunk(out, "tEXt",
              {{reinterpret_cast<const uint8_t*>(text.name.data()), text.name.size()},
               {&nul, 1},
               {reinterpret_cast<const uint8_t*>(text.value.data()), text.value.size()}});
}

std::string InsertTextChunks(const uint8_t* png, std::size_t size,
                             const std::vector<SettingText>& text, std::vector<uint8_t>& out) {
  // Every entry is checked before anything is written, so a bad one gives a reason here instead of
  // failing the check in PutTextChunk. `out` is left as it was on each refusal in this function.
  for (const SettingText& t : text) {
    if (!IsTextKeyword(t.name)) return "invalid text keyword";
    if (!IsTextValue(t.value)) return "invalid text";
  }
  std::vector<PngChunk> chunks;
  const std::string reason = WalkPngChunks(png, size, chunks);
  if (!reason.empty()) return reason;
  if (!chunks.front().Is("IHDR")) return "no IHDR chunk first";
  // An IHDR at byte 8 with 13 bytes of data ends at 8 + 12 + 13 = 33, where the first new chunk
  // then goes.
  const std::size_t after_header = chunks.front().end();
  out.assign(png, png + after_header);
  for (const SettingText& t : text) PutTextChunk(out, t);
  out.insert(out.end(), png + after_header, png + chunks.back().end());
  return "";
}

std::string ReadPngChunkSettings(const uint8_t* bytes, std::size_t size, PictureRequest& out) {
  std::vector<PngChunk> chunks;
  // A PNG refused by the walk returns here, before `out` is touched.
  const std::string reason = WalkPngChunks(bytes, size, chunks);
  if (!reason.empty()) return reason;
  return ReadSettingsText(PngTextChunks(bytes, chunks), out);
}
