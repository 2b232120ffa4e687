// The journal harness: any bytes as a journal, read as series-render --journal reads it and, when
// it is read without complaint, replayed through the window's frame steps.
#pragma once

#include <cstddef>
#include <cstdint>

// Reads `bytes` with ReadJournal. A journal it takes must keep its promises: frames in increasing
// order within 0..MAX_JOURNAL_FRAME, each with an input, the last frame at or past the last line's,
// inputs within the bounds of settings/input.h; its end line, when it has one, is the one the
// window writes for its last frame; it must read back the same from the text the writer makes of
// it (the header and each frame's words); and its replay, up to its last frame (at most a day's),
// ends with the half-size, M and the levels within the keys' bounds. A broken promise aborts.
int RunJournal(const uint8_t* bytes, size_t size);
