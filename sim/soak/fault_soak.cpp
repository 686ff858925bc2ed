#include "soak/fault_soak.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>

#include "app/station.h"
#include "app/untouched_controls.h"
#include "fileio/atomic_file.h"
#include "link/firmware_packer.h"
#include "operations/step_budget.h"
#include "platform/mt_random.h"
#include "sim/simulated_port.h"
#include "soak/chip_truth.h"
#include "soak/fault_draw.h"
#include "soak/soak_ports.h"

namespace tamselgp::soak {
namespace {

using link::TransferArea;
using operations::OperationKind;
using operations::OperationResult;

constexpr int kUnits = link::kChannelCount;
/// One Timer1 tick of the units' time.
constexpr std::chrono::milliseconds kTickTime{30};
/// A passed automatic sequence holds its channel no longer than this after its unit's last word.
constexpr int kHoldBound = link::kWatchdogSettledHold + 2;
/// However slow the units, a step ends after at most this many times its bound (a safety net: the bound
/// after the last word is the invariant).
constexpr int kStepCapFactor = 40;
constexpr long kClearEvery = 400;  // steps between the operator's "Clear Information"
constexpr std::size_t kPaneBound = app::OperatorLog::kShownLines + app::OperatorLog::kSpillBatch;
constexpr std::size_t kViolationTexts = 20;
constexpr std::size_t kFirmwareBytes = 5000;  // three firmware blocks
// The erase boxes in the settings' area flags.

enum class Command {
  Auto,
  Program,
  ProgramExt,
  ProgramData,
  Verify,
  VerifyExt,
  VerifyData,
  BlankCheck,
  Erase,
  Download,
  ReadMain,
  ReadData,
  ReadExt,
  Checksum,
  OptionWrite,
  OptionRead,
  LoadImage,
  Rescan,
  Firmware,
};

struct CommandEntry {
  Command command;
  const char* name;
  std::optional<app::Operation> operation;  // what the operator runs (LoadImage and Rescan are handled apart)
  double weight;
};

constexpr std::array<CommandEntry, 19> kCommands{{
    {Command::Auto, "auto", app::Operation::AutoProgram, 6},
    {Command::Program, "program", app::Operation::Program, 3},
    {Command::ProgramExt, "program-ext", app::Operation::ProgramExtFlash, 1},
    {Command::ProgramData, "program-data", app::Operation::ProgramDataFlash, 1},
    {Command::Verify, "verify", app::Operation::Verify, 3},
    {Command::VerifyExt, "verify-ext", app::Operation::VerifyExtFlash, 1},
    {Command::VerifyData, "verify-data", app::Operation::VerifyDataFlash, 1},
    {Command::BlankCheck, "blank-check", app::Operation::BlankCheck, 2},
    {Command::Erase, "erase", app::Operation::Erase, 2},
    {Command::Download, "download", app::Operation::Download, 2},
    {Command::ReadMain, "read-main", app::Operation::ReadMainFlash, 0.5},
    {Command::ReadData, "read-data", app::Operation::ReadDataFlash, 0.5},
    {Command::ReadExt, "read-ext", app::Operation::ReadExtFlash, 0.5},
    {Command::Checksum, "checksum", app::Operation::ReadChecksums, 1},
    {Command::OptionWrite, "option-write", app::Operation::WriteOptions, 1},
    {Command::OptionRead, "option-read", app::Operation::ReadOptions, 1},
    {Command::LoadImage, "load-image", std::nullopt, 0.5},
    {Command::Rescan, "rescan", std::nullopt, 0.5},
    {Command::Firmware, "firmware", app::Operation::FirmwareUpgrade, 0.3},
}};

/// What a unit had spoilt so far; an operation is spoilt when any of it grew while it ran.
struct UnitTally {
  int spoilers{0};  // refusals, lost replies, replies cut short, damaged check words, spoilt verifications
  int garbage{0};
  int duplicates{0};  // replies sent twice: a failure, when the station sees the copy, is no surprise
  bool dropped{false};
  int firmwareBlocks{0};
};

/// One operation on one channel, from its beginning to its outcome.
struct Running {
  OperationKind kind{OperationKind::Other};
  UnitTally atBegin;
};

struct Ended {
  int channel{0};
  operations::OperationOutcome outcome;
  UnitTally atBegin;
  UnitTally atEnd;
  bool abandoned{false};  // ended by a hang-up or a rescan, which the window does not show
};

std::vector<std::uint8_t> Copy(std::span<const std::uint8_t> bytes, std::size_t size) {
  return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(size, bytes.size()))};
}

}  // namespace

