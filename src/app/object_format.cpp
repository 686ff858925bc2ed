/*
 * Picks an object file's reader from its extension, compared in upper case. .hex and .ihx mean
 * Intel HEX, and .mot, .s19, .s28, .s37 and .srec mean S-record. Anything else, including no
 * extension, is read as binary.
 */
#include "app/object_format.h"

#include <array>
#include <span>
#include <string_view>

#include "app/file_dialogs.h"
#include "text/ascii_text.h"

namespace tamselgp::app {
namespace {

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

}  // namespace tamselgp::app
