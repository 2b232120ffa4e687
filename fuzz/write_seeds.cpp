// Writes the differential harness's seed corpora into the two folders given: for each case of the
// equality tests an input at the window's size into the first, named after it, and one at a small
// size into the second, named after it and the size (the sizes taken in turn, so that the corpus
// holds many). The fuzzer starts from the small ones alone: a window's input costs a hundred of
// theirs, and its mutations mostly stay at the window's size.
#include <cstdio>
#include <string>

#include "fuzz/differential.h"
#include "oracle/equality_cases.h"

namespace {

bool WriteSeed(const std::string& path, const DifferentialCase& c) {
  uint8_t bytes[DIFFERENTIAL_INPUT_SIZE];
  EncodeDifferentialCase(c, bytes);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr || std::fwrite(bytes, 1, sizeof bytes, f) != sizeof bytes ||
      std::fclose(f) != 0) {
    std::perror(path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s WINDOW-FOLDER SMALL-FOLDER\n", argv[0]);
    return 2;
  }
  int turn = 0;
  for (const EqualityCase& c : EQUALITY_CASES) {
    std::string name = c.name;
    for (char& ch : name)
      if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '-';
    const int small =
        DIFFERENTIAL_SMALLEST + turn++ * 7 % (DIFFERENTIAL_LARGEST - DIFFERENTIAL_SMALLEST + 1);
    if (!WriteSeed(std::string(argv[1]) + "/" + name, {c.settings, c.zero_radius, GRID_SIZE}) ||
        !WriteSeed(std::string(argv[2]) + "/" + name + "-" + std::to_string(small),
                   {c.settings, false, small}))
      return 1;
  }
  return 0;
}
