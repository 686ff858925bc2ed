#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <algorithm>

#include "support/qt_test_app.h"
#include "support/station_fixture.h"
#include "ui/main_window.h"

namespace tamselgp::ui {
namespace {

using window::ControlId;

/// A safety net only: every wait ends as soon as its condition holds (a loaded machine running the
/// sanitizer build in parallel can take seconds).
constexpr int kDeadlineMs = 20000;

class MainWindowTest : public testing::StationFixture {
 protected:
  MainWindowTest() {
    testing::QtTestApp();
    window = std::make_unique<MainWindow>(*station, [this] { Start(); });
  }
  template <typename W>
  W* Widget(ControlId id) {
    return qobject_cast<W*>(window->ControlWidget(id));
  }
  std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowTest, BuildsWithCaptionsMenusAndShortcuts) {
  EXPECT_EQ(window->windowTitle(), "TamselStudio Programmer Wizard - For Renesas RH850xx Flash  MCU");
  EXPECT_EQ(window->centralWidget()->width(), 910);
  EXPECT_EQ(window->centralWidget()->height() + window->statusBar()->height(), 590);

  QStringList toolbar;
  for (ControlId id : window::ToolbarButtons()) toolbar << Widget<QToolButton>(id)->text();
  EXPECT_EQ(toolbar, (QStringList{"退出", "&首次加载", "&加载更多", "打开工程", "下载", "自动", "查空", "擦除", "编程",
                                  "校验.", "写配置"}));
  EXPECT_EQ(Widget<QToolButton>(ControlId::SpdBtnDownLoad)->toolTip(), "下载目标程序到编程器的FLASH中");

  QStringList menus;
  for (QAction* action : window->menuBar()->actions()) menus << action->text();
  EXPECT_EQ(menus, (QStringList{"&File", "&Command", "Read", "Start Off-Line Program", "&Help"}));

  const std::pair<ControlId, const char*> shortcuts[] = {
      {ControlId::Execute1, "F3"},     {ControlId::SaveFile1, "F2"},       {ControlId::Downloading1, "F4"},
      {ControlId::AutoProgram1, "F5"}, {ControlId::ChipBlankCheck1, "F7"}, {ControlId::ChipErase1, "F8"},
      {ControlId::ChipProgram1, "F9"}, {ControlId::ChipVerify1, "F10"},    {ControlId::About1, "F1"}};
  for (const auto& [id, key] : shortcuts) {
    EXPECT_EQ(window->MenuAction(id)->shortcut(), QKeySequence(key)) << window::ControlDefOf(id).name;
  }
  EXPECT_EQ(window->MenuAction(ControlId::Execute1)->text(), "Load Mian Flash form File");
  EXPECT_FALSE(window->MenuAction(ControlId::WriteConfigOptionData1)->isVisible());
  EXPECT_FALSE(window->MenuAction(ControlId::LoadDataFlash1)->isVisible());
  EXPECT_TRUE(window->MenuAction(ControlId::WriteDataMem1)->isVisible());
}

TEST_F(MainWindowTest, ShowsTheDefaultsOfTheSettings) {
  EXPECT_TRUE(Widget<QCheckBox>(ControlId::ChkBoxCrcEN)->isChecked());
  EXPECT_EQ(Widget<QComboBox>(ControlId::ComboBoxClk)->currentText(), "  8  MHz");
  EXPECT_EQ(Widget<QComboBox>(ControlId::ComboBoxCOM)->currentText(), "请选择通讯口......");
  EXPECT_EQ(Widget<QSpinBox>(ControlId::SpinEditInsert)->value(), 510);
  EXPECT_EQ(Widget<QSpinBox>(ControlId::SpinEditInsert)->singleStep(), 30);
  EXPECT_FALSE(Widget<QLineEdit>(ControlId::SNEdit)->isEnabled());
  EXPECT_EQ(Widget<QLineEdit>(ControlId::AddrEdit)->text(), "0x000003F0");
  EXPECT_EQ(Widget<QLineEdit>(ControlId::MCUNameEdit)->text(), "请选择目标MCU的型号...");
}

// MCUNameEdit keeps 16 characters; a 4-byte character is one character, though two UTF-16 units to Qt.
TEST_F(MainWindowTest, EditsShowTheModelsTextCutByCharacters) {
  std::string clefs;
  for (int i = 0; i < 17; ++i) clefs += "\xF0\x9D\x84\x9E";
  station->Window().SetText(ControlId::MCUNameEdit, clefs);
  const std::string kept = clefs.substr(0, 16 * 4);
  EXPECT_EQ(station->Window().Text(ControlId::MCUNameEdit), kept);
  EXPECT_EQ(Widget<QLineEdit>(ControlId::MCUNameEdit)->text(), QString::fromStdString(kept));
}

TEST_F(MainWindowTest, StartupRunsOnFirstShowAndFillsPaneAndGauges) {
  window->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->InfoMemo()->toPlainText().isEmpty(); }, kDeadlineMs));
  EXPECT_TRUE(window->InfoMemo()->toPlainText().startsWith("> 2026/12/13 18:37:04 Hello TamselStudio User!"));
  auto* viewPage = Widget<QTabWidget>(ControlId::ViewPage);
  EXPECT_FALSE(viewPage->isTabVisible(3));
  EXPECT_EQ(viewPage->tabText(3), "Data Flash");
  EXPECT_TRUE(window->GaugeBar(7)->isVisible());
  EXPECT_FALSE(window->GaugeBar(8)->isVisible());
  EXPECT_EQ(window->GaugeBar(0)->y(), 326);
  EXPECT_EQ(window->InfoMemo()->height(), 289);
}