struct FaultSoak::Rig final : operations::EngineObserver {
  explicit Rig(const SoakOptions& soakOptions)
      : options(soakOptions),
        draws(soakOptions.seed),
        stationRandom(soakOptions.seed ^ 0x5A5A5A5Au),
        rack(std::vector<sim::UnitBehaviour>(kUnits), soakOptions.seed),
        folder(MakeFolder(soakOptions.seed)) {
    app::StationPorts ports{clock, prompter, stationRandom, sleeper, catalog};
    std::string settings = "soak\n[Connection]\nTOTDEV=" + std::to_string(kUnits) + "\n";
    for (int i = 1; i <= kUnits; ++i) {
      ports.serialPorts[static_cast<std::size_t>(i - 1)] = &rack.Port(i);
      settings += "DEV" + std::to_string(i) + "=SOAK" + std::to_string(i) + "\n";
    }
    WriteFile(folder / "ConfigKvd.ini", settings);
    WriteFile(folder / std::string(app::kFirmwareFileName), PackedFirmware());
    station = std::make_unique<app::Station>(ports);
    controls = std::make_unique<app::UntouchedControls>(*station);
    station->Subscribe(*this);
    station->Start({folder.string(), {}, folder});
    station->SearchTick();  // the programmer search of the first Timer2 tick
    rack.DeliverAll();
    SelectChip();
    // No operation may outlast the longest step budget of the chip after its unit's last word.
    endBound = operations::LongestStepBudget(station->Chip()) + 2;
    LoadImage();
  }

  ~Rig() override {
    station->Unsubscribe(*this);
    controls.reset();
    station.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  void WriteFile(const std::filesystem::path& path, std::string_view content) {
    std::string error;
    if (!fileio::WriteFileAtomically(path, content, &error)) Violation("cannot set up " + path.string() + ": " + error);
  }

  /// A firmware file of patterned bytes: the upgrades send it, and a passed upgrade must leave it in the unit.
  std::string PackedFirmware() {
    std::vector<std::uint8_t> image(kFirmwareBytes);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 29 + (i >> 7));
    platform::MtRandom packing;
    packing.Seed(options.seed);
    const std::optional<std::vector<std::uint8_t>> file = link::PackFirmware(image, packing);
    if (!file) Violation("cannot pack the soak's firmware");
    return file ? std::string(file->begin(), file->end()) : std::string();
  }

  static std::filesystem::path MakeFolder(std::uint32_t seed) {
    std::random_device entropy;
    const auto path = std::filesystem::temp_directory_path() /
                      ("tamselgp-soak-" + std::to_string(seed) + "-" + std::to_string(entropy()));
    std::filesystem::create_directories(path);
    return path;
  }

  // --- the observer: the engine's account of each operation ---
  void OperationBegan(int channel, OperationKind kind) override {
    running.at(channel) = Running{kind, TallyOf(channel)};
    quietTicks.at(channel) = 0;
    ++figures.operations;
  }
  void OperationEnded(int channel, const operations::OperationOutcome& outcome) override {
    const Running begun = running.at(channel).value_or(Running{});
    if (running.at(channel))
      figures.longestSilenceTicks = std::max(figures.longestSilenceTicks, quietTicks.at(channel));
    running.at(channel).reset();
    quietTicks.at(channel) = 0;  // a passed automatic sequence keeps its channel busy from here
    const bool abandoned =
        outcome.failure.find("hang-up") != std::string::npos || outcome.failure.find("rescan") != std::string::npos;
    ended.push_back({channel, outcome, begun.atBegin, TallyOf(channel), abandoned});
  }

