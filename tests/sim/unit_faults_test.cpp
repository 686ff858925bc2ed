// The faults a simulated unit can be given for its operations, each shown on the reply or the notice it
// spoils; and the joined delivery of a port that hands several replies over in one receive event.
#include <gtest/gtest.h>

#include "sim/request_view.h"
#include "sim/simulated_port.h"
#include "unit_requests.h"

namespace tamselgp::sim::test {
namespace {

Bytes ProgramMain(std::uint8_t fill) {
  return Request(link::kCmdProgramMain, 0, Joined(ParamBlock({}), Bytes(4096, fill)));
}

TEST(UnitFaultsTest, StatusFaultRefusesItsOperationOnly) {
  struct Case {
    const char* fault;
    Bytes request;
    std::uint8_t status;
  };
  const Case cases[] = {
      {"status=erase:0x15", Chip(link::kChipErase), 0x15},
      {"status=blank-check:224", Chip(link::kChipBlankCheck), 0xE0},
      {"status=program:0xE2", ProgramMain(0x00), 0xE2},
      {"status=read:0x45", Request(link::kCmdReadMain, 0, ParamBlock({})), 0x45},
  };
  for (const Case& c : cases) {
    SimulatedUnit unit(With(c.fault));
    const auto messages = Exchange(unit, c.request);
    ASSERT_EQ(messages.size(), 1u) << c.fault;
    EXPECT_EQ(link::CheckReply(messages[0]), c.status) << c.fault;
    EXPECT_TRUE(unit.Operations().Chip().IsBlank(ChipArea::Main, {0, 4096})) << c.fault << ": not performed";
    const auto other = Exchange(unit, Chip(link::kChipReadChecksums));
    EXPECT_EQ(link::CheckReply(other.at(0)), link::kStatusOk) << c.fault << ": other operations still answer";
  }
}

TEST(UnitFaultsTest, LostReplyPerformsTheOperationSilently) {
  SimulatedUnit unit(With("lost-reply=program"));
  EXPECT_TRUE(Exchange(unit, ProgramMain(0x00)).empty());
  EXPECT_EQ(unit.Operations().Chip().Area(ChipArea::Main)[0], 0x00);
  EXPECT_EQ(Exchange(unit, Chip(link::kChipBlankCheck)).size(), 1u);
}

TEST(UnitFaultsTest, VerifyMismatchSpoilsTheChosenAreasSum) {
  SimulatedUnit unit(With("verify-mismatch=ext"));
  // A blank chip: the CRC-32/MPEG-2 of 4 KiB of 0xFF is what the station would send for blank images.
  const auto sums = Exchange(unit, Chip(link::kChipReadChecksums)).at(0);
  ParamFields f;
  f.mainSum = sums[10] | (sums[11] << 8) | (sums[12] << 16) | (static_cast<std::uint32_t>(sums[13]) << 24);
  f.extSum = sums[14] | (sums[15] << 8) | (sums[16] << 16) | (static_cast<std::uint32_t>(sums[17]) << 24);
  f.dataSum = sums[18] | (sums[19] << 8) | (sums[20] << 16) | (static_cast<std::uint32_t>(sums[21]) << 24);
  EXPECT_EQ(Exchange(unit, Chip(link::kChipVerifyAll, f)).at(0)[9], 0x02) << "only the extended flash mismatches";
  EXPECT_NE(Exchange(unit, Chip(link::kChipVerifyExt, f)).at(0)[8], link::kStatusAck);
  EXPECT_EQ(Exchange(unit, Chip(link::kChipVerifyData, f)).at(0)[8], link::kStatusAck);
}

TEST(UnitFaultsTest, NotBlankChipIsReportedInEveryArea) {
  SimulatedUnit unit(With("not-blank"));
  EXPECT_EQ(Exchange(unit, Chip(link::kChipBlankCheck)).at(0)[9], 0x07);
}

TEST(UnitFaultsTest, NoticeFailReportsFailedChips) {
  SimulatedUnit unit(With("notice-fail"));
  const Bytes notice = Messages(unit.ChipCompleted()).at(0);
  EXPECT_EQ(notice[1], 0xF0);
  EXPECT_NE(notice[2], link::kNoticeResultSuccess);
  EXPECT_TRUE(link::NoticeBalanced(notice));
}

TEST(UnitFaultsTest, BadCheckSpoilsRepliesButNotNotices) {
  SimulatedUnit unit(With("bad-check"));
  EXPECT_EQ(link::CheckReply(Exchange(unit, Chip(link::kChipBlankCheck)).at(0)), link::kStatusCheckWordMismatch);
  const Bytes notice = Messages(unit.ChipCompleted()).at(0);
  EXPECT_TRUE(link::NoticeBalanced(notice)) << "a notice has a balance byte, no check word to spoil";
}

TEST(UnitFaultsTest, FaultNamesAndValues) {
  struct Case {
    const char* fault;
    bool ok;
  };
  const Case cases[] = {
      {"status=erase:0x15", true},
      {"status=offline:225", true},
      {"status=erase", false},
      {"status=erase:0", false},
      {"status=erase:0x100", false},
      {"status=bogus:0x15", false},
      {"status=erase:0x", false},
      {"lost-reply=verify", true},
      {"lost-reply=everything", false},
      {"verify-mismatch=data", true},
      {"verify-mismatch=eeprom", false},
      {"not-blank", true},
      {"notice-fail", true},
      {"not-blank=1", false},
      {"flash-time", true},
      {"flash-time=2", false},
      {"slow=3", true},
      {"slow=1000", true},
      {"slow=0", false},
      {"slow=1001", false},
      {"slow=fast", false},
  };
  for (const Case& c : cases) {
    UnitBehaviour behaviour;
    EXPECT_EQ(ApplyFault(c.fault, behaviour), c.ok) << c.fault;
  }
  for (int op = 0; op <= static_cast<int>(UnitOp::OptionRead); ++op) {
    EXPECT_EQ(UnitOpNamed(UnitOpName(static_cast<UnitOp>(op))), static_cast<UnitOp>(op));
  }
}

class RecordingListener final : public platform::SerialPortListener {
 public:
  void OnReceive(std::span<const std::uint8_t> bytes) override { events.emplace_back(bytes.begin(), bytes.end()); }
  void OnReceiveError() override {}
  void OnHangUp(const std::string&) override {}
  std::vector<Bytes> events;
};

TEST(UnitFaultsTest, JoinedDeliveryHandsSeveralRepliesOverInOneEvent) {
  for (const Delivery delivery : {Delivery::PerWrite, Delivery::Joined}) {
    UnitRack rack({UnitBehaviour{}}, 1, delivery);
    RecordingListener listener;
    SimulatedPort& port = rack.Port(1);
    port.SetListener(&listener);
    ASSERT_TRUE(port.Open());
    const Bytes identify(link::kIdentifyRequest.begin(), link::kIdentifyRequest.end());
    port.Write(identify);
    port.Write(Frame(Chip(link::kChipBlankCheck)));
    port.Write(Frame(Chip(link::kChipErase)));
    rack.DeliverAll();
    EXPECT_EQ(listener.events.size(), delivery == Delivery::Joined ? 1u : 3u);
    EXPECT_EQ(Messages(listener.events).size(), 3u) << "every reply arrives";
  }
}

}  // namespace
}  // namespace tamselgp::sim::test
