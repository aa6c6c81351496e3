// files.hpp: every file-system call of the program goes through here: reading a picture file,
// testing whether an output name is taken, writing the output file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tessmold {

// The whole content of the file at `path`, read in byte mode.
// Throws tessmold::error when the file cannot be opened or read.
std::string readfile(const std::string& path);

// Whether an entry of that name exists, a file or a folder; a test that fails counts as none.
bool entryexists(const std::string& path);

// Writes the parts one after the other to a new temporary file beside path and renames it
// over path; on failure removes the temporary file and throws, leaving path as it was.
void replacefile(const std::string& path, const std::vector<std::span<const std::uint8_t>>& parts);

}  // namespace tessmold
