#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chip/chip_config_block.h"
#include "chip/chip_descriptor.h"
#include "model/program_settings.h"
#include "platform/prompter.h"

namespace tamselgp::window {

/// Model of the chip configuration dialog (TRH85xCfgFrm, caption "Chip Config Dialog"): security,
/// option words and ID codes of RH850 chips. It edits the configuration block and the bits it owns:
/// ChipDescriptor::ProtectionByte bits 5-7, ProgramSettings::InterfaceFlags bit 5, AreaFlags bits 5
/// and 7 and AreaSummary bits 2-4. A view shows the control values through the getters and feeds the
/// operator's input back through the setters, which run the controls' change handlers.
class ChipConfigDialog {
 public:
  static constexpr std::string_view kCaption = "Chip Config Dialog";
  static constexpr std::string_view kWtSecENText = "Set Command Protection aftern Program";
  static constexpr std::string_view kDnERSText = "Disable Block Erase";
  static constexpr std::string_view kDnPRGText = "Disable Program";
  static constexpr std::string_view kDnRDText = "Disable Read";
  static constexpr std::string_view kSecurityGroupText = "Security Mode";
  static constexpr std::string_view kSecurityIdAuthText = "Use ID Authentication Mode";    // item 0
  static constexpr std::string_view kSecurityCommandText = "Use Command Protection Mode";  // item 1
  static constexpr std::string_view kClrcfgText = "Configuration Clear after Erased";
  static constexpr std::string_view kEnIDPRGText = "Set ID code after program";
  static constexpr std::string_view kStOpBText = "Set Option bytes after Program";
  static constexpr std::string_view kExtOpBText = "Enabled Extended Option bytes";
  static constexpr std::string_view kIdCodeLabel = "ID Code Set: ";
  static constexpr std::string_view kAuthIdLabel = "ID Code Authentication: ";
  static constexpr std::size_t kEditOptionMaxLength = 8;

  ChipConfigDialog(chip::ChipConfigBlock& block, chip::ChipDescriptor& descriptor, model::ProgramSettings& settings,
                   platform::Prompter& prompter);

  // Handlers.
  void FormShow();          // fills the controls from the block and the bits
  void BitBtn1Click();      // OK and Cancel alike: stores the controls into the block and the bits
  void ComBoxOptBChange();  // shows the selected option word
  void EditOptionExit();    // stores the option edit into the selected option word
  void EditOptionChange();  // ticks "Set Option bytes after Program"
  void EditIDCChange();     // ticks "Set ID code after program"

  // Operator input. Text setters keep at most the edit's maximum length in characters (0 = no limit, as
  // before the first FormShow; a cut never splits a character) and run the edit's change handler when the
  // text changes; SelectOption runs ComBoxOptBChange. The view calls EditOptionExit when the option edit
  // loses the focus, and shows the whole model again after every call.
  void SetChkBoxWtSecEN(bool checked) { wtSecEN_ = checked; }
  void SetChkBoxDnERS(bool checked) { dnERS_ = checked; }
  void SetChkBoxDnPRG(bool checked) { dnPRG_ = checked; }
  void SetChkBoxDnRD(bool checked) { dnRD_ = checked; }
  void SetChkBoxClrcfg(bool checked) { clrcfg_ = checked; }
  void SetChkBoxEnIDPRG(bool checked) { enIDPRG_ = checked; }
  void SetChkBoxStOpB(bool checked) { stOpB_ = checked; }
  void SetRadioGrpSECU(int itemIndex);
  void SetEditIDC(std::string_view text);
  void SetEditAuthIDC(std::string_view text);
  void SetEditOption(std::string_view text);
  void SelectOption(int index);

  // Control values.
  bool ChkBoxWtSecEN() const { return wtSecEN_; }
  bool ChkBoxDnERS() const { return dnERS_; }
  bool ChkBoxDnPRG() const { return dnPRG_; }
  bool ChkBoxDnRD() const { return dnRD_; }
  int RadioGrpSECU() const { return radioGrpSECU_; }
  bool ChkBoxClrcfg() const { return clrcfg_; }
  bool ChkBoxEnIDPRG() const { return enIDPRG_; }
  bool ChkBoxStOpB() const { return stOpB_; }
  bool ChkBoxExtOpB() const { return extOpB_; }
  bool ChkBoxExtOpBEnabled() const { return false; }  // shows the bit, never edited
  const std::string& EditIDC() const { return editIDC_; }
  std::size_t EditIDCMaxLength() const { return editIDCMaxLength_; }
  const std::string& EditAuthIDC() const { return editAuthIDC_; }
  std::size_t EditAuthIDCMaxLength() const { return editAuthIDCMaxLength_; }
  const std::vector<std::string>& ComBoxOptBItems() const { return comBoxOptBItems_; }
  int ComBoxOptBIndex() const { return comBoxOptBIndex_; }
  const std::string& EditOption() const { return editOption_; }

  /// "0x" + text read as a hexadecimal number of at most 32 bits (one to eight hex digits, either
  /// letter case); empty when the text is not such a number.
  static std::optional<std::uint32_t> ParseOptionText(std::string_view text);

 private:
  std::size_t IdCodeLength() const;                         // bounded to the room of the ID areas
  std::size_t OptionWordCount() const;                      // bounded to the room of the option area
  std::optional<std::size_t> SelectedOptionOffset() const;  // block offset of the selected option word
  std::string IdCodeText(std::size_t offset) const;
  void StoreIdText(std::string_view text, std::size_t offset);
  bool StoreOptionWord();  // false (after the error box) when the text is not a number

  chip::ChipConfigBlock& block_;
  chip::ChipDescriptor& descriptor_;
  model::ProgramSettings& settings_;
  platform::Prompter& prompter_;

  bool wtSecEN_{false};
  bool dnERS_{false};
  bool dnPRG_{false};
  bool dnRD_{false};
  int radioGrpSECU_{1};
  bool clrcfg_{false};
  bool enIDPRG_{false};
  bool stOpB_{false};
  bool extOpB_{false};
  std::string editIDC_;
  std::size_t editIDCMaxLength_{0};
  std::string editAuthIDC_;
  std::size_t editAuthIDCMaxLength_{0};
  std::vector<std::string> comBoxOptBItems_;
  int comBoxOptBIndex_{-1};
  std::string editOption_{"FFFFFFFF"};
};

}  // namespace tamselgp::window
