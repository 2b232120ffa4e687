/*
 * Works out how many bytes a run may claim and words byte counts for messages. CurrentMemoryLimit
 * gathers the text of /proc/meminfo and the environment variable, and ReadMemoryLimit settles on
 * the lower of the two without touching the system itself. Both numbers pass through ReadCount,
 * which refuses an overflow instead of wrapping.
 */
#include "render/memory.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "settings/values.h"

namespace {

// The largest limit the variable takes, the largest signed 64-bit number: beyond any memory.
constexpr uint64_t kMostLimit = 9223372036854775807;

enum class Count { kRead, kNotANumber, kOutOfRange };

// A whole number of digits only, at most `most`.
Count ReadCount(const std::string& text, uint64_t most, uint64_t& out) {
  if (text.empty()) return Count::kNotANumber;
  uint64_t v = 0;
  bool over = false;
  for (const char c : text) {
    if (c < '0' || c > '9') return Count::kNotANumber;
    const auto digit = static_cast<uint64_t>(c - '0');
    // Tests v * 10 + digit > most without overflowing: with most 25 and v 2, digit 5 gives 20 / 10
    // = 2 and passes, while digit 6 gives 19 / 10 = 1 and is over. The loop still runs on, so a
    // later letter makes the text not a number.
    if (over || v > (most - digit) / 10) {
      over = true;
    } else {
      v = v * 10 + digit;
    }
  }
  if (over) return Count::kOutOfRange;
  out = v;
  return Count::kRead;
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
  if (ReadCount(meminfo.substr(digits, p - digits), UINT64_MAX, kib) != Count::kRead) return false;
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
    const Count read = ReadCount(variable, kMostLimit, set);
    if (read != Count::kRead) {
      return {.error = std::string(MEMORY_LIMIT_VARIABLE) + ": cannot use " +
                       QuotedValue(variable) + ": " +
                       (read == Count::kOutOfRange ? "out of range; " : "") +
                       "expected a whole number of bytes from 0 to " + std::to_string(kMostLimit)};
    }
    // On a tie the system's figure stands and from_variable stays false.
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
  // An unreadable file gives empty text, and then only the variable can set a limit.
  const std::string meminfo((std::istreambuf_iterator<char>(in)), {});
  return ReadMemoryLimit(meminfo, std::getenv(MEMORY_LIMIT_VARIABLE));
}

std::string ByteCount(uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  const char* units[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  double v = static_cast<double>(bytes) / 1024.0;
  int unit = 0;
  // The bound keeps the index inside the table: 1536 stops at 1.5 KiB, and the largest 64-bit
  // count at 16.0 EiB.
  while (v >= 1024.0 && unit < 5) {
    v /= 1024.0;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", v, units[unit]);
  return text;
}
