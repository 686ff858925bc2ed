// "ConfigKvd.ini": ReadConnectionSettingsFile on the input as a file. Whatever the file holds, the port
// list stays within its bounds: at most ten names, none too long or holding a control byte, a unit count
// of at most ten and a bounded number of notices.
#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "link/connection_settings.h"
#include "link/programmer_channel.h"

namespace {

using tamselgp::fuzz::Require;
namespace link = tamselgp::link;

bool SoundName(const std::string& name) {
  return name.size() <= link::kMaxPortNameBytes && std::none_of(name.begin(), name.end(), [](char c) {
           const auto byte = static_cast<unsigned char>(c);
           return byte < 0x20 || byte == 0x7F;
         });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static tamselgp::fuzz::InputFile file(".ini");
  link::PortNames names;
  link::PortList list;
  std::uint8_t programmerCount = 0;
  const bool read = link::ReadConnectionSettingsFile(file.Holding({data, size}), list, names, programmerCount);
  Require(read, "a regular file is read");
  Require(list.names.size() <= link::kChannelCount, "at most ten ports are listed");
  Require(programmerCount <= link::kChannelCount, "at most ten units are counted");
  Require(list.notices.size() <= link::kMaxSettingsNotices + 1, "the notices are bounded");
  Require(std::all_of(list.names.begin(), list.names.end(), SoundName), "every listed name is sound");
  Require(std::all_of(names.begin(), names.end(), SoundName), "every channel's port name is sound");
  Require(list.shownText.size() <= link::kMaxPortNameBytes, "the shown text is a port name");
  return 0;
}
