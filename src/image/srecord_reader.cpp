#include "image/srecord_reader.h"

#include <array>

#include "image/hex_pair.h"

namespace tamselgp::image {
namespace {

// The byte whose two digits follow "S" and the type digit.
std::uint8_t ByteAt(std::string_view line, std::size_t byteIndex) {
  const std::size_t at = 2 + 2 * byteIndex;
  return HexPairToByte(line[at], line[at + 1]);
}

// Address bytes of the data types S1, S2, S3; 0 for the types that are read and ignored.
int AddressBytes(char type) {
  switch (type) {
    case '1':
      return 2;
    case '2':
      return 3;
    case '3':
      return 4;
    default:
      return 0;
  }
}

}  // namespace

int ParseSRecord(std::string_view line, RecordSink& sink) {
  if (line.empty() || line[0] != 'S') return kRecordBadStart;
  const char type = line.size() > 1 ? line[1] : '\0';
  if (type < '0' || type > '9' || type == '4' || type == '6') return kRecordBadType;
  const int addressBytes = AddressBytes(type);
  if (addressBytes == 0) return kRecordAccepted;  // S0, S5, S7, S8, S9

  // The count covers address, data and checksum; a line shorter than that, or a count too small for
  // the address and checksum, is refused whole.
  if (line.size() < 4) return kRecordBadChecksum;
  const std::uint8_t count = ByteAt(line, 0);
  if (count < addressBytes + 1 || line.size() < 4 + 2 * std::size_t{count}) return kRecordBadChecksum;

  std::uint8_t sum = count;
  std::uint32_t address = 0;
  for (int i = 0; i < addressBytes; ++i) {
    const std::uint8_t byte = ByteAt(line, 1 + i);
    address = (address << 8) | byte;
    sum = static_cast<std::uint8_t>(sum + byte);
  }
  const std::size_t dataBytes = count - addressBytes - 1;
  std::array<std::uint8_t, 255> data;
  for (std::size_t i = 0; i < dataBytes; ++i) {
    data[i] = ByteAt(line, 1 + addressBytes + i);
    sum = static_cast<std::uint8_t>(sum + data[i]);
  }
  sink.Store(address, std::span<const std::uint8_t>(data.data(), dataBytes));
  sum = static_cast<std::uint8_t>(sum + ByteAt(line, count));
  return sum == 0xFF ? kRecordAccepted : kRecordBadChecksum;
}

ReadFailure ReadSRecordFile(const std::filesystem::path& path, RecordSink& sink, const LineErrorHandler& onError) {
  return ReadRecordLines(
      path, [](std::string_view) { return false; }, [&](std::string_view line) { return ParseSRecord(line, sink); },
      onError);
}

}  // namespace tamselgp::image