TEST_F(MainWindowTest, OperatorClicksReachTheStation) {
  window->show();
  Widget<QCheckBox>(ControlId::CheckBoxSN)->click();
  EXPECT_TRUE(station->Window().Checked(ControlId::CheckBoxSN));
  EXPECT_TRUE(Widget<QLineEdit>(ControlId::SNEdit)->isEnabled());
  Widget<QLineEdit>(ControlId::SNEdit)->selectAll();
  QTest::keyClicks(Widget<QLineEdit>(ControlId::SNEdit), "0x10");
  EXPECT_EQ(station->Window().Text(ControlId::SNEdit), "0x10");
}

TEST_F(MainWindowTest, SpaceAndEnterRunAutoAndStillReachTheFocusedEdit) {
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), kDeadlineMs));
  Widget<QCheckBox>(ControlId::CheckBoxSN)->click();
  auto* edit = Widget<QLineEdit>(ControlId::SNEdit);
  edit->setFocus();
  edit->setText("0x10");
  auto autoRuns = [&] {
    // Without an object file the Auto command answers with its first guard's box.
    return std::count_if(prompter.messages.begin(), prompter.messages.end(),
                         [](const auto& message) { return message.text == "请加载目标文件！"; });
  };
  QTest::keyClick(edit, Qt::Key_Space);
  EXPECT_EQ(autoRuns(), 1);
  EXPECT_EQ(station->Window().Text(ControlId::SNEdit), "0x10 ") << "the edit typed the blank too";
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(autoRuns(), 2);
  QTest::keyClick(edit, Qt::Key_A);
  EXPECT_EQ(autoRuns(), 2);

  // A held key repeats: one press is one Auto command.
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
  QApplication::sendEvent(edit, &repeat);
  EXPECT_EQ(autoRuns(), 2);
}

TEST_F(MainWindowTest, ExitCommandClosesTheWindowAndItsPorts) {
  window->show();
  ports[2].open = true;
  window->MenuAction(ControlId::Exit1)->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, kDeadlineMs));
  EXPECT_FALSE(ports[2].open);
}

TEST_F(MainWindowTest, FirstLoadShowsTheFileLinesAndFillsTheHexGrid) {
  window->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->InfoMemo()->toPlainText().isEmpty(); }, kDeadlineMs));
  SelectPart("R7F701401xxxx");  // 256 KiB main flash
  prompter.Choose(workDir.Write("fw.hex", ":0400100041427F806A\r\n:00000001FF\r\n").string());

  window->MenuAction(ControlId::Execute1)->trigger();

  EXPECT_TRUE(window->InfoMemo()->toPlainText().contains("   > 目标文件首地址 = 0x00000010."));
  const QAbstractItemModel* grid = window->HexGrid(app::HexViewId::Main)->model();
  ASSERT_EQ(grid->rowCount(), 16384);
  EXPECT_EQ(grid->headerData(17, Qt::Horizontal).toString(), "Strings");
  EXPECT_EQ(grid->data(grid->index(1, 0)).toString(), "0x00000010");
  EXPECT_EQ(grid->data(grid->index(1, 1)).toString(), " 41");
  EXPECT_EQ(grid->data(grid->index(1, 4)).toString(), " 80");
  EXPECT_EQ(grid->data(grid->index(1, 17)).toString(), "AB\x7f.............");
  EXPECT_EQ(grid->data(grid->index(16383, 0)).toString(), "0x0003FFF0");
  QStringList status;
  for (const QLabel* panel : window->statusBar()->findChildren<QLabel*>()) status << panel->text();
  EXPECT_TRUE(status.contains("文件校验和：0x0182")) << status.join('|').toStdString();
}

}  // namespace
}  // namespace tamselgp::ui
