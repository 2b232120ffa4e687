// A PNG's chunks walked without a compression library: the checksum against zlib's, every fault
// with the renderer's words, text chunks put into another encoder's PNG and read back by libspng
// and by the settings' reader.
#include "settings/png_chunks.h"

#include <gtest/gtest.h>
#include <spng.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "output/png_file.h"
#include "settings/png_settings.h"
#include "settings/values.h"

namespace {

// One byte for each character and no terminating NUL, so "123456789" gives nine bytes.
std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// A small picture of made-up pixels, as the renderer encodes it.
std::vector<uint8_t> EncodedPicture(const std::vector<SettingText>& text, int side = 16) {
  const auto cells = static_cast<std::size_t>(side);
  std::vector<uint8_t> rgb(cells * cells * 3);
  // The cast keeps the value modulo 256. The i / 7 term stops the pattern repeating every 256
  // bytes: byte 0 is 0, while byte 256 is 36.
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 37 + i / 7);
  std::vector<uint8_t> png;
  // EXPECT rather than ASSERT, because a fatal gtest assertion can only stand in a function that
  // returns void. An empty string means success here.
  EXPECT_EQ(EncodePng(rgb.data(), side, side, text, png), "");
  return png;
}

// The radius goes last and is the same number whatever the request's M, so a picture with M = 400
// carries it too and is still expected to read back without complaint.
std::vector<SettingText> PictureText(const PictureRequest& request) {
  std::vector<SettingText> text = SettingsText(request);
  text.push_back(RadiusText(1.0458710345347655));
  return text;
}

uint32_t ReadU32(const std::vector<uint8_t>& b, std::size_t at) {
  // PNG stores its numbers with the high byte first. Each byte is widened to uint32_t before the
  // shift, since a byte of 0x80 or more shifted by 24 would not fit the int it otherwise promotes
  // to.
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) |
         uint32_t{b[at + 3]};
}

// Overwrites four existing bytes, high byte first: k = 0 takes the shift of 24 and k = 3 the shift
// of 0. The vector must already reach at + 4.
void WriteU32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
  for (std::size_t k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>(v >> (24 - 8 * k));
}

// The chunk of `type` (and, for tEXt, of `keyword`) in a walked PNG.
PngChunk Find(const std::vector<uint8_t>& png, const char* type, const std::string& keyword = "") {
  std::vector<PngChunk> chunks;
  EXPECT_EQ(WalkPngChunks(png.data(), png.size(), chunks), "");
  for (const PngChunk& c : chunks) {
    if (!c.Is(type)) continue;
    const std::string data(png.begin() + static_cast<std::ptrdiff_t>(c.body()),
                           png.begin() + static_cast<std::ptrdiff_t>(c.body() + c.length));
    // The keyword is compared together with the NUL that ends it in a tEXt chunk, so looking for
    // "x" cannot stop at a longer name that begins with x. With no keyword, the first chunk of the
    // type is returned.
    if (keyword.empty() || data.compare(0, keyword.size() + 1, keyword + '\0') == 0) return c;
  }
  ADD_FAILURE() << "no " << type << " " << keyword;
  return {};
}

// `png` with the chunk's data byte `offset` replaced and its checksum made right again.
std::vector<uint8_t> Rewritten(std::vector<uint8_t> png, const PngChunk& c, std::size_t offset,
                               uint8_t byte) {
  png[c.body() + offset] = byte;
  // A PNG checksum covers the type and the data but not the length, hence the start at c.at + 4
  // and the length + 4 bytes. It is stored directly behind the data. The vector came in by value,
  // so the caller's picture stays as it was.
  WriteU32(png, c.body() + c.length, Crc32(png.data() + c.at + 4, c.length + 4));
  return png;
}

