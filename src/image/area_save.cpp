// One image area saved as a binary, Intel HEX or S-record file, through the image-file service.
#include "image/area_save.h"

#include <algorithm>

#include "image/byte_range.h"
#include "image/image_file_service.h"

namespace tamselgp::image {

bool SaveAreaFile(const std::filesystem::path& file, const AreaSave& save, SaveFormat format) {
  const IndexRange records = FirstBytes(save.bytes, save.recordsFrom);
  switch (format) {
    case SaveFormat::Binary: {
      const IndexRange range = FirstBytes(save.bytes);
      return DoSaveBufferToBinFileRT(file, save.image.subspan(std::min(save.binaryFrom, save.image.size())),
                                     range.start, range.end);
    }
    case SaveFormat::IntelHex:
      return DoSaveBufferToHexFileRT(file, save.image, save.address, records.start, records.end);
    case SaveFormat::SRecord:
      break;
  }
  return DoSaveBufferToMotFileRT(file, save.image, save.address, records.start, records.end);
}

}  // namespace tamselgp::image
