#include "image/hex_reader.h"

#include <array>

#include "image/hex_pair.h"

namespace tamselgp::image {
namespace {

constexpr std::size_t kHeaderChars = 9;  // ":" count(2) address(4) type(2)
constexpr std::uint8_t kData = 0x00;
constexpr std::uint8_t kSegmentBase = 0x02;
constexpr std::uint8_t kLinearBase = 0x04;
constexpr std::uint8_t kLastKnownType = 0x05;

std::uint8_t ByteAt(std::string_view line, std::size_t byteIndex) {
  const std::size_t at = 1 + 2 * byteIndex;
  return HexPairToByte(line[at], line[at + 1]);
}

// Characters a record of `dataBytes` data bytes needs: header, data and checksum.
constexpr std::size_t RecordChars(std::size_t dataBytes) {
  return kHeaderChars + 2 * dataBytes + 2;
}

}  // namespace

int ParseHexRecord(std::string_view line, HexAddressBases& bases, RecordSink& sink) {
  if (line.empty() || line[0] != ':') return kRecordBadStart;
  if (line.size() < 3) return kRecordBadChecksum;
  const std::uint8_t count = ByteAt(line, 0);
  if (count == 0) return kRecordAccepted;
  if (line.size() < kHeaderChars) return kRecordBadChecksum;
  const std::uint8_t addressHigh = ByteAt(line, 1);
  const std::uint8_t addressLow = ByteAt(line, 2);
  const std::uint8_t type = ByteAt(line, 3);
  const std::uint8_t headerSum = static_cast<std::uint8_t>(count + addressHigh + addressLow + type);

  if (type == kData) {
    // A line too short for its count is refused whole: nothing past the line is ever read or stored.
    if (line.size() < RecordChars(count)) return kRecordBadChecksum;
    std::array<std::uint8_t, 255> data;
    std::uint8_t sum = headerSum;
    for (std::size_t i = 0; i < count; ++i) {
      data[i] = ByteAt(line, 4 + i);
      sum = static_cast<std::uint8_t>(sum + data[i]);
    }
    const std::uint32_t field = (std::uint32_t{addressHigh} << 8) | addressLow;
    sink.Store(bases.linear + bases.segment + field, std::span<const std::uint8_t>(data.data(), count));
    sum = static_cast<std::uint8_t>(sum + ByteAt(line, 4 + count));
    return sum == 0 ? kRecordAccepted : kRecordBadChecksum;
  }
  if (type == kSegmentBase || type == kLinearBase) {
    if (addressHigh != 0 || addressLow != 0) return kRecordBadAddress;
    if (line.size() < RecordChars(2)) return kRecordBadChecksum;
    const std::uint8_t high = ByteAt(line, 4);
    const std::uint8_t low = ByteAt(line, 5);
    const std::uint32_t value = (std::uint32_t{high} << 8) | low;
    if (type == kSegmentBase) {
      bases.segment = value * 16;
    } else {
      bases.linear = value * 65536;
    }
    const auto sum = static_cast<std::uint8_t>(headerSum + high + low + ByteAt(line, 6));
    return sum == 0 ? kRecordAccepted : kRecordBadChecksum;
  }
  return type <= kLastKnownType ? kRecordAccepted : kRecordUnknownType;
}

ReadFailure ReadHexFile(const std::filesystem::path& path, RecordSink& sink, const LineErrorHandler& onError) {
  HexAddressBases bases;
  return ReadRecordLines(
      path, [](std::string_view line) { return line == ":00000001FF" || line == ":00FFFF0101"; },
      [&](std::string_view line) { return ParseHexRecord(line, bases, sink); }, onError);
}

}  // namespace tamselgp::image
