#include <algorithm>
#include <string_view>

#include "image/byte_range.h"
#include "image/image_file_service.h"
#include "image/record_writer.h"

namespace tamselgp::image {
namespace {

constexpr std::string_view kHeaderText = "TamselGP";

struct SRecordKind {
  char dataType;
  char endType;
  int addressBytes;
};

SRecordKind KindFor(std::uint64_t highestAddress) {
  if (highestAddress <= 0xFFFF) return {'1', '9', 2};
  if (highestAddress <= 0xFFFFFF) return {'2', '8', 3};
  return {'3', '7', 4};
}

void WriteSRecord(RecordWriter& out, char type, int addressBytes, std::uint32_t address,
                  std::span<const std::uint8_t> data) {
  const auto count = static_cast<std::uint8_t>(addressBytes + data.size() + 1);
  std::uint8_t sum = count;
  const char head[] = {'S', type};
  out.AppendBytes(head, sizeof head);
  out.AppendHexByte(count);
  for (int shift = 8 * (addressBytes - 1); shift >= 0; shift -= 8) {
    const auto byte = static_cast<std::uint8_t>(address >> shift);
    out.AppendHexByte(byte);
    sum = static_cast<std::uint8_t>(sum + byte);
  }
  for (const std::uint8_t byte : data) {
    out.AppendHexByte(byte);
    sum = static_cast<std::uint8_t>(sum + byte);
  }
  out.AppendHexByte(static_cast<std::uint8_t>(~sum));
  out.Append(kRecordLineEnd);
}

}  // namespace

// An S0 header, then S1, S2 or S3 records of 16 data bytes as the highest address needs, ended by the
// matching S9, S8 or S7.
bool DoSaveBufferToMotFileRT(const std::filesystem::path& fileName, std::span<const std::uint8_t> buffer,
                             std::uint32_t baseAddress, std::uint32_t start, std::uint32_t end) {
  RecordWriter out(fileName);
  if (!out.IsOpen()) return false;
  std::span<const std::uint8_t> rest = ClampedRange(buffer, start, end);
  std::uint32_t address = baseAddress + start;
  const SRecordKind kind = KindFor(std::uint64_t{address} + (rest.empty() ? 0 : rest.size() - 1));
  WriteSRecord(
      out, '0', 2, 0,
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(kHeaderText.data()), kHeaderText.size()));
  while (!rest.empty()) {
    const std::size_t count = std::min(kRecordDataBytes, rest.size());
    WriteSRecord(out, kind.dataType, kind.addressBytes, address, rest.first(count));
    rest = rest.subspan(count);
    address += static_cast<std::uint32_t>(count);
  }
  WriteSRecord(out, kind.endType, kind.addressBytes, 0, {});
  return out.Close();
}

}  // namespace tamselgp::image
