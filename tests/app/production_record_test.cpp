// The station's production record: one line for every unit operation that ended, what it carries, and a
// record that cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <utility>

#include "link_fixture.h"
#include "log/flat_json_object.h"
#include "log/production_record.h"
#include "operations/step_budget.h"
#include "support/log_folder.h"
#include "text/hex_text.h"

namespace tamselgp::app {
using window::ControlId;
using window::GaugeColour;
using window::WindowModel;
namespace {

using testing::Frame;
using testing::Reply;

constexpr std::string_view kPart = "R7F701401xxxx";

/// Keeps what a front-end following the run hears.
class Listener final : public RecordListener {
 public:
  void OperationEnded(int channel, const operations::OperationOutcome& outcome,
                      const log::RecordEntry& entry) override {
    ended.push_back({channel, outcome.result, entry.error});
  }
  void OperationInterrupted(int channel, const log::RecordEntry& entry) override {
    interrupted.push_back({channel, entry.error});
  }
  void RecordNotWritten(int channel, const std::string& error) override { notWritten.push_back({channel, error}); }
  struct Ended {
    int channel;
    operations::OperationResult result;
    std::string error;
  };
  std::vector<Ended> ended;
  std::vector<std::pair<int, std::string>> interrupted;
  std::vector<std::pair<int, std::string>> notWritten;
};

class ProductionRecordTest : public testing::LinkFixture {
 protected:
  /// The record's lines, each read back as JSON.
  std::vector<log::JsonObject> Record() const {
    std::vector<log::JsonObject> lines;
    std::istringstream text(testing::ReadFile(station->Core().Recorder().File()));
    for (std::string line; std::getline(text, line);) {
      std::optional<log::JsonObject> object = log::ParseFlatJsonObject(line);
      EXPECT_TRUE(object) << line;
      if (object) lines.push_back(std::move(*object));
    }
    return lines;
  }
  void Ticks(int count) {
    for (int i = 0; i < count; ++i) station->Core().SupervisionTick();
  }
};

TEST_F(ProductionRecordTest, EachUnitOperationEndsInOneLineWithItsUnitPortIdentityAndOutcome) {
  TAMSELGP_LINUX_ONLY_LOG_FOLDER();
  StartWithUnits(3);
  station->Core().SearchTick();
  Feed(0, Frame(testing::IdentifyReply("TamselGP8800")));
  Feed(1, Frame(testing::IdentifyReply("TamselGP8800 V2.1")));
  Feed(2, Frame(testing::IdentifyReply("TamselGP8800")));
  SelectPart(std::string(kPart));
  EXPECT_EQ(station->Core().Recorder().File(), appDir.path() / "RuzodiLogS" / "production-record.jsonl");

  station->Activate(ControlId::SpdBtnErase);
  Feed(0, Frame(Reply({0x06})));
  Feed(1, Frame(Reply({0x45})));
  // Unit 3 stays silent for the erase's budget.
  Ticks(operations::StepBudget(link::PendingCode::Erase, station->Core().Chip(), station->Core().Settings()));

  std::vector<log::JsonObject> record = Record();
  ASSERT_EQ(record.size(), 3u);
  // A failure is written at once, a pass once the unit has kept quiet for a moment: in unit order here.
  std::sort(record.begin(), record.end(),
            [](const log::JsonObject& a, const log::JsonObject& b) { return a.at("unit").text < b.at("unit").text; });
  const std::string expected[3][5] = {
      {"1", "COM3", "TamselGP8800", "passed", "null"},
      {"2", "COM4", "TamselGP8800 V2.1", "failed", "命令执行错误!"},
      {"3", "COM5", "TamselGP8800", "timed-out", "命令执行操作超时！"},
  };
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(record[i].at("unit").text, expected[i][0]);
    EXPECT_EQ(record[i].at("port").text, expected[i][1]);
    EXPECT_EQ(record[i].at("identity").text, expected[i][2]);
    EXPECT_EQ(record[i].at("operation").text, "erase");
    EXPECT_EQ(record[i].at("outcome").text, expected[i][3]);
    EXPECT_EQ(record[i].at("error").text, expected[i][4]);
    EXPECT_EQ(record[i].at("serial").type, log::JsonValue::Type::Null);
    EXPECT_EQ(record[i].at("main_sum").type, log::JsonValue::Type::Null);  // an erase sends no image
    EXPECT_TRUE(record[i].at("time").text.ends_with("Z"));
  }
}

TEST_F(ProductionRecordTest, SerialNumbersAndTheMainSumAreThoseTheOperationBeganWith) {
  TAMSELGP_LINUX_ONLY_LOG_FOLDER();
  StartIdentified(2);
  SelectPart(std::string(kPart));
  Writable().State().ObjectLoaded = true;
  WindowModel& w = station->Window();
  w.SetChecked(ControlId::CheckBoxSN, true);
  w.SetText(ControlId::SNEdit, "0x00000100");
  w.SetText(ControlId::GainEdit, "0x03");
  w.SetText(ControlId::AddrEdit, "0x00000010");

  // A download tells each unit its own first serial number.
  station->Activate(ControlId::SpdBtnDownLoad);
  const std::string sum = "0x" + text::HexText(station->Core().Sums().MainVerifySum, 8);
  Feed(0, Frame(Reply({0x45})));
  Feed(1, Frame(Reply({0x45})));
  // With on-line serial numbers, Auto stamps one number into the image; the next Auto steps it again.
  w.SetChecked(ControlId::CheckBoxOnlineSN, true);
  station->Activate(ControlId::SpdBtnAuto);
  station->Activate(ControlId::SpdBtnAuto);  // both units busy: only the number steps
  Feed(0, Frame(Reply({0x45})));

  const std::vector<log::JsonObject> record = Record();
  ASSERT_EQ(record.size(), 3u);
  EXPECT_EQ(record[0].at("operation").text, "download");
  EXPECT_EQ(record[0].at("serial").text, "0x00000100");
  EXPECT_EQ(record[1].at("serial").text, "0x00000103");
  EXPECT_EQ(record[0].at("main_sum").text, sum);
  EXPECT_EQ(record[0].at("main_sum_kind").text, "crc32");
  EXPECT_EQ(record[2].at("operation").text, "auto");
  EXPECT_EQ(record[2].at("serial").text, "0x00000103");
}

TEST_F(ProductionRecordTest, ARecordThatCannotBeWrittenIsSaidOnceAndProductionGoesOn) {
  TAMSELGP_LINUX_ONLY_LOG_FOLDER();
  appDir.Write("RuzodiLogS", "");  // a file where the log folder should be
  StartIdentified(2);
  SelectPart(std::string(kPart));
  Listener listener;
  station->Core().AddRecordListener(listener);
  for (int round = 0; round < 2; ++round) {
    station->Activate(ControlId::SpdBtnBlankChk);
    Feed(0, Frame(Reply({0x45})));
    Feed(1, Frame(Reply({0x45})));
  }
  ASSERT_EQ(listener.ended.size(), 4u);
  EXPECT_EQ(listener.ended[3].channel, 1);
  EXPECT_EQ(listener.ended[3].error, "命令执行错误!");
  std::size_t notices = 0;
  for (const std::string& text : TextsSince(0)) notices += text.starts_with("The production record is not written: ");
  EXPECT_EQ(notices, 1u);
  // A front-end hears of every line that is missing, to say so in its own report.
  ASSERT_EQ(listener.notWritten.size(), 4u);
  EXPECT_EQ(listener.notWritten[3].first, 1);
  EXPECT_TRUE(listener.notWritten[3].second.starts_with("cannot append to '")) << listener.notWritten[3].second;
}

// The program closes while units still erase: each ends as interrupted, with the cause, as a failure shows
// (its line, which the log keeps, and a red gauge) and in the record. A unit that passed before keeps its
// line, and what the engine says later of an interrupted one (its watchdog running out) adds no second line.
TEST_F(ProductionRecordTest, OperationsRunningAtShutdownAreRecordedAsInterrupted) {
  TAMSELGP_LINUX_ONLY_LOG_FOLDER();
  StartIdentified(3);
  SelectPart(std::string(kPart));
  Listener listener;
  station->Core().AddRecordListener(listener);
  station->Activate(ControlId::SpdBtnErase);
  Feed(0, Frame(Reply({0x06})));
  station->Core().SetCloseCause("interrupted by SIGTERM");
  const std::size_t before = Lines().size();
  station->FormClose();
  Ticks(link::kWatchdogOnStart);

  const std::vector<log::JsonObject> record = Record();
  ASSERT_EQ(record.size(), 3u);
  EXPECT_EQ(record[0].at("outcome").text, "passed");
  for (int unit = 2; unit <= 3; ++unit) {
    SCOPED_TRACE(unit);
    const log::JsonObject& line = record[unit - 1];
    EXPECT_EQ(line.at("unit").text, std::to_string(unit));
    EXPECT_EQ(line.at("operation").text, "erase");
    EXPECT_EQ(line.at("outcome").text, "interrupted");
    EXPECT_EQ(line.at("error").text, "interrupted by SIGTERM");
    EXPECT_EQ(Gauge(unit - 1).colour, GaugeColour::Red);
  }
  EXPECT_EQ(Gauge(0).colour, GaugeColour::Blue);
  EXPECT_EQ(listener.interrupted,
            (std::vector<std::pair<int, std::string>>{{1, "interrupted by SIGTERM"}, {2, "interrupted by SIGTERM"}}));
  EXPECT_EQ(listener.ended.size(), 1u);

  const std::vector<std::string> shown = {"编程器 2 : Operation interrupted by SIGTERM!",
                                          "编程器 3 : Operation interrupted by SIGTERM!"};
  const std::vector<std::string> texts = TextsSince(before);
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + std::min<std::size_t>(2, texts.size())), shown);
  std::string log;
  for (const auto& file : std::filesystem::directory_iterator(appDir.path() / "RuzodiLogS")) {
    if (file.path().extension() == ".log") log += testing::ReadFile(file.path());
  }
  for (const std::string& text : shown) EXPECT_NE(log.find(text + "\r\n"), std::string::npos) << log;
}

