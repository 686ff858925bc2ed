#include "headless_station.h"

#include "chip/chip_table.h"
#include "fileio/regular_file.h"
#include "platform/mt_random.h"

namespace tamselgp::cli {

class HeadlessStation::Ports final : public platform::Clock,
                                     public platform::Prompter,
                                     public platform::Sleeper,
                                     public platform::PortCatalog {
 public:
  explicit Ports(std::ostream& err) : err_(err) {}

  // Fixed texts: the pane's time stamps are left out of what the tools print.
  std::string ShortDate() override { return "-"; }
  std::string LongTime() override { return "-"; }

  void ShowMessage(const std::string& text, platform::MessageKind kind) override {
    err_ << text << '\n';
    if (kind == platform::MessageKind::Error) failure = true;
  }
  bool ConfirmOkAbort(const std::string& text, platform::MessageKind) override {
    err_ << text << '\n';
    lineError = true;
    return true;
  }
  // The tools never run a command that asks the operator (they call the station's operations with
  // what the command line says), so no dialog is ever asked for; should one be, it is refused as if
  // cancelled, not answered.
  std::optional<platform::FileChoice> ChooseOpenFile(const platform::FileDialogRequest&) override {
    return std::nullopt;
  }
  std::optional<platform::FileChoice> ChooseSaveFile(const platform::FileDialogRequest&) override {
    return std::nullopt;
  }
  platform::DialogResult ShowDialog(platform::DialogId) override { return platform::DialogResult::Closed; }

  void SleepMs(int) override {}
  std::vector<std::string> UsablePorts() override { return {}; }
  std::vector<platform::RefusedPort> RefusedPorts() const override { return {}; }

  std::ostream& err_;
  // The station's own generator, seeded as at the station's start: a project the tools save is
  // scrambled with new bytes every time, as the file format wants.
  platform::MtRandom random;
  bool lineError{false};
  bool failure{false};
};

HeadlessStation::HeadlessStation(std::ostream& err) : ports_(std::make_unique<Ports>(err)) {
  ports_->random.SeedFromClock();
  station_ = std::make_unique<app::Station>(app::StationPorts{*ports_, *ports_, ports_->random, *ports_, *ports_, {}});
}

HeadlessStation::~HeadlessStation() = default;

bool HeadlessStation::SelectChip(const std::string& part) {
  const std::vector<chip::ChipEntryPosition> entries = chip::FindChipEntries(part);
  if (entries.empty()) return false;
  chip::ChipSelectDialog& dialog = station_->ChipSelect;
  dialog.FormShow();
  dialog.ListBoxSeriesClick(static_cast<int>(entries.front().seriesPos));
  dialog.ListBoxChipsClick(static_cast<int>(entries.front().partPos));
  dialog.BitBtnOKClick(station_->Chip);
  station_->UseSelectedChip();
  return true;
}

bool HeadlessStation::LineErrorSeen() const {
  return ports_->lineError;
}

bool HeadlessStation::FailureSeen() const {
  return ports_->failure;
}

bool CheckReadable(const std::string& path, std::ostream& err) {
  // The readers' own check: a directory, device or FIFO is refused, and never waited on.
  const fileio::RegularFile opened = fileio::OpenRegularFile(path);
  if (opened.file) return true;
  err << "tamselgp-cli: cannot open '" << path << "': " << opened.error << '\n';
  return false;
}

}  // namespace tamselgp::cli
