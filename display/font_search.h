// Which font file the window reads.
#pragma once

#include <SDL_ttf.h>

// The panel's font, DejaVuSans.ttf, opened with OpenFont at point size `size`: the working
// directory's, and when `beyond` is set and that one does not open, the first that does of the
// program's own folders (ProgramDataFolders: beside the executable, then the installed data
// folder). The plain window, started without options, reads the working directory's alone, as it
// always has; a window started with options is in the user's folder, which holds no font. Null
// when none opens.
TTF_Font* FindFont(bool beyond, int size);
