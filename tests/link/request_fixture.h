#pragma once

// What the request builder tests share: a selected RH850 chip with distinct values in every field the
// device parameter block carries, images and sums, and helpers that unwrap a frame with the codec.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "chip/chip_config_block.h"
#include "chip/chip_descriptor.h"
#include "image/image_sums.h"
#include "image/memory_images.h"
#include "link/frame_codec.h"
#include "link/programmer_channel.h"
#include "link/request_sources.h"
#include "model/program_settings.h"
#include "platform/mt_random.h"
#include "support/fake_platform.h"

namespace tamselgp::link {

using Bytes = std::vector<std::uint8_t>;

struct RequestFixture {
  chip::ChipDescriptor chip;
  chip::ChipConfigBlock config;
  model::ProgramSettings settings;
  std::unique_ptr<image::MemoryImages> images = std::make_unique<image::MemoryImages>();
  image::ImageSums sums;
  platform::MtRandom random;
  std::string objectFileName{"firmware.hex"};

  RequestFixture() {
    chip.SelectedChipName = "R7F701587";
    chip.FamilyCode = 80;
    chip.SeriesCode = 3;
    chip.ChipIndex = 7;
    chip.MainFlashKB = 512;
    chip.MainFlashParam = 512;
    chip.MainFlashStart = 0;
    chip.MainFlashEnd = 0x7FFFF;
    chip.DataFlashParam = 128;
    chip.DataFlashStart = 0xFF200000;
    chip.DataFlashEnd = 0xFF207FFF;
    chip.ExtFlashParam = 128;
    chip.ExtFlashStart = 0x01000000;
    chip.ExtFlashEnd = 0x01007FFF;
    chip.ChipWordA = 1024;
    chip.ChipWordB = 4;
    chip.PresetWord = 500;
    chip.PresetByteA = 10;
    chip.PresetByteB = 11;
    chip.GroupCode = 0x21;
    chip.SpareByte = 0x22;
    chip.ProtectionByte = 0xFE;
    settings.PowerOnSettle = 0x31;
    settings.PowerOffSettle = 0x32;
    settings.PowerFlags = 0x94;
    settings.InterfaceFlags = 0x25;
    settings.AreaFlags = 0x83;
    settings.AreaSummary = 0x03;
    settings.ClockIndex = 2;
    settings.CpuClockIndex = 5;
    settings.AutoDetectMode = 5;
    settings.ChipInsertTicks = 0x41;
    settings.ChipRemoveTicks = 0x42;
    settings.SerialFlags = 0x41;
    settings.SerialLength = 4;
    settings.SerialStep = 3;
    settings.SerialNumber = 0x01020304;
    settings.SerialAddress = 0x3F0;
    settings.QuantityLimit = 0x00BC614E;
    sums = {0x11223344, 0x5566, 0x7788, 0x99AABBCC, 0xDDEE, 0x0102, 0x03040506, 0x0708, 0x090A};
    config.ConfigMakerSum = 0x1A1B;
    config.ConfigBinarySum = 0x2A2B;
    for (std::size_t i = 0; i < config.Bytes.size(); ++i) config.Bytes[i] = static_cast<std::uint8_t>(i * 3 + 1);
    random.Seed(1);
  }

  RequestSources Sources() {
    return RequestSources{chip, config, settings, *images, sums, random, 0x5D, 0x66, 4, objectFileName, 0x0001ABCD};
  }
};

/// A channel with an open recording port; channels are large, so they live on the heap.
struct TestChannel {
  std::unique_ptr<ProgrammerChannel> channel = std::make_unique<ProgrammerChannel>();
  testing::FakeSerialPort port;
  TestChannel() {
    port.open = true;
    channel->Port = &port;
  }
};

/// The message inside the first frame of `frame`, unwrapped by the codec; fails the test when the frame
/// is not one whole frame followed by the five-byte trailer.
inline Bytes DecodeOne(std::span<const std::uint8_t> frame) {
  Bytes in(frame.begin(), frame.end());
  std::size_t inLength = in.size();
  Bytes out(in.size());
  std::size_t outLength = 0;
  EXPECT_EQ(DecodeFrame(in, inLength, out, outLength), 0x00);
  EXPECT_EQ(inLength, 5u);
  out.resize(outLength);
  return out;
}

/// True when the last two bytes of `message` are the check word of all bytes before them.
inline bool ClosedByCheckWord(const Bytes& message) {
  if (message.size() < 2) return false;
  const std::size_t covered = message.size() - 2;
  const std::uint16_t stored = static_cast<std::uint16_t>(message[covered] | message[covered + 1] << 8);
  return CheckWord(std::span(message).first(covered)) == stored;
}

inline std::uint16_t U16At(const Bytes& message, std::size_t offset) {
  return static_cast<std::uint16_t>(message[offset] | message[offset + 1] << 8);
}

inline Bytes Slice(const Bytes& message, std::size_t offset, std::size_t count) {
  return Bytes(message.begin() + offset, message.begin() + offset + count);
}

}  // namespace tamselgp::link
