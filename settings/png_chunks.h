// A PNG's chunks without decoding its image: their checksums, the text chunks that keep a
// picture's settings, and new text chunks put into a PNG that another encoder made (the page's,
// whose pixels the browser encodes). Plain bytes in memory, no compression library, so that the
// desktop and the page share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "settings/settings_text.h"

// The eight bytes every PNG begins with.
inline constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// The most bytes of a PNG that is read, so that no file can make the reading take unbounded memory.
constexpr std::size_t kMostPngBytes = std::size_t{1} << 30;

// Why a PNG of more than kMostPngBytes is not read: "larger than 1024 MiB".
std::string TooLargeAPng();

// The limits of a PNG's chunks that every reading applies, the renderer's --from (whose libspng
// is set to meet them) and the page's alike, so that both take the same files: the most bytes
// of one chunk's data, and the most ancillary chunks (every chunk but IHDR, PLTE, IDAT and IEND:
// the text chunks and their like), which a reader keeps.
constexpr std::size_t kMostPngChunkBytes = std::size_t{1} << 26;
constexpr std::size_t kMostPngAncillaryChunks = 1000;

// The CRC-32 of PNG chunks (that of ISO 3309 and zlib's crc32): `crc` is the value of the bytes
// before, 0 for none, so that a chunk's type and data can be given in pieces.
uint32_t Crc32(const uint8_t* bytes, std::size_t size, uint32_t crc = 0);

// The first `size` bytes (at most eight of them) are those of a PNG's signature; none are.
bool BeginsLikeAPng(const uint8_t* bytes, std::size_t size);

// One chunk of a PNG, by its place in the file's bytes.
struct PngChunk {
  std::size_t at = 0;   // the byte of its length field
  uint32_t length = 0;  // of its data
  char type[4] = {};

  bool Is(const char* name) const;
  std::size_t body() const { return at + 8; }           // the byte its data begin at
  std::size_t end() const { return at + 12 + length; }  // the byte after its checksum
};

// Walks a PNG from its signature to the end of IEND, checking each chunk's checksum and each tEXt
// chunk's text for a NUL, and lists its chunks in `chunks` in the order of the file. What follows
// IEND is not read. Returns "" or the reason, as the renderer's --from says it: "an empty file, not
// a PNG", "not a PNG" (the first bytes, up to eight, are not a PNG's signature), "a PNG cut short",
// a limit passed ("the 'tEXt' 'x' chunk at byte 33 holds 209715200 bytes, more than the 67108864
// a chunk may hold", "more than 1000 ancillary chunks (text and the like)"),
// "a damaged PNG: the 'tEXt' 'terms' chunk at byte 75 has the checksum 0x... where its contents
// give 0x...", "a damaged PNG: the 'tEXt' 'x' chunk at byte 33 holds a NUL in its text '...'" or
// "a damaged PNG: the chunk at byte N claims L bytes" (beyond the format's 2^31 - 1).
std::string WalkPngChunks(const uint8_t* bytes, std::size_t size, std::vector<PngChunk>& chunks);

// The keyword and text of each tEXt chunk of a PNG that WalkPngChunks has walked into `chunks`, in
// the order of the file; a tEXt chunk without the NUL after its keyword is all keyword.
std::vector<SettingText> PngTextChunks(const uint8_t* bytes, const std::vector<PngChunk>& chunks);

// A tEXt keyword: 1 to 79 printable Latin-1 characters (32..126, 161..255), no space at either end
// or beside another.
bool IsTextKeyword(const std::string& keyword);
// A tEXt text of printable Latin-1 characters.
bool IsTextValue(const std::string& text);

// Appends `v` as a PNG writes its numbers: four bytes, the most significant first.
void PutBigEndian32(std::vector<uint8_t>& out, uint32_t v);

// A stretch of a chunk's data; an empty one may have a null `data`.
struct ChunkPiece {
  const uint8_t* data;
  std::size_t size;
};

// Appends a chunk of `type` (four letters) whose data are the pieces one after the other, with its
// length and checksum (Crc32): the one writer of chunks, for the renderer's PNGs and for the text
// chunks put into another encoder's.
void PutPngChunk(std::vector<uint8_t>& out, const char* type,
                 std::initializer_list<ChunkPiece> pieces);

// Appends the tEXt chunk of `text`: its keyword, a NUL, its text. Requires IsTextKeyword(text.name)
// and IsTextValue(text.value).
void PutTextChunk(std::vector<uint8_t>& out, const SettingText& text);

// `png` with a tEXt chunk for each entry of `text`, in order, right after IHDR, where the renderer
// writes its settings, into `out`; every other chunk as it was, and nothing after IEND. Returns ""
// or the reason: that of WalkPngChunks, "no IHDR chunk first", "invalid text keyword" or "invalid
// text".
std::string InsertTextChunks(const uint8_t* png, std::size_t size,
                             const std::vector<SettingText>& text, std::vector<uint8_t>& out);

// The picture settings in the tEXt chunks of a PNG (WalkPngChunks, then ReadSettingsText), without
// decoding its image: where the desktop's ReadPngSettingsFromBytes also has the compression
// library check every row, this reads the chunks alone. Returns "" and fills `out`, or the reason.
std::string ReadPngChunkSettings(const uint8_t* bytes, std::size_t size, PictureRequest& out);
