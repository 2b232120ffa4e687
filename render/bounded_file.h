// Reading a file whole without letting it claim more memory than a bound: a journal, a frame's
// file that a re-run checks.
#pragma once

#include <cstddef>
#include <string>

// The file at `path` into `bytes`, up to `most` bytes: one byte more is read only to tell that
// the file is larger (`bytes.size() > most` then), so that no file, a device of zeros or a sparse
// file of gigabytes, takes more memory than the bound. Returns "" or the system's reason.
std::string ReadFileUpTo(const std::string& path, std::size_t most, std::string& bytes);
