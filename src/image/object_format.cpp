/*
 * Classifies an object file by its extension. ExtensionOf takes the suffix from the last dot of
 * the file name alone. ObjectFormatOf upper-cases that suffix and matches it against two fixed
 * lists, falling back to raw binary.
 */
#include "image/object_format.h"

#include <array>
#include <filesystem>
#include <span>
#include <string_view>

#include "fileio/utf8_path.h"
#include "text/ascii_text.h"

namespace tamselgp::image {
namespace {

// Entries are upper case and keep their dot, since the extension is compared after UpperAscii.
constexpr std::array<std::string_view, 2> kIntelHex{".HEX", ".IHX"};
constexpr std::array<std::string_view, 5> kSRecord{".MOT", ".S19", ".S28", ".S37", ".SREC"};

bool IsOneOf(std::string_view extension, std::span<const std::string_view> list) {
  for (const std::string_view entry : list) {
    if (extension == entry) return true;
  }
  return false;
}

}  // namespace

ObjectFormat ObjectFormatOf(const std::string& path) {
  const std::string extension = text::UpperAscii(ExtensionOf(path));
  if (IsOneOf(extension, kIntelHex)) return ObjectFormat::IntelHex;
  if (IsOneOf(extension, kSRecord)) return ObjectFormat::SRecord;
  return ObjectFormat::Binary;
}

std::string ExtensionOf(const std::string& path) {
  // Taking the file name first keeps a dot in a folder name from counting; a name ending in a dot
  // yields ".", which matches no list.
  const std::string name = fileio::Utf8Text(fileio::PathFromUtf8(path).filename());
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

}  // namespace tamselgp::image
