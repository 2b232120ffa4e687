#include "render/progress.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "settings/values.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kRedrawSeconds = 0.1;
constexpr int kBarWidth = 24;

struct ProgressState {
  bool started = false;   // the run's clock is running
  bool terminal = false;  // standard error is a terminal, checked at the first stage
  bool drawn = false;     // a bar stands on the terminal now
  Clock::time_point run_start;
  Clock::time_point stage_start;
  Clock::time_point last_draw;
  bool silenced = false;                         // -q: never drawn
  double quiet_seconds = DEFAULT_QUIET_SECONDS;  // set once at start, 0..MOST_QUIET_SECONDS
  char stage[48] = "";    // the stage's name, and its loop's number after the first
  const char* name = "";  // the stage's name alone, to tell the next loop of the same name
  int part = 1;           // which loop of the stage of that name, from 1
  const char* unit = "";
  int64_t total = 1;
  int64_t per_step = 1;
  int64_t shown = 0;  // the most steps shown so far in this loop
};

ProgressState progress;

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// "2.4 M cells/s": a rate with a metric prefix above a thousand, so that its digits stay few.
void RateText(double rate, const char* unit, char* text, std::size_t size) {
  const char* prefix = "";
  if (rate >= 1e9) {
    rate /= 1e9;
    prefix = "G ";
  } else if (rate >= 1e6) {
    rate /= 1e6;
    prefix = "M ";
  } else if (rate >= 1e3) {
    rate /= 1e3;
    prefix = "k ";
  }
  std::snprintf(text, size, "%.1f %s%s/s", rate, prefix, unit);
}

void Draw(int64_t done, Clock::time_point now) {
  const double fraction = static_cast<double>(done) / static_cast<double>(progress.total);
  char bar[kBarWidth + 1];
  const int filled = static_cast<int>(fraction * kBarWidth);
  for (int k = 0; k < kBarWidth; ++k) bar[k] = k < filled ? '#' : '.';
  bar[kBarWidth] = '\0';
  char line[160];
  int length = std::snprintf(line, sizeof line, "\r%-8s [%s] %3d%%  %.1f s", progress.stage, bar,
                             static_cast<int>(fraction * 100.0), Seconds(now - progress.run_start));
  const double stage_seconds = Seconds(now - progress.stage_start);
  if (done > 0 && stage_seconds > 0.0 && length > 0 && length < static_cast<int>(sizeof line)) {
    const double rate = static_cast<double>(done) / stage_seconds;
    const double left = static_cast<double>(progress.total - done) / rate;
    char rate_text[48];
    RateText(rate * static_cast<double>(progress.per_step), progress.unit, rate_text,
             sizeof rate_text);
    std::snprintf(line + length, sizeof line - static_cast<size_t>(length), "  %s  %.0f s left",
                  rate_text, left);
  }
  // Erase to the end of the line, so that a shorter line leaves nothing of a longer one behind.
  std::fprintf(stderr, "%s\033[K", line);
  std::fflush(stderr);
  progress.drawn = true;
  progress.last_draw = now;
}

}  // namespace

std::string ProgressReadQuietPeriod(const char* variable) {
  if (variable == nullptr) return "";
  double seconds = 0.0;
  // NaN fails both comparisons, so the test is written to refuse it too.
  if (!ReadNumberValue(variable, seconds).empty() ||
      !(seconds >= 0.0 && seconds <= MOST_QUIET_SECONDS)) {
    return std::string(PROGRESS_AFTER_VARIABLE) + ": cannot use " + QuotedValue(variable) +
           ": expected a number of seconds from 0 to " + NumberText(MOST_QUIET_SECONDS);
  }
  progress.quiet_seconds = seconds;
  return "";
}

void ProgressBegin(const char* stage, int64_t total, const char* unit, int64_t per_step) {
  const Clock::time_point now = Clock::now();
  if (!progress.started) {
    progress.started = true;
    progress.terminal = isatty(STDERR_FILENO) == 1;
    progress.run_start = now;
  }
  progress.part = std::strcmp(stage, progress.name) == 0 ? progress.part + 1 : 1;
  progress.name = stage;
  if (progress.part == 1) {
    std::snprintf(progress.stage, sizeof progress.stage, "%s", stage);
  } else {
    std::snprintf(progress.stage, sizeof progress.stage, "%s %d", stage, progress.part);
  }
  progress.unit = unit;
  progress.per_step = per_step < 1 ? 1 : per_step;
  progress.shown = 0;
  progress.total = total < 1 ? 1 : total;
  progress.stage_start = now;
  progress.last_draw = Clock::time_point{};
}

void ProgressUpdate(int64_t done) {
  if (!progress.terminal || progress.silenced) return;
  const Clock::time_point now = Clock::now();
  if (Seconds(now - progress.run_start) < progress.quiet_seconds) return;
  if (progress.drawn && Seconds(now - progress.last_draw) < kRedrawSeconds) return;
  const int64_t bounded = done > progress.total ? progress.total : done;
  if (bounded > progress.shown) progress.shown = bounded;
  Draw(progress.shown, now);
}

void ProgressClear() {
  if (!progress.drawn) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  progress.drawn = false;
}

void ProgressSilence() {
  ProgressClear();
  progress.silenced = true;
}
