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

// Reads argv[1] .. argv[argc - 1] as getopt_long would: options and their values in any order,
// "--name=value" or "--name value", any unique beginning of a long name for the name, "--" ending
// the options, -h and -o FILE (also -oFILE, and bundled as in -ho FILE) as the short forms of
// --help and --output; a later option overrides an earlier one. Words are not reordered: the first
// word that cannot be used (left to right) is the one reported. Complaints name the option as the
// user wrote it: "unknown option '-x'", "unknown option '-b' in '-hb'", "option '--help' takes no
// value", "option '-o' needs a value", "option '--no' is ambiguous: it could be ...", or the value
// messages "option --terms: cannot use '0': expected ...". --output is required unless --help or
// --version is given.
ParsedOptions ParseOptions(int argc, char** argv);

// The text of --help.
std::string Usage();