  UnitTally TallyOf(int channel) {
    const sim::SimulatedUnit& unit = rack.Unit(channel + 1);
    const sim::FaultTally& faults = unit.Operations().Faults();
    const sim::UnitBehaviour& b = unit.Behaviour();
    // A blank check refused with a not-blank status is an answer ("not blank"), not a spoilt one.
    const bool notBlankAnswer = b.statusOp == sim::UnitOp::BlankCheck && (b.statusCode == 0x15 || b.statusCode == 0xE0);
    const int refusals = notBlankAnswer ? 0 : faults.refusals;
    return {
        refusals + faults.lostReplies + faults.cutReplies + faults.spoiltVerifies + unit.Counters().spoiltCheckWords,
        unit.Counters().garbageFrames, unit.Counters().duplicatedReplies, unit.LineDropped(),
        unit.Operations().Firmware().BlocksTaken()};
  }

  // --- setting up ---
  void SelectChip() {
    if (!station->SelectChip(options.part)) return Violation("no part " + options.part + " in the chip table");
  }

  /// A new object: random bytes over part of the main flash, and now and then data and extended flash
  /// files, with their program boxes ticked as the operator chooses.
  void LoadImage() {
    const chip::ChipDescriptor& chip = station->Chip();
    const std::size_t mainBytes = std::size_t{chip.MainFlashKB} * 1024;
    const std::string mainFile = WriteRandomFile("main.bin", 1 + draws() % mainBytes);
    station->LoadMainFile(mainFile, app::LoadMode::First, chip.MainFlashStart);
    const bool data = chip.DataFlashKB > 0 && draws() % 2 == 0;
    const bool ext = chip.ExtFlashUnits > 0 && draws() % 2 == 0;
    if (data)
      station->LoadAreaFile(app::Area::Data, WriteRandomFile("data.bin", 1 + draws() % (chip.DataFlashKB * 1024u)));
    if (ext)
      station->LoadAreaFile(app::Area::Ext, WriteRandomFile("ext.bin", 1 + draws() % (chip.ExtFlashUnits * 256u)));
    controls->Tick({.programData = data, .programExt = ext});
  }

  std::string WriteRandomFile(const std::string& name, std::size_t size) {
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(draws());
    const std::filesystem::path path = folder / name;
    WriteFile(path, bytes);
    return path.string();
  }

  // --- one step ---
  void Step() {
    ++figures.steps;
    if (figures.steps % kClearEvery == 0) station->ClearLog();
    ReconnectLostUnits();
    DrawUnitFaults();
    const CommandEntry& entry = DrawCommand();
    ++figures.commands[entry.name];
    const long boxesBefore = prompter.boxes;
    ended.clear();
    TakeSnapshots(entry.command);
    RunCommand(entry);
    RunUntilEnded();
    Pause();
    CheckStep(entry.command);
    figures.messageBoxes += prompter.boxes - boxesBefore;
  }

  /// A unit that hung up is plugged in again, and a unit that did not answer the search is searched
  /// again: a rescan with every unit sound, as the operator does after fixing a cable.
  void ReconnectLostUnits() {
    bool lost = false;
    for (int c = 0; c < kUnits; ++c) lost = lost || station->Channel(c).Identified != 1;
    if (!lost) return;
    for (int u = 1; u <= kUnits; ++u) {
      rack.Unit(u).SetBehaviour({});
      rack.Unit(u).Replug();
    }
    ++figures.rescans;
    station->Rescan();
    rack.DeliverAll();
    for (int c = 0; c < kUnits; ++c) {
      if (station->Channel(c).Identified != 1)
        Violation("unit " + std::to_string(c + 1) + " not found by a clean rescan");
    }
  }

  void DrawUnitFaults() {
    for (int u = 1; u <= kUnits; ++u) {
      const FaultDraw draw = DrawFaults(draws);
      if (draw.swapChip) rack.Unit(u).InsertChip(draw.notBlankChip);
      if (draw.swapChip) ++figures.faults[draw.notBlankChip ? "chip swapped (not blank)" : "chip swapped (blank)"];
      rack.Unit(u).SetBehaviour(draw.behaviour);
      for (const std::string& kind : draw.kinds) ++figures.faults[kind];
      rack.Port(u).SetDelivery(draws() % 4 == 0 ? sim::Delivery::Joined : sim::Delivery::PerWrite);
    }
  }

