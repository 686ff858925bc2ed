// The station's request builders against the simulated unit, which reads requests by their layout
// alone: a download, programmed blocks and a read must be understood as the builders meant them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include "link/chip_requests.h"
#include "link/download_requests.h"
#include "link/firmware_requests.h"
#include "link/frame_codec.h"
#include "link/identity.h"
#include "link/option_requests.h"
#include "link/reply_forms.h"
#include "link/request_fixture.h"
#include "link/request_layout.h"
#include "link/transfer_requests.h"
#include "sim/simulated_unit.h"

namespace tamselgp::sim {
namespace {

using link::RequestFixture;
using link::TransferArea;

class BuildersAgainstUnits : public ::testing::Test {
 protected:
  BuildersAgainstUnits() {
    for (std::size_t i = 0; i < 512 * 1024; ++i) {
      // The byte is truncated from i * 7 + (i >> 12), so the pattern shifts by one at each 4 KiB
      // boundary and no two blocks match. For example, offset 0 holds 0, while offset 4096 gives
      // 28672 + 1, which truncates to 1.
      fixture.images->MainFlashImage[i] = static_cast<std::uint8_t>(i * 7 + (i >> 12));
    }
  }

  /// Sends the request the fill function built and returns the unit's replies, decoded.
  std::vector<Bytes> Send(std::size_t messageLength) {
    EXPECT_GT(messageLength, 0u);
    // The frame buffer starts at the largest size the codec may need for this message length. It
    // is then cut to the length EncodeFrame reports.
    Bytes frame(link::MaxFrameLength(messageLength));
    frame.resize(link::EncodeFrame(std::span(message).first(messageLength), frame));
    std::vector<Bytes> replies;
    // The unit may answer with several writes. Each one is decoded on its own into one reply, in
    // order. A write that fails to decode is flagged but still returned.
    for (const Bytes& write : unit.Receive(frame)) {
      Bytes in = write;
      std::size_t inLength = in.size();
      Bytes out(in.size());
      std::size_t outLength = 0;
      EXPECT_EQ(link::DecodeFrame(in, inLength, out, outLength), link::kStatusOk);
      out.resize(outLength);
      replies.push_back(out);
    }
    return replies;
  }

  std::uint8_t Status(std::size_t messageLength) {
    const std::vector<Bytes> replies = Send(messageLength);
    // 0xFF stands in when the unit wrote nothing, so a test expecting an acknowledgement fails
    // instead of reading an empty list.
    return replies.empty() ? 0xFF : link::CheckReply(replies.front());
  }

