// One picture of series-render: computed on the program's globals and written with its settings.
#pragma once

#include <string>

#include "render/settings_text.h"

// Applies `s`, recomputes the picture (CalcGrid, with its timing lines on standard error) and
// writes it as WritePng does, with the settings and the radius estimate in its chunks
// (SettingsText, RadiusText). Returns "" or the reason the writing failed.
std::string WritePicture(const std::string& path, const PictureSettings& s);