// The text chunks as libspng reads them, after decoding every row.
std::vector<SettingText> SpngText(const std::vector<uint8_t>& png) {
  std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(0), spng_ctx_free);
  EXPECT_EQ(spng_set_png_buffer(ctx.get(), png.data(), png.size()), 0);
  std::size_t size = 0;
  EXPECT_EQ(spng_decoded_image_size(ctx.get(), SPNG_FMT_RGB8, &size), 0);
  std::vector<uint8_t> rgb(size);
  EXPECT_EQ(spng_decode_image(ctx.get(), rgb.data(), size, SPNG_FMT_RGB8, 0), 0);
  uint32_t count = 0;
  // The first call, with no array, only asks for the count; the second fills an array of that
  // size.
  EXPECT_EQ(spng_get_text(ctx.get(), nullptr, &count), 0);
  std::vector<spng_text> chunks(count);
  EXPECT_EQ(spng_get_text(ctx.get(), chunks.data(), &count), 0);
  std::vector<SettingText> text;
  // The strings are copied because libspng's text belongs to the context, which is freed on
  // return. Taking the length from the chunk would keep a NUL inside the text visible to the
  // comparison.
  for (const spng_text& c : chunks) text.push_back({c.keyword, std::string(c.text, c.length)});
  return text;
}

TEST(PngChunksTest, TheChecksumIsZlibsInOnePieceAndInMany) {
  EXPECT_EQ(Crc32(nullptr, 0), 0u);
  const std::vector<uint8_t> check = Bytes("123456789");
  EXPECT_EQ(Crc32(check.data(), check.size()), 0xcbf43926u);  // the standard's check value
  // A fixed seed makes the same bytes on each run, so a failing size can be reproduced.
  std::mt19937 random(18);
  for (const std::size_t size : {1u, 2u, 3u, 4u, 7u, 8u, 255u, 256u, 257u, 4096u, 100003u}) {
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    const auto expected = static_cast<uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(size)));
    EXPECT_EQ(Crc32(bytes.data(), size), expected) << size;
    // The third argument of Crc32 carries on from an earlier sum, as zlib's crc32 does with its
    // first. For sizes 1 and 2 the cut is 0, which also tests continuing from the sum of nothing;
    // for 100003 it is 33334.
    const std::size_t cut = size / 3;
    EXPECT_EQ(Crc32(bytes.data() + cut, size - cut, Crc32(bytes.data(), cut)), expected) << size;
    // Every bit of the input reaches the sum.
    bytes[size / 2] ^= 0x10;
    // A CRC-32 differs for any single flipped bit, so this inequality cannot fail by chance.
    EXPECT_NE(Crc32(bytes.data(), size), expected) << size;
  }
}

TEST(PngChunksTest, TheRenderersPictureWalksIntoItsChunksAndText) {
  const std::vector<SettingText> text = PictureText({{.M = 7, .part = Part::kAbs}, 16, true});
  const std::vector<uint8_t> png = EncodedPicture(text);
  std::vector<PngChunk> chunks;
  ASSERT_EQ(WalkPngChunks(png.data(), png.size(), chunks), "");
  // The types are joined into one string so that their order and number are checked at once: the
  // header, one tEXt for each setting, a single IDAT and the end.
  std::string types;
  for (const PngChunk& c : chunks) types += std::string(c.type, 4) + " ";
  std::string expected = "IHDR ";
  for (std::size_t k = 0; k < text.size(); ++k) expected += "tEXt ";
  EXPECT_EQ(types, expected + "IDAT IEND ");
  // The first chunk starts right behind the 8 signature bytes, and the last one ends with the
  // file.
  EXPECT_EQ(chunks.front().at, 8u);
  EXPECT_EQ(chunks.back().end(), png.size());
  EXPECT_EQ(PngTextChunks(png.data(), chunks), text);
  // What follows IEND is not read.
  std::vector<uint8_t> longer = png;
  longer.insert(longer.end(), {'m', 'o', 'r', 'e'});
  ASSERT_EQ(WalkPngChunks(longer.data(), longer.size(), chunks), "");
  EXPECT_EQ(chunks.back().end(), png.size());
}

