// How much memory a run may claim.
#pragma once

#include <cstdint>
#include <string>

// The environment variable that lowers the limit, for tests that want a small one: a whole
// number of bytes.
constexpr const char* MEMORY_LIMIT_VARIABLE = "SERIES_RENDER_MEMORY_LIMIT";

struct MemoryLimit {
  bool known = false;          // a limit applies; otherwise none could be found and none was set
  uint64_t bytes = 0;          // when known
  bool from_variable = false;  // the limit is the variable's, not the system's
  std::string error;           // the variable's value could not be used; then nothing else is set
};

// The lower of the system's available memory (MemAvailable of /proc/meminfo, in `meminfo`'s
// text) and the value of the variable (`variable`, null when unset).
MemoryLimit ReadMemoryLimit(const std::string& meminfo, const char* variable);

// The limit of this run: ReadMemoryLimit of /proc/meminfo (empty when it cannot be read) and the
// environment's MEMORY_LIMIT_VARIABLE.
MemoryLimit CurrentMemoryLimit();

// `bytes` for a person: "512 B", "3.0 KiB", "5.2 GiB".
std::string ByteCount(uint64_t bytes);
