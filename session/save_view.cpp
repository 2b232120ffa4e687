#include "session/save_view.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/state.h"
#include "base/check.h"
#include "output/output_file.h"
#include "output/png_file.h"
#include "session/view_picture.h"

namespace {

constexpr int kMostSavedViews = 9999;

// Creates the first free name; the descriptor, or -1 with `reason` and `name` of the last tried.
int CreateNewFile(std::string& name, std::string& reason) {
  for (int n = 1; n <= kMostSavedViews; ++n) {
    name = SavedViewName(n);
    int fd = -1;
    do {
      fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) return fd;
    if (errno != EEXIST) {
      reason = "'" + name + "': " + Reason(errno);
      return -1;
    }
  }
  reason =
      "every name from " + SavedViewName(1) + " to " + SavedViewName(kMostSavedViews) + " is taken";
  return -1;
}

// Writes and syncs `bytes` into the new file `name`, whose folder is the working directory.
std::string WriteNewFile(int fd, const std::string& name, const std::vector<uint8_t>& bytes) {
  std::string reason = WriteAll(fd, bytes.data(), bytes.size());
  if (reason.empty() && fsync(fd) != 0) reason = Reason(errno);
  if (close(fd) != 0 && reason.empty()) reason = Reason(errno);
  if (!reason.empty()) {
    unlink(name.c_str());
    return "'" + name + "': " + reason;
  }
  // The name is on the disk once the folder is; a file system that cannot sync a folder (EINVAL)
  // keeps it as well as it can.
  const int folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return "the working directory: " + Reason(errno);
  if (fsync(folder) != 0 && errno != EINVAL) reason = "the working directory: " + Reason(errno);
  close(folder);
  return reason;
}

// Writes the view into a new file, named in `name`; "" once it is whole on the disk, or why not.
std::string Save(std::string& name) {
  const ViewPicture view = TakeViewPicture();
  std::vector<uint8_t> png;
  std::string reason =
      EncodePng(view.rgb.data(), PLOT_SIZE.width, PLOT_SIZE.height, view.text, png);
  if (!reason.empty()) return reason;
  const int fd = CreateNewFile(name, reason);
  if (fd < 0) return reason;
  return WriteNewFile(fd, name, png);
}

}  // namespace

std::string SavedViewName(int n) {
  SERIES_CHECK(1 <= n && n <= kMostSavedViews);
  char name[32];
  std::snprintf(name, sizeof name, "view-%04d.png", n);
  return name;
}

std::string SavedViewLine(const std::string& name) {
  const std::string stem = name.size() > 4 ? name.substr(0, name.size() - 4) : name;
  return "saved " + name + ": series-render --from " + ShellQuoted(name) + " --output " +
         ShellQuoted(stem + "-again.png") + "\n";
}

void SaveView() {
  std::string name;
  const std::string reason = Save(name);
  if (!reason.empty()) {
    std::fprintf(stderr, "series-explorer: cannot save the view: %s\n", reason.c_str());
    return;
  }
  // The view is saved whole whatever becomes of its announcement: a failed line is said as such,
  // never as a lost picture.
  const std::string line = SavedViewLine(name);
  if (std::fputs(line.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "series-explorer: saved %s, but cannot say so on standard output: %s\n",
                 name.c_str(), Reason(errno).c_str());
    std::clearerr(stdout);
  }
}
