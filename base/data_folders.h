// Where the program's own files are, beyond the working directory.
#pragma once

#include <string>
#include <vector>

// The folder of the running executable (/proc/self/exe, links followed), then the installed data
// folder as the build placed it from there; each to be followed by '/' and a file's name. A folder
// that cannot be known is left out: without /proc (the page) the list is empty.
std::vector<std::string> ProgramDataFolders();
