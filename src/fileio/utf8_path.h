#pragma once

// File names travel through the station as UTF-8 text. A std::filesystem::path made from a narrow string
// takes it in the system's narrow encoding: UTF-8 on Linux, but the ANSI code page on Windows, where a
// Chinese project name or a Cyrillic folder then names the wrong file (or none), and path::string() throws
// on a character the code page lacks. These two are the crossings between UTF-8 text and paths.

#include <filesystem>
#include <string>
#include <string_view>

namespace tamselgp::fileio {

/// The path a UTF-8 name names, on every platform.
inline std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

/// The path's name as UTF-8 text, for messages; never throws.
inline std::string Utf8Text(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

/// The file name of a UTF-8 path, without its folder, as UTF-8 text.
inline std::string Utf8FileName(std::string_view utf8Path) {
  return Utf8Text(PathFromUtf8(utf8Path).filename());
}

}  // namespace tamselgp::fileio