// Every fault with the words of the renderer's --from, each also given by the desktop's reader,
// which decodes the image besides.
TEST(PngChunksTest, EveryFaultHasTheRenderersReason) {
  // The faults below are each made in a copy of this picture, at offsets found in it. The copies
  // keep its size, so the offsets stay right.
  const std::vector<uint8_t> good = EncodedPicture(PictureText({}));
  const PngChunk terms = Find(good, "tEXt", "terms");
  const PngChunk x = Find(good, "tEXt", "x");
  const PngChunk idat = Find(good, "IDAT");

  std::vector<uint8_t> bad_sum = good;
  // The checksum's last byte is its lowest, so the stored value becomes sum ^ 1 while the contents
  // still give sum. The expected reason names both.
  bad_sum[terms.body() + terms.length + 3] ^= 1;
  const uint32_t sum = ReadU32(good, terms.body() + terms.length);
  auto hex = [](uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", v);
    return std::string(text);
  };
  std::vector<uint8_t> bad_data = good;
  // Here the contents change and the stored checksum stays, the reverse of the case above, so the
  // expected message computes the new sum from the altered bytes.
  bad_data[idat.body() + 3] ^= 0x40;
  std::vector<uint8_t> huge = good;
  // 0x80000000 is 2147483648, one more than the largest chunk length PNG allows. The claim has to
  // be refused for itself, before the file is found too short to hold it.
  WriteU32(huge, x.at, 0x80000000u);
  // The data is "x", a NUL and "-1,0", so offset 3 is the digit 1. The checksum is made right
  // again, otherwise it would be reported in place of the NUL.
  std::vector<uint8_t> nul = Rewritten(good, x, 3, 0);
  std::vector<uint8_t> bad_signature = good;
  bad_signature[1] = 'p';
  std::vector<uint8_t> bad_type = good;
  // The type is under the checksum too, so a changed letter shows up as a wrong sum, and the
  // message quotes the type as it stands in the file.
  bad_type[idat.at + 4] = 'i';

  const struct {
    const char* what;
    std::vector<uint8_t> png;
    std::string reason;
  } cases[] = {
      {"empty", {}, "an empty file, not a PNG"},
      {"text", Bytes("hello, world"), "not a PNG"},
      {"a changed signature", bad_signature, "not a PNG"},
      {"the signature alone", std::vector<uint8_t>(good.begin(), good.begin() + 8),
       "a PNG cut short"},
      {"a checksum", bad_sum,
       "a damaged PNG: the 'tEXt' 'terms' chunk at byte " + std::to_string(terms.at) +
           " has the checksum " + hex(sum ^ 1) + " where its contents give " + hex(sum)},
      {"the image data", bad_data,
       "a damaged PNG: the 'IDAT' chunk at byte " + std::to_string(idat.at) + " has the checksum " +
           hex(ReadU32(good, idat.body() + idat.length)) + " where its contents give " +
           hex(Crc32(bad_data.data() + idat.at + 4, idat.length + 4))},
      {"a type", bad_type,
       "a damaged PNG: the 'iDAT' chunk at byte " + std::to_string(idat.at) + " has the checksum " +
           hex(ReadU32(good, idat.body() + idat.length)) + " where its contents give " +
           hex(Crc32(bad_type.data() + idat.at + 4, idat.length + 4))},
      {"a length beyond the format's", huge,
       "a damaged PNG: the chunk at byte " + std::to_string(x.at) + " claims 2147483648 bytes"},
      {"a NUL in a text", nul,
       "a damaged PNG: the 'tEXt' 'x' chunk at byte " + std::to_string(x.at) +
           " holds a NUL in its text '-\\x00,0'"},
  };
  // The same words are demanded of the bare walk, the reader that uses chunks alone and the reader
  // that decodes, each starting from a fresh result.
  for (const auto& c : cases) {
    std::vector<PngChunk> chunks;
    EXPECT_EQ(WalkPngChunks(c.png.data(), c.png.size(), chunks), c.reason) << c.what;
    PictureRequest chunk_read;
    EXPECT_EQ(ReadPngChunkSettings(c.png.data(), c.png.size(), chunk_read), c.reason) << c.what;
    PictureRequest decoded;
    EXPECT_EQ(ReadPngSettingsFromBytes(c.png.data(), c.png.size(), decoded), c.reason) << c.what;
  }
}

