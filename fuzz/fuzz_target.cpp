// libFuzzer's entry point for the key storm.
#include <cstdio>

#include "fuzz/key_storm.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The recomputation's timing lines would flood the fuzzer's output.
  return std::freopen("/dev/null", "w", stderr) == nullptr;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return RunKeyStorm(data, size);
}
