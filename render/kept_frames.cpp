#include "render/kept_frames.h"

#include <cstdio>
#include <vector>

#include "settings/png_chunks.h"
#include "settings/settings_text.h"

namespace {

// At most kMostPngBytes of `path`, or false when it cannot be read or holds more.
bool ReadFrameFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  uint8_t buffer[65536];
  std::size_t read = 0;
  while (bytes.size() <= kMostPngBytes && (read = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    bytes.insert(bytes.end(), buffer, buffer + read);
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  return !failed && bytes.size() <= kMostPngBytes;
}

}  // namespace

bool IsKeptFrame(const std::string& path, const PictureRequest& request) {
  std::vector<uint8_t> bytes;
  if (!ReadFrameFile(path, bytes)) return false;
  std::vector<PngChunk> chunks;
  if (!WalkPngChunks(bytes.data(), bytes.size(), chunks).empty()) return false;
  std::vector<SettingText> text = PngTextChunks(bytes.data(), chunks);
  // The radius comes of the coefficients, which only making the frame computes; the settings
  // before it say which frame the file is.
  if (text.empty() || text.back().name != RadiusText(0.0).name) return false;
  text.pop_back();
  return text == SettingsText(request);
}
