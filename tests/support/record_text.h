#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tamselgp::testing {

/// Builds record lines for fixtures; the checksum is right unless `checksumDelta` spoils it.
inline std::string HexByteText(unsigned byte) {
  char text[3];
  std::snprintf(text, sizeof text, "%02X", byte & 0xFF);
  return text;
}

/// "0x%08X", as the pane shows addresses and 32-bit sums.
inline std::string Hex8Text(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

/// ":" count address type data checksum.
inline std::string IntelRecord(std::uint16_t address, std::uint8_t type, const std::vector<std::uint8_t>& data,
                               int checksumDelta = 0) {
  unsigned sum = static_cast<unsigned>(data.size()) + (address >> 8) + (address & 0xFF) + type;
  std::string line = ":" + HexByteText(static_cast<unsigned>(data.size())) + HexByteText(address >> 8) +
                     HexByteText(address & 0xFF) + HexByteText(type);
  for (std::uint8_t byte : data) {
    line += HexByteText(byte);
    sum += byte;
  }
  return line + HexByteText((0x100 - (sum & 0xFF) + static_cast<unsigned>(checksumDelta)) & 0xFF);
}

/// "S" type count address data checksum, with 2, 3 or 4 address bytes for S1, S2, S3.
inline std::string MotorolaRecord(int type, std::uint32_t address, const std::vector<std::uint8_t>& data) {
  const int addressBytes = type + 1;
  const unsigned count = static_cast<unsigned>(addressBytes + data.size() + 1);
  unsigned sum = count;
  std::string line = "S" + std::to_string(type) + HexByteText(count);
  for (int shift = 8 * (addressBytes - 1); shift >= 0; shift -= 8) {
    line += HexByteText(address >> shift);
    sum += (address >> shift) & 0xFF;
  }
  for (std::uint8_t byte : data) {
    line += HexByteText(byte);
    sum += byte;
  }
  return line + HexByteText(~sum & 0xFF);
}

}  // namespace tamselgp::testing