  RequestFixture fixture;
  SimulatedUnit unit;
  // This is the single work buffer every builder fills and Send frames. Each request overwrites
  // the one before.
  Bytes message = Bytes(link::kWorkBufferSize);
};

TEST_F(BuildersAgainstUnits, DownloadConfigurationIsAcceptedWithAnyKey) {
  // The keys include both ends of the range the test tries, 0 and 65534, alongside two ordinary
  // values.
  for (std::uint16_t key : {0, 1, 0x1234, 65534}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(Status(link::FillDownloadConfigRequest(message, key, 3, fixture.Sources())), link::kStatusAck);
  }
  // Acceptance alone is not enough: the unit must also have stored the settings from the
  // configuration request.
  ASSERT_TRUE(unit.Operations().Settings().has_value()) << "the unit keeps the settings it was sent";
}

TEST_F(BuildersAgainstUnits, ProgrammedBlocksLandWhereTheImageHoldsThemAndReadBack) {
  fixture.settings.AreaFlags = 0;  // main flash only
  // The loop steps by the builder's block count, up to block 512. Since block 4 reads back at
  // offset 4096, a block is 1 KiB and the 512 blocks cover the 512 KiB compared below.
  for (std::uint16_t block = 0; block < 512; block += link::kBlocksPerRequest) {
    ASSERT_EQ(Status(link::FillProgramBlockRequest(message, TransferArea::Main, block, fixture.Sources())),
              link::kStatusAck)
        << "block " << block;
  }
  const auto chip = unit.Operations().Chip().Area(ChipArea::Main);
  // The whole main area of the unit's chip must equal the image byte for byte. This proves each
  // request landed at its block's own offset.
  EXPECT_TRUE(std::equal(chip.begin(), chip.begin() + 512 * 1024, fixture.images->MainFlashImage.begin()));

  const std::vector<Bytes> replies =
      Send(link::FillReadBlockRequest(message, TransferArea::Main, 4, fixture.Sources()));
  ASSERT_EQ(replies.size(), 1u);
  const Bytes& reply = replies.front();
  ASSERT_EQ(reply.size(), link::kDataReplyLength);
  // Only the payload is compared, between the payload offset and the trailing check word, against
  // the image at 4 × 1024.
  EXPECT_TRUE(std::equal(reply.begin() + link::kPayloadOffset, reply.end() - link::kCheckWordLength,
                         fixture.images->MainFlashImage.begin() + 4096));
}

TEST_F(BuildersAgainstUnits, EveryReplyOfTheUnitHasTheFormItsStepAwaits) {
  // The simulated unit stands in for the real ones: it must speak exactly the forms the station judges
  // replies by, or the station would be tested against replies no table allows.
  using link::PendingCode;
  using link::TransferArea;
  // The flags name the program data and extended areas, which the extended and data flash steps
  // below address.
  fixture.settings.AreaFlags = link::kAreaProgramData | link::kAreaProgramExt;
  // This returns a builder for one chip sub-command. The sub-code is captured by value, so each
  // table entry keeps its own.
  const auto chipCommand = [this](std::uint16_t sub) {
    return [this, sub] { return link::FillChipCommandRequest(message, link::kCmdChip, sub, fixture.Sources()); };
  };
  // Each step pairs the reply form the station awaits with a builder. Builders run only inside the
  // loop, one at a time, into the shared message buffer.
  const struct {
    PendingCode pending;
    std::function<std::size_t()> build;
  } steps[] = {
      {PendingCode::DownloadConfig,
       [this] { return link::FillDownloadConfigRequest(message, 7, 0, fixture.Sources()); }},
      {PendingCode::MainBlock,
       [this] { return link::FillDataBlockRequest(message, TransferArea::Main, 0, fixture.Sources()); }},
      {PendingCode::ExtBlock,
       [this] { return link::FillDataBlockRequest(message, TransferArea::Ext, 0, fixture.Sources()); }},
      {PendingCode::BlankCheck, chipCommand(link::kChipBlankCheck)},
      {PendingCode::Erase, chipCommand(link::kChipErase)},
      {PendingCode::ProgramMain,
       [this] { return link::FillProgramBlockRequest(message, TransferArea::Main, 0, fixture.Sources()); }},
      {PendingCode::ProgramExt,
       [this] { return link::FillProgramBlockRequest(message, TransferArea::Ext, 0, fixture.Sources()); }},
      {PendingCode::ProgramDataFlash,
       [this] { return link::FillProgramBlockRequest(message, TransferArea::Data, 0, fixture.Sources()); }},
      {PendingCode::Verify, chipCommand(link::kChipVerifyAll)},
      {PendingCode::ExtVerify, chipCommand(link::kChipVerifyExt)},
      {PendingCode::DataVerify, chipCommand(link::kChipVerifyData)},
      {PendingCode::ReadMain,
       [this] { return link::FillReadBlockRequest(message, TransferArea::Main, 0, fixture.Sources()); }},
      {PendingCode::ReadExt,
       [this] { return link::FillReadBlockRequest(message, TransferArea::Ext, 0, fixture.Sources()); }},
      {PendingCode::ReadDataFlash,
       [this] { return link::FillReadBlockRequest(message, TransferArea::Data, 0, fixture.Sources()); }},
      {PendingCode::ReadChecksum, chipCommand(link::kChipReadChecksums)},
      {PendingCode::OptionWrite, [this] { return link::FillOptionWriteRequest(message, fixture.Sources()); }},
      {PendingCode::OptionRead, [this] { return link::FillOptionReadRequest(message, fixture.Sources()); }},
  };
  std::set<PendingCode> covered;
  for (const auto& step : steps) {
    // Every pending code listed here must have an entry in the reply form table; otherwise the
    // step stops at the assertion.
    const link::StepForms* forms = link::FormsOf(step.pending);
    ASSERT_NE(forms, nullptr);
    SCOPED_TRACE(std::string(forms->step));
    const std::vector<Bytes> replies = Send(step.build());
    ASSERT_EQ(replies.size(), 1u);
    const link::ReplyJudgement judgement = link::JudgeReply(*forms, replies.front());
    EXPECT_EQ(judgement.verdict, link::ReplyVerdict::Answer);
    EXPECT_TRUE(link::IsAcceptedStatus(judgement.status)) << int{judgement.status};
    // Answers that carry only a status have no payload, so only data answers have their length
    // checked against the form.
    if (forms->answer != link::ReplyContent::Status) {
      EXPECT_EQ(judgement.payloadLength, link::FormPayloadLength(forms->answer));
    }
    covered.insert(step.pending);
  }
  // The data flash download shares the main flash's request; the firmware steps are a boot unit's.
  for (const link::StepForms& forms : link::ReplyFormTable()) {
    // Only these three pending codes may be absent from the steps above. Every other entry of the
    // form table must have been sent and judged.
    const bool elsewhere = forms.pending == PendingCode::DataFlashBlock ||
                           forms.pending == PendingCode::FirmwareUpgrade ||
                           forms.pending == PendingCode::FirmwareFinish;
    EXPECT_TRUE(covered.contains(forms.pending) || elsewhere) << forms.step;
  }
}

class FirmwareAgainstBootUnit : public BuildersAgainstUnits {
 protected:
  // The unit is rebuilt in boot mode, and the firmware gets a position-dependent pattern. Seeding
  // the fixture's random source with 9 makes the random bytes in every block the same on each run.
  FirmwareAgainstBootUnit() {
    UnitBehaviour boot;
    boot.boot = true;
    unit = SimulatedUnit(boot);
    for (std::size_t i = 0; i < firmware->Bytes.size(); ++i) {
      // Adding i >> 11 shifts the pattern every 2048 bytes, one firmware block (32 blocks make the
      // 65536 bytes checked later).
      firmware->Bytes[i] = static_cast<std::uint8_t>(i * 29 + (i >> 11) + 2);
    }
    fixture.random.Seed(9);
  }