  const CommandEntry& DrawCommand() {
    std::vector<double> weights;
    for (const CommandEntry& entry : kCommands) weights.push_back(entry.weight);
    std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());
    return kCommands[pick(draws)];
  }

  void RunCommand(const CommandEntry& entry) {
    if (entry.command == Command::LoadImage) return LoadImage();
    if (entry.command == Command::Rescan) {
      station->Rescan();
    } else {
      station->Run(*entry.operation);
    }
    rack.DeliverAll();
  }

  bool AnyRunning() const {
    return std::any_of(running.begin(), running.end(), [](const auto& r) { return r.has_value(); });
  }

  /// One Timer1 tick, 30 ms of the units' time, and everything the units have to say by then. A channel's
  /// quiet ticks count from its unit's last receive event (or its operation's beginning or end).
  void Tick() {
    for (int& quiet : quietTicks) ++quiet;
    station->SupervisionTick();
    rack.Elapse(kTickTime);
    std::array<long, kUnits> eventsBefore{};
    for (int c = 0; c < kUnits; ++c) eventsBefore.at(c) = rack.Port(c + 1).EventsDelivered();
    rack.DeliverAll();
    ++figures.ticks;
    for (int c = 0; c < kUnits; ++c) {
      if (rack.Port(c + 1).EventsDelivered() != eventsBefore.at(c)) quietTicks.at(c) = 0;
      // A channel kept busy by a passed automatic sequence is released by its watchdog.
      const bool settled = station->Channel(c).Busy && !running.at(c);
      if (settled && quietTicks.at(c) == kHoldBound)
        Violation("channel " + std::to_string(c + 1) + " stays busy after its operation ended");
    }
  }

  void RunUntilEnded() {
    int ticks = 0;
    while (AnyRunning() && ticks < kStepCapFactor * endBound) {
      Tick();
      ++ticks;
      for (int c = 0; c < kUnits; ++c) {
        if (!running.at(c) || quietTicks.at(c) < endBound) continue;
        Violation("channel " + std::to_string(c + 1) + " hangs: its operation has not ended " +
                  std::to_string(quietTicks.at(c)) + " ticks after its unit's last word");
        running.at(c).reset();
      }
    }
    figures.longestEndTicks = std::max(figures.longestEndTicks, ticks);
    if (!AnyRunning()) return;
    for (int c = 0; c < kUnits; ++c) {
      if (running.at(c))
        Violation("channel " + std::to_string(c + 1) + " hangs: its operation has not ended after " +
                  std::to_string(ticks) + " ticks");
    }
    running = {};
  }

  void Pause() {
    const int pause = static_cast<int>(draws() % static_cast<std::uint32_t>(options.maxPauseTicks + 1));
    for (int i = 0; i < pause; ++i) Tick();
  }

  // --- the checks ---
  /// The chip areas a program command may change, taken before it runs: programming ANDs into them.
  void TakeSnapshots(Command command) {
    before = {};
    imageBefore.clear();
    if (command == Command::ReadMain || command == Command::ReadData || command == Command::ReadExt) {
      imageBefore = StationArea(station->Images(), station->Chip(), AreasOf(command).front());
    }
    if (command != Command::Program && command != Command::ProgramExt && command != Command::ProgramData) return;
    for (int u = 1; u <= kUnits; ++u) {
      for (TransferArea area : {TransferArea::Main, TransferArea::Data, TransferArea::Ext}) {
        const auto bytes = rack.Unit(u).Operations().Chip().Area(ChipAreaOf(area));
        before.at(u - 1).at(static_cast<std::size_t>(area)) = Copy(bytes, AreaKiB(station->Chip(), area) * 1024);
      }
    }
  }

  /// The areas a command covers with the settings it ran with.
  std::vector<TransferArea> AreasOf(Command command) const {
    switch (command) {
      case Command::ProgramExt:
      case Command::VerifyExt:
      case Command::ReadExt:
        return {TransferArea::Ext};
      case Command::ProgramData:
      case Command::VerifyData:
      case Command::ReadData:
        return {TransferArea::Data};
      case Command::ReadMain:
        return {TransferArea::Main};
      default:
        break;
    }
    std::vector<TransferArea> areas{TransferArea::Main};
    // An erase covers the areas whose erase boxes are ticked, every other command those whose program
    // boxes are.
    const std::uint8_t flags = station->Settings().AreaFlags;
    const bool ext =
        command == Command::Erase ? (flags & link::kAreaEraseExt) != 0 : station->Settings().ProgramExtFlash;
    const bool data =
        command == Command::Erase ? (flags & link::kAreaEraseData) != 0 : station->Settings().ProgramDataFlash;
    if (ext) areas.push_back(TransferArea::Ext);
    if (data) areas.push_back(TransferArea::Data);
    return areas;
  }

  void CheckStep(Command command) {
    for (const Ended& e : ended) {
      const std::string kindName(operations::OperationKindName(e.outcome.kind));
      ++figures.outcomes[kindName].at(static_cast<std::size_t>(e.outcome.result));
      const bool passed = e.outcome.result == OperationResult::Passed;
      const bool spoilt = e.atEnd.spoilers > e.atBegin.spoilers;
      const std::string where = "channel " + std::to_string(e.channel + 1) + ", " + kindName;
      if (passed && spoilt) Violation(where + " passed although its unit spoilt it");
      if (passed && e.outcome.kind == OperationKind::Firmware) {
        CheckPassedFirmware(e, where);
      } else if (passed) {
        CheckPassedContent(command, e.channel, where);
      }
      if (!passed && !imageBefore.empty() &&
          StationArea(station->Images(), station->Chip(), AreasOf(command).front()) != imageBefore) {
        Violation(where + " failed but changed the station's image");
      }
      // Damaged frames (garbage, or noise with a stray delimiter) end an operation as failed by design.
      const sim::UnitBehaviour& faults = rack.Unit(e.channel + 1).Behaviour();
      const bool excused = spoilt || e.atEnd.garbage > e.atBegin.garbage || e.atEnd.duplicates > e.atBegin.duplicates ||
                           e.atEnd.dropped || e.abandoned || faults.silent || faults.noise;
      if (!passed && !excused) ++figures.failuresWithoutFault;
      // Only a rescan, the operator's own doing, ends an operation without turning its gauge red.
      const bool quietByDesign = e.outcome.failure.find("rescan") != std::string::npos;
      if (!passed && IsLastOf(e) && !quietByDesign &&
          station->Channel(e.channel).GaugeShown.colour != operations::GaugeColour::Red) {
        ++figures.failuresNotRed;
        Violation(where + " failed but its gauge is not red");
      }
    }
    const std::size_t lines = station->Log().Lines().size();
    figures.mostPaneLines = std::max(figures.mostPaneLines, lines);
    if (lines > kPaneBound) Violation("the information pane holds " + std::to_string(lines) + " lines");
  }

  bool IsLastOf(const Ended& e) const {
    for (auto it = ended.rbegin(); it != ended.rend(); ++it) {
      if (it->channel == e.channel) return &*it == &e && !running.at(e.channel);
    }
    return false;
  }

  /// What a passed operation must have left: the station's images in the chip (or in the unit's download,
  /// or, for a read, the chip's bytes in the station's image).
  void CheckPassedContent(Command command, int channel, const std::string& where) {
    const sim::UnitOperations& unit = rack.Unit(channel + 1).Operations();
    for (TransferArea area : AreasOf(command)) {
      const std::size_t size = AreaKiB(station->Chip(), area) * 1024;
      if (size == 0) continue;
      const std::vector<std::uint8_t> image = StationArea(station->Images(), station->Chip(), area);
      const auto chip = unit.Chip().Area(ChipAreaOf(area));
      std::vector<std::uint8_t> expected;
      std::span<const std::uint8_t> actual = chip;
      switch (command) {
        case Command::Program:
        case Command::ProgramExt:
        case Command::ProgramData:
          expected = ProgrammedOver(before.at(channel).at(static_cast<std::size_t>(area)), image);
          break;
        case Command::Auto:
        case Command::Verify:
        case Command::VerifyExt:
        case Command::VerifyData:
        case Command::ReadMain:
        case Command::ReadData:
        case Command::ReadExt:
          expected = image;
          break;
        case Command::Erase:
        case Command::BlankCheck:
          expected.assign(size, sim::kErasedByte);
          break;
        case Command::Download:
          expected = image;
          actual = rack.Unit(channel + 1).Operations().Downloaded().Of(ChipAreaOf(area));
          break;
        default:
          return;
      }
      if (const auto at = FirstDifference(actual, expected)) {
        Violation(where + " passed but area " + std::to_string(static_cast<int>(area)) + " differs at offset " +
                  std::to_string(*at));
      }
    }
  }

  /// A passed upgrade took every block of this upgrade, and the unit holds the firmware the station sent
  /// (three bytes of each four: the fourth is never sent).
  void CheckPassedFirmware(const Ended& e, const std::string& where) {
    const link::FirmwareImage& firmware = station->Firmware();
    const int blocks = link::FirmwareBlockTotal(firmware.End);
    if (e.atEnd.firmwareBlocks - e.atBegin.firmwareBlocks != blocks) {
      return Violation(where + " passed but the unit took " +
                       std::to_string(e.atEnd.firmwareBlocks - e.atBegin.firmwareBlocks) + " of its " +
                       std::to_string(blocks) + " blocks");
    }
    const sim::Bytes& received = rack.Unit(e.channel + 1).Operations().Firmware().Image();
    for (std::size_t i = 0; i < static_cast<std::size_t>(blocks) * link::kFirmwareBlockSpan; ++i) {
      if (i % 4 != 3 && received.at(i % received.size()) != firmware.Bytes.at(i % firmware.Bytes.size())) {
        return Violation(where + " passed but the unit's firmware differs at offset " + std::to_string(i));
      }
    }
  }

  void Violation(const std::string& text) {
    ++figures.violations;
    if (figures.violationTexts.size() < kViolationTexts) {
      figures.violationTexts.push_back("step " + std::to_string(figures.steps) + ": " + text);
    }
  }

  SoakOptions options;
  std::mt19937 draws;
  FixedClock clock;
  CountingPrompter prompter;
  SeededRandom stationRandom;
  NoSleeper sleeper;
  NoPortCatalog catalog;
  sim::UnitRack rack;
  std::filesystem::path folder;
  std::unique_ptr<app::Station> station;
  std::unique_ptr<app::UntouchedControls> controls;  // the settings of a window nobody touched but the boxes
  SoakFigures figures;
  std::array<std::optional<Running>, kUnits> running{};
  std::vector<Ended> ended;
  std::array<int, kUnits> quietTicks{};
  int endBound{0};
  std::array<std::array<std::vector<std::uint8_t>, 3>, kUnits> before{};
  std::vector<std::uint8_t> imageBefore;  // the area a read command reads into, before it ran
};

