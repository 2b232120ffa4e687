#include "session/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "settings/options.h"

#ifndef SERIES_VERSION
#define SERIES_VERSION "unknown"
#endif

namespace {

// Writes `text` to standard output and flushes it, so that a full disk or a closed pipe is an
// exit status of 1 and a line saying so, not a silent success.
int Print(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  std::fprintf(stderr, "series-explorer: cannot write standard output: %s\n", std::strerror(errno));
  return 1;
}

}  // namespace

int ReadStartView(int argc, char** argv, WindowStart& start) {
  const ParsedOptions parsed = ReadCommandLine(argc, argv, Program::kWindow);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "series-explorer: %s\n", parsed.error.c_str());
    if (!parsed.from_failed) {
      std::fprintf(stderr, "Try 'series-explorer --help' for more information.\n");
    }
    return 2;
  }
  const ProgramOptions& o = parsed.options;
  if (o.help) return Print(Usage(Program::kWindow));
  if (o.version) return Print("series-explorer " SERIES_VERSION "\n");
  start.view = o.view;
  start.journal = o.journal;
  start.threads = o.threads;
  return OPEN_WINDOW;
}
