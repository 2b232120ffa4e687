// Writes the differential harness's seed corpus: one input for each case of the equality tests,
// named after it, into the folder given.
#include <cstdio>
#include <string>

#include "fuzz/differential.h"
#include "oracle/equality_cases.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  for (const EqualityCase& c : EQUALITY_CASES) {
    std::string name = c.name;
    for (char& ch : name)
      if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '-';
    uint8_t bytes[DIFFERENTIAL_INPUT_SIZE];
    EncodeDifferentialCase({c.settings, c.zero_radius}, bytes);
    const std::string path = std::string(argv[1]) + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(bytes, 1, sizeof bytes, f) != sizeof bytes ||
        std::fclose(f) != 0) {
      std::perror(path.c_str());
      return 1;
    }
  }
  return 0;
}
