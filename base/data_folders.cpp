#include "base/data_folders.h"

#include <unistd.h>

#include <climits>

std::vector<std::string> ProgramDataFolders() {
  std::vector<std::string> folders;
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  // A path that fills the buffer may have been cut short.
  if (length <= 0 || static_cast<size_t>(length) >= sizeof path) return folders;
  const std::string program(path, static_cast<size_t>(length));
  const size_t slash = program.rfind('/');
  if (slash == std::string::npos) return folders;
  const std::string beside = program.substr(0, slash);
  folders.push_back(beside);
#ifdef SERIES_DATA_FOLDER
  // Relative to the executable unless the install's folders were given as absolute paths, so that
  // an install into another prefix than the configured one still finds its data.
  // An empty one is the executable's own folder, already named.
  const std::string data = SERIES_DATA_FOLDER;
  if (!data.empty()) folders.push_back(data.front() == '/' ? data : beside + "/" + data);
#endif
  return folders;
}
