#pragma once

// Appending whole records to a journal: the one kind of file the station does not write through a
// temporary file. A journal only ever grows by complete lines, so each line goes to the end of the file
// with one write; rewriting the whole journal for every line would cost its length each time, and a crash
// could then lose all of it rather than the one line being written.

#include <filesystem>
#include <string>
#include <string_view>

namespace tamselgp::fileio {

/// Appends `bytes` at the end of the regular file at `path` with a single write, creating the file (with
/// the usual 0666 less the umask) when it is missing, and flushes it to the disk. A path that is a folder,
/// device, FIFO or socket is refused without waiting on it. False, with "cannot append to 'NAME': reason"
/// in `error` when given, when the bytes could not all be written.
bool AppendWhole(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);

}  // namespace tamselgp::fileio
