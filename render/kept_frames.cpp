#include "render/kept_frames.h"

#include <vector>

#include "render/bounded_file.h"
#include "settings/png_chunks.h"
#include "settings/settings_text.h"

bool IsKeptFrame(const std::string& path, const PictureRequest& request) {
  std::string file;
  if (!ReadFileUpTo(path, kMostPngBytes, file).empty() || file.size() > kMostPngBytes) {
    return false;
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
  std::vector<PngChunk> chunks;
  if (!WalkPngChunks(bytes, file.size(), chunks).empty()) return false;
  std::vector<SettingText> text = PngTextChunks(bytes, chunks);
  // The radius comes of the coefficients, which only making the frame computes; the settings
  // before it say which frame the file is.
  if (text.empty() || text.back().name != RadiusText(0.0).name) return false;
  text.pop_back();
  return text == SettingsText(request);
}
