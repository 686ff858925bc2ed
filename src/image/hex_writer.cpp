/*
 * Writes an image range as Intel HEX text. DoSaveBufferToHexFileRT walks the clamped range,
 * emitting a type 04 record whenever the top 16 address bits change. It writes data records of up
 * to kRecordDataBytes that stop at each 64 KiB boundary, then the end record. WriteHexRecord
 * formats one record through the RecordWriter and appends its checksum.
 */
#include <algorithm>
#include <optional>

#include "image/byte_range.h"
#include "image/image_file_service.h"
#include "image/record_writer.h"

namespace tamselgp::image {
namespace {

void WriteHexRecord(RecordWriter& out, std::uint8_t type, std::uint16_t address, std::span<const std::uint8_t> data) {
  const auto count = static_cast<std::uint8_t>(data.size());
  // The checksum begins as the byte sum of count, both address bytes and type; truncating to 8
  // bits at each step leaves the same low byte as summing everything first.
  auto sum = static_cast<std::uint8_t>(count + (address >> 8) + (address & 0xFF) + type);
  out.Append(":");
  out.AppendHexByte(count);
  out.AppendHexByte(static_cast<std::uint8_t>(address >> 8));
  out.AppendHexByte(static_cast<std::uint8_t>(address & 0xFF));
  out.AppendHexByte(type);
  for (const std::uint8_t byte : data) {
    out.AppendHexByte(byte);
    sum = static_cast<std::uint8_t>(sum + byte);
  }
  // Negating makes all bytes of the record sum to 0 modulo 256: a running sum of 0x13 gives 0xED.
  out.AppendHexByte(static_cast<std::uint8_t>(-sum));
  out.Append(kRecordLineEnd);
}

}  // namespace

// 16 data bytes a record, records never crossing a 64 KiB boundary, a type 04 record before the first
// data record and whenever the upper address changes, ":00000001FF" at the end.
bool DoSaveBufferToHexFileRT(const std::filesystem::path& fileName, std::span<const std::uint8_t> buffer,
                             std::uint32_t baseAddress, std::uint32_t start, std::uint32_t end) {
  RecordWriter out(fileName);
  if (!out.IsOpen()) return false;
  std::span<const std::uint8_t> rest = ClampedRange(buffer, start, end);
  std::uint32_t address = baseAddress + start;
  // Empty until the first pass, so the first data record is always preceded by a 04 record, even
  // when the upper address is 0.
  std::optional<std::uint16_t> upper;
  while (!rest.empty()) {
    const auto high = static_cast<std::uint16_t>(address >> 16);
    if (upper != high) {
      const std::uint8_t value[] = {static_cast<std::uint8_t>(high >> 8), static_cast<std::uint8_t>(high & 0xFF)};
      WriteHexRecord(out, 0x04, 0, value);
      upper = high;
    }
    // Example: address 0x1FFF8 leaves 8 bytes to 0x20000, so this record holds at most 8, and the
    // next pass writes a 04 record for 0x0002.
    const std::size_t toBoundary = 0x10000 - (address & 0xFFFF);
    const std::size_t count = std::min({kRecordDataBytes, rest.size(), toBoundary});
    WriteHexRecord(out, 0x00, static_cast<std::uint16_t>(address & 0xFFFF), rest.first(count));
    rest = rest.subspan(count);
    address += static_cast<std::uint32_t>(count);
  }
  out.Append(":00000001FF");
  out.Append(kRecordLineEnd);
  return out.Close();
}

}  // namespace tamselgp::image
