// The renderer's command line.
#pragma once

#include <string>

#include "app/state.h"

// What to render and where; the settings start as the window's (the velocity is not used).
struct RenderOptions {
  Settings settings = START_SETTINGS;  // half_size from DBL_MIN to 2^1014
  bool marker = false;
  std::string output;  // a file name, or "-" for standard output; required
  bool help = false;
  bool version = false;
};

// The outcome of reading the command line: `error` is empty when `options` can be used, and
// otherwise says which option and which value could not be used.
struct ParsedOptions {
  RenderOptions options;
  std::string error;
};

ParsedOptions ParseOptions(int argc, char** argv);

// The text of --help.
std::string Usage();
