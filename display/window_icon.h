// The explorer's window icon: the desktop entry's, the start view, shown by the desktop for the
// running window too.
#pragma once

// Hands SDL the icon series-explorer.png of the first of the program's own folders
// (ProgramDataFolders) that holds a readable one, up to 1024 pixels a side. SDL 1.2 takes an icon
// only before the window opens: call after SDL_Init, before SDL_SetVideoMode. Without an icon
// nothing happens, and the window opens with none.
void SetWindowIcon();
