// The option write and read of a simulated unit, with the write request laid out by hand: its check word
// covers offsets 0 to 1126 only, one byte short of the configuration block's end.
#include <gtest/gtest.h>

#include "sim/request_view.h"
#include "unit_requests.h"

namespace tamselgp::sim::test {
namespace {

// Starts from 1024 erased bytes (0xFF) and marks the security byte, the option words, the ID code
// and the last byte. Each marked value differs from 0xFF, so a lost write shows. Values are
// truncated to a byte: offset 32 gives 32*5 = 160 (0xA0), and offset 128 gives 0xA0+128 = 288,
// stored as 0x20. The last byte, 0x42, is the one the check word leaves out.
Bytes ConfigPattern() {
  Bytes config(1024, 0xFF);
  config[0] = 0x3C;                                                                         // security byte
  for (std::size_t i = 32; i < 64; ++i) config[i] = static_cast<std::uint8_t>(i * 5);       // option words
  for (std::size_t i = 128; i < 144; ++i) config[i] = static_cast<std::uint8_t>(0xA0 + i);  // ID code
  config[1023] = 0x42;
  return config;
}

/// The 1,130-byte option write request; the check word covers `checked` bytes from offset 0.
Bytes OptionWrite(const Bytes& config, std::size_t checked = 1127) {
  // Eight header bytes come first, then a 96-byte parameter block and the 1024 configuration
  // bytes, so config[1023] sits at offset 8+96+1023 = 1127.
  Bytes r = {link::kCmdChip, 0x35, 0x00, 1, 2, 3, 0x60, 0x04};
  const Bytes param = ParamBlock({});
  r.insert(r.end(), param.begin(), param.end());
  r.insert(r.end(), config.begin(), config.end());
  // With the default 1127 the span ends just before config[1023]. Passing 1128 covers every byte
  // ahead of the check word.
  const std::uint16_t check = link::CheckWord(std::span<const std::uint8_t>(r).first(checked));
  // The check word is appended low byte first.
  r.push_back(static_cast<std::uint8_t>(check));
  r.push_back(static_cast<std::uint8_t>(check >> 8));
  return r;
}

std::uint8_t Status(SimulatedUnit& unit, const Bytes& request) {
  const auto messages = Exchange(unit, request);
  // If the unit sends no reply or more than one, the result is 0xFF instead of a decoded status.
  return messages.size() == 1 ? link::CheckReply(messages[0]) : 0xFF;
}

TEST(OptionTransferTest, WrittenConfigurationIsReadBack) {
  SimulatedUnit unit;
  const Bytes config = ConfigPattern();
  const Bytes request = OptionWrite(config);
  // 8 header + 96 parameter + 1024 configuration + 2 check-word bytes = 1130.
  ASSERT_EQ(request.size(), 1130u);
  EXPECT_EQ(Status(unit, request), link::kStatusAck);
  const auto stored = unit.Operations().Chip().Config();
  EXPECT_EQ(Bytes(stored.begin(), stored.end()), config);

  const auto messages = Exchange(unit, Request(link::kCmdChip, link::kChipReadOption, ParamBlock({})));
  ASSERT_EQ(messages.size(), 1u);
  const Bytes& reply = messages[0];
  EXPECT_EQ(link::CheckReply(reply), link::kStatusOk) << "a data reply";
  // The configuration follows the 8-byte reply header, so config[32] lands at reply offset 8+32 =
  // 40.
  ASSERT_EQ(reply.size(), 8u + 1024u + 2u);
  EXPECT_EQ(reply[8], 0x3C) << "security byte at reply offset 8";
  EXPECT_EQ(reply[40], config[32]) << "option word 0 at reply offset 40";
  EXPECT_TRUE(std::equal(config.begin(), config.end(), reply.begin() + 8));
}

TEST(OptionTransferTest, WriteCheckWordStopsOneByteShort) {
  const Bytes config = ConfigPattern();
  SimulatedUnit unit;
  // A check word computed over all 1128 bytes is refused, so the unit computes it over the first
  // 1127 only.
  EXPECT_EQ(Status(unit, OptionWrite(config, 1128)), link::kStatusPacketCheckSumError)
      << "a check word over the whole message is not what the unit expects";
  Bytes lastByteChanged = OptionWrite(config);
  // Flipping offset 1127 leaves the 1127 covered bytes unchanged, so the default check word still
  // holds. The unit stores the flipped byte: 0x42 ^ 0xFF = 0xBD.
  lastByteChanged[1127] ^= 0xFF;
  EXPECT_EQ(Status(unit, lastByteChanged), link::kStatusAck) << "offset 1127 is not covered";
  EXPECT_EQ(unit.Operations().Chip().Config()[1023], 0x42 ^ 0xFF);
}

TEST(OptionTransferTest, EraseKeepsTheConfigurationUnlessAskedToClearIt) {
  SimulatedUnit unit;
  ASSERT_EQ(Status(unit, OptionWrite(ConfigPattern())), link::kStatusAck);
  // An erase with an empty parameter block leaves the configuration as written.
  ASSERT_EQ(Status(unit, Request(link::kCmdChip, link::kChipErase, ParamBlock({}))), link::kStatusAck);
  EXPECT_EQ(unit.Operations().Chip().Config()[0], 0x3C);
  ParamFields clearConfig;
  // With areaSummary set to 0x04, the same erase resets the configuration to erased bytes.
  clearConfig.areaSummary = 0x04;
  ASSERT_EQ(Status(unit, Request(link::kCmdChip, link::kChipErase, ParamBlock(clearConfig))), link::kStatusAck);
  EXPECT_EQ(unit.Operations().Chip().Config()[0], 0xFF);
}

}  // namespace
}  // namespace tamselgp::sim::test
