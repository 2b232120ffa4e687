// The settings as text and back: every value comes back to the last bit, every fault has its
// reason.
#include "settings/settings_text.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "settings/png_settings.h"

namespace {

// Compares the stored bytes, not the values, so 0.0 and -0.0 count as different although == calls
// them equal. The round trip needs this because its cases put -0.0 in both x and the centre, and a
// lost sign would otherwise go unseen.
bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Each double has its own expectation, so a failure names the field that lost bits. The closing a
// == b is there for the rest of the request, such as the terms, size, marker and palette.
void ExpectSameBits(const PictureRequest& a, const PictureRequest& b) {
  EXPECT_TRUE(SameBits(a.settings.x.real(), b.settings.x.real()));
  EXPECT_TRUE(SameBits(a.settings.x.imag(), b.settings.x.imag()));
  EXPECT_TRUE(SameBits(a.settings.velocity.real(), b.settings.velocity.real()));
  EXPECT_TRUE(SameBits(a.settings.velocity.imag(), b.settings.velocity.imag()));
  EXPECT_TRUE(SameBits(a.settings.half_size, b.settings.half_size));
  EXPECT_TRUE(SameBits(a.settings.centre.real(), b.settings.centre.real()));
  EXPECT_TRUE(SameBits(a.settings.centre.imag(), b.settings.centre.imag()));
  EXPECT_TRUE(a == b);
}

// Works on its own copy, so `good` and the other sources stay whole and calls can be nested to
// drop several names. Every entry of that name goes; a name that is not there changes nothing.
std::vector<SettingText> Without(std::vector<SettingText> text, const std::string& name) {
  std::erase_if(text, [&](const SettingText& t) { return t.name == name; });
  return text;
}

// Replaces the value where it stands, so order and count stay the same. It never adds an entry:
// with a name the text lacks, the result equals the input, and a case built that way would test
// nothing.
std::vector<SettingText> With(std::vector<SettingText> text, const std::string& name,
                              const std::string& value) {
  for (SettingText& t : text) {
    if (t.name == name) t.value = value;
  }
  return text;
}

TEST(SettingsTextTest, StartSettingsInTheirOrder) {
  std::vector<SettingText> text = SettingsText(PictureRequest{});
  // SettingsText does not write the radius itself. It is added here as the last entry, which is
  // why the later expected texts in this test end at high.
  text.push_back(RadiusText(1e100));
  EXPECT_EQ(SettingsLines(text),
            "x=-1,0\nvelocity=0,0\nterms=50\nlevels=10\nbands=1\nborder=1\nreflect=1\n"
            "marker=0\nhalf-size=2\ncenter=0,0\nsize=400\npart=re\npalette=window\nlow=-2,-2\n"
            "high=2,2\nradius=1e+100\n");
  // The corners follow from centre and half-size: 0.25 - 0.5 = -0.25 and -1 - 0.5 = -1.5 for low,
  // 0.25 + 0.5 = 0.75 and -1 + 0.5 = -0.5 for high.
  const PictureRequest off{
      {.half_size = 0.5, .centre = {0.25, -1.0}, .part = Part::kArg}, 64, true, Palette::kCyclic};
  EXPECT_EQ(SettingsLines(SettingsText(off)),
            "x=-1,0\nvelocity=0,0\nterms=50\nlevels=10\nbands=1\nborder=1\nreflect=1\n"
            "marker=1\nhalf-size=0.5\ncenter=0.25,-1\nsize=64\npart=arg\npalette=cyclic\n"
            "low=-0.25,-1.5\nhigh=0.75,-0.5\n");
  // A wide picture reaches twice as far on its columns as on its rows, a tall one on its rows.
  const PictureRequest wide{{}, GridSize{800, 400}};
  // The half-size belongs to the shorter side. With 800x400 the rows reach 2 and the columns 2 *
  // 800 / 400 = 4, so low is -4,-2. A square picture writes its size as one number, others as WxH.
  EXPECT_EQ(SettingsLines(SettingsText(wide)),
            "x=-1,0\nvelocity=0,0\nterms=50\nlevels=10\nbands=1\nborder=1\nreflect=1\n"
            "marker=0\nhalf-size=2\ncenter=0,0\nsize=800x400\npart=re\npalette=window\n"
            "low=-4,-2\nhigh=4,2\n");
  // Here the columns keep the half-size 2 around the centre 1, giving -1 to 3, and the rows reach
  // 2 * 300 / 100 = 6 either way.
  const PictureRequest tall{{.centre = {1.0, 0.0}}, GridSize{100, 300}};
  EXPECT_EQ(SettingsLines(SettingsText(tall)),
            "x=-1,0\nvelocity=0,0\nterms=50\nlevels=10\nbands=1\nborder=1\nreflect=1\n"
            "marker=0\nhalf-size=2\ncenter=1,0\nsize=100x300\npart=re\npalette=window\n"
            "low=-1,-6\nhigh=3,6\n");
}

// Eight settings, two marker states and six pictures make 96 round trips, each written by
// SettingsText and read back by ReadSettingsText.
TEST(SettingsTextTest, EveryValueComesBackToTheLastBit) {
  // The smallest positive double, a subnormal. Reading or writing that flushes such values to zero
  // would lose it.
  const double tiny = std::numeric_limits<double>::denorm_min();
  // The values sit where text tends to lose something: 0.1 + 0.2 needs 17 digits to come back,
  // -0.0 needs its sign, and DBL_MAX must not overflow. The half-sizes DBL_MIN = 2^-1022 and
  // 2^1014 are the two ends of the range the reader accepts, and 2147483647 is the largest 32-bit
  // int for levels.
  const Settings cases[] = {
      {},
      {.x = {0.1 + 0.2, -0.0}, .velocity = {0.01, -3.469446951953614e-18}},
      {.x = {-0.0, 1e-300}, .velocity = {tiny, -tiny}, .M = 1, .levels = 2},
      {.x = {DBL_MAX, -DBL_MAX}, .M = MAX_TERMS, .levels = 2147483647, .half_size = DBL_MIN},
      {.x = {-0.69999999999999973, 0.29000000000000009},
       .bands = false,
       .border = false,
       .reflect = false,
       .half_size = std::ldexp(1.0, 1014)},
      {.x = {1.0 / 3.0, 2.0 / 3.0}, .half_size = 0.1},
      {.half_size = 1e-300, .centre = {-0.0, 1.0 / 3.0}},
      {.half_size = 1e300, .centre = {-DBL_MAX / 2, DBL_MAX / 2}},
  };
  // Sides 16 and 8192 are the ends of the accepted range, and the wide and tall sizes take the WxH
  // form. Every part and every palette named in the reader's messages occurs at least once.
  const struct {
    GridSize size;
    Part part;
    Palette palette;
  } pictures[] = {{400, Part::kRe, Palette::kWindow},
                  {GridSize{1000, 700}, Part::kRe, Palette::kWindow},
                  {GridSize{61, 283}, Part::kIm, Palette::kGrey},
                  {16, Part::kIm, Palette::kGrey},
                  {8192, Part::kAbs, Palette::kViridis},
                  {1000, Part::kArg, Palette::kCyclic}};
  for (const Settings& s : cases) {
    for (bool marker : {false, true}) {
      for (const auto& picture : pictures) {
        PictureRequest written{s, picture.size, marker, picture.palette};
        // The part lives in the settings rather than beside the size and palette, so it is set on
        // the copy after the request is built.
        written.settings.part = picture.part;
        std::vector<SettingText> text = SettingsText(written);
        text.push_back(RadiusText(1e100));
        PictureRequest read;
        // None of the cases has 7 terms, so a reader that forgot to store the terms would fail the
        // comparison instead of passing on a default.
        read.settings.M = 7;
        ASSERT_EQ(ReadSettingsText(text, read), "") << SettingsLines(text);
        ExpectSameBits(read, written);
      }
    }
  }
}

TEST(SettingsTextTest, OrderDoesNotMatterAndOtherChunksAreSkipped) {
  const PictureRequest written{
      {.x = {0.5, -0.25}, .M = 7, .bands = false, .part = Part::kIm}, 32, true};
  // Foreign entries go at both ends of the reversed text, so the reader can rely neither on
  // position nor on its own names coming first. The Comment's value looks like a settings line,
  // but only an entry's name counts: x must stay 0.5,-0.25.
  std::vector<SettingText> text = SettingsText(written);
  std::reverse(text.begin(), text.end());
  text.insert(text.begin(), {"Software", "another program"});
  text.push_back({"Comment", "x=1,1"});
  PictureRequest read;
  ASSERT_EQ(ReadSettingsText(text, read), "");
  EXPECT_TRUE(read == written);
  // low, high and the radius are for the reader: they may be missing.
  text = Without(Without(SettingsText(written), "low"), "high");
  ASSERT_EQ(ReadSettingsText(text, read), "");
  EXPECT_TRUE(read == written);
  // Pictures of earlier builds have no palette: theirs is the window's.
  PictureRequest viridis = written;
  viridis.palette = Palette::kViridis;
  // Grey is neither the palette written nor the one expected, so the final comparison holds only
  // if the reader sets the window's palette itself when the entry is missing.
  read.palette = Palette::kGrey;
  ASSERT_EQ(ReadSettingsText(Without(SettingsText(viridis), "palette"), read), "");
  EXPECT_TRUE(read == written);
}

TEST(SettingsTextTest, EachFaultHasItsReasonAndLeavesTheSettings) {
  const std::vector<SettingText> good = SettingsText(PictureRequest{});
  // The second terms entry repeats the value already there, so it is the repetition that is
  // refused, not a contradiction between two values.
  std::vector<SettingText> twice = good;
  twice.push_back({"terms", "50"});
  // Reasons are compared whole, wording included. Some limits need a sum: 1e306 is above 2^1014,
  // about 1.8e305, and the largest double plus 1e300 overflows although centre and half-size each
  // pass alone. The radius case holds only x besides the bad radius, yet expects the radius to be
  // named, so a bad value is reported ahead of missing settings.
  const struct {
    std::vector<SettingText> text;
    std::string reason;
  } cases[] = {
      {{}, "no settings of series-render in it"},
      {{{"Software", "x"}}, "no settings of series-render in it"},
      {Without(good, "x"), "setting x is missing"},
      {Without(good, "velocity"), "setting velocity is missing"},
      {Without(good, "marker"), "setting marker is missing"},
      {Without(good, "half-size"), "setting half-size is missing"},
      {Without(good, "center"), "setting center is missing"},
      {Without(good, "size"), "setting size is missing"},
      {Without(good, "part"), "setting part is missing"},
      {twice, "setting terms appears twice"},
      {[&] {
         // The palette may be missing, as older pictures lack it, but being optional does not let
         // it appear twice.
         std::vector<SettingText> two = good;
         two.push_back({"palette", "window"});
         return two;
       }(),
       "setting palette appears twice"},
      {With(good, "palette", "Window"),
       "setting palette: cannot use 'Window': expected window, cyclic, viridis or grey"},
      {With(good, "palette", ""),
       "setting palette: cannot use '': expected window, cyclic, viridis or grey"},
      {With(good, "x", "1"), "setting x: cannot use '1': expected RE,IM, two finite numbers"},
      {With(good, "x", "nan,0"),
       "setting x: cannot use 'nan,0': expected RE,IM, two finite numbers"},
      {With(good, "x", "inf,0"),
       "setting x: cannot use 'inf,0': expected RE,IM, two finite numbers"},
      {With(good, "x", " 1,0"), "setting x: cannot use ' 1,0': expected RE,IM, two finite numbers"},
      {With(good, "x", "1,0 "), "setting x: cannot use '1,0 ': expected RE,IM, two finite numbers"},
      {With(good, "velocity", "1,2,3"),
       "setting velocity: cannot use '1,2,3': expected RE,IM, two finite numbers"},
      {With(good, "terms", "0"),
       "setting terms: cannot use '0': expected a whole number from 1 to 29999"},
      {With(good, "terms", "30000"),
       "setting terms: cannot use '30000': expected a whole number from 1 to 29999"},
      {With(good, "terms", "5.0"),
       "setting terms: cannot use '5.0': expected a whole number from 1 to 29999"},
      {With(good, "levels", "1"),
       "setting levels: cannot use '1': expected a whole number of at least 2"},
      {With(good, "levels", "99999999999"),
       "setting levels: cannot use '99999999999': expected a whole number of at least 2"},
      {With(good, "bands", "yes"), "setting bands: cannot use 'yes': expected 1 or 0"},
      {With(good, "border", "01"), "setting border: cannot use '01': expected 1 or 0"},
      {With(good, "reflect", ""), "setting reflect: cannot use '': expected 1 or 0"},
      {With(good, "marker", "2"), "setting marker: cannot use '2': expected 1 or 0"},
      {With(good, "half-size", "0"),
       "setting half-size: cannot use '0': expected a number from 2^-1022 to 2^1014"},
      {With(good, "half-size", "1e306"),
       "setting half-size: cannot use '1e306': expected a number from 2^-1022 to 2^1014"},
      {With(good, "center", "0"),
       "setting center: cannot use '0': expected RE,IM, two finite numbers"},
      {With(good, "size", "15"),
       "setting size: cannot use '15': expected N or WxH, each side a whole number from 16 to "
       "8192"},
      {With(good, "size", "8193"),
       "setting size: cannot use '8193': expected N or WxH, each side a whole number from 16 to "
       "8192"},
      {With(good, "part", "Re"), "setting part: cannot use 'Re': expected re, im, abs or arg"},
      {With(good, "part", "phase"),
       "setting part: cannot use 'phase': expected re, im, abs or arg"},
      {With(With(good, "center", "1.7976931348623157e308,0"), "half-size", "1e300"),
       "settings center and half-size: the square's edges, centre +- half-size, must be finite"},
      {With(good, "low", "-2"), "setting low: cannot use '-2': expected RE,IM, two finite numbers"},
      {With(good, "high", "2,x"),
       "setting high: cannot use '2,x': expected RE,IM, two finite numbers"},
      {{good[0], {"radius", "big"}}, "setting radius: cannot use 'big': expected a finite number"},
      // A chunk's value may hold a NUL, which must not end the reading early; control bytes are
      // shown escaped, and a long value by its first bytes and its length.
      {With(good, "x", std::string("-1,0\0junk", 9)),
       "setting x: cannot use '-1,0\\x00junk': expected RE,IM, two finite numbers"},
      {With(good, "terms", std::string("50\0x", 4)),
       "setting terms: cannot use '50\\x00x': expected a whole number from 1 to 29999"},
      {With(good, "levels", std::string("3\0", 2)),
       "setting levels: cannot use '3\\x00': expected a whole number of at least 2"},
      {With(good, "half-size", std::string("2\0", 2)),
       "setting half-size: cannot use '2\\x00': expected a number from 2^-1022 to 2^1014"},
      {With(good, "size", std::string("400\0", 4)),
       "setting size: cannot use '400\\x00': expected N or WxH, each side a whole number from 16 "
       "to 8192"},
      {With(good, "part", std::string("re\0", 3)),
       "setting part: cannot use 're\\x00': expected re, im, abs or arg"},
      {With(good, "bands", std::string("1\0", 2)),
       "setting bands: cannot use '1\\x00': expected 1 or 0"},
      {With(good, "x", "1,0\x1b[2J"),
       "setting x: cannot use '1,0\\x1b[2J': expected RE,IM, two finite numbers"},
      {With(good, "terms", std::string(60 << 20, '1')),
       "setting terms: cannot use '" + std::string(64, '1') +
           "...' (62914560 bytes): expected a whole number from 1 to 29999"},
  };
  for (const auto& c : cases) {
    // Differs from the start settings in terms, part, size and marker. A reader that stored values
    // as it went would show up here: with a bad size, for example, the good terms=50 must not have
    // replaced the 7.
    const PictureRequest before{{.M = 7, .part = Part::kAbs}, 32, true};
    PictureRequest read = before;
    // GoogleTest evaluates the streamed message only on failure, so the case with a value of 60 <<
    // 20 = 62914560 bytes is not printed when it passes.
    EXPECT_EQ(ReadSettingsText(c.text, read), c.reason) << SettingsLines(c.text);
    EXPECT_TRUE(read == before);
  }
}

// Every beginning of a signature, each in a buffer of its own size, so that the sanitizers see a
// reading past its end.
TEST(PngSettingsTest, EveryBeginningOfASignatureIsCutShort) {
  const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // The last round passes all eight bytes: a complete signature with no chunk after it still
  // counts as cut short.
  for (std::size_t size = 1; size <= sizeof signature; ++size) {
    const std::vector<uint8_t> bytes(signature, signature + size);
    PictureRequest read;
    EXPECT_EQ(ReadPngSettingsFromBytes(bytes.data(), bytes.size(), read), "a PNG cut short")
        << size;
  }
  // Also shorter than a signature, but its fourth byte is wrong. The bytes present are judged
  // before the length, so this is no PNG rather than a short one.
  const std::vector<uint8_t> other = {0x89, 'P', 'N', 'x'};
  PictureRequest read;
  EXPECT_EQ(ReadPngSettingsFromBytes(other.data(), other.size(), read), "not a PNG");
}

// A PNG of `chunks` (type and data), each with its checksum, so that what the walk over the
// chunks lets through reaches libspng.
std::vector<uint8_t> Png(const std::vector<std::pair<std::string, std::string>>& chunks) {
  // With no chunks the result is just these eight bytes, which the test below uses as the start of
  // a file it continues by hand.
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // PNG stores its integers with the highest byte first, hence the shifts 24, 16, 8, 0; the cast
  // keeps the low byte of each. A length of 13 becomes 00 00 00 0d.
  const auto put32 = [&png](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<uint8_t>(v >> shift));
  };
  for (const auto& [type, data] : chunks) {
    // The length counts the data alone, while the checksum below covers type and data but not the
    // length. Mixing these up would make each chunk fail its check before the damage under test is
    // reached.
    put32(static_cast<uint32_t>(data.size()));
    const std::string body = type + data;
    png.insert(png.end(), body.begin(), body.end());
    put32(static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
  }
  return png;
}

// IHDR's data: `width` x `height`, 8-bit grey unless `depth` says otherwise.
std::string Header(uint32_t width, uint32_t height, char depth = 8) {
  std::string data;
  for (const uint32_t v : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) data += static_cast<char>(v >> shift);
  }
  // Width and height take eight bytes and these five complete the 13 of an IHDR: depth, then zeros
  // for grey, the standard compression and filter methods, and no interlacing. The braces build
  // the string from single chars, so the zeros are kept as bytes.
  return data + std::string{depth, 0, 0, 0, 0};
}

