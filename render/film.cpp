#include "render/film.h"

#include <fcntl.h>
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

#include "app/spread.h"
#include "render/memory.h"
#include "render/output_file.h"
#include "render/png_file.h"
#include "render/progress.h"
#include "settings/settings_text.h"

namespace {

enum class FrameOutcome : int64_t {
  kWritten,
  kNotWritten,  // the reason is the system's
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

// Milliseconds between redraws of the progress bar while no report comes.
constexpr int kPollMs = 100;

// The folder part of `name`, if it has one and that folder is missing, made as mkdir does. A
// failure is left to the writing, which says why.
void MakeFolder(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos || slash == 0) return;
  const std::string folder = name.substr(0, slash);
  struct stat st;
  if (stat(folder.c_str(), &st) != 0 && errno == ENOENT) mkdir(folder.c_str(), 0777);
}

bool Report(int reports, int64_t frame, FrameOutcome outcome, const std::string& reason) {
  FrameReport report = {};
  report.frame = frame;
  report.outcome = outcome;
  std::snprintf(report.reason, sizeof report.reason, "%s", reason.c_str());
  return WriteAll(reports, &report, sizeof report).empty();
}

[[noreturn]] void RunWorker(const Film& film, FilmCounter& counter, pid_t parent, int reports,
                            int log) {
  // Ends with the parent, through the ending signal that removes a half written frame.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(1);
  // A parent that is gone shows as a failed write, not as the end of this process.
  signal(SIGPIPE, SIG_IGN);
  if (dup2(log, STDERR_FILENO) < 0) _exit(1);
  close(log);
  const int N = film.first.size;
  PictureStores stores;
  if (!ClaimPictureStores(N, 1, stores)) {
    Report(reports, -1, FrameOutcome::kNoMemory, ByteCount(PictureBytes(N, 1)));
    _exit(0);
  }
  const int64_t frames = static_cast<int64_t>(film.xs.size());
  while (!counter.stop.load()) {
    const int64_t f = counter.next.fetch_add(1);
    if (f >= frames) break;
    PictureRequest request = film.first;
    request.settings.x = film.xs[static_cast<std::size_t>(f)];
    RenderPicture(request, stores, ONE_THREAD);
    std::vector<SettingText> text = SettingsText(request);
    text.push_back(RadiusText(POLYNOM_R));
    const std::string name = FrameName(film.pattern, f);
    MakeFolder(name);
    const std::string reason = WritePng(name, stores.rgb, N, N, text);
    const FrameOutcome outcome =
        reason.empty() ? FrameOutcome::kWritten : FrameOutcome::kNotWritten;
    if (!Report(reports, f, outcome, reason) || !reason.empty()) break;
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
  int64_t done = 0;
  std::string failure;
};

// With `all`, the rest too: a last line without its end, from a worker that has ended.
void PassOnLines(Listener& l, bool all) {
  const std::size_t last = l.log_bytes.rfind('\n');
  const std::size_t end = all ? l.log_bytes.size() : (last == std::string::npos ? 0 : last + 1);
  if (end == 0) return;
  ProgressClear();
  WriteAll(STDERR_FILENO, l.log_bytes.data(), end);
  l.log_bytes.erase(0, end);
}

void TakeReports(Listener& l, const Film& film, FilmCounter& counter) {
  while (l.report_bytes.size() >= sizeof(FrameReport)) {
    FrameReport report;
    std::memcpy(&report, l.report_bytes.data(), sizeof report);
    l.report_bytes.erase(0, sizeof report);
    report.reason[sizeof report.reason - 1] = '\0';
    if (report.outcome == FrameOutcome::kWritten) {
      ++l.done;
      continue;
    }
    if (!l.failure.empty()) continue;
    const int N = film.first.size;
    l.failure =
        report.outcome == FrameOutcome::kNoMemory
            ? "cannot claim the " + std::string(report.reason) + " of memory a " +
                  std::to_string(N) + "x" + std::to_string(N) + " picture needs"
            : "cannot write '" + FrameName(film.pattern, report.frame) + "': " + report.reason;
    counter.stop.store(true);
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

// Until every worker has closed both pipes.
void Listen(Listener& l, const Film& film, FilmCounter& counter) {
  while (l.reports >= 0 || l.log >= 0) {
    pollfd fds[2] = {{l.reports, POLLIN, 0}, {l.log, POLLIN, 0}};
    if (poll(fds, 2, kPollMs) < 0 && errno != EINTR) break;
    if (l.reports >= 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      Drain(l.reports, l.report_bytes);
      TakeReports(l, film, counter);
    }
    if (l.log >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      Drain(l.log, l.log_bytes);
      PassOnLines(l, l.log < 0);
    }
    ProgressUpdate(l.done);
  }
  PassOnLines(l, true);
}

std::string Reason(int error) {
  return std::strerror(error);
}

// How a worker that did not end by itself with status 0 ended.
std::string WorkerEnd(int status) {
  if (WIFSIGNALED(status)) {
    const int s = WTERMSIG(status);
    return "a worker was ended by signal " + std::to_string(s) + " (" + strsignal(s) + ")";
  }
  return "a worker ended with status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

std::string RenderFilm(const Film& film) {
  const int64_t frames = static_cast<int64_t>(film.xs.size());
  const int workers = static_cast<int>(film.workers < frames ? film.workers : frames);
  void* shared =
      mmap(nullptr, sizeof(FilmCounter), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) return "cannot share the frame counter: " + Reason(errno);
  FilmCounter* counter = new (shared) FilmCounter;
  int reports[2];
  int log[2];
  if (pipe2(reports, O_CLOEXEC) != 0) return "cannot make a pipe: " + Reason(errno);
  if (pipe2(log, O_CLOEXEC) != 0) {
    const int error = errno;
    close(reports[0]);
    close(reports[1]);
    return "cannot make a pipe: " + Reason(error);
  }
  std::vector<pid_t> started;
  std::string failure;
  const pid_t parent = getpid();
  for (int w = 0; w < workers; ++w) {
    const pid_t pid = fork();
    if (pid == 0) {
      close(reports[0]);
      close(log[0]);
      RunWorker(film, *counter, parent, reports[1], log[1]);
    }
    if (pid < 0) {
      failure = "cannot start a worker: " + Reason(errno);
      counter->stop.store(true);
      break;
    }
    started.push_back(pid);
  }
  close(reports[1]);
  close(log[1]);
  // Only now: the workers start with no bar of this process's on their copy of the terminal.
  ProgressBegin("frames", frames);
  Listener listener;
  listener.reports = reports[0];
  listener.log = log[0];
  Listen(listener, film, *counter);
  if (listener.reports >= 0) close(listener.reports);
  if (listener.log >= 0) close(listener.log);
  for (const pid_t pid : started) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!clean && failure.empty() && listener.failure.empty()) failure = WorkerEnd(status);
  }
  ProgressClear();
  counter->~FilmCounter();
  munmap(shared, sizeof(FilmCounter));
  if (!listener.failure.empty()) return listener.failure;
  if (!failure.empty()) return failure;
  if (listener.done < frames)
    return "only " + std::to_string(listener.done) + " of " + std::to_string(frames) +
           " frames were written";
  return "";
}
