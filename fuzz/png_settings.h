// The --from harness: any bytes as a picture whose settings are read back, through the same
// decoding and parsing that series-render --from uses.
#pragma once

#include <cstddef>
#include <cstdint>

// Reads the settings out of `bytes` as --from does; when the bytes begin like a PNG, once more
// with every chunk's checksum made right (so that changes inside chunks reach the parsing instead
// of stopping at the checksum), and otherwise as name=value lines, as --print-settings writes
// them. Settings that are read must lie within the bounds of app/state.h and come back the same,
// to the last bit, from their own text. A broken invariant aborts.
int RunPngSettings(const uint8_t* bytes, size_t size);
