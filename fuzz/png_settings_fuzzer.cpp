// libFuzzer's entry point for the reading of --from.
#include "fuzz/png_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return RunPngSettings(data, size);
}
