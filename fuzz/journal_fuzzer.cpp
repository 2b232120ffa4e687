// libFuzzer's entry point for the reading of a journal.
#include "fuzz/journal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return RunJournal(data, size);
}
