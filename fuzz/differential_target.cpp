// libFuzzer's entry point for the differential harness (and the replay's, in every build).
#include <cstdio>

#include "fuzz/differential.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The timing lines go to /dev/null, as in the key storm's entry point.
  std::FILE* null = std::fopen("/dev/null", "w");
  if (null != nullptr) stderr = null;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  return RunDifferential(bytes, size);
}
