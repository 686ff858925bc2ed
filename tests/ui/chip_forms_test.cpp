#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "chip/chip_selection.h"
#include "support/fake_platform.h"
#include "support/qt_test_app.h"
#include "ui/bin_offset_form.h"
#include "ui/chip_config_form.h"
#include "ui/chip_select_form.h"
#include "ui/log_config_form.h"

namespace tamselgp::ui {
namespace {

/// Runs `act` on the dialog once its modal loop is up.
template <typename Dialog, typename Act>
platform::DialogResult WhileShown(Dialog& dialog, Act act) {
  QTimer::singleShot(0, &dialog, [&dialog, act] { act(dialog); });
  return dialog.Show();
}

TEST(ChipSelectFormTest, ListsDriveTheModelAndOkConfirmsTheChosenPosition) {
  testing::QtTestApp();
  window::ChipSelectDialog model;
  ChipSelectForm form(nullptr, model);
  const auto result = WhileShown(form, [](ChipSelectForm& f) {
    EXPECT_EQ(f.SeriesList()->count(), 16);
    f.SeriesList()->setCurrentRow(4);  // RA2A1 Group
    EXPECT_EQ(f.ChipList()->count(), 5);
    f.ChipList()->setCurrentRow(4);  // the second "R7FA2A1AB3CFJ"
    EXPECT_EQ(f.SelectedChip()->text(), "R7FA2A1AB3CFJ");
    f.findChild<QPushButton*>("BitBtnOK")->click();
  });
  EXPECT_EQ(result, platform::DialogResult::Ok);
  // The station records the choice OK kept in its chip.
  chip::ChipDescriptor descriptor;
  chip::RecordChipSelection(descriptor, model.Chosen().chipIndex, model.Chosen().partNumber, model.Chosen().seriesCode);
  EXPECT_EQ(descriptor.SelectedChipName, "R7FA2A1AB3CFJ");
  EXPECT_EQ(descriptor.ChipIndex, 4);
  EXPECT_EQ(descriptor.SeriesCode, 0x80);
  EXPECT_EQ(descriptor.MainFlashKB, 256);
}

class ChipConfigFormTest : public ::testing::Test {
 protected:
  ChipConfigFormTest() {
    descriptor.OptionWordCount = 8;
    descriptor.IdCodeLength = 16;
    descriptor.ProtectionByte = 0xFF;
  }
  QApplication& application{testing::QtTestApp()};  // before any widget
  chip::ChipConfigBlock block;
  chip::ChipDescriptor descriptor;
  model::ProgramSettings settings;
  testing::FakePrompter prompter;
  window::ChipConfigDialog model{block, descriptor, settings, prompter};
  ChipConfigForm form{nullptr, model};
};

TEST_F(ChipConfigFormTest, CancelStoresTheEditsLikeOk) {
  const auto result = WhileShown(form, [](ChipConfigForm& f) {
    EXPECT_EQ(f.findChild<QLineEdit*>("EditIDC")->text(), "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF");
    f.findChild<QCheckBox*>("ChkBoxDnRD")->click();
    auto* option = f.findChild<QLineEdit*>("EditOption");
    option->selectAll();
    QTest::keyClicks(option, "12345678");
    EXPECT_TRUE(f.findChild<QCheckBox*>("ChkBoxStOpB")->isChecked());
    f.findChild<QPushButton*>("BitBtn2")->click();
  });
  EXPECT_EQ(result, platform::DialogResult::Cancel);
  EXPECT_EQ(descriptor.ProtectionByte, 0x7F);
  EXPECT_EQ(block.Bytes[0], 0x7F);
  EXPECT_EQ(settings.AreaFlags & 0x80, 0x80);
  EXPECT_EQ((std::array<std::uint8_t, 4>{block.Bytes[32], block.Bytes[33], block.Bytes[34], block.Bytes[35]}),
            (std::array<std::uint8_t, 4>{0x78, 0x56, 0x34, 0x12}));
  EXPECT_EQ(block.ConfigChanged, 1);
}

// Types text the way an input method hands over a character that has no key of its own.
void Commit(QWidget* widget, const QString& text) {
  QInputMethodEvent event;
  event.setCommitString(text);
  QApplication::sendEvent(widget, &event);
}

// Every control shows what the model holds.
void ExpectViewShowsModel(ChipConfigForm& f, const window::ChipConfigDialog& m) {
  const std::pair<const char*, bool> boxes[] = {
      {"ChkBoxWtSecEN", m.ChkBoxWtSecEN()}, {"ChkBoxDnERS", m.ChkBoxDnERS()},   {"ChkBoxDnPRG", m.ChkBoxDnPRG()},
      {"ChkBoxDnRD", m.ChkBoxDnRD()},       {"ChkBoxClrcfg", m.ChkBoxClrcfg()}, {"ChkBoxEnIDPRG", m.ChkBoxEnIDPRG()},
      {"ChkBoxStOpB", m.ChkBoxStOpB()},     {"ChkBoxExtOpB", m.ChkBoxExtOpB()}};
  for (const auto& [name, checked] : boxes) EXPECT_EQ(f.findChild<QCheckBox*>(name)->isChecked(), checked) << name;
  EXPECT_EQ(f.findChild<QLineEdit*>("EditIDC")->text().toStdString(), m.EditIDC());
  EXPECT_EQ(f.findChild<QLineEdit*>("EditAuthIDC")->text().toStdString(), m.EditAuthIDC());
  EXPECT_EQ(f.findChild<QLineEdit*>("EditOption")->text().toStdString(), m.EditOption());
  EXPECT_EQ(f.findChild<QComboBox*>("ComBoxOptB")->currentIndex(), m.ComBoxOptBIndex());
  EXPECT_EQ(f.findChild<QGroupBox*>("RadioGrpSECU")->findChild<QButtonGroup*>()->checkedId(), m.RadioGrpSECU());
}

TEST_F(ChipConfigFormTest, EveryInputLeavesTheViewShowingTheModel) {
  block.Bytes[36] = 0x78;  // option 1 differs from the blank option 0
  const auto result = WhileShown(form, [this](ChipConfigForm& f) {
    ExpectViewShowsModel(f, model);
    ASSERT_FALSE(f.findChild<QCheckBox*>("ChkBoxStOpB")->isChecked());
    auto* selector = f.findChild<QComboBox*>("ComBoxOptB");
    selector->setFocus();
    QTest::keyClick(selector, Qt::Key_Down);  // "Option 1": another option word ticks the box
    EXPECT_EQ(f.findChild<QLineEdit*>("EditOption")->text(), "FFFFFF78");
    EXPECT_TRUE(f.findChild<QCheckBox*>("ChkBoxStOpB")->isChecked());
    ExpectViewShowsModel(f, model);
    QTest::keyClicks(f.findChild<QLineEdit*>("EditIDC"), "1");
    ExpectViewShowsModel(f, model);
    f.findChild<QCheckBox*>("ChkBoxDnERS")->click();
    f.findChild<QCheckBox*>("ChkBoxDnERS")->click();
    ExpectViewShowsModel(f, model);
    f.findChild<QPushButton*>("BitBtn1")->click();
    ExpectViewShowsModel(f, model);
  });
  EXPECT_EQ(result, platform::DialogResult::Ok);
  EXPECT_EQ(settings.AreaSummary & 0x08, 0x08) << "stored as the operator saw it";
}

TEST_F(ChipConfigFormTest, EditsCutTypedTextToTheirLengthInCharacters) {
  WhileShown(form, [this](ChipConfigForm& f) {
    auto* option = f.findChild<QLineEdit*>("EditOption");
    option->setFocus();
    option->selectAll();
    QTest::keyClicks(option, "1234567");
    Commit(option, QString::fromUtf8("\xF0\x9D\x84\x9E"));  // one character, two UTF-16 units
    EXPECT_EQ(model.EditOption(), "1234567\xF0\x9D\x84\x9E");
    EXPECT_EQ(option->text(), QString::fromUtf8("1234567\xF0\x9D\x84\x9E"));
    QTest::keyClicks(option, "9");
    EXPECT_EQ(model.EditOption(), "1234567\xF0\x9D\x84\x9E");
    EXPECT_EQ(option->text(), QString::fromUtf8("1234567\xF0\x9D\x84\x9E"));
    f.reject();
  });
}

TEST_F(ChipConfigFormTest, CloseBoxStoresNothing) {
  const auto result = WhileShown(form, [](ChipConfigForm& f) {
    f.findChild<QCheckBox*>("ChkBoxDnPRG")->click();
    f.reject();  // what the window's close box and Escape do
  });
  EXPECT_EQ(result, platform::DialogResult::Closed);
  EXPECT_EQ(descriptor.ProtectionByte, 0xFF);
  EXPECT_EQ(block.Bytes[0], 0xFF);
  EXPECT_EQ(block.ConfigChanged, 0);
}

TEST(BinOffsetFormTest, ShowsTheMainAreaStartAndOkStoresTheTypedOffset) {
  testing::QtTestApp();
  chip::ChipDescriptor descriptor;
  descriptor.MainFlashStart = 0x100;
  testing::FakePrompter prompter;
  window::BinOffsetDialog model(descriptor, prompter);
  BinOffsetForm form(nullptr, model);
  const auto result = WhileShown(form, [](BinOffsetForm& f) {
    auto* edit = f.findChild<QLineEdit*>("EditOfsAddr");
    EXPECT_EQ(edit->text(), "0x00000100");
    edit->setText("$8000");
    f.findChild<QPushButton*>("BitBtn1")->click();
  });
  EXPECT_EQ(result, platform::DialogResult::Ok);
  EXPECT_EQ(form.windowTitle(), "设置BIN文件偏移地址");
  EXPECT_EQ(descriptor.BinLoadOffset, 0x8000u);
  EXPECT_TRUE(prompter.messages.empty());
}

TEST(LogConfigFormTest, ControlsFollowTheModelAndOkRefusesACustomerLogWithoutAName) {
  testing::QtTestApp();
  testing::FakePrompter prompter;
  window::LogConfigDialog model(prompter);
  LogConfigForm form(nullptr, model);
  bool refusedWhileOpen = false;
  const auto result = WhileShown(form, [&](LogConfigForm& f) {
    auto* name = f.findChild<QLineEdit*>("EditLogName");
    auto* modes = f.findChild<QGroupBox*>("RadioGrpMod");
    EXPECT_FALSE(name->isEnabled());
    EXPECT_FALSE(modes->isEnabled());
    f.findChild<QGroupBox*>("RadioGrpCreat")->findChildren<QAbstractButton*>().at(1)->click();  // customer
    EXPECT_TRUE(name->isEnabled());
    EXPECT_TRUE(modes->isEnabled());
    modes->findChildren<QAbstractButton*>().at(2)->click();
    EXPECT_EQ(model.Config().customerMode, log::CustomerFileMode::Append);
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Delete);
    EXPECT_EQ(model.Config().customerFileName, "");
    auto* ok = f.findChild<QPushButton*>("OK");
    ok->click();
    refusedWhileOpen = f.isVisible() && prompter.messages.size() == 1;
    name->setText("");
    QTest::keyClicks(name, "line.log");
    ok->click();
  });
  EXPECT_TRUE(refusedWhileOpen);
  EXPECT_EQ(result, platform::DialogResult::Ok);
  EXPECT_EQ(model.Config().customerFileName, "line.log");
}

}  // namespace
}  // namespace tamselgp::ui
