// Replays fuzzer inputs from files (or every file of a folder) through the fuzzer's own entry
// point, without libFuzzer, so that a crasher can be rerun under any build and debugger. Linked
// with the entry point of one harness: fuzz_target.cpp (the key storm), png_settings_fuzzer.cpp
// (the reading of --from), journal_fuzzer.cpp (the reading of a journal) or
// differential_target.cpp (the differential harness).
#include <dirent.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

bool Replay(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    std::perror(path.c_str());
    return false;
  }
  std::vector<uint8_t> bytes;
  int c;
  while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(f);
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int replayed = 0;
  bool ok = true;
  for (int a = 1; a < argc; ++a) {
    struct stat st;
    if (stat(argv[a], &st) == 0 && S_ISDIR(st.st_mode)) {
      DIR* dir = opendir(argv[a]);
      while (dirent* entry = dir != nullptr ? readdir(dir) : nullptr) {
        if (entry->d_name[0] == '.') continue;
        ok &= Replay(std::string(argv[a]) + "/" + entry->d_name);
        ++replayed;
      }
      if (dir != nullptr) closedir(dir);
    } else {
      ok &= Replay(argv[a]);
      ++replayed;
    }
  }
  std::printf("replayed %d inputs\n", replayed);
  return ok && replayed > 0 ? 0 : 1;
}
