/*
 * Builds the static description table of the main window's controls and menu items, and the fixed
 * layouts read alongside it. Small builder helpers fill a ControlDef per kind with designated
 * initializers, leaving every other field at its header default. Defs builds the table once, on
 * first call; ControlDefOf and AllControlDefs read it. MenuLayout lists each menu's rows in
 * display order, with ControlId::Count marking separators, and MenuTitle gives the captions of the
 * top-level menus. ToolbarButtons and CommandLineHiddenButtons list subsets of the toolbar ids,
 * and HexGridHeader builds the column header shared by the hex grids.
 */
#include "window/window_controls.h"

#include <cstdio>

namespace tamselgp::window {
namespace {

using K = ControlKind;
using C = ControlId;
using M = MenuId;

// Sets only id, name, kind, caption and hint, so each toolbar button starts enabled and visible
// with index -1 and no items.
ControlDef ToolButton(C id, std::string_view name, std::string_view caption, std::string_view hint) {
  return {.id = id, .name = name, .kind = K::ToolButton, .caption = caption, .hint = hint};
}

// The shortcut defaults to empty, meaning no key. Passing visible = false keeps an item in the
// table but starts it hidden, as LoadDataFlash1 and SaveDataFlash1 do.
ControlDef Item(C id, std::string_view name, M menu, std::string_view caption, std::string_view shortcut = {},
                bool visible = true) {
  // C++20 designated initializers must follow ControlDef's declaration order, so visible comes
  // before menu and shortcut here. Reordering them is a compile error.
  return {.id = id,
          .name = name,
          .kind = K::MenuItem,
          .caption = caption,
          .visible = visible,
          .menu = menu,
          .shortcut = shortcut};
}

ControlDef Check(C id, std::string_view name, std::string_view caption, bool checked, bool visible = true) {
  return {.id = id, .name = name, .kind = K::CheckBox, .caption = caption, .checked = checked, .visible = visible};
}

// WindowModel::SetValue clamps only when maximum > minimum, so every spin needs a real range here.
// For example, SpinEditInsert starts at 510 within 300..1500 and steps by 30. SpinEditNum passes
// enabled = false and starts greyed out.
ControlDef Spin(C id, std::string_view name, std::string_view caption, int value, int minimum, int maximum, int step,
                bool enabled = true, bool visible = true) {
  return {.id = id,
          .name = name,
          .kind = K::SpinEdit,
          .caption = caption,
          .value = value,
          .minimum = minimum,
          .maximum = maximum,
          .step = step,
          .enabled = enabled,
          .visible = visible};
}

// A maxLength of 0 means no limit, as FileInfoEdit uses. Otherwise WindowModel::SetText truncates
// operator text to that many characters, e.g. 16 for MCUNameEdit.
ControlDef Edit(C id, std::string_view name, std::string_view caption, std::string_view text, int maxLength,
                bool enabled = true, bool visible = true) {
  return {.id = id,
          .name = name,
          .kind = K::Edit,
          .caption = caption,
          .text = text,
          .maxLength = maxLength,
          .enabled = enabled,
          .visible = visible};
}

// The caption is copied into text as well, because WindowModel seeds each control's text from
// text, not caption. Without the copy, a tab's model text would start empty.
ControlDef Tab(C id, std::string_view name, std::string_view caption) {
  return {.id = id, .name = name, .kind = K::Tab, .caption = caption, .text = caption};
}

// In ControlId order: ControlDefOf indexes it directly (a test checks the order).
const std::vector<ControlDef>& Defs() {
  // The function-local static is initialized once, on first call, and lives until exit, so
  // references and spans into it stay valid. Entries in brace form rely on the defaults. For
  // example, ComboBoxCOM starts with no items and index -1, showing only its prompt text.
  // PageControlPrg's index 3 opens the fourth page, and RadioGroupPIF's index 1 selects "UART
  // 1-Wire".
  static const std::vector<ControlDef> defs = {
      ToolButton(C::SpdBtnExit, "SpdBtnExit", "退出", "Exit Application"),
      ToolButton(C::SpdBtnOpen, "SpdBtnOpen", "&首次加载", "加载第一个文件或单个数据文件"),
      ToolButton(C::SpdBtnLodMore, "SpdBtnLodMore", "&加载更多", "加载第二个文件或更多的文件"),
      ToolButton(C::SpdBtnOpnPrj, "SpdBtnOpnPrj", "打开工程", "Load Object File"),
      ToolButton(C::SpdBtnDownLoad, "SpdBtnDownLoad", "下载", "下载目标程序到编程器的FLASH中"),
      ToolButton(C::SpdBtnAuto, "SpdBtnAuto", "自动", "自动完成擦除等一系列操作"),
      ToolButton(C::SpdBtnBlankChk, "SpdBtnBlankChk", "查空", "目标MCU Flash查空"),
      ToolButton(C::SpdBtnErase, "SpdBtnErase", "擦除", "在线擦除目标MCU Flash"),
      ToolButton(C::SpdBtnProg, "SpdBtnProg", "编程", "对目标MCU进行代码的烧写"),
      ToolButton(C::SpdBtnVerify, "SpdBtnVerify", "校验.", "目标MCU编程结果校验"),
      ToolButton(C::SpdBtnCfg, "SpdBtnCfg", "写配置", ""),

      Edit(C::FileInfoEdit, "FileInfoEdit", "", "Please Load the Hex/Bin File..........", 0),
      Edit(C::MCUNameEdit, "MCUNameEdit", "MCU 型号：", "请选择目标MCU的型号...", 16),
      {.id = C::LabelChipInfo, .name = "LabelChipInfo", .kind = K::Label, .caption = "Chip Info: "},
      {.id = C::InfoPanel, .name = "InfoPanel", .kind = K::Panel, .text = "Device = ??????"},
      Edit(C::ProductEdit, "ProductEdit", "", "?????????", 20, true, false),

      {.id = C::ViewPage, .name = "ViewPage", .kind = K::PageControl, .index = 0},
      Tab(C::TabChipSetting, "TabChipSetting", "Chip Setting"),
      Tab(C::TabProgramFlash, "TabProgramFlash", "Program Flash"),
      Tab(C::TabExtData, "TabExtData", "Ext. Data"),
      Tab(C::TabDataFlash, "TabDataFlash", "Data Flash"),
      {.id = C::PageControlPrg,
       .name = "PageControlPrg",
       .kind = K::PageControl,
       .caption = "烧写控制",
       .items = {"数量与控制", "序列号", "芯片检测", "信号输出控制"},
       .index = 3},

      {.id = C::DevButton, .name = "DevButton", .kind = K::Button, .caption = "...", .hint = "Chip List"},
      {.id = C::RadioGroupPIF,
       .name = "RadioGroupPIF",
       .kind = K::RadioGroup,
       .caption = "接口选择",
       .items = {"UART 2-Wire", "UART 1-Wire", "CSI 3-Wire"},
       .index = 1},
      {.id = C::RadioGroupVol,
       .name = "RadioGroupVol",
       .kind = K::RadioGroup,
       .caption = "GroupBoxVol",
       .items = {"3V", "5V"},
       .index = 1},
      Check(C::ChkBoxCrcEN, "ChkBoxCrcEN", "Use CRC Sum", true),
      Check(C::ChkBoxErsExF, "ChkBoxErsExF", "擦除扩展Flash", true),
      Check(C::ChkBoxPrgExF, "ChkBoxPrgExF", "烧写扩展Flash", true),
      Check(C::ChkBoxEpEr, "ChkBoxEpEr", "擦除Data Flash", true),
      Check(C::ChkBoxEePg, "ChkBoxEePg", "烧写Data Flash", true),
      {.id = C::ComboBoxClk,
       .name = "ComboBoxClk",
       .kind = K::ComboBox,
       .caption = "选择时钟频率",
       .items = {"  4  MHz", "  4.19/5 MHz", "  8  MHz", "  10 Mhz", "  12 MHz", "  16 MHz", "  20 MHz", "  24 MHz",
                 "  32 MHz"},
       .index = 2},
      {.id = C::ComboBoxCPU,
       .name = "ComboBoxCPU",
       .kind = K::ComboBox,
       .caption = "选择CPU频率",
       .items = {"80MHz", "72MHz", "50MHz", "40MHz", "20Mhz", "10MHz"},
       .index = 0},
      {.id = C::ButtonCfg, .name = "ButtonCfg", .kind = K::Button, .caption = "芯片配置设置"},

      Check(C::CheckBoxCtrl, "CheckBoxCtrl", "限制烧写总数量", false),
      Spin(C::SpinEditNum, "SpinEditNum", "数量：", 0, 0, 262000, 10, false),

      Edit(C::SNEdit, "SNEdit", "起始序列号：", "0x00000000", 10, false),
      Edit(C::GainEdit, "GainEdit", " 增 量 控 制：", "0x01", 4, false),
      Edit(C::AddrEdit, "AddrEdit", " 起 始 地 址：", "0x000003F0", 10, false),
      Check(C::CheckBoxSN, "CheckBoxSN", "添加序列号", false),
      Check(C::CheckBoxOnlineSN, "CheckBoxOnlineSN", "允许联机序列号", false),
      Check(C::CheckBox4Byte, "CheckBox4Byte", "4字节长度", false, false),

      Check(C::CheckBoxAutoDet, "CheckBoxAutoDet", "自动检测芯片并启动编程", false),
      Spin(C::SpinEditInsert, "SpinEditInsert", "芯片放入稳定时间(ms)", 510, 300, 1500, 30),
      Spin(C::SpinEditRemove, "SpinEditRemove", "芯片拿开确定时间(ms)", 510, 300, 2000, 30),

      Check(C::CheckBoxPwrOff, "CheckBoxPwrOff", "编程完成后关闭电源输出。", true),
      {.id = C::RadioGroupRST,
       .name = "RadioGroupRST",
       .kind = K::RadioGroup,
       .caption = "复位信号（RESET）",
       .items = {"关闭输出(高阻)", "输出常低电平", "输出复位后关闭"},
       .index = 2},
      Spin(C::SpinEditPwrOn, "SpinEditPwrOn", "上电稳定时间(ms)", 100, 30, 2000, 10),
      Spin(C::SpinEditPwrOff, "SpinEditPwrOff", "掉电稳定时间(ms)", 100, 30, 2000, 10),
      Spin(C::SpinEditRstTime, "SpinEditRstTime", "复位稳定时间(ms)", 100, 30, 2000, 10, true, false),

      {.id = C::ComboBoxCOM,
       .name = "ComboBoxCOM",
       .kind = K::ComboBox,
       .caption = "选择设备：",
       .text = "请选择通讯口......"},
      {.id = C::BitBtnFindDev, .name = "BitBtnFindDev", .kind = K::Button, .caption = "查找并连接设备"},

      Item(C::Execute1, "Execute1", M::File, "Load Mian Flash form File", "F3"),
      Item(C::SaveFile1, "SaveFile1", M::File, "Save Main Flash to  File", "F2"),
      Item(C::LoadDataFlash1, "LoadDataFlash1", M::File, "Load Data Flash Form File", {}, false),
      Item(C::SaveDataFlash1, "SaveDataFlash1", M::File, "Save Data Flash to File", {}, false),
      Item(C::OpenProjectFile1, "OpenProjectFile1", M::File, "Open Project File"),
      Item(C::SaveAsProjectFile1, "SaveAsProjectFile1", M::File, "Save as Project File"),
      Item(C::ConfigLogFile1, "ConfigLogFile1", M::File, "Config Log File"),
      Item(C::Exit1, "Exit1", M::File, "E&xit"),

      Item(C::Downloading1, "Downloading1", M::Command, "&Downloading", "F4"),
      Item(C::AutoProgram1, "AutoProgram1", M::Command, "&Auto-Program", "F5"),
      Item(C::ChipBlankCheck1, "ChipBlankCheck1", M::Command, "Chip &Blank Check", "F7"),
      Item(C::ChipErase1, "ChipErase1", M::Command, "Chip &Erase", "F8"),
      Item(C::ChipProgram1, "ChipProgram1", M::Command, "Chip &Program", "F9"),
      Item(C::ChipVerify1, "ChipVerify1", M::Command, "Chip &Verify", "F10"),
      Item(C::ExtFlashProgram1, "ExtFlashProgram1", M::Command, "Ext. Flash Program"),
      Item(C::WriteDataMem1, "WriteDataMem1", M::Command, "Data Flash Program"),
      Item(C::WriteConfigOptionData1, "WriteConfigOptionData1", M::Command, "Write Config Option Data", {}, false),
      Item(C::ExtFlashVerify1, "ExtFlashVerify1", M::Command, "Ext. Flash Verify"),
      Item(C::DataFlashVerif1, "DataFlashVerif1", M::Command, "Data Flash Verify"),
      Item(C::DoFirmwareUpgrade1, "DoFirmwareUpgrade1", M::Command, "Do Firmware Upgrade"),

      Item(C::ReadChipCheckSum1, "ReadChipCheckSum1", M::Read, "Read Chip CheckSum"),
      Item(C::ReadMainFlash1, "ReadMainFlash1", M::Read, "Read Main Flash"),
      Item(C::ReadE2xDataMemory1, "ReadE2xDataMemory1", M::Read, "Read Data Flash"),
      Item(C::ReadExtFlash1, "ReadExtFlash1", M::Read, "Read Ext. Flash"),
      Item(C::ReadConfigOptionData1, "ReadConfigOptionData1", M::Read, "Read Config Option Data"),

      Item(C::StartOffLineProgram1, "StartOffLineProgram1", M::OffLine, "Start Off-Line Program"),
      Item(C::About1, "About1", M::Help, "About", "F1"),

      Item(C::ClearInformation1, "ClearInformation1", M::InfoPopup, "Clear Information"),
      Item(C::LoadDataFlashFile1, "LoadDataFlashFile1", M::DataGridPopup, "Load Data Flash From File"),
      Item(C::SaveDataFlashtoFile1, "SaveDataFlashtoFile1", M::DataGridPopup, "Save Data Flash to File"),
      Item(C::LoadBootFlash1, "LoadBootFlash1", M::ExtGridPopup, "Load Ext. Flash Form File"),
      Item(C::SavBootFlash1, "SavBootFlash1", M::ExtGridPopup, "Save Ext. Flash to File"),
  };
  return defs;
}

// Count lies one past the last real control, so a separator never collides with a table entry.
// Callers must test for it before calling ControlDefOf, because indexing Defs with Count would
// read past the vector's end.
constexpr C kSeparator = C::Count;

}  // namespace

// No bounds check is made: id must be a real control, never Count (the separator value).
const ControlDef& ControlDefOf(ControlId id) {
  return Defs()[static_cast<std::size_t>(id)];
}

// Spans the whole static vector in enum order; WindowModel's constructor walks it to seed every
// control's state.
std::span<const ControlDef> AllControlDefs() {
  return Defs();
}

// Rows are grouped by menu and listed in display order. Items that start hidden, such as
// LoadDataFlash1, still have rows here, because visibility is model state rather than layout.
std::span<const MenuRow> MenuLayout() {
  static const MenuRow rows[] = {
      {M::File, C::Execute1},
      {M::File, C::SaveFile1},
      {M::File, C::LoadDataFlash1},
      {M::File, C::SaveDataFlash1},
      {M::File, kSeparator},
      {M::File, C::OpenProjectFile1},
      {M::File, C::SaveAsProjectFile1},
      {M::File, kSeparator},
      {M::File, C::ConfigLogFile1},
      {M::File, kSeparator},
      {M::File, C::Exit1},
      {M::Command, C::Downloading1},
      {M::Command, kSeparator},
      {M::Command, C::AutoProgram1},
      {M::Command, kSeparator},
      {M::Command, C::ChipBlankCheck1},
      {M::Command, C::ChipErase1},
      {M::Command, C::ChipProgram1},
      {M::Command, C::ChipVerify1},
      {M::Command, kSeparator},
      {M::Command, C::ExtFlashProgram1},
      {M::Command, C::WriteDataMem1},
      {M::Command, C::WriteConfigOptionData1},
      {M::Command, kSeparator},
      {M::Command, C::ExtFlashVerify1},
      {M::Command, C::DataFlashVerif1},
      {M::Command, kSeparator},
      {M::Command, C::DoFirmwareUpgrade1},
      {M::Read, C::ReadChipCheckSum1},
      {M::Read, C::ReadMainFlash1},
      {M::Read, C::ReadE2xDataMemory1},
      {M::Read, C::ReadExtFlash1},
      {M::Read, C::ReadConfigOptionData1},
      {M::OffLine, C::StartOffLineProgram1},
      {M::Help, C::About1},
      {M::InfoPopup, C::ClearInformation1},
      {M::DataGridPopup, C::LoadDataFlashFile1},
      {M::DataGridPopup, C::SaveDataFlashtoFile1},
      {M::ExtGridPopup, C::LoadBootFlash1},
      {M::ExtGridPopup, C::SavBootFlash1},
  };
  return rows;
}

// The three pop-up menus and None fall through to the default and get an empty title. OffLine gets
// a title because it is a top-level entry.
std::string_view MenuTitle(MenuId menu) {
  switch (menu) {
    case M::File:
      return "&File";
    case M::Command:
      return "&Command";
    case M::Read:
      return "Read";
    case M::OffLine:
      return "Start Off-Line Program";
    case M::Help:
      return "&Help";
    default:
      return "";
  }
}

// These are the first eleven ControlId values, in the same left-to-right order as the enum.
std::span<const ControlId> ToolbarButtons() {
  static const C buttons[] = {C::SpdBtnExit,     C::SpdBtnOpen,   C::SpdBtnLodMore,  C::SpdBtnOpnPrj,
                              C::SpdBtnDownLoad, C::SpdBtnAuto,   C::SpdBtnBlankChk, C::SpdBtnErase,
                              C::SpdBtnProg,     C::SpdBtnVerify, C::SpdBtnCfg};
  return buttons;
}

// Seven of the eleven buttons are hidden; Exit, OpnPrj, DownLoad and Cfg stay visible in
// command-line mode.
std::span<const ControlId> CommandLineHiddenButtons() {
  static const C buttons[] = {C::SpdBtnAuto,   C::SpdBtnOpen,    C::SpdBtnProg,    C::SpdBtnErase,
                              C::SpdBtnVerify, C::SpdBtnLodMore, C::SpdBtnBlankChk};
  return buttons;
}

// header[0] stays an empty string, the row-label column. Columns 1..16 hold byte offsets in
// lower-case hex, and 17 holds "Strings".
std::array<std::string, 18> HexGridHeader() {
  std::array<std::string, 18> header;
  for (int column = 1; column <= 16; ++column) {
    char cell[8];
    // column - 1 turns the 1-based grid column into a 0-based offset, so column 11 becomes "  a".
    // Eight bytes hold two spaces, one hex digit and the NUL.
    std::snprintf(cell, sizeof cell, "  %x", column - 1);
    header[column] = cell;
  }
  header[17] = "Strings";
  return header;
}

}  // namespace tamselgp::window