FaultSoak::FaultSoak(const SoakOptions& options) : rig_(std::make_unique<Rig>(options)) {}
FaultSoak::~FaultSoak() = default;

void FaultSoak::Step() {
  rig_->Step();
}

void FaultSoak::Run() {
  while (rig_->figures.steps < rig_->options.steps) Step();
}

const SoakFigures& FaultSoak::Figures() const {
  return rig_->figures;
}

std::string FormatFigures(const SoakFigures& f) {
  std::ostringstream out;
  out << "steps " << f.steps << ", operations " << f.operations << ", Timer1 ticks " << f.ticks << ", rescans "
      << f.rescans << ", message boxes " << f.messageBoxes << "\n";
  out << "commands:";
  for (const auto& [name, count] : f.commands) out << " " << name << "=" << count;
  out << "\nfaults (unit-steps):";
  for (const auto& [name, count] : f.faults) out << " " << name << "=" << count;
  out << "\noutcomes (passed/failed/timed out):";
  for (const auto& [name, counts] : f.outcomes)
    out << " " << name << "=" << counts[0] << "/" << counts[1] << "/" << counts[2];
  out << "\nfailures without a unit fault " << f.failuresWithoutFault << ", failures not shown red " << f.failuresNotRed
      << ", longest wait for the end " << f.longestEndTicks << " ticks (" << f.longestSilenceTicks
      << " after a unit's last word), most pane lines " << f.mostPaneLines << "\ninvariant violations " << f.violations
      << "\n";
  for (const std::string& text : f.violationTexts) out << "  " << text << "\n";
  return out.str();
}

}  // namespace tamselgp::soak
