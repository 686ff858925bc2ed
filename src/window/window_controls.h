#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tamselgp::window {

/// Every control of the main window whose state the station reads or writes, plus the toolbar
/// buttons and menu items (their visibility is state, and activating them runs a handler).
enum class ControlId {
  // Toolbar, left to right.
  SpdBtnExit,
  SpdBtnOpen,
  SpdBtnLodMore,
  SpdBtnOpnPrj,
  SpdBtnDownLoad,
  SpdBtnAuto,
  SpdBtnBlankChk,
  SpdBtnErase,
  SpdBtnProg,
  SpdBtnVerify,
  SpdBtnCfg,
  // Lines and labels.
  FileInfoEdit,
  MCUNameEdit,
  LabelChipInfo,
  InfoPanel,
  ProductEdit,
  // Page controls (index = active page) and the tabs of ViewPage.
  ViewPage,
  TabChipSetting,
  TabProgramFlash,
  TabExtData,
  TabDataFlash,
  PageControlPrg,
  // Group "芯片设置".
  DevButton,
  RadioGroupPIF,
  RadioGroupVol,
  ChkBoxCrcEN,
  ChkBoxErsExF,
  ChkBoxPrgExF,
  ChkBoxEpEr,
  ChkBoxEePg,
  ComboBoxClk,
  ComboBoxCPU,
  ButtonCfg,
  // Page "数量与控制".
  CheckBoxCtrl,
  SpinEditNum,
  // Page "序列号".
  SNEdit,
  GainEdit,
  AddrEdit,
  CheckBoxSN,
  CheckBoxOnlineSN,
  CheckBox4Byte,
  // Page "芯片检测".
  CheckBoxAutoDet,
  SpinEditInsert,
  SpinEditRemove,
  // Page "信号输出控制".
  CheckBoxPwrOff,
  RadioGroupRST,
  SpinEditPwrOn,
  SpinEditPwrOff,
  SpinEditRstTime,
  // Group "通讯配置".
  ComboBoxCOM,
  BitBtnFindDev,
  // Menu "&File".
  Execute1,
  SaveFile1,
  LoadDataFlash1,
  SaveDataFlash1,
  OpenProjectFile1,
  SaveAsProjectFile1,
  ConfigLogFile1,
  Exit1,
  // Menu "&Command".
  Downloading1,
  AutoProgram1,
  ChipBlankCheck1,
  ChipErase1,
  ChipProgram1,
  ChipVerify1,
  ExtFlashProgram1,
  WriteDataMem1,
  WriteConfigOptionData1,
  ExtFlashVerify1,
  DataFlashVerif1,
  DoFirmwareUpgrade1,
  // Menu "Read".
  ReadChipCheckSum1,
  ReadMainFlash1,
  ReadE2xDataMemory1,
  ReadExtFlash1,
  ReadConfigOptionData1,
  // Top-level item and menu "&Help".
  StartOffLineProgram1,
  About1,
  // Pop-up menus of the information pane and of the data and extended grids.
  ClearInformation1,
  LoadDataFlashFile1,
  SaveDataFlashtoFile1,
  LoadBootFlash1,
  SavBootFlash1,
  Count
};

inline constexpr std::size_t kControlCount = static_cast<std::size_t>(ControlId::Count);

enum class ControlKind {
  ToolButton,
  Button,
  Edit,
  Label,
  Panel,
  PageControl,
  Tab,
  CheckBox,
  RadioGroup,
  ComboBox,
  SpinEdit,
  MenuItem
};

/// The menu a menu item belongs to; Separator rows of the menu table carry no control.
enum class MenuId { None, File, Command, Read, OffLine, Help, InfoPopup, DataGridPopup, ExtGridPopup };

/// What a control is, what it shows and how it starts. The window view builds its widgets from
/// this table; the station model starts every control's state from it.
struct ControlDef {
  ControlId id{};
  std::string_view name{};
  ControlKind kind{};
  std::string_view caption{};  // caption, group title or label beside the control
  std::string_view hint{};
  std::vector<std::string_view> items{};  // radio items and list entries
  std::string_view text{};                // initial text of an edit, label or panel
  bool checked{false};
  int index{-1};  // radio item, list entry or active page
  int value{0};   // spin edits
  int minimum{0};
  int maximum{0};
  int step{1};
  int maxLength{0};  // edits: at most this many characters (not bytes); 0 = no limit
  bool enabled{true};
  bool visible{true};
  MenuId menu{MenuId::None};
  std::string_view shortcut{};  // "F1" .. "F10"
};

const ControlDef& ControlDefOf(ControlId id);
std::span<const ControlDef> AllControlDefs();

/// One row of a menu: a control, or a separator (id == ControlId::Count).
struct MenuRow {
  MenuId menu;
  ControlId id{};
};
std::span<const MenuRow> MenuLayout();
std::string_view MenuTitle(MenuId menu);

/// The eleven toolbar buttons, left to right.
std::span<const ControlId> ToolbarButtons();

/// The toolbar buttons hidden in command-line mode.
std::span<const ControlId> CommandLineHiddenButtons();

/// Header row of the three hex grids: "" then "  0" .. "  f", then "Strings".
std::array<std::string, 18> HexGridHeader();

}  // namespace tamselgp::window
