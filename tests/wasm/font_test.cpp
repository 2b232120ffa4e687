// The browser build's font check, in the toolchain's in-memory file system under Node.js: only
// a regular, readable file that begins like a TrueType or OpenType font reaches TTF_OpenFont.
#include "display/font.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

std::string Write(const std::string& name, const std::string& bytes) {
  const std::string path = "/tmp/" + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  EXPECT_NE(file, nullptr) << path;
  if (file == nullptr) return path;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return path;
}

TEST(WebFontTest, OpensFilesThatBeginLikeAFont) {
  const std::string padding(200, 'x');
  const struct {
    const char* name;
    std::string bytes;
  } fonts[] = {
      {"truetype.ttf", std::string("\x00\x01\x00\x00", 4) + padding},
      {"apple.ttf", "true" + padding},
      {"cff.otf", "OTTO" + padding},
      {"collection.ttc", "ttcf" + padding},
      {"signature-only.ttf", std::string("\x00\x01\x00\x00", 4)},
  };
  for (const auto& font : fonts) {
    EXPECT_NE(OpenFont(Write(font.name, font.bytes).c_str(), 14), nullptr) << font.name;
  }
  // The font the page preloads, embedded here at the same place.
  EXPECT_NE(OpenFont("/DejaVuSans.ttf", 14), nullptr);
  ASSERT_EQ(symlink("/DejaVuSans.ttf", "/tmp/link.ttf"), 0);
  EXPECT_NE(OpenFont("/tmp/link.ttf", 14), nullptr) << "a link to the font";
}

TEST(WebFontTest, RefusesWhatIsNoFont) {
  ASSERT_EQ(mkdir("/tmp/folder.ttf", 0755), 0);
  ASSERT_EQ(symlink("/tmp/nowhere.ttf", "/tmp/dangling.ttf"), 0);
  const std::string refused[] = {
      "/tmp/missing.ttf",
      "/tmp/folder.ttf",
      "/tmp/dangling.ttf",
      Write("empty.ttf", ""),
      Write("short.ttf", std::string("\x00\x01\x00", 3)),
      Write("text.ttf", "not a font at all"),
      Write("png.ttf", "\x89PNG\r\n\x1a\n" + std::string(100, '\0')),
      Write("shifted.ttf", std::string("\x00\x00\x01\x00\x00", 5)),
  };
  for (const std::string& path : refused) EXPECT_EQ(OpenFont(path.c_str(), 14), nullptr) << path;
}

}  // namespace
