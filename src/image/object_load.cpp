/*
 * Loads one object file into the memory images. It picks a reader by extension and builds a
 * RecordSink that sends main-area bytes to the target image and data or ext bytes to their own
 * images. It then copies the sink's findings into the report. The bad-line callback records each
 * refusal before asking the caller's handler.
 */
#include "image/object_load.h"

#include <span>

#include "fileio/utf8_path.h"
#include "image/binary_reader.h"
#include "image/hex_reader.h"
#include "image/record_sink.h"
#include "image/srecord_reader.h"

namespace tamselgp::image {
namespace {

std::span<std::uint8_t> ImageOf(MemoryImages& images, ImageKind kind) {
  switch (kind) {
    case ImageKind::Data:
      return images.DataFlashImage;
    case ImageKind::Ext:
      return images.ExtFlashImage;
    case ImageKind::Main:
      // Main falls through to the return below, which also serves any value outside the enum.
      break;
  }
  return images.MainFlashImage;
}

}  // namespace

ObjectLoadReport LoadObjectFile(const std::string& path, MemoryImages& images, const ImageAreas& areas,
                                const LoadTarget& target, const LineErrorHandler& onBadLine) {
  ObjectLoadReport report;
  report.format = ObjectFormatOf(path);
  RecordSink sink(areas, target.base, ImageOf(images, target.image), images.DataFlashImage, images.ExtFlashImage);
  if (report.format == ObjectFormat::Binary) {
    report.firstAddress = 0;
    // A binary file bypasses area routing and goes straight into the target image from binaryIndex
    // on.
    report.lastAddress = ReadBinaryFile(fileio::PathFromUtf8(path), target.binaryIndex, sink);
  } else {
    const auto reader = report.format == ObjectFormat::IntelHex ? ReadHexFile : ReadSRecordFile;
    report.failure = reader(fileio::PathFromUtf8(path), sink, [&](int line, int code) {
      report.badLines.push_back({line, code});
      // Without a handler aborted stays false and reading goes on; the stored flag reflects only
      // the latest bad line's answer.
      report.aborted = onBadLine && !onBadLine(line, code);
      return !report.aborted;
    });
    report.firstAddress = sink.start;
    report.lastAddress = sink.end;
  }
  report.fileSum = sink.sum;
  report.dataMet = sink.dataMet;
  report.extMet = sink.extMet;
  report.dropped = sink.dropped;
  return report;
}

}  // namespace tamselgp::image