  std::size_t Block(std::uint16_t block) {
    return link::FillFirmwareBlockRequest(message, block, *firmware, fixture.random);
  }

  /// The unit's identify reply, matched as discovery matches it; the identity text, or "" when not accepted.
  std::string IdentityAfterwards() {
    static const Bytes kIdentify(link::kIdentifyRequest.begin(), link::kIdentifyRequest.end());
    Bytes in = unit.Receive(kIdentify).at(0);
    std::size_t inLength = in.size();
    Bytes reply(in.size());
    std::size_t replyLength = 0;
    link::DecodeFrame(in, inLength, reply, replyLength);
    reply.resize(replyLength);
    link::IdentityField field = link::ExpectedIdentityField();
    // A zero from MatchIdentity means the reply matched the expected field. Any other result
    // yields the empty string.
    return link::MatchIdentity(reply, field, link::kIdentityTextOffset) == 0 ? link::FieldText(field) : "";
  }

  std::unique_ptr<link::FirmwareImage> firmware = std::make_unique<link::FirmwareImage>();
};

TEST_F(FirmwareAgainstBootUnit, ThirtyTwoBlocksRebuildThreeOfEachFourImageBytesAndTheUnitRestartsUpgraded) {
  // The test first confirms boot mode: a chip command is refused as unknown.
  EXPECT_EQ(Status(link::FillChipCommandRequest(message, link::kCmdChip, link::kChipBlankCheck, fixture.Sources())),
            link::kStatusUnknownCommand)
      << "in boot mode a unit knows only the firmware requests";
  for (std::uint16_t block = 0; block < 32; ++block) {
    ASSERT_EQ(Status(Block(block)), link::kStatusAck) << "block " << block;
  }
  EXPECT_EQ(IdentityAfterwards(), "") << "still in boot mode before the finishing request";
  // Finishing restarts the unit, which writes no reply at all, so Send returns an empty list.
  EXPECT_TRUE(Send(link::FillFirmwareFinishRequest(message)).empty()) << "the unit restarts without a reply";
  // Asked again, it answers with the identity that completes the upgrade's last step.
  {
    static const Bytes kIdentify(link::kIdentifyRequest.begin(), link::kIdentifyRequest.end());
    Bytes in = unit.Receive(kIdentify).at(0);
    std::size_t inLength = in.size();
    Bytes reply(in.size());
    std::size_t replyLength = 0;
    ASSERT_EQ(link::DecodeFrame(in, inLength, reply, replyLength), link::kStatusOk);
    reply.resize(replyLength);
    EXPECT_EQ(link::JudgeReply(*link::FormsOf(link::PendingCode::FirmwareFinish), reply).verdict,
              link::ReplyVerdict::Answer);
  }
  const Bytes& received = unit.Operations().Firmware().Image();
  ASSERT_EQ(received.size(), 65536u);
  for (std::size_t i = 0; i < received.size(); ++i) {
    // Only three of every four image bytes are rebuilt. Every offset with i % 4 == 3 reads 0xFF,
    // and every other offset equals the firmware byte.
    ASSERT_EQ(received[i], i % 4 == 3 ? 0xFF : firmware->Bytes[i]) << "offset " << i;
  }
  EXPECT_EQ(unit.Operations().Firmware().BlocksTaken(), 32);
  EXPECT_EQ(IdentityAfterwards(), kUpgradedIdentity);
  // After the upgrade, the chip command refused earlier in boot mode must now get this status.
  EXPECT_EQ(Status(link::FillChipCommandRequest(message, link::kCmdChip, link::kChipBlankCheck, fixture.Sources())),
            0x06)
      << "upgraded, the unit programs chips again";
}

TEST_F(FirmwareAgainstBootUnit, BlocksOutOfLayoutAreRefusedAndKeepNothing) {
  struct Case {
    const char* name;
    std::size_t offset;
    std::uint8_t value;
  };
  // Offsets are into a built firmware block. Data groups start at offset 8 and filler groups at
  // 2056, each four bytes long. For example, 8 + 4 × 100 + 3 = 411 is the last byte of data group
  // 100, and 2056 + 4 × 7 + 1 = 2085 is the second byte of filler group 7.
  const Case cases[] = {
      {"block number not a multiple of four", 1, 5},
      {"mask above 0xFFF4", 3, 0xFF},  // with byte 2 at 0xFF: 0xFFFF
      {"random byte 255", 5, 0xFF},
      {"fourth byte of a data group", 8 + 4 * 100 + 3, 1},
      {"fourth byte of a filler group", 2056 + 4 * 519 + 3, 1},
      {"filler byte 255", 2056 + 4 * 7 + 1, 0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Block 2 is rebuilt for every case, so each case carries exactly one change to the layout.
    const std::size_t length = Block(2);
    message[c.offset] = c.value;
    if (c.offset == 3) message[2] = 0xFF;
    // The check word is recomputed over the changed request. The unit then judges the layout
    // alone, not a stale check word.
    link::CloseRequest(message, length - link::kCheckWordLength);
    // Every case expects the same refusal status. The block must be neither taken nor written.
    EXPECT_EQ(Status(length), 0xC1);
  }
  EXPECT_EQ(unit.Operations().Firmware().BlocksTaken(), 0);
  // Nothing from the refused blocks reached the image: all 65536 bytes keep their erased value.
  EXPECT_EQ(unit.Operations().Firmware().Image(), Bytes(65536, 0xFF));
  message[0] = link::kCmdFirmwareFinish;
  link::PutU16(message, link::kPayloadLengthOffset, 3);
  // A finishing request whose payload length reads 3, closed at 11 bytes, is refused too. The unit
  // stays in boot mode.
  EXPECT_EQ(Status(link::CloseRequest(message, 11)), 0xC1) << "a finishing request of another length";
  EXPECT_TRUE(unit.Operations().BootMode());
}

}  // namespace
}  // namespace tamselgp::sim
