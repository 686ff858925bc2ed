// The settings a program without a window takes for untouched controls (app/untouched_settings.h,
// app/untouched_controls.h) against the window's own reading of its controls (StationWindow::CollectSettings):
// the two hold the controls' start values each in its own units, and must not drift apart.
#include <gtest/gtest.h>

#include <ostream>

#include "app/untouched_controls.h"
#include "app/untouched_settings.h"
#include "support/station_fixture.h"

namespace tamselgp::model {

// Every field by name, so that a difference says which.
void PrintTo(const ProgramSettings& s, std::ostream* out) {
  *out << "{PowerFlags " << int{s.PowerFlags} << ", InterfaceFlags " << int{s.InterfaceFlags} << ", AreaFlags "
       << int{s.AreaFlags} << ", AreaSummary " << int{s.AreaSummary} << ", ProgramDataFlash " << s.ProgramDataFlash
       << ", ProgramExtFlash " << s.ProgramExtFlash << ", PowerOnSettle " << int{s.PowerOnSettle} << ", PowerOffSettle "
       << int{s.PowerOffSettle} << ", ClockIndex " << int{s.ClockIndex} << ", CpuClockIndex " << int{s.CpuClockIndex}
       << ", AutoDetectMode " << int{s.AutoDetectMode} << ", ChipInsertTicks " << int{s.ChipInsertTicks}
       << ", ChipRemoveTicks " << int{s.ChipRemoveTicks} << ", SerialFlags " << int{s.SerialFlags} << ", SerialLength "
       << int{s.SerialLength} << ", SerialStep " << s.SerialStep << ", SerialNumber " << s.SerialNumber
       << ", SerialAddress " << s.SerialAddress << ", OnlineSerial " << s.OnlineSerial << ", QuantityLimit "
       << s.QuantityLimit << "}";
}

}  // namespace tamselgp::model

namespace tamselgp::app {
namespace {

using window::ControlId;

class UntouchedSettingsTest : public testing::StationFixture {};

// Parts of every kind the selection treats apart (an RH850 part on one wire, an RA part on two, an RA part
// at 3 V only), with the area boxes and the CRC box as loads and a tool's options leave them: each box on
// and off.
TEST_F(UntouchedSettingsTest, AreWhatAFreshWindowReadsFromItsControls) {
  using image::VerifySumKind;
  struct Case {
    const char* part;
    AreaBoxes boxes;
    VerifySumKind sum;
  };
  for (const Case& c : {
           Case{"R7F701401xxxx", {}, VerifySumKind::Crc32},
           Case{"R7F701401xxxx",
                {.programData = true, .eraseData = false, .programExt = false, .eraseExt = true},
                VerifySumKind::Sum32},
           Case{"R7FA2A1AB3CFM",
                {.programData = false, .eraseData = true, .programExt = true, .eraseExt = false},
                VerifySumKind::Crc32},
           Case{"R7FA6M1AD2CLJ",
                {.programData = false, .eraseData = false, .programExt = false, .eraseExt = false},
                VerifySumKind::Sum32},
       }) {
    SCOPED_TRACE(c.part);
    Station freshCore(StationPorts{clock, prompter, random, sleeper, catalog, serialPorts});
    window::StationWindow fresh(freshCore);
    fresh.FormShow(Context());
    testing::SelectPart(fresh, c.part);
    const model::ProgramSettings chipSettings = freshCore.Settings();  // as the chip's apply step left them
    fresh.Window().SetChecked(ControlId::ChkBoxEePg, c.boxes.programData);
    fresh.Window().SetChecked(ControlId::ChkBoxEpEr, c.boxes.eraseData);
    fresh.Window().SetChecked(ControlId::ChkBoxPrgExF, c.boxes.programExt);
    fresh.Window().SetChecked(ControlId::ChkBoxErsExF, c.boxes.eraseExt);
    freshCore.ChooseVerifySum(c.sum);
    ASSERT_TRUE(fresh.CollectSettings());
    EXPECT_EQ(freshCore.Settings(), UntouchedSettings(chipSettings, freshCore.Chip(), c.boxes, c.sum));
  }
}

// A station without a window whose settings source is UntouchedControls sends what a station with its
// window sends after the same loads: the loads tick the area boxes in both, and a tick of the program's
// own stands for the operator's click.
TEST_F(UntouchedSettingsTest, UntouchedControlsFollowTheLoadsAsTheWindowsBoxesDo) {
  const auto main = workDir.Write("main.bin", std::string(300, '\x11'));
  const auto data = workDir.Write("data.bin", std::string(40, '\x22'));
  Station windowCore(StationPorts{clock, prompter, random, sleeper, catalog, serialPorts});
  window::StationWindow window(windowCore);
  Station headless(StationPorts{clock, prompter, random, sleeper, catalog, serialPorts});
  UntouchedControls controls(headless);
  window.FormShow(Context());
  headless.Start(Context());
  for (Station* station : {&windowCore, &headless}) {
    ASSERT_TRUE(station->SelectChip("R7F701401xxxx"));
    station->LoadMainFile(main.string(), LoadMode::First, station->Chip().MainFlashStart);
    station->LoadAreaFile(Area::Data, data.string());
    ASSERT_TRUE(station->ReadSettings());
  }
  EXPECT_EQ(headless.Settings(), windowCore.Settings()) << "after the loads";
  EXPECT_TRUE(headless.Settings().ProgramDataFlash);

  window.Window().SetChecked(ControlId::ChkBoxEePg, false);
  controls.Tick({.programData = false});
  for (Station* station : {&windowCore, &headless}) ASSERT_TRUE(station->ReadSettings());
  EXPECT_EQ(headless.Settings(), windowCore.Settings()) << "after the data program box was cleared";
  EXPECT_FALSE(headless.Settings().ProgramDataFlash);
}

}  // namespace
}  // namespace tamselgp::app
