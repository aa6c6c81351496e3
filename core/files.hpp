// files.hpp: every file-system call of the program goes through here: reading a picture file,
// testing whether an output name is taken, writing the output file.
//
// Paths are the UTF-8 text that Tcl, the file dialog and drops give. On Windows they are
// turned into UTF-16 and used through the wide-character calls, so any name works; elsewhere
// they are used as the bytes they are. Every failure throws tessmold::error with a message in
// plain words that names the path.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tessmold {

// The whole content of the file at `path`, read in byte mode.
// Throws tessmold::error when the file cannot be opened or read.
std::string readfile(const std::string& path);

// Whether an entry of that name exists: a file, a folder or anything else. A link counts as
// what it leads to, so a link leading nowhere counts as none; a test that fails counts as none.
bool entryexists(const std::string& path);

// Writes the parts one after the other as the whole content of the file at `path`.
//
//   - The content goes to a new temporary file, created exclusively beside the file it will
//     replace under a short random name (".tm-XXXXXXXX.tmp"), and is renamed over that file once
//     complete; an existing file keeps its permissions (and its owner where that may be kept).
//   - A link at `path` keeps its link: what is written is the file at the end of its chain of
//     links, also when that file does not exist yet (on Windows such a link is refused). A
//     link that another user made in a shared folder (sticky and world-writable, as /tmp) is
//     not followed.
//   - Refused, with nothing written: a file the caller may not write (read-only, another
//     user's), a folder, a name ending in a separator, a named pipe, a device or a socket, a
//     folder that does not exist.
//   - Where no temporary file may be made in that folder (it is read-only to the caller) but
//     the existing file may be written, the file is written in place. Only then can a failed
//     write leave it holding part of the new content instead of the former one.
//   - On POSIX systems SIGXFSZ is ignored while writing, so that a file-size limit makes the
//     write fail (and the former file stay) instead of killing the process; the caller's
//     handling of the signal is put back before returning.
//
// On any failure the temporary file is removed and `path` is as it was (except in the case
// above), and tessmold::error says what failed.
void replacefile(const std::string& path, const std::vector<std::span<const std::uint8_t>>& parts);

}  // namespace tessmold