// Cut anywhere before IEND's last byte, each cut in a buffer of its own size so that the
// sanitizers see a reading past its end.
TEST(PngChunksTest, EveryCutBeforeTheEndIsCutShort) {
  const std::vector<uint8_t> good = EncodedPicture(PictureText({}));
  // Starts at 1 because an empty file has a reason of its own. Cuts inside the signature count as
  // well: 5 bytes that match its beginning are a PNG cut short, not something else.
  for (std::size_t size = 1; size < good.size(); ++size) {
    const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
    std::vector<PngChunk> chunks;
    ASSERT_EQ(WalkPngChunks(cut.data(), cut.size(), chunks), "a PNG cut short") << size;
  }
}

// Another encoder's picture (here the renderer's without its text) with the settings put in
// becomes the renderer's own picture of them, byte for byte, which libspng decodes with the same
// text and the settings' reader reads back.
TEST(PngChunksTest, InsertedSettingsAreTheRenderersChunks) {
  const PictureRequest requests[] = {
      {},
      {{.x = {-0.5, 0.5},
        .velocity = {0.006, -0.0},
        .M = 400,
        .levels = 3,
        .border = false,
        .half_size = 0.3,
        .centre = {0.62, -0.78},
        .part = Part::kArg},
       16,
       true},
  };
  for (const PictureRequest& request : requests) {
    const std::vector<SettingText> text = PictureText(request);
    const std::vector<uint8_t> bare = EncodedPicture({});
    std::vector<uint8_t> with;
    ASSERT_EQ(InsertTextChunks(bare.data(), bare.size(), text, with), "");
    // Equality to the byte holds only if the new chunks go where the encoder puts them, between
    // IHDR and IDAT, in the order given and with the same checksums.
    EXPECT_EQ(with, EncodedPicture(text));
    EXPECT_EQ(SpngText(with), text);
    PictureRequest read;
    ASSERT_EQ(ReadPngSettingsFromBytes(with.data(), with.size(), read), "");
    EXPECT_TRUE(read == request);
    PictureRequest chunk_read;
    ASSERT_EQ(ReadPngChunkSettings(with.data(), with.size(), chunk_read), "");
    EXPECT_TRUE(chunk_read == request);
  }
}

TEST(PngChunksTest, InsertionRefusesWhatCannotBeAChunkAndADamagedPicture) {
  const std::vector<uint8_t> bare = EncodedPicture({});
  std::vector<uint8_t> damaged = bare;
  damaged[20] ^= 1;
  const struct {
    std::vector<uint8_t> png;
    std::vector<SettingText> text;
    std::string reason;
  } cases[] = {
      {bare, {{"", "1"}}, "invalid text keyword"},
      {bare, {{"two  spaces", "1"}}, "invalid text keyword"},
      {bare, {{std::string(80, 'k'), "1"}}, "invalid text keyword"},
      {bare, {{"x", "a\nb"}}, "invalid text"},
      {bare, {{"x", std::string("1\0", 2)}}, "invalid text"},
      {std::vector<uint8_t>(bare.begin(), bare.end() - 1), {{"x", "1"}}, "a PNG cut short"},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> out;
    EXPECT_EQ(InsertTextChunks(c.png.data(), c.png.size(), c.text, out), c.reason);
  }
  std::vector<uint8_t> out;
  EXPECT_EQ(InsertTextChunks(damaged.data(), damaged.size(), {{"x", "1"}}, out)
                .rfind("a damaged PNG: the 'IHDR' chunk at byte 8 has the checksum ", 0),
            0u);
  // A first chunk that is not the header, checksum and all.
  std::vector<uint8_t> headless(bare.begin(), bare.begin() + 8);
  PutPngChunk(headless, "tIME", {{bare.data() + 16, 7}});
  headless.insert(headless.end(), bare.begin() + 8, bare.end());
  EXPECT_EQ(InsertTextChunks(headless.data(), headless.size(), {{"x", "1"}}, out),
            "no IHDR chunk first");
}

