// The renderer's command line.
#pragma once

#include <complex>
#include <string>

// What to render and where; the defaults are the window's start settings.
struct RenderOptions {
  std::complex<double> x{-1.0, 0.0};
  int terms = 50;   // 1..29999
  int levels = 10;  // >= 2
  bool bands = true;
  bool border = true;
  bool reflect = true;
  double half_size = 2.0;  // the square is [-half_size, half_size); DBL_MIN..2^1014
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
