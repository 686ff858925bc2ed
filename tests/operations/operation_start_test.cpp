// The start of an operation on a set of channels: what the rule does to busy channels, to the automatic
// sequence flag and to the receive buffer, and the observers that hear of the operation.
#include <gtest/gtest.h>

#include <vector>

#include "engine_fixture.h"

namespace tamselgp::operations {
namespace {

std::vector<int> started;

void RecordStart(EngineCore&, int channel) {
  started.push_back(channel);
}

struct StartCase {
  const char* name;
  StartRule rule;
  bool busy;
  bool startRuns;
  std::uint8_t autoSequenceAfter;  // from 1 before
  std::uint16_t rxCountAfter;      // from 7 before
};

void PrintTo(const StartCase& c, std::ostream* os) {
  *os << c.name;
}

using Busy = StartRule::Busy;
using Sequence = StartRule::Sequence;

class OperationStartTest : public testing::EngineFixture, public ::testing::WithParamInterface<StartCase> {};

TEST_P(OperationStartTest, TheRuleDecidesWhatHappensBeforeTheStarter) {
  const StartCase& c = GetParam();
  started.clear();
  // An automatic sequence at its erase, or one whose erase failed; then seven bytes of a frame held.
  Begin(StartErase, 3, StartRule::Sequence::Run);
  if (!c.busy) Ack(3, 0xE1);
  ports[3].InjectReceiveError();
  const testing::Bytes frame = testing::Frame(testing::Reply({6}));
  ports[3].Feed(std::span(frame).first(7));
  ASSERT_EQ(Ch(3).Busy, c.busy ? 1 : 0);
  ASSERT_EQ(Ch(3).AutoSequence, 1);
  ASSERT_EQ(Ch(3).RxCount, 7);
  const int channels[] = {3};
  engine.Start(channels, RecordStart, c.rule);
  EXPECT_EQ(started, c.startRuns ? std::vector<int>{3} : std::vector<int>{});
  EXPECT_EQ(Ch(3).AutoSequence, c.autoSequenceAfter);
  EXPECT_EQ(Ch(3).RxCount, c.rxCountAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, OperationStartTest,
    ::testing::Values(
        StartCase{"AutoOnIdle", {Busy::Skip, Sequence::Run, true}, false, true, 1, 0},
        StartCase{"AutoSkipsBusyUntouched", {Busy::Skip, Sequence::Run, true}, true, false, 1, 7},
        StartCase{"ChipCommandStopsABusySequence", {Busy::StopSequence, Sequence::Stop, true}, true, false, 0, 7},
        StartCase{"ChipCommandOnIdle", {Busy::StopSequence, Sequence::Stop, true}, false, true, 0, 0},
        StartCase{"OptionCommandKeepsTheReceiveBuffer", {Busy::StopSequence, Sequence::Stop, false}, false, true, 0, 7},
        StartCase{"DownloadRestartsABusyChannel", {Busy::Restart, Sequence::Keep, true}, true, true, 1, 0}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

/// Unsubscribes itself when it hears an outcome, as a front-end that ends its run does.
class LeavingObserver final : public EngineObserver {
 public:
  LeavingObserver(OperationsEngine& engine, std::vector<int>& order, int id)
      : engine_(engine), order_(order), id_(id) {}
  void OperationEnded(int, const OperationOutcome&) override {
    order_.push_back(id_);
    engine_.Unsubscribe(*this);
  }

 private:
  OperationsEngine& engine_;
  std::vector<int>& order_;
  int id_;
};

TEST_F(OperationStartTest, ObserversHearTheOutcomeInTheOrderTheySubscribedAndMayLeaveMeanwhile) {
  UseChip(16);
  std::vector<int> order;
  LeavingObserver first(engine, order, 1);
  LeavingObserver second(engine, order, 2);
  engine.Subscribe(first);
  engine.Subscribe(second);
  engine.Subscribe(first);  // a second subscription is no second telling
  Begin(StartBlankCheck, 0);
  Ack(0, 0x15);  // not blank: the operation ends
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  ASSERT_EQ(reporter.ended.size(), 1u);  // the fixture's own observer heard it too, once

  Begin(StartBlankCheck, 0);
  Ack(0, 0x15);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));  // both left
  EXPECT_EQ(reporter.ended.size(), 2u);
}

}  // namespace
}  // namespace tamselgp::operations