TEST_F(ProductionRecordTest, ClosingTheWindowMidOperationGivesItsOwnCause) {
  TAMSELGP_LINUX_ONLY_LOG_FOLDER();
  StartIdentified(1);
  SelectPart(std::string(kPart));
  station->Activate(ControlId::SpdBtnBlankChk);
  station->FormClose();
  const std::vector<log::JsonObject> record = Record();
  ASSERT_EQ(record.size(), 1u);
  EXPECT_EQ(record[0].at("operation").text, "blank-check");
  EXPECT_EQ(record[0].at("outcome").text, "interrupted");
  EXPECT_EQ(record[0].at("error").text, "interrupted by closing the program");
}

TEST_F(ProductionRecordTest, AHangUpEndsTheRunningOperationAsFailed) {
  StartIdentified(1);
  SelectPart(std::string(kPart));
  Listener listener;
  station->Core().AddRecordListener(listener);
  station->Activate(ControlId::SpdBtnErase);
  const std::size_t before = TextsSince(0).size();
  Writable().Engine().OnHangUp(0);
  Writable().Engine().OnHangUp(0);  // nothing is running any more
  ASSERT_EQ(listener.ended.size(), 1u);
  EXPECT_EQ(listener.ended[0].result, operations::OperationResult::Failed);
  EXPECT_EQ(listener.ended[0].error, "the unit's port went away (hang-up)");
  // The operator sees it too: one line and a red gauge, not a half-blue gauge without a word.
  const std::vector<std::string> texts = TextsSince(before);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "编程器 1 : Operation failed: the unit's port went away (hang-up)!"),
            1);
  EXPECT_EQ(Gauge(0).colour, GaugeColour::Red);
}

}  // namespace
}  // namespace tamselgp::app
