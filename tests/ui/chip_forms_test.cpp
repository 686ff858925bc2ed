#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "support/fake_platform.h"
#include "ui/bin_offset_form.h"
#include "ui/chip_config_form.h"
#include "ui/chip_select_form.h"
#include "ui/qt_test_app.h"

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
  chip::ChipSelectDialog model;
  chip::ChipDescriptor descriptor;
  ChipSelectForm form(nullptr, model, descriptor);
  const auto result = WhileShown(form, [](ChipSelectForm& f) {
    EXPECT_EQ(f.SeriesList()->count(), 16);
    f.SeriesList()->setCurrentRow(4);  // RA2A1 Group
    EXPECT_EQ(f.ChipList()->count(), 5);
    f.ChipList()->setCurrentRow(4);  // the second "R7FA2A1AB3CFJ"
    EXPECT_EQ(f.SelectedChip()->text(), "R7FA2A1AB3CFJ");
    f.findChild<QPushButton*>("BitBtnOK")->click();
  });
  EXPECT_EQ(result, platform::DialogResult::Ok);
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
  chip::ChipConfigDialog model{block, descriptor, settings, prompter};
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
  app::BinOffsetDialog model(descriptor, prompter);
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

}  // namespace
}  // namespace tamselgp::ui
