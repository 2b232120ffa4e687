#include "render/memory.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// A whole number of at most 19 digits, nothing else.
bool ReadCount(const std::string& text, uint64_t& out) {
  if (text.empty() || text.size() > 19) return false;
  uint64_t v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  out = v;
  return true;
}

// MemAvailable in bytes, from a "MemAvailable:   123456 kB" line.
bool ReadAvailable(const std::string& meminfo, uint64_t& out) {
  const std::string label = "MemAvailable:";
  const std::size_t at = meminfo.find(label);
  if (at == std::string::npos || (at > 0 && meminfo[at - 1] != '\n')) return false;
  std::size_t p = at + label.size();
  while (p < meminfo.size() && meminfo[p] == ' ') ++p;
  const std::size_t digits = p;
  while (p < meminfo.size() && meminfo[p] >= '0' && meminfo[p] <= '9') ++p;
  uint64_t kib = 0;
  if (!ReadCount(meminfo.substr(digits, p - digits), kib)) return false;
  if (meminfo.compare(p, 3, " kB") != 0 || kib > UINT64_MAX / 1024) return false;
  out = kib * 1024;
  return true;
}

}  // namespace

MemoryLimit ReadMemoryLimit(const std::string& meminfo, const char* variable) {
  MemoryLimit limit;
  uint64_t available = 0;
  if (ReadAvailable(meminfo, available)) {
    limit.known = true;
    limit.bytes = available;
  }
  if (variable != nullptr) {
    uint64_t set = 0;
    if (!ReadCount(variable, set)) {
      return {.error = std::string(MEMORY_LIMIT_VARIABLE) + ": cannot use '" + variable +
                       "': expected a whole number of bytes"};
    }
    if (!limit.known || set < limit.bytes) {
      limit.known = true;
      limit.bytes = set;
      limit.from_variable = true;
    }
  }
  return limit;
}

MemoryLimit CurrentMemoryLimit() {
  std::ifstream in("/proc/meminfo");
  const std::string meminfo((std::istreambuf_iterator<char>(in)), {});
  return ReadMemoryLimit(meminfo, std::getenv(MEMORY_LIMIT_VARIABLE));
}

std::string ByteCount(uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  const char* units[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  double v = static_cast<double>(bytes) / 1024.0;
  int unit = 0;
  while (v >= 1024.0 && unit < 5) {
    v /= 1024.0;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", v, units[unit]);
  return text;
}
