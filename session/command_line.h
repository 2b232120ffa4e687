// The window's command line: the view it starts at, or its help, its version or a complaint.
#pragma once

#include "session/start_view.h"

// The status with which the window goes on to open.
constexpr int OPEN_WINDOW = -1;

// Reads argv as ReadCommandLine does for the window (settings/options.h). Returns OPEN_WINDOW with
// `start` filled when the window is to open. Otherwise it writes the help or the version to
// standard output, or the complaint to standard error ("series-explorer: option '--size' belongs
// to series-render, not to series-explorer"), and returns the exit status: 0 after the help or
// the version, 1 when standard output could not take them, 2 for a command line that cannot be
// used. Nothing of the video library is touched.
int ReadStartView(int argc, char** argv, WindowStart& start);
