#include "operations/area_sum_checks.h"

#include "image/image_sums.h"
#include "text/hex_text.h"

namespace tamselgp::operations {
namespace {

struct SumArea {
  std::uint8_t bit;
  std::size_t offset;  // of the chip's sum in the reply
  std::string_view name;
  std::string_view verifySuccess;
  std::uint32_t image::ImageSums::*imageSum;
};

constexpr SumArea kSumAreas[] = {
    {link::kReplyAreaMain, link::kReplyMainSumOffset, "Main Flash", "Main Falsh Verify Success!",
     &image::ImageSums::MainVerifySum},
    {link::kReplyAreaExt, link::kReplyExtSumOffset, "Ext. Flash", "Extend Falsh Verify Success!",
     &image::ImageSums::ExtVerifySum},
    {link::kReplyAreaData, link::kReplyDataSumOffset, "Data Flash", "Data Falsh Verify Success!",
     &image::ImageSums::DataVerifySum},
};

/// The settings program the area (the main flash always).
bool Programmed(const EngineCore& engine, const SumArea& area) {
  if (area.bit == link::kReplyAreaExt) return engine.Settings().ProgramExtFlash;
  if (area.bit == link::kReplyAreaData) return engine.Settings().ProgramDataFlash;
  return true;
}

bool ChipHas(const EngineCore& engine, const SumArea& area) {
  if (area.bit == link::kReplyAreaExt) return engine.Chip().ExtFlashUnits > 0;
  if (area.bit == link::kReplyAreaData) return engine.Chip().DataFlashKB > 0;
  return engine.Chip().MainFlashKB > 0;
}

std::string MismatchLine(const EngineCore& engine, const ReplyData& reply, const SumArea& area) {
  return SumMismatchLine(area.name, reply.Word32(area.offset), engine.Sums().*area.imageSum);
}

}  // namespace

std::string SumMismatchLine(std::string_view area, std::uint32_t chip, std::uint32_t buffer) {
  return std::string(area) + " CheckSum Error,Chip=0x" + text::HexText(chip, 8) + ",Buffer=0x" +
         text::HexText(buffer, 8) + "!";
}

std::uint8_t SumMismatches(const EngineCore& engine, const ReplyData& reply) {
  std::uint8_t mismatches = 0;
  for (const SumArea& area : kSumAreas) {
    if (!Programmed(engine, area) || !ChipHas(engine, area)) continue;
    if (reply.Word32(area.offset) != engine.Sums().*area.imageSum) mismatches |= area.bit;
  }
  return mismatches;
}

void ReportVerifyAreas(EngineCore& engine, int channel, const ReplyData& reply, std::uint8_t mismatches) {
  for (const SumArea& area : kSumAreas) {
    if (!Programmed(engine, area)) continue;
    if (mismatches & area.bit) {
      engine.FailureLine(MismatchLine(engine, reply, area), channel);
    } else {
      engine.ChannelLine(area.verifySuccess, channel);
    }
  }
}

void ReportSumMismatches(EngineCore& engine, int channel, const ReplyData& reply, std::uint8_t mismatches) {
  for (const SumArea& area : kSumAreas) {
    if (mismatches & area.bit) engine.FailureLine(MismatchLine(engine, reply, area), channel);
  }
}

}  // namespace tamselgp::operations
