// series-render: the plot that the window would show for the given settings, as a PNG, or the
// same picture at another size, centre or part of P.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/state.h"
#include "render/memory.h"
#include "render/options.h"
#include "render/output_file.h"
#include "render/picture.h"
#include "render/png_file.h"
#include "render/progress.h"
#include "render/workers.h"

#ifndef SERIES_VERSION
#define SERIES_VERSION "unknown"
#endif

namespace {

// Says on standard error that `where` could not be written, and why; returns the exit status.
int CannotWrite(const std::string& where, const std::string& reason) {
  ProgressClear();
  std::fprintf(stderr, "series-render: cannot write %s: %s\n", where.c_str(), reason.c_str());
  return 1;
}

// Writes `text` to standard output, unbuffered, so that a failure is seen here and not lost at
// exit; returns the exit status.
int Print(const std::string& text) {
  const std::string reason = WriteAll(STDOUT_FILENO, text.data(), text.size());
  return reason.empty() ? 0 : CannotWrite("standard output", reason);
}

std::string SizeText(int N) {
  return std::to_string(N) + "x" + std::to_string(N);
}

// Whether an N by N picture fits the memory the run may claim; says why not on standard error.
bool FitsMemory(int N, int& status) {
  const MemoryLimit limit = CurrentMemoryLimit();
  if (!limit.error.empty()) {
    std::fprintf(stderr, "series-render: %s\n", limit.error.c_str());
    status = 2;
    return false;
  }
  const uint64_t needed = PictureBytes(N);
  if (!limit.known || needed <= limit.bytes) return true;
  std::string message = "series-render: a " + SizeText(N) + " picture needs " + ByteCount(needed) +
                        " of memory, but only " + ByteCount(limit.bytes) + " is available";
  if (limit.from_variable) message += std::string(" (") + MEMORY_LIMIT_VARIABLE + ")";
  std::fprintf(stderr, "%s\n", message.c_str());
  status = 1;
  return false;
}

void EncodedRows(int64_t rows) {
  ProgressUpdate(rows);
}

}  // namespace

int main(int argc, char** argv) {
  const ParsedOptions parsed = ParseOptions(argc, argv);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "series-render: %s\nTry 'series-render --help' for more information.\n",
                 parsed.error.c_str());
    return 2;
  }
  const RenderOptions& o = parsed.options;
  if (o.help) return Print(Usage());
  if (o.version) return Print("series-render " SERIES_VERSION "\n");

  const int N = o.size;
  int status = 0;
  if (!FitsMemory(N, status)) return status;
  Workers workers = {o.threads > 0 ? o.threads : ProcessorCount()};
  PictureStores stores;
  if (!ClaimPictureStores(N, workers.threads, stores)) {
    std::fprintf(stderr, "series-render: cannot claim the %s of memory a %s picture needs\n",
                 ByteCount(PictureBytes(N)).c_str(), SizeText(N).c_str());
    return 1;
  }
  const PictureSpec spec = {o.settings, N, o.part, o.marker};
  RenderPicture(spec, stores, WorkerSpread(workers));

  ProgressBegin("png", N);
  const std::string reason = WritePng(o.output, stores.rgb, N, N, EncodedRows);
  ProgressClear();
  ReleasePictureStores(stores);
  if (!reason.empty()) {
    return CannotWrite(o.output == "-" ? "standard output" : "'" + o.output + "'", reason);
  }
  if (o.output == "-") return 0;
  char radius[400];  // the largest double has 309 digits before the point
  std::snprintf(radius, sizeof radius, "Radius : %.03lf\n", POLYNOM_R);
  return Print(radius);
}
