// The journal harness: any bytes as a journal, read as series-render --journal reads it and, when
// it is read without complaint, replayed through the window's frame steps.
#pragma once

#include <cstddef>
#include <cstdint>

// Reads `bytes` with ReadJournal. A journal it takes must keep its promises: frames in increasing
// order within 0..MAX_JOURNAL_FRAME, each with an input, the last frame at or past the last line's,
// inputs within the bounds of settings/input.h; it must read back the same from the text the writer
// makes of it (the header and each frame's words); and, when it is short enough (a last frame up
// to 10000), its replay ends with the half-size, M and the levels within the keys' bounds. A
// broken promise aborts.
int RunJournal(const uint8_t* bytes, size_t size);
