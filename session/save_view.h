// Saving the explorer's view: the plot with its marker, as the PNG series-render --marker makes of
// the same settings, under a new name in the working directory.
//
// Invariant: no file is ever replaced, a name being taken only by creating it (O_EXCL); the line
// on standard output comes only once the file's data and its name are on the disk.
#pragma once

#include <string>

#include "settings/options.h"

// The n-th name a saved view tries, n from 1 to 9999: "view-0001.png", "view-0002.png", ...
std::string SavedViewName(int n);

// The line that announces a saved view, with the command that makes the same picture again:
// "saved view-0001.png: series-render --from view-0001.png --output view-0001-again.png\n".
std::string SavedViewLine(const std::string& name);

// Writes the plot as the window shows it now (TakeViewPicture: with the marker, at its size) with
// the settings' chunks of series-render (SettingsText of a PLOT_SIZE picture with the marker, and
// the radius) into the
// first of view-0001.png .. view-9999.png that does not exist yet, syncs the file and the folder,
// then prints SavedViewLine. A failure says why on standard error ("series-explorer: cannot save
// the view: ...") and removes what it had created; a view saved whole whose line cannot be
// written stays, and standard error says "series-explorer: saved NAME, but cannot say so on
// standard output: ...". The window goes on either way. Allocates: a
// user's action, never part of a recomputation or a drawing.
void SaveView();
