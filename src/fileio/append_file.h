#pragma once

// Appending whole records to a journal: the one kind of file the station does not write through a
// temporary file. A journal only ever grows by complete lines, so each line goes to the end of the file
// in place; rewriting the whole journal for every line would cost its length each time, and a crash
// could then lose all of it rather than the one line being written.

#include <filesystem>
#include <string>
#include <string_view>

namespace tamselgp::fileio {

/// Appends `bytes` at the end of the regular file at `path`, creating the file (with the usual 0666 less
/// the umask) when it is missing, and flushes it to the disk. The file must be readable too: when its last
/// byte is not a line feed (a line a crash cut short), a line feed goes first, so the bytes always begin a
/// line of their own. An append that fails leaves the file as it was: what a full disk took of the bytes is
/// cut off again. The station's programs append to a file one at a time (a lock on the file), so a line
/// taken back is never another writer's. A path that is a folder, device, FIFO or socket is refused without
/// waiting on it, and so is a file marked read-only (fileio::IsReadOnly) on every platform, even where the
/// system would let this user write it (root on Linux). Another program
/// may keep the file open meanwhile, for reading or writing; on Windows one that does not share writing it
/// refuses the append. False, with "cannot append to 'NAME': reason" in `error` when given, the reason being the
/// system's word on the call that failed.
bool AppendWhole(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);

}  // namespace tamselgp::fileio
