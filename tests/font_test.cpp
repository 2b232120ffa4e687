// Opening the font: only a regular file is read, and a refusal leaves no descriptor behind.
#include "display/font.h"

#include <SDL_ttf.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#ifndef SERIES_TEST_FONT
#error "SERIES_TEST_FONT must name the font file"
#endif

namespace {

namespace fs = std::filesystem;

// The process's open descriptors, without the one that lists them.
std::set<int> OpenDescriptors() {
  std::set<int> open;
  // Each entry in /proc/self/fd is named after an open descriptor's number. The listing itself
  // holds one while it is read, so dirfd picks that one out below.
  DIR* listing = opendir("/proc/self/fd");
  if (listing == nullptr) return open;
  while (const dirent* entry = readdir(listing)) {
    if (entry->d_name[0] == '.') continue;
    const int fd = std::atoi(entry->d_name);
    if (fd != dirfd(listing)) open.insert(fd);
  }
  closedir(listing);
  return open;
}

// Each test starts with SDL_ttf initialised and an empty folder of its own. path_ names a file in
// it that does not exist until the test creates something there.
class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(TTF_Init(), 0);
    std::string name = (fs::temp_directory_path() / "series-font-XXXXXX").string();
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    folder_ = name;
    path_ = (folder_ / "DejaVuSans.ttf").string();
  }
  // TTF_Init counts its calls, so the library is quit until the count is zero. A test that has
  // already quit it leaves the loop nothing to do.
  void TearDown() override {
    fs::remove_all(folder_);
    while (TTF_WasInit() != 0) TTF_Quit();
  }

  fs::path folder_;
  std::string path_;
};

TEST_F(FontTest, OpensTheFontDirectlyAndThroughLinks) {
  TTF_Font* direct = TTF_OpenFont(SERIES_TEST_FONT, 14);
  ASSERT_NE(direct, nullptr);
  // Two links in a row: path_ leads to link.ttf, which leads to the font. The second target is
  // relative, so it resolves within the folder.
  fs::create_symlink(SERIES_TEST_FONT, folder_ / "link.ttf");
  fs::create_symlink("link.ttf", path_);
  for (const std::string& path : {std::string(SERIES_TEST_FONT), path_}) {
    SCOPED_TRACE(path);
    // Taken while `direct` is still open, so its descriptor is in the set and does not count as
    // added.
    const std::set<int> before = OpenDescriptors();
    TTF_Font* font = OpenFont(path.c_str(), 14);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(TTF_FontLineSkip(font), TTF_FontLineSkip(direct));
    EXPECT_EQ(TTF_FontHeight(font), TTF_FontHeight(direct));
    // The font reads its file as it draws: one descriptor stays open with it, back in blocking
    // mode and closed across exec.
    std::set<int> added;
    for (int fd : OpenDescriptors())
      if (before.count(fd) == 0) added.insert(fd);
    ASSERT_EQ(added.size(), 1u);
    const int fd = *added.begin();
    // O_NONBLOCK is a status flag of the open file, read with F_GETFL; close-on-exec belongs to
    // the descriptor and needs F_GETFD.
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_EQ(fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    SDL_Color white = {255, 255, 255, 0};
    SDL_Surface* text = TTF_RenderText_Solid(font, "x = -1.0", white);
    EXPECT_NE(text, nullptr);
    SDL_FreeSurface(text);
    TTF_CloseFont(font);
    EXPECT_EQ(OpenDescriptors(), before);
  }
  TTF_CloseFont(direct);
}

TEST_F(FontTest, RefusesAllButARegularFontFileAndLeavesNothingOpen) {
  // Set by the cases that need a descriptor held open during the check; -1 means there is none to
  // close.
  int writer = -1;
  int listener = -1;
  const std::string fifo = (folder_ / "fifo").string();
  struct Case {
    const char* name;
    std::function<void()> make;
  };
  const Case table[] = {
      {"missing", [] {}},
      {"a folder", [&] { fs::create_directory(path_); }},
      {"a FIFO without a writer", [&] { ASSERT_EQ(mkfifo(path_.c_str(), 0644), 0); }},
      {"a FIFO with a writer",
       [&] {
         ASSERT_EQ(mkfifo(path_.c_str(), 0644), 0);
         // Read-write opens at once and keeps the FIFO's writing end open.
         writer = open(path_.c_str(), O_RDWR | O_CLOEXEC);
         ASSERT_GE(writer, 0);
       }},
      {"a link to a FIFO",
       [&] {
         ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
         fs::create_symlink("fifo", path_);
       }},
      {"a link to a folder", [&] { fs::create_symlink(folder_, path_); }},
      {"a socket",
       [&] {
         listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
         ASSERT_GE(listener, 0);
         sockaddr_un address = {};
         address.sun_family = AF_UNIX;
         // Strictly less, so that strcpy's terminating NUL fits too.
         ASSERT_LT(path_.size(), sizeof address.sun_path);
         std::strcpy(address.sun_path, path_.c_str());
         ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         ASSERT_EQ(listen(listener, 1), 0);
       }},
      {"an empty file", [&] { std::ofstream(path_).close(); }},
      {"a text file", [&] { std::ofstream(path_) << "This is not a font.\n"; }},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.name);
    c.make();
    // Taken after make(), so a writer or listener the case holds open is in both sets. An open
    // that waited for a FIFO's writer would hang on the next line rather than fail.
    const std::set<int> before = OpenDescriptors();
    EXPECT_EQ(OpenFont(path_.c_str(), 14), nullptr);
    EXPECT_EQ(OpenDescriptors(), before);
    if (writer >= 0) close(writer);
    if (listener >= 0) close(listener);
    writer = listener = -1;
    // Removes a link itself, not its target: folder_ outlives the case that links to it, and the
    // linked FIFO has to be removed separately.
    fs::remove_all(path_);
    fs::remove(fifo);
  }
}

TEST_F(FontTest, OpensNothingBeforeTheLibraryIsInitialised) {
  // Undoes the single TTF_Init of SetUp, bringing the count to zero.
  TTF_Quit();
  ASSERT_EQ(TTF_WasInit(), 0);
  const std::set<int> before = OpenDescriptors();
  EXPECT_EQ(OpenFont(SERIES_TEST_FONT, 14), nullptr);
  EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