// The rows of a `width` x 1 grey picture, each byte 0, compressed.
std::string Rows(uint32_t width) {
  // One byte more than the width, because each PNG row starts with its filter type; 0 means
  // unfiltered.
  const std::string raw(width + 1, '\0');
  std::vector<Bytef> packed(compressBound(static_cast<uLong>(raw.size())));
  // Goes into compress as the room available and comes back as the bytes used, so only that many
  // are returned and not the whole buffer.
  uLongf size = static_cast<uLongf>(packed.size());
  compress(packed.data(), &size, reinterpret_cast<const Bytef*>(raw.data()),
           static_cast<uLong>(raw.size()));
  return std::string(reinterpret_cast<const char*>(packed.data()), size);
}

// Files whose every chunk is whole and checked, yet which libspng refuses: the reason names the
// damage in libspng's words. A whole picture without text reads as one without settings.
TEST(PngSettingsTest, WhatLibspngRefusesIsNamed) {
  // An empty reason means the read succeeds. Each other case breaks one thing in an otherwise
  // well-formed file; in "too few rows" the header asks for two rows of 1 + 2 bytes, six in all,
  // while Rows(2) supplies three.
  const struct {
    const char* what;
    std::vector<uint8_t> png;
    std::string reason;
  } cases[] = {
      {"a picture with no text", Png({{"IHDR", Header(2, 1)}, {"IDAT", Rows(2)}, {"IEND", ""}}),
       ""},
      {"no width", Png({{"IHDR", Header(0, 1)}, {"IDAT", Rows(2)}, {"IEND", ""}}),
       "a damaged PNG: invalid image width"},
      {"wider than read",
       Png({{"IHDR", Header(kMostPngSide + 1, 1)}, {"IDAT", Rows(2)}, {"IEND", ""}}),
       "a damaged PNG: image width exceeds user limit"},
      {"a bit depth of 3", Png({{"IHDR", Header(2, 1, 3)}, {"IDAT", Rows(2)}, {"IEND", ""}}),
       "a damaged PNG: invalid bit depth"},
      {"no image data", Png({{"IHDR", Header(2, 1)}, {"IEND", ""}}),
       "a damaged PNG: invalid chunk position"},
      {"image data not compressed", Png({{"IHDR", Header(2, 1)}, {"IDAT", "rows"}, {"IEND", ""}}),
       "a damaged PNG: IDAT stream error"},
      // libspng's end of the file, where it looks for the header and finds the end chunk.
      {"the end chunk alone", Png({{"IEND", ""}}), "a PNG cut short"},
      {"too few rows", Png({{"IHDR", Header(2, 2)}, {"IDAT", Rows(2)}, {"IEND", ""}}),
       "a damaged PNG: IDAT stream too short"},
  };
  // A length past the format's bound is named before it is weighed against the file's end.
  std::vector<uint8_t> claims = Png({});
  // The length bytes 80 00 00 00 read as 2^31 = 2147483648, one above the largest length PNG
  // allows. The chunk starts right after the signature, hence byte 8 in the message.
  claims.insert(claims.end(), {0x80, 0, 0, 0, 't', 'E', 'X', 't', 0, 0, 0, 0});
  std::vector<SettingText> text;
  EXPECT_EQ(ReadPngText(claims.data(), claims.size(), text),
            "a damaged PNG: the chunk at byte 8 claims 2147483648 bytes");
  for (const auto& c : cases) {
    // An entry left from before shows what the read does to its output: success without text must
    // clear it, leaving 0 entries, and a refusal must leave it alone, leaving 1.
    text = {{"stale", "1"}};
    EXPECT_EQ(ReadPngText(c.png.data(), c.png.size(), text), c.reason) << c.what;
    EXPECT_EQ(text.size(), c.reason.empty() ? 0u : 1u) << c.what;
  }
}

}  // namespace
