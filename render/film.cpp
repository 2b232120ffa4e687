#include "render/film.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "base/check.h"
#include "base/spread.h"
#include "output/output_file.h"
#include "output/png_file.h"
#include "render/memory.h"
#include "render/progress.h"
#include "settings/settings_text.h"
#include "settings/values.h"

namespace {

enum class FrameOutcome : int64_t {
  kWritten,
  kNotWritten,  // the reason is the system's
  kNoFolder,    // the frame's missing folder could not be made; the reason is the system's
  kNoMemory,    // the worker could not claim its stores; it takes no frame
};

// What a worker says of each frame it has finished. 256 bytes, less than PIPE_BUF, so that each
// report goes through the one pipe of all workers in one piece.
struct FrameReport {
  int64_t frame;
  FrameOutcome outcome;
  char reason[240];  // why a frame was not written, cut to fit
};
static_assert(sizeof(FrameReport) == 256);

// The one store the workers share, in memory mapped before they are forked.
struct FilmCounter {
  std::atomic<int64_t> next{0};   // the next frame to hand out
  std::atomic<bool> stop{false};  // set after a failure: hand out no more
};
static_assert(std::atomic<int64_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the counter is shared between processes, which only lock-free atomics can be");

// What the parent must know of one worker however it ends, in the same shared memory, after the
// counter: one slot a worker, written by that worker only.
struct WorkerSlot {
  std::atomic<int64_t> frame{-1};  // the frame being made, from its taking to its report, or -1
  std::atomic<int> renamed{0};     // 1 once that frame is under its name, before its report
  char temporary[PATH_MAX] = {};   // the temporary file's name while it exists, or ""
};
static_assert(std::atomic<int>::is_always_lock_free);

// The counter and `workers` slots in one anonymous shared mapping.
struct SharedFilm {
  void* memory = MAP_FAILED;
  std::size_t bytes = 0;
  FilmCounter* counter = nullptr;
  WorkerSlot* slots = nullptr;
  int workers = 0;
};

constexpr std::size_t SlotsOffset() {
  return (sizeof(FilmCounter) + alignof(WorkerSlot) - 1) / alignof(WorkerSlot) *
         alignof(WorkerSlot);
}

bool MapSharedFilm(int workers, SharedFilm& shared) {
  shared.bytes = SlotsOffset() + static_cast<std::size_t>(workers) * sizeof(WorkerSlot);
  shared.memory =
      mmap(nullptr, shared.bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared.memory == MAP_FAILED) return false;
  auto* base = static_cast<unsigned char*>(shared.memory);
  shared.counter = new (base) FilmCounter;
  shared.slots = reinterpret_cast<WorkerSlot*>(base + SlotsOffset());
  for (int w = 0; w < workers; ++w) new (&shared.slots[w]) WorkerSlot;
  shared.workers = workers;
  return true;
}

void UnmapSharedFilm(SharedFilm& shared) {
  for (int w = 0; w < shared.workers; ++w) shared.slots[w].~WorkerSlot();
  shared.counter->~FilmCounter();
  munmap(shared.memory, shared.bytes);
}

// Milliseconds between redraws of the progress bar while no report comes.
constexpr int kPollMs = 100;

bool Report(int reports, int64_t frame, FrameOutcome outcome, const std::string& reason) {
  FrameReport report = {};
  report.frame = frame;
  report.outcome = outcome;
  std::snprintf(report.reason, sizeof report.reason, "%s", reason.c_str());
  return WriteAll(reports, &report, sizeof report).empty();
}

[[noreturn]] void RunWorker(const Film& film, FilmCounter& counter, WorkerSlot& slot, pid_t parent,
                            int reports, int log) {
  // Ends with the parent, through the ending signal that removes a half written frame.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(1);
  // A parent that is gone shows as a failed write, not as the end of this process.
  signal(SIGPIPE, SIG_IGN);
  if (dup2(log, STDERR_FILENO) < 0) _exit(1);
  close(log);
  KeepTemporaryNameIn(slot.temporary, sizeof slot.temporary, &slot.renamed);
  const GridSize N = film.first.size;
  PictureStores stores;
  if (!ClaimPictureStores(N, 1, stores)) {
    Report(reports, -1, FrameOutcome::kNoMemory, ByteCount(PictureBytes(N, 1)));
    _exit(0);
  }
  const int64_t frames = static_cast<int64_t>(film.frames.size());
  while (!counter.stop.load()) {
    const int64_t f = counter.next.fetch_add(1);
    if (f >= frames) break;
    slot.renamed.store(0);
    slot.frame.store(f);
    const ShownFrame& shown = film.frames[static_cast<std::size_t>(f)];
    PictureRequest request = film.first;
    request.settings = shown.picture;
    request.size = shown.size;
    request.palette = shown.palette;
    // A journal's frames follow the window's size: each new size is claimed once, as it comes.
    if (stores.size != shown.size && !ClaimPictureStores(shown.size, 1, stores)) {
      Report(reports, -1, FrameOutcome::kNoMemory, ByteCount(PictureBytes(shown.size, 1)));
      _exit(0);
    }
    SetTimingLines(film.timings,
                   "frame " + std::to_string(film.numbers[static_cast<std::size_t>(f)]) + ": ");
    RenderShownFrame(shown, request, stores, ONE_THREAD);
    std::vector<SettingText> text = SettingsText(request);
    text.push_back(RadiusText(POLYNOM_R));
    const std::string name = FrameName(film.pattern, film.numbers[static_cast<std::size_t>(f)]);
    std::string reason = MakeLastFolder(name);
    FrameOutcome outcome = FrameOutcome::kNoFolder;
    if (reason.empty()) {
      reason = WritePng(name, stores.rgb, request.size.width, request.size.height, text);
      outcome = reason.empty() ? FrameOutcome::kWritten : FrameOutcome::kNotWritten;
    }
    const bool reported = Report(reports, f, outcome, reason);
    slot.frame.store(-1);
    if (!reported || !reason.empty()) break;
  }
  // Nothing of the parent's is to be flushed or destroyed twice.
  _exit(0);
}

// The parent's side of the two pipes: the workers' reports, and their standard error, passed on
// a whole line at a time so that the progress bar can be cleared before each.
struct Listener {
  int reports = -1;
  int log = -1;
  std::string report_bytes;
  std::string log_bytes;
  std::vector<bool> written;  // one a frame: reported written
  int64_t done = 0;           // how many are
  std::string failure;        // the first failure, of a frame or a worker
  bool temporary = false;     // that failure is one a retry may mend
};

// A worker process as the parent follows it.
struct Worker {
  pid_t pid = -1;
  bool ended = false;  // reaped
};

// The ending signal sent to this process during a film, or 0: written by its handler only.
volatile sig_atomic_t stopping_signal = 0;
constexpr int kStoppingSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void NoteStoppingSignal(int signal_number) {
  stopping_signal = signal_number;
}

// The dispositions the stopping signals had before the film, for the workers and for the end.
struct SavedSignals {
  struct sigaction old[std::size(kStoppingSignals)];
};

// A signal ignored when the film began (nohup) stays ignored.
void CatchStoppingSignals(SavedSignals& saved) {
  struct sigaction caught = {};
  caught.sa_handler = NoteStoppingSignal;
  sigemptyset(&caught.sa_mask);
  stopping_signal = 0;
  for (std::size_t k = 0; k < std::size(kStoppingSignals); ++k) {
    sigaction(kStoppingSignals[k], nullptr, &saved.old[k]);
    if (saved.old[k].sa_handler != SIG_IGN) sigaction(kStoppingSignals[k], &caught, nullptr);
  }
}

void RestoreStoppingSignals(const SavedSignals& saved) {
  for (std::size_t k = 0; k < std::size(kStoppingSignals); ++k) {
    sigaction(kStoppingSignals[k], &saved.old[k], nullptr);
  }
}

sigset_t BlockStoppingSignals() {
  sigset_t block;
  sigemptyset(&block);
  for (int s : kStoppingSignals) sigaddset(&block, s);
  sigset_t old;
  sigprocmask(SIG_BLOCK, &block, &old);
  return old;
}

// With `all`, the rest too: a last line without its end, from a worker that has ended.
void PassOnLines(Listener& l, bool all) {
  const std::size_t last = l.log_bytes.rfind('\n');
  const std::size_t end = all ? l.log_bytes.size() : (last == std::string::npos ? 0 : last + 1);
  if (end == 0) return;
  ProgressClear();
  WriteAll(STDERR_FILENO, l.log_bytes.data(), end);
  l.log_bytes.erase(0, end);
}

void Fail(Listener& l, FilmCounter& counter, const std::string& failure, bool temporary = false) {
  if (l.failure.empty()) {
    l.failure = failure;
    l.temporary = temporary;
  }
  counter.stop.store(true);
}

// Whether a frame's write failed for want of room, which another run (or a cleared disk) mends.
bool FullDisk(const char* reason) {
  return std::strcmp(reason, Reason(ENOSPC).c_str()) == 0 ||
         std::strcmp(reason, Reason(EDQUOT).c_str()) == 0;
}

void TakeReports(Listener& l, const Film& film, FilmCounter& counter) {
  while (l.report_bytes.size() >= sizeof(FrameReport)) {
    FrameReport report;
    std::memcpy(&report, l.report_bytes.data(), sizeof report);
    l.report_bytes.erase(0, sizeof report);
    report.reason[sizeof report.reason - 1] = '\0';
    const bool in_film = report.frame >= 0 && report.frame < static_cast<int64_t>(l.written.size());
    if (report.outcome == FrameOutcome::kWritten) {
      if (in_film && !l.written[static_cast<std::size_t>(report.frame)]) {
        l.written[static_cast<std::size_t>(report.frame)] = true;
        ++l.done;
      }
      continue;
    }
    const GridSize N = film.first.size;
    const std::string name =
        in_film ? FrameName(film.pattern, film.numbers[static_cast<std::size_t>(report.frame)])
                : "";
    switch (report.outcome) {
      case FrameOutcome::kNoMemory:
        Fail(l, counter,
             "cannot claim the " + std::string(report.reason) + " of memory a " +
                 DimensionsText(N) + " picture needs");
        break;
      case FrameOutcome::kNoFolder:
        Fail(
            l, counter,
            "cannot make the folder '" + FolderOf(name) + "' for '" + name + "': " + report.reason);
        break;
      case FrameOutcome::kNotWritten:
      case FrameOutcome::kWritten:
        Fail(l, counter, "cannot write '" + name + "': " + report.reason, FullDisk(report.reason));
        break;
    }
  }
}

// Reads what is there on `fd` into `bytes`; closes it and sets it to -1 at its end.
void Drain(int& fd, std::string& bytes) {
  char buffer[65536];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0) {
    bytes.append(buffer, static_cast<std::size_t>(n));
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    close(fd);
    fd = -1;
  }
}

std::string SignalText(int s) {
  return "signal " + std::to_string(s) + " (" + strsignal(s) + ")";
}

// How a worker that did not end by itself with status 0 ended, and the frame it was making.
std::string WorkerEnd(int status, int64_t frame, const Film& film) {
  std::string end = WIFSIGNALED(status)
                        ? "a worker was ended by " + SignalText(WTERMSIG(status))
                        : "a worker ended with status " + std::to_string(WEXITSTATUS(status));
  if (frame >= 0)
    end += " while making '" +
           FrameName(film.pattern, film.numbers[static_cast<std::size_t>(frame)]) + "'";
  return end;
}

// Reaps `w` if it has ended (or, with `wait`, once it ends). A worker that ended otherwise than by
// itself with status 0 stops the film, unless this process's own signal already has.
void Reap(Worker& w, const WorkerSlot& slot, bool wait, Listener& l, const Film& film,
          FilmCounter& counter) {
  if (w.ended) return;
  int status = 0;
  pid_t got = 0;
  do {
    got = waitpid(w.pid, &status, wait ? 0 : WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got == 0) return;
  w.ended = true;
  if (got < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) return;
  const int64_t making = slot.renamed.load() == 0 ? slot.frame.load() : -1;
  if (stopping_signal == 0) {
    Fail(l, counter, WorkerEnd(status, making, film), WIFSIGNALED(status));
  }
}

// Until every worker has closed both pipes. Workers that end are reaped as they end, so that one
// ended by a signal stops the others at once; this process's own signal ends them all.
void Listen(Listener& l, const Film& film, SharedFilm& shared, std::vector<Worker>& workers) {
  bool ended_workers = false;
  while (l.reports >= 0 || l.log >= 0) {
    pollfd fds[2] = {{l.reports, POLLIN, 0}, {l.log, POLLIN, 0}};
    if (poll(fds, 2, kPollMs) < 0 && errno != EINTR) break;
    if (l.reports >= 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      Drain(l.reports, l.report_bytes);
      TakeReports(l, film, *shared.counter);
    }
    if (l.log >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      Drain(l.log, l.log_bytes);
      PassOnLines(l, l.log < 0);
    }
    for (std::size_t w = 0; w < workers.size(); ++w) {
      Reap(workers[w], shared.slots[w], false, l, film, *shared.counter);
    }
    if (stopping_signal != 0 && !ended_workers) {
      shared.counter->stop.store(true);
      // Their own handler removes a frame half written.
      for (const Worker& w : workers) {
        if (!w.ended) kill(w.pid, SIGTERM);
      }
      ended_workers = true;
    }
    ProgressUpdate(l.done);
  }
  PassOnLines(l, true);
}

// The frames not yet written, as runs of names: "3 of 9 frames not written: f2.png, f6.png–f7.png".
std::string NotWritten(const Film& film, const std::vector<bool>& written) {
  // An en dash between the first and the last name of a run.
  constexpr const char* kRunDash = "\xe2\x80\x93";
  const int64_t frames = static_cast<int64_t>(written.size());
  std::string runs;
  int64_t count = 0;
  for (int64_t f = 0; f < frames; ++f) {
    if (written[static_cast<std::size_t>(f)]) continue;
    int64_t last = f;
    while (last + 1 < frames && !written[static_cast<std::size_t>(last + 1)]) ++last;
    if (!runs.empty()) runs += ", ";
    runs += FrameName(film.pattern, film.numbers[static_cast<std::size_t>(f)]);
    if (last > f)
      runs += kRunDash + FrameName(film.pattern, film.numbers[static_cast<std::size_t>(last)]);
    count += last - f + 1;
    f = last;
  }
  if (count == 0) return "";
  return std::to_string(count) + " of " + std::to_string(frames) + " frames not written: " + runs;
}

}  // namespace

std::vector<ShownFrame> DriftFrames(const PictureRequest& first,
                                    const std::vector<std::complex<double>>& xs) {
  std::vector<ShownFrame> frames;
  frames.reserve(xs.size());
  for (const std::complex<double> x : xs) {
    Settings settings = first.settings;
    settings.x = x;
    frames.push_back({settings, x, first.size, first.palette});
  }
  return frames;
}

FilmOutcome RenderFilm(const Film& film) {
  // Every frame is named by its number; a frame without one would be written under another's.
  SERIES_CHECK(film.numbers.size() == film.frames.size());
  const int64_t frames = static_cast<int64_t>(film.frames.size());
  const int count = static_cast<int>(film.workers < frames ? film.workers : frames);
  Listener listener;
  listener.written.assign(static_cast<std::size_t>(frames), false);
  SharedFilm shared;
  if (!MapSharedFilm(count, shared)) {
    return {"cannot share the frame counter: " + Reason(errno), NotWritten(film, listener.written)};
  }
  int reports[2];
  int log[2];
  std::string failure;
  if (pipe2(reports, O_CLOEXEC) != 0) {
    failure = "cannot make a pipe: " + Reason(errno);
  } else if (pipe2(log, O_CLOEXEC) != 0) {
    failure = "cannot make a pipe: " + Reason(errno);
    close(reports[0]);
    close(reports[1]);
  }
  if (!failure.empty()) {
    UnmapSharedFilm(shared);
    return {failure, NotWritten(film, listener.written)};
  }
  // The signals wait until every worker is started with the dispositions this process had.
  SavedSignals saved;
  const sigset_t mask = BlockStoppingSignals();
  CatchStoppingSignals(saved);
  std::vector<Worker> workers;
  const pid_t parent = getpid();
  for (int w = 0; w < count; ++w) {
    const pid_t pid = fork();
    if (pid == 0) {
      RestoreStoppingSignals(saved);
      sigprocmask(SIG_SETMASK, &mask, nullptr);
      close(reports[0]);
      close(log[0]);
      RunWorker(film, *shared.counter, shared.slots[w], parent, reports[1], log[1]);
    }
    if (pid < 0) {
      Fail(listener, *shared.counter, "cannot start a worker: " + Reason(errno));
      break;
    }
    workers.push_back({pid, false});
  }
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  close(reports[1]);
  close(log[1]);
  // Only now: the workers start with no bar of this process's on their copy of the terminal.
  ProgressBegin("frames", frames, "frames");
  listener.reports = reports[0];
  listener.log = log[0];
  Listen(listener, film, shared, workers);
  if (listener.reports >= 0) close(listener.reports);
  if (listener.log >= 0) close(listener.log);
  for (std::size_t w = 0; w < workers.size(); ++w) {
    Reap(workers[w], shared.slots[w], true, listener, film, *shared.counter);
  }
  ProgressClear();
  // Every worker has ended: a name still kept is a file that one of them could not remove, and a
  // frame renamed but not reported was written by a worker ended before it could say so.
  for (int w = 0; w < count; ++w) {
    const WorkerSlot& slot = shared.slots[w];
    if (slot.temporary[0] != '\0') unlink(slot.temporary);
    const int64_t f = slot.frame.load();
    if (slot.renamed.load() == 1 && f >= 0 && f < frames &&
        !listener.written[static_cast<std::size_t>(f)]) {
      listener.written[static_cast<std::size_t>(f)] = true;
      ++listener.done;
    }
  }
  UnmapSharedFilm(shared);
  FilmOutcome outcome;
  outcome.signal = stopping_signal;
  RestoreStoppingSignals(saved);
  if (outcome.signal != 0) {
    outcome.failure = "stopped by " + SignalText(outcome.signal);
  } else if (!listener.failure.empty()) {
    outcome.failure = listener.failure;
    outcome.temporary = listener.temporary;
  } else if (listener.done < frames) {
    outcome.failure = "only " + std::to_string(listener.done) + " of " + std::to_string(frames) +
                      " frames were written";
  }
  if (!outcome.failure.empty()) outcome.not_written = NotWritten(film, listener.written);
  return outcome;
}
