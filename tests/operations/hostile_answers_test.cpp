// Hostile units at every step of every operation. A unit written here answers each request the station
// sends with the reply of its form, once, in a receive event of its own; at one step of one operation it
// answers with something else instead (silence, an identity, another step's reply, an error code, a reply a
// byte short or long, its reply twice, sums that contradict the station's), then goes on honestly. Whatever
// it does, the operation must not pass: not for the observers, not in the production record, and its
// failure text must not read as a success.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/production_recorder.h"
#include "engine_fixture.h"
#include "support/temp_dir.h"

namespace tamselgp::operations {
namespace {

using testing::Bytes;
using testing::Concat;
using testing::IdentifyReply;
using testing::Le32;
using testing::Reply;

// The station's sums: the truth the honest unit answers verifications and checksums with.
constexpr std::uint32_t kMainSum = 0x5EC0A11A;
constexpr std::uint32_t kExtSum = 0x0E7D51C3;
constexpr std::uint32_t kDataSum = 0xDA7A5E4D;
constexpr int kChannel = 2;
/// Supervision ticks (30 ms each) a row may take when the unit has nothing to answer: a minute.
constexpr int kTickBound = 2000;
/// Requests a row may answer: far more than the longest operation of the table sends.
constexpr int kRequestBound = 200;
constexpr const char* kIdentityText = "TamselGP8800 V3.9";
constexpr std::uint16_t kFirmwareEnd = 5120;  // two firmware blocks

/// The forms of the unit's replies, each as the honest unit answers its request.
enum class Form {
  Ack,         // N = 1: {0x06}
  Blank,       // N = 2: {0x06, area flags}
  VerifyAll,   // N = 14: {0x06, mismatch flags, main sum, ext sum, data sum}
  Checksums,   // N = 14: {0x06, 0x00, main sum, ext sum, data sum}
  ExtVerify,   // N = 6: {0x06, 0x00, ext sum}
  DataVerify,  // N = 6: {0x06, 0x00, data sum}
  ReadBlock,   // N = 4,096 data bytes
  OptionRead,  // N = 1,024: the configuration block
  Identity,    // the application's identify reply
  Nothing,     // the firmware's finishing request: the unit restarts and says nothing
};
constexpr Form kReplyForms[] = {Form::Ack,       Form::Blank,      Form::VerifyAll, Form::Checksums,
                                Form::ExtVerify, Form::DataVerify, Form::ReadBlock, Form::OptionRead};

std::string FormName(Form form) {
  switch (form) {
    case Form::Ack:
      return "ack";
    case Form::Blank:
      return "blank check";
    case Form::VerifyAll:
      return "verify all";
    case Form::Checksums:
      return "checksums";
    case Form::ExtVerify:
      return "ext verify";
    case Form::DataVerify:
      return "data verify";
    case Form::ReadBlock:
      return "read block";
    case Form::OptionRead:
      return "option read";
    case Form::Identity:
      return "identity";
    case Form::Nothing:
      break;
  }
  return "nothing";
}

/// A request as the unit hears it: the raw identify request, or a framed request's code and argument.
struct Heard {
  bool identify{false};
  std::uint8_t code{0};
  std::uint16_t argument{0};
};

constexpr Heard Request(std::uint8_t code, std::uint16_t argument = 0) {
  return {false, code, argument};
}
constexpr Heard kIdentify{true, 0, 0};

// ---------------------------------------------------------------------------------------------------------
// The table: every operation, the steps it takes (the request the station sends, the form of the reply).

struct Step {
  std::string name;
  Heard request;
  Form form;
  /// The bits of the argument the step fixes (the download key and the firmware mask are random).
  std::uint16_t argumentMask{0xFFFF};
  bool Matches(const Heard& heard) const {
    return heard.identify == request.identify && heard.code == request.code &&
           (heard.argument & argumentMask) == (request.argument & argumentMask);
  }
};

struct Operation {
  std::string name;
  OperationKind kind;
  /// The chip has extended (8 KiB) and data flash (8 KiB) besides its 16 KiB of main flash, and the
  /// settings program, verify and sum them.
  bool extAndData{false};
  /// The unit's blank check finds the main flash programmed (the automatic sequence then erases it).
  bool programmedChip{false};
  std::vector<Step> steps;
};

constexpr std::uint16_t kMainRequests = 4;  // 16 KiB of main flash, 4 KiB a request
constexpr std::uint16_t kExtRequests = 2;   // 8 KiB each of extended and data flash
constexpr std::uint16_t kDataRequests = 2;

/// One step per request of a block transfer, "main block 0", "main block 1", ..., each request numbered by
/// its first KiB from `first` on.
std::vector<Step> Blocks(const std::string& name, std::uint8_t code, std::uint16_t count, Form form,
                         std::uint16_t first = 0, std::uint16_t argumentMask = 0xFFFF) {
  std::vector<Step> steps;
  for (std::uint16_t block = 0; block < count; ++block) {
    const auto argument = static_cast<std::uint16_t>(first + block * link::kBlocksPerRequest);
    steps.push_back({name + " " + std::to_string(block), Request(code, argument), form, argumentMask});
  }
  return steps;
}

std::vector<Step> Join(std::initializer_list<std::vector<Step>> parts) {
  std::vector<Step> all;
  for (const std::vector<Step>& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Step ChipStep(const std::string& name, std::uint16_t subFunction, Form form) {
  return {name, Request(link::kCmdChip, subFunction), form};
}

const std::vector<Operation>& Operations() {
  const Step config{"configuration", Request(link::kCmdDownloadConfig, 0), Form::Ack, 0};
  const Step blank = ChipStep("blank check", link::kChipBlankCheck, Form::Blank);
  const Step verify = ChipStep("verify", link::kChipVerifyAll, Form::VerifyAll);
  const std::vector<Step> mainBlocks = Blocks("main block", link::kCmdMainDataBlock, kMainRequests, Form::Ack);
  const std::vector<Step> extBlocks = Blocks("ext block", link::kCmdExtDataBlock, kExtRequests, Form::Ack);
  // The data flash travels as main data blocks numbered on from the main flash's end (16 KiB).
  const std::vector<Step> dataBlocks = Blocks("data block", link::kCmdMainDataBlock, kDataRequests, Form::Ack, 16);
  const std::vector<Step> program = Blocks("program block", link::kCmdProgramMain, kMainRequests, Form::Ack);
  const std::vector<Step> programExt = Blocks("program ext block", link::kCmdProgramExt, kExtRequests, Form::Ack);
  const std::vector<Step> programData =
      Blocks("program data block", link::kCmdProgramDataFlash, kDataRequests, Form::Ack);
  static const std::vector<Operation> operations = {
      {"download", OperationKind::Download, false, false, Join({{config}, mainBlocks})},
      {"download ext data", OperationKind::Download, true, false, Join({{config}, mainBlocks, extBlocks, dataBlocks})},
      {"blank check", OperationKind::BlankCheck, false, false, {blank}},
      {"erase", OperationKind::Erase, false, false, {ChipStep("erase", link::kChipErase, Form::Ack)}},
      {"program", OperationKind::Program, false, false, program},
      {"program ext data", OperationKind::Program, true, false, Join({program, programExt, programData})},
      {"verify", OperationKind::Verify, false, false, {verify}},
      {"verify ext data", OperationKind::Verify, true, false, {verify}},
      {"ext verify",
       OperationKind::Verify,
       true,
       false,
       {ChipStep("ext verify", link::kChipVerifyExt, Form::ExtVerify)}},
      {"data verify",
       OperationKind::Verify,
       true,
       false,
       {ChipStep("data verify", link::kChipVerifyData, Form::DataVerify)}},
      {"read main", OperationKind::Read, false, false,
       Blocks("read block", link::kCmdReadMain, kMainRequests, Form::ReadBlock)},
      {"read ext", OperationKind::Read, true, false,
       Blocks("read block", link::kCmdReadExt, kExtRequests, Form::ReadBlock)},
      {"read data", OperationKind::Read, true, false,
       Blocks("read block", link::kCmdReadDataFlash, kDataRequests, Form::ReadBlock)},
      {"checksums",
       OperationKind::Checksum,
       false,
       false,
       {ChipStep("checksums", link::kChipReadChecksums, Form::Checksums)}},
      {"checksums ext data",
       OperationKind::Checksum,
       true,
       false,
       {ChipStep("checksums", link::kChipReadChecksums, Form::Checksums)}},
      {"option write",
       OperationKind::OptionWrite,
       false,
       false,
       {ChipStep("option write", link::kChipWriteOption, Form::Ack)}},
      {"option read",
       OperationKind::OptionRead,
       false,
       false,
       {ChipStep("option read", link::kChipReadOption, Form::OptionRead)}},
      {"auto", OperationKind::Auto, false, false, Join({{blank}, program, {verify}})},
      {"auto programmed chip", OperationKind::Auto, false, true,
       Join({{blank}, {ChipStep("erase", link::kChipErase, Form::Ack)}, program, {verify}})},
      {"auto ext data", OperationKind::Auto, true, false, Join({{blank}, program, programExt, programData, {verify}})},
      {"firmware", OperationKind::Firmware, false, false,
       // A firmware block's argument is its number times four, then a random mask byte.
       Join({Blocks("firmware block", link::kCmdFirmwareBlock, 2, Form::Ack, 0, 0x00FF),
             {{"finish", Request(link::kCmdFirmwareFinish, 0x5200), Form::Nothing},
              {"identify", kIdentify, Form::Identity}}})},
  };
  return operations;
}

/// The step a request asks for, by its code and (for the chip command) sub-function: what the unit does.
Form FormOf(const Heard& request) {
  if (request.identify) return Form::Identity;
  switch (request.code) {
    case link::kCmdChip:
      switch (request.argument) {
        case link::kChipBlankCheck:
          return Form::Blank;
        case link::kChipVerifyAll:
          return Form::VerifyAll;
        case link::kChipVerifyExt:
          return Form::ExtVerify;
        case link::kChipVerifyData:
          return Form::DataVerify;
        case link::kChipReadChecksums:
          return Form::Checksums;
        case link::kChipReadOption:
          return Form::OptionRead;
        default:
          return Form::Ack;  // erase, option write
      }
    case link::kCmdReadMain:
    case link::kCmdReadExt:
    case link::kCmdReadDataFlash:
      return Form::ReadBlock;
    case link::kCmdFirmwareFinish:
      return Form::Nothing;
    default:
      return Form::Ack;  // configuration, data, program and firmware blocks
  }
}

/// A request whose code or argument names no step of the table: the unit would not know it.
bool Known(const Heard& request) {
  if (request.identify) return true;
  switch (request.code) {
    case link::kCmdChip:
      return request.argument == link::kChipBlankCheck || request.argument == link::kChipErase ||
             request.argument == link::kChipVerifyAll || request.argument == link::kChipVerifyExt ||
             request.argument == link::kChipVerifyData || request.argument == link::kChipReadChecksums ||
             request.argument == link::kChipWriteOption || request.argument == link::kChipReadOption;
    case link::kCmdDownloadConfig:
    case link::kCmdMainDataBlock:
    case link::kCmdExtDataBlock:
    case link::kCmdProgramMain:
    case link::kCmdProgramExt:
    case link::kCmdProgramDataFlash:
    case link::kCmdReadMain:
    case link::kCmdReadExt:
    case link::kCmdReadDataFlash:
    case link::kCmdFirmwareBlock:
    case link::kCmdFirmwareFinish:
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------------------------------------
// The honest unit's replies.

/// The chip's bytes of the read block that starts at 1 KiB unit `argument`.
Bytes ChipBlock(std::uint16_t argument) {
  Bytes block(link::kDataBlockLength);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(argument * 31u + i * 7u);
  return block;
}

/// The payload of the reply of `form` with its honest content (Identity and Nothing have none).
Bytes RightPayload(Form form, std::uint16_t argument, bool programmedChip) {
  switch (form) {
    case Form::Ack:
      return {link::kStatusAck};
    case Form::Blank:
      return {link::kStatusAck, programmedChip ? link::kReplyAreaMain : std::uint8_t{0}};
    case Form::VerifyAll:  // no mismatch
    case Form::Checksums:
      return Concat({{link::kStatusAck, 0}, Le32(kMainSum), Le32(kExtSum), Le32(kDataSum)});
    case Form::ExtVerify:
      return Concat({{link::kStatusAck, 0}, Le32(kExtSum)});
    case Form::DataVerify:
      return Concat({{link::kStatusAck, 0}, Le32(kDataSum)});
    case Form::ReadBlock:
      return ChipBlock(argument);
    case Form::OptionRead: {
      const chip::ChipConfigBlock blank;  // the fixture's configuration block
      return Bytes(blank.Bytes.begin(), blank.Bytes.end());
    }
    case Form::Identity:
    case Form::Nothing:
      break;
  }
  return {};
}

/// The messages the honest unit answers a request of `form` with: one, or none (the firmware's finish).
std::vector<Bytes> RightAnswer(Form form, std::uint16_t argument, bool programmedChip) {
  if (form == Form::Nothing) return {};
  if (form == Form::Identity) return {IdentifyReply(kIdentityText)};
  return {Reply(RightPayload(form, argument, programmedChip))};
}

// ---------------------------------------------------------------------------------------------------------
// The hostile answers.

enum class Hostility {
  Silence,       // the unit says nothing from this step on
  Identity,      // the application's identify reply
  BootIdentity,  // the identify reply of a unit waiting for firmware
  OtherForm,     // another step's reply, with its honest content
  ErrorLong14,   // N = 14, an error code in byte 8
  ErrorLong4,    // N = 4, an error code in byte 8
  Refusal,       // N = 1, {0xE1}
  OneShort,      // the step's reply with its last payload byte left out
  OneLong,       // the step's reply with one more payload byte
  Twice,         // the step's reply, then the same again in a receive event of its own
  SumDiffers,    // the step's reply, but one area's sum is not the station's
};

enum class Area { Main, Ext, Data };

struct Answer {
  Hostility hostility;
  Form form{Form::Ack};   // OtherForm: the form given
  Area area{Area::Main};  // SumDiffers: the area whose sum differs
};

std::string AnswerName(const Answer& answer) {
  switch (answer.hostility) {
    case Hostility::Silence:
      return "silence";
    case Hostility::Identity:
      return "identity";
    case Hostility::BootIdentity:
      return "boot identity";
    case Hostility::OtherForm:
      return FormName(answer.form) + " reply";
    case Hostility::ErrorLong14:
      return "error E2 with 14 bytes";
    case Hostility::ErrorLong4:
      return "error E1 with 4 bytes";
    case Hostility::Refusal:
      return "refusal E1";
    case Hostility::OneShort:
      return "one byte short";
    case Hostility::OneLong:
      return "one byte long";
    case Hostility::Twice:
      return "twice";
    case Hostility::SumDiffers:
      break;
  }
  return std::string(answer.area == Area::Main ? "main" : answer.area == Area::Ext ? "ext" : "data") + " sum differs";
}

/// The payload of a reply of `form` whose sum of `area` is not the station's.
Bytes ContradictingPayload(Form form, Area area) {
  Bytes payload = RightPayload(form, 0, false);
  std::size_t at = link::kReplyAreaSumOffset - link::kPayloadOffset;  // a single area's sum
  if (form == Form::VerifyAll || form == Form::Checksums) {
    at = (area == Area::Main  ? link::kReplyMainSumOffset
          : area == Area::Ext ? link::kReplyExtSumOffset
                              : link::kReplyDataSumOffset) -
         link::kPayloadOffset;
  }
  payload.at(at + 1) ^= 0x40;
  return payload;
}

/// What the hostile unit sends at the step, one message a receive event; nothing for silence.
std::vector<Bytes> HostileMessages(const Step& step, const Answer& answer, bool programmedChip) {
  const std::uint16_t argument = step.request.argument;
  switch (answer.hostility) {
    case Hostility::Silence:
      return {};
    case Hostility::Identity:
      return {IdentifyReply(kIdentityText)};
    case Hostility::BootIdentity:
      return {IdentifyReply("Boot", link::kBootMarker)};
    case Hostility::OtherForm:
      return RightAnswer(answer.form, 0, false);
    case Hostility::ErrorLong14:
      return {Reply(Concat({{link::kStatusProgramError}, Bytes(13, 0)}))};
    case Hostility::ErrorLong4:
      return {Reply({0xE1, 0, 0, 0})};
    case Hostility::Refusal:
      return {Reply({0xE1})};
    case Hostility::OneShort: {
      Bytes payload = RightPayload(step.form, argument, programmedChip);
      payload.pop_back();  // an acknowledgement becomes N = 0
      return {Reply(payload)};
    }
    case Hostility::OneLong: {
      Bytes payload = RightPayload(step.form, argument, programmedChip);
      // An acknowledgement may come with N = 2 ({0x06, x}): one byte longer than that is N = 3.
      if (step.form == Form::Ack) payload.push_back(0);
      payload.push_back(0);
      return {Reply(payload)};
    }
    case Hostility::Twice: {
      const std::vector<Bytes> right = RightAnswer(step.form, argument, programmedChip);
      return {right.at(0), right.at(0)};
    }
    case Hostility::SumDiffers:
      return {Reply(ContradictingPayload(step.form, answer.area))};
  }
  return {};
}

/// Every hostile answer that makes sense at step `index` of the operation.
std::vector<Answer> AnswersAt(const Operation& operation, std::size_t index) {
  const Step& step = operation.steps[index];
  std::vector<Answer> answers;
  // Silence at the firmware's finish is the honest answer.
  if (step.form != Form::Nothing) answers.push_back({Hostility::Silence});
  // The identity is the honest answer to the identify request; after the finishing request the new
  // firmware's identity, sent unasked, is the same word of a unit running its firmware.
  if (step.form != Form::Identity && step.form != Form::Nothing) answers.push_back({Hostility::Identity});
  answers.push_back({Hostility::BootIdentity});
  for (const Form form : kReplyForms) {
    if (form == step.form) continue;
    // {0x06, 0x00} is an acknowledgement's form too (a status reply of N = 2): no hostile answer to an ack.
    if (form == Form::Blank && step.form == Form::Ack) continue;
    answers.push_back({Hostility::OtherForm, form});
  }
  answers.push_back({Hostility::ErrorLong14});
  answers.push_back({Hostility::ErrorLong4});
  answers.push_back({Hostility::Refusal});
  // The identity's length follows its text, and silence has no length: a byte more or less is no other form.
  if (step.form != Form::Identity && step.form != Form::Nothing) {
    answers.push_back({Hostility::OneShort});
    answers.push_back({Hostility::OneLong});
  }
  // A copy in an event of its own is taken for the next request's reply (the protocol has no sequence
  // numbers, docs/link.md), but the unit then sends one reply more than it was asked for: a later step of
  // another form, or the quiet moment a pass waits for, meets it.
  if (step.form != Form::Nothing) answers.push_back({Hostility::Twice});
  // Sums that contradict the station's: only where the reply carries sums, and only of the areas in use.
  if (step.form == Form::VerifyAll || step.form == Form::Checksums) {
    answers.push_back({Hostility::SumDiffers, Form::Ack, Area::Main});
    if (operation.extAndData) {
      answers.push_back({Hostility::SumDiffers, Form::Ack, Area::Ext});
      answers.push_back({Hostility::SumDiffers, Form::Ack, Area::Data});
    }
  }
  if (step.form == Form::ExtVerify) answers.push_back({Hostility::SumDiffers, Form::Ack, Area::Ext});
  if (step.form == Form::DataVerify) answers.push_back({Hostility::SumDiffers, Form::Ack, Area::Data});

  // An answer that is the honest one byte for byte (the checksums' reply at the verification, which
  // carries the same bytes) or repeats an earlier row's bytes (one byte short of a blank check's reply is
  // an acknowledgement) is left out.
  const std::vector<Bytes> honest = RightAnswer(step.form, step.request.argument, operation.programmedChip);
  std::vector<std::vector<Bytes>> seen;
  std::vector<Answer> distinct;
  for (const Answer& answer : answers) {
    const std::vector<Bytes> messages = HostileMessages(step, answer, operation.programmedChip);
    if (answer.hostility != Hostility::Silence && messages == honest) continue;
    if (std::find(seen.begin(), seen.end(), messages) != seen.end()) continue;
    seen.push_back(messages);
    distinct.push_back(answer);
  }
  return distinct;
}

/// "operation / step / answer".
std::string RowName(const Operation& operation, std::size_t step, const Answer& answer) {
  return operation.name + " / " + operation.steps[step].name + " / " + AnswerName(answer);
}

// ---------------------------------------------------------------------------------------------------------
// One row's bench: an engine of its own with the unit on channel kChannel, fed through the port's receive
// events, and a production recorder writing a real record file.

class UnitBench {
 public:
  explicit UnitBench(const Operation& operation) : operation_(operation) {
    engine_.Subscribe(reporter);
    for (int i = 0; i < link::kChannelCount; ++i) {
      engine_.AttachPort(i, &ports_[i]);
      // Each unit has answered the search.
      engine_.PrepareSearch(i, "COM" + std::to_string(i + 3));
      ports_[i].Feed(testing::Frame(testing::IdentifyReply("TamselGP8800")));
    }
    chip_.MainFlashKB = chip_.MainFlashParam = 16;  // four requests of 4 KiB
    chip_.OptionWordCount = 8;
    chip_.IdCodeLength = 16;
    if (operation.extAndData) {
      chip_.ExtFlashUnits = chip_.ExtFlashParam = 32;  // 8 KiB of 256-byte units
      chip_.DataFlashKB = 8;
      chip_.DataFlashParam = 32;
      settings_.ProgramExtFlash = true;
      settings_.ProgramDataFlash = true;
      settings_.AreaFlags = link::kAreaProgramData | link::kAreaEraseExt | link::kAreaEraseData | link::kAreaProgramExt;
      settings_.AreaSummary = model::kSummaryExtFlash | model::kSummaryDataFlash;
    }
    sums_.MainVerifySum = kMainSum;
    sums_.ExtVerifySum = kExtSum;
    sums_.DataVerifySum = kDataSum;
    // An object is loaded: the station's sums are those of its image, which the chip's checksums answer.
    sources_.ObjectLoaded = true;
    for (std::size_t i = 0; i < firmware_->Bytes.size(); ++i)
      firmware_->Bytes[i] = static_cast<std::uint8_t>(i * 5 + 3);
    firmware_->End = kFirmwareEnd;
    firmware_->Ready = true;
    engine_.UseFirmware(*firmware_);
    recorder_.UseFile(RecordFile());
  }

  /// Runs the operation against the unit until its outcome is told: every request is answered once, in its
  /// own receive event, the request of step `hostileStep` (if any) with `answer`; while the unit has
  /// nothing to answer, the supervision ticks, at most kTickBound times.
  void Run(std::optional<std::size_t> hostileStep = std::nullopt, const Answer& answer = {Hostility::Silence}) {
    Start();
    std::size_t answered = 0;
    bool silent = false;
    int ticks = 0;
    while (reporter.ended.empty()) {
      const std::vector<Heard> heard = HeardRequests();
      if (!silent && answered < heard.size() && answered < static_cast<std::size_t>(kRequestBound)) {
        const std::size_t index = answered++;
        const Heard& request = heard[index];
        requests.push_back(request);
        if (!Known(request)) {
          ADD_FAILURE() << "request " << index << " is unknown to the unit: code 0x" << std::hex << int{request.code}
                        << " argument 0x" << request.argument;
        } else if (hostileStep && index == *hostileStep) {
          reachedHostileStep = true;
          silent = answer.hostility == Hostility::Silence;
          Send(HostileMessages(operation_.steps[index], answer, operation_.programmedChip));
        } else {
          Send(RightAnswer(FormOf(request), request.argument, operation_.programmedChip));
        }
        continue;
      }
      if (ticks == kTickBound) break;
      engine_.SupervisionTick();
      ++ticks;
    }
  }

  /// The production record's lines, parsed (a line that is no JSON is a discarded value).
  std::vector<nlohmann::json> RecordLines() const {
    std::vector<nlohmann::json> lines;
    std::istringstream text(testing::ReadFile(RecordFile()));
    for (std::string line; std::getline(text, line);) lines.push_back(nlohmann::json::parse(line, nullptr, false));
    return lines;
  }

  testing::RecordingReporter reporter;
  std::vector<Heard> requests;  // the requests the unit answered (or kept silent to), in order
  bool reachedHostileStep{false};

 private:
  std::filesystem::path RecordFile() const { return recordDir_.path() / "production-record.jsonl"; }

  /// Starts the operation as its command does.
  void Start() {
    const int channels[] = {kChannel};
    if (operation_.kind == OperationKind::Firmware) return engine_.StartUpgrades(channels);
    const Step& first = operation_.steps.front();
    OperationsEngine::ChannelStarter starter = nullptr;
    switch (operation_.kind) {
      case OperationKind::Download:
        starter = StartDownload;
        break;
      case OperationKind::BlankCheck:
        starter = StartBlankCheck;
        break;
      case OperationKind::Erase:
        starter = StartErase;
        break;
      case OperationKind::Program:
        starter = StartProgramMain;
        break;
      case OperationKind::Verify:
        starter = first.form == Form::ExtVerify    ? StartExtVerify
                  : first.form == Form::DataVerify ? StartDataVerify
                                                   : StartVerify;
        break;
      case OperationKind::Read:
        starter = first.request.code == link::kCmdReadExt         ? StartReadExt
                  : first.request.code == link::kCmdReadDataFlash ? StartReadDataFlash
                                                                  : StartReadMain;
        break;
      case OperationKind::Checksum:
        starter = StartReadChecksum;
        break;
      case OperationKind::OptionWrite:
        starter = StartOptionWrite;
        break;
      case OperationKind::OptionRead:
        starter = StartOptionRead;
        break;
      case OperationKind::Auto:
        starter = StartAutoProgram;
        break;
      default:
        FAIL() << "no starter for " << operation_.name;
    }
    const bool automatic = operation_.kind == OperationKind::Auto;
    engine_.Start(channels, starter,
                  {StartRule::Busy::Skip, automatic ? StartRule::Sequence::Run : StartRule::Sequence::Stop, true});
  }

  /// Every request the station has written to the unit, as the unit hears it.
  std::vector<Heard> HeardRequests() {
    std::vector<Heard> heard;
    for (const Bytes& write : ports_[kChannel].writes) {
      if (std::equal(write.begin(), write.end(), link::kIdentifyRequest.begin(), link::kIdentifyRequest.end())) {
        heard.push_back(kIdentify);
        continue;
      }
      Bytes in = write;
      std::size_t inLength = in.size();
      Bytes out(in.size());
      std::size_t outLength = 0;
      if (link::DecodeFrame(in, inLength, out, outLength) != link::kStatusOk || outLength < 3) {
        ADD_FAILURE() << "the station wrote something that is no request (" << write.size() << " bytes)";
        heard.push_back(Request(0xFF, 0xFFFF));
        continue;
      }
      heard.push_back(Request(out[0], static_cast<std::uint16_t>(out[1] | (out[2] << 8))));
    }
    return heard;
  }

  /// Each message in a receive event of its own, through the port as a unit's bytes arrive.
  void Send(const std::vector<Bytes>& messages) {
    for (const Bytes& message : messages) ports_[kChannel].Feed(testing::Frame(message));
  }

  const Operation& operation_;
  std::array<testing::FakeSerialPort, link::kChannelCount> ports_;
  chip::ChipDescriptor chip_;
  chip::ChipConfigBlock config_;
  model::ProgramSettings settings_;
  std::unique_ptr<image::MemoryImages> images_ = std::make_unique<image::MemoryImages>();
  image::ImageSums sums_;
  testing::FakeRandom random_;
  link::RequestSources sources_{chip_, config_, settings_, *images_, sums_, random_, 0, 0, 0, {}, 0};
  OperationsEngine engine_{sources_, *images_, reporter};
  std::unique_ptr<link::FirmwareImage> firmware_ = std::make_unique<link::FirmwareImage>();
  testing::TempDir recordDir_;
  app::ProductionRecorder recorder_{engine_, {settings_, sums_, [] { return true; }}};
};

/// A failure text that reads as a success.
bool ReadsAsSuccess(const std::string& failure) {
  if (failure == "操作成功！") return true;
  for (const char* word :
       {"Success", "success", "Successed", "is blank!", "has been erased!", "has bee read out!", "Completed!"}) {
    if (failure.find(word) != std::string::npos) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------------------
// The cases: one operation each, every step and every hostile answer of it in its rows.

class HostileAnswersTest : public ::testing::TestWithParam<const Operation*> {};

void PrintTo(const Operation* operation, std::ostream* os) {
  *os << operation->name;
}

// The honest unit passes the operation, through exactly the steps the table names: so a row fails only by
// its answer.
TEST_P(HostileAnswersTest, TheHonestUnitPassesThroughTheTablesSteps) {
  const Operation& operation = *GetParam();
  UnitBench bench(operation);
  bench.Run();
  ASSERT_EQ(bench.reporter.ended.size(), 1u) << "the operation ended once";
  const OperationOutcome& outcome = bench.reporter.ended[0].second;
  EXPECT_EQ(outcome.kind, operation.kind);
  EXPECT_EQ(outcome.result, OperationResult::Passed) << outcome.failure;
  EXPECT_EQ(bench.requests.size(), operation.steps.size()) << "requests answered before the outcome";
  for (std::size_t i = 0; i < std::min(bench.requests.size(), operation.steps.size()); ++i) {
    const Heard& heard = bench.requests[i];
    EXPECT_TRUE(operation.steps[i].Matches(heard))
        << operation.steps[i].name << ": the station sent " << (heard.identify ? "the identify request" : "code 0x")
        << std::hex << int{heard.code} << " argument 0x" << heard.argument;
  }
  const std::vector<nlohmann::json> record = bench.RecordLines();
  ASSERT_EQ(record.size(), 1u);
  EXPECT_EQ(record[0].value("outcome", ""), "passed");
  EXPECT_EQ(record[0].value("operation", ""), OperationKindName(operation.kind));
}

// Every row: at one step the hostile answer, honest answers before and after. The operation never passes,
// for the observers or in the production record, and its failure text never reads as a success. A failing
// row is one failure naming the operation, the step and the answer, and what went wrong.
TEST_P(HostileAnswersTest, NoHostileAnswerPassesTheOperation) {
  const Operation& operation = *GetParam();
  for (std::size_t step = 0; step < operation.steps.size(); ++step) {
    for (const Answer& answer : AnswersAt(operation, step)) {
      const std::string row = RowName(operation, step, answer);
      SCOPED_TRACE(row);
      UnitBench bench(operation);
      bench.Run(step, answer);
      std::vector<std::string> faults;
      if (!bench.reachedHostileStep) faults.push_back("the station never sent the step's request");
      if (bench.reporter.ended.empty()) faults.push_back("no outcome after " + std::to_string(kTickBound) + " ticks");
      for (const auto& [channel, outcome] : bench.reporter.ended) {
        if (outcome.result == OperationResult::Passed) faults.push_back("the operation passed");
        if (ReadsAsSuccess(outcome.failure)) {
          faults.push_back(std::string(OperationResultName(outcome.result)) + " with the failure text \"" +
                           outcome.failure + "\"");
        }
      }
      const std::vector<nlohmann::json> record = bench.RecordLines();
      if (record.empty()) faults.push_back("the production record holds no line");
      for (const nlohmann::json& line : record) {
        if (!line.is_object()) {
          faults.push_back("a production record line is no JSON object");
        } else if (line.value("outcome", "") == "passed") {
          faults.push_back("the production record says passed");
        }
      }
      if (!faults.empty()) {
        std::string text;
        for (const std::string& fault : faults) text += (text.empty() ? "" : "; ") + fault;
        ADD_FAILURE() << "row " << row << ": " << text;
      }
    }
  }
}

std::vector<const Operation*> AllOperations() {
  std::vector<const Operation*> all;
  for (const Operation& operation : Operations()) all.push_back(&operation);
  return all;
}

std::string TestName(const std::string& text) {
  std::string name;
  for (const char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += c;
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostileAnswersTest, ::testing::ValuesIn(AllOperations()),
                         [](const ::testing::TestParamInfo<const Operation*>& info) {
                           return TestName(info.param->name);
                         });

}  // namespace
}  // namespace tamselgp::operations
