// Intel HEX files through the station's load operations (object_file_target.h).
#include "object_file_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return tamselgp::fuzz::LoadObjectFile(data, size, ".hex");
}