// The page reads a picture by its chunks alone; wherever the chunks decide, it says what the
// desktop's reader says.
TEST(PngChunksTest, ChunkSettingsAreTheDesktopReadersOnEveryChunkFault) {
  const std::vector<uint8_t> good = EncodedPicture(PictureText({}));
  // The chunk's data is "terms", a NUL and the value. Offset 6 is therefore the value's first
  // digit, and offset 0 the first letter of the name.
  const PngChunk terms = Find(good, "tEXt", "terms");
  const struct {
    const char* what;
    std::vector<uint8_t> png;
  } cases[] = {
      {"good", good},
      {"no settings", EncodedPicture({})},
      {"a value out of bounds", Rewritten(good, terms, 6, '0')},  // terms=00
      {"a name changed", Rewritten(good, terms, 0, 'T')},         // 'Terms': terms missing
      {"a setting twice", EncodedPicture({{"levels", "3"}, {"levels", "4"}, {"x", "1,0"}})},
      {"other programs' text", EncodedPicture({{"Software", "another"}, {"Comment", ""}})},
  };
  for (const auto& c : cases) {
    PictureRequest chunk_read;
    PictureRequest decoded;
    const std::string reason = ReadPngChunkSettings(c.png.data(), c.png.size(), chunk_read);
    EXPECT_EQ(reason, ReadPngSettingsFromBytes(c.png.data(), c.png.size(), decoded)) << c.what;
    // Compared after a refusal as well: the two readers must agree on what they leave in the
    // request, not just on the reason.
    EXPECT_TRUE(chunk_read == decoded) << c.what;
    // Two readers that both wrongly accepted a picture would agree with each other, so the faulty
    // ones must also give some reason. The std::string makes this compare characters instead of
    // pointers.
    if (std::string(c.what) != "good") {
      EXPECT_NE(reason, "") << c.what;
    }
  }
  PictureRequest read;
  const std::vector<uint8_t> none = EncodedPicture({});
  // The loop above only compares the readers with each other; this pins the actual words.
  EXPECT_EQ(ReadPngChunkSettings(none.data(), none.size(), read),
            "no settings of series-render in it");
  EXPECT_EQ(FromComplaint("view 1.png", "not a PNG"), "cannot use --from 'view 1.png': not a PNG");
}

// The chunks' limits are the page's and the desktop's alike: within them both read the settings,
// one past either both refuse with the limit it passed, not as damage.
TEST(PngChunksTest, BothReadersTakeTheSameFilesWithinTheChunksLimits) {
  const std::vector<SettingText> settings = PictureText({});
  std::vector<SettingText> most = settings;
  while (most.size() < kMostPngAncillaryChunks) most.push_back({"Comment", "padding"});
  std::vector<SettingText> one_more = most;
  one_more.push_back({"Comment", "one more"});
  // The largest chunk: keyword, NUL and text, kMostPngChunkBytes in all.
  std::vector<SettingText> largest = settings;
  largest.push_back({"Comment", std::string(kMostPngChunkBytes - 8, 'a')});
  std::vector<SettingText> too_large = settings;
  too_large.push_back({"Comment", std::string(kMostPngChunkBytes - 7, 'a')});
  const std::vector<uint8_t> within = EncodedPicture(largest);
  // The chunks before it are the same in both pictures.
  const std::size_t at = Find(within, "tEXt", "Comment").at;
  const struct {
    const char* what;
    std::vector<uint8_t> png;
    std::string reason;
  } cases[] = {
      {"the most ancillary chunks", EncodedPicture(most), ""},
      {"one chunk more", EncodedPicture(one_more),
       "more than 1000 ancillary chunks (text and the like)"},
      {"the largest chunk", within, ""},
      {"a byte more", EncodedPicture(too_large),
       "the 'tEXt' 'Comment' chunk at byte " + std::to_string(at) +
           " holds 67108865 bytes, more than the 67108864 a chunk may hold"},
  };
  for (const auto& c : cases) {
    PictureRequest chunk_read;
    PictureRequest decoded;
    EXPECT_EQ(ReadPngChunkSettings(c.png.data(), c.png.size(), chunk_read), c.reason) << c.what;
    EXPECT_EQ(ReadPngSettingsFromBytes(c.png.data(), c.png.size(), decoded), c.reason) << c.what;
    if (c.reason.empty()) {
      EXPECT_TRUE(chunk_read == PictureRequest{} && decoded == PictureRequest{}) << c.what;
    }
  }
}

}  // namespace
