// libFuzzer's entry point for the key storm.
#include <cstdio>

#include "fuzz/key_storm.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The recomputation's timing lines would flood the fuzzer's output. They go through the C
  // library's `stderr` stream, which is pointed at /dev/null here; libFuzzer took its own copy of
  // the stream before, and the sanitizers write to descriptor 2, so their reports still show.
  std::FILE* null = std::fopen("/dev/null", "w");
  if (null != nullptr) stderr = null;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return RunKeyStorm(data, size);
}
