#pragma once

// The programmer unit protocol in one place: framing bytes, message layouts, status bytes, command and
// pending codes, and the identity exchange. The station and the unit simulator both use these names.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tamselgp::link {

// Framing (both directions).
inline constexpr std::uint8_t kFrameDelimiter = 0xC0;
inline constexpr std::uint8_t kFrameEscape = 0xDB;
inline constexpr std::uint8_t kEscapedDelimiter = 0xDC;  // 0xDB 0xDC stands for 0xC0
inline constexpr std::uint8_t kEscapedEscape = 0xDD;     // 0xDB 0xDD stands for 0xDB
inline constexpr std::uint8_t kTrailerByte = 0xFF;
inline constexpr std::size_t kTrailerLength = 5;  // after the closing delimiter of a frame the PC sends
/// Opening and closing delimiter plus trailer: a message of L bytes takes at most 2L + this on the wire.
inline constexpr std::size_t kFrameOverhead = 2 + kTrailerLength;

// Message layouts (offsets in the decoded message; multi-byte fields little-endian).
inline constexpr std::size_t kHeaderLength = 8;         // code/signature .. payload length
inline constexpr std::size_t kPayloadLengthOffset = 6;  // 16-bit payload length N
inline constexpr std::size_t kPayloadOffset = 8;
inline constexpr std::size_t kCheckWordLength = 2;  // closes every message but the identify request
inline constexpr std::size_t kMinimumMessageLength = 8;

/// The longest message either side sends (a firmware or program block with its header and check word).
inline constexpr std::size_t kMaxMessageLength = 4202;
/// A data reply: header, 4,096 data bytes, check word.
inline constexpr std::size_t kDataBlockLength = 4096;
inline constexpr std::size_t kDataReplyLength = kHeaderLength + kDataBlockLength + kCheckWordLength;

// Reply data of the chip commands (offsets in the decoded reply).
/// The unit's own status, the first payload byte of a data reply: kStatusAck, or an error code (a single
/// area's verification answers kStatusAck when the area matches).
inline constexpr std::size_t kReplyUnitStatusOffset = kPayloadOffset;
inline constexpr std::size_t kReplyAreaFlagsOffset = 9;  // blank check, verify all: the area bits below
inline constexpr std::size_t kReplyMainSumOffset = 10;   // verify all, read checksums: three 32-bit sums
inline constexpr std::size_t kReplyExtSumOffset = 14;
inline constexpr std::size_t kReplyDataSumOffset = 18;
/// A single area's verification (extended or data flash): the chip's 32-bit sum of that area.
inline constexpr std::size_t kReplyAreaSumOffset = 10;
/// The option read: the chip's configuration block, laid out as the station's own (chip/chip_config_block.h).
inline constexpr std::size_t kReplyConfigOffset = kPayloadOffset;
/// Area bits of the reply's area flags: the area is not blank (blank check) or does not match (verify all).
inline constexpr std::uint8_t kReplyAreaMain = 0x01;
inline constexpr std::uint8_t kReplyAreaExt = 0x02;
inline constexpr std::uint8_t kReplyAreaData = 0x04;

inline constexpr std::array<std::uint8_t, 3> kReplySignature = {0xA3, 0xA5, 0x35};

// Status bytes of a checked reply.
inline constexpr std::uint8_t kStatusOk = 0x00;
inline constexpr std::uint8_t kStatusAck = 0x06;
inline constexpr std::uint8_t kStatusMalformedFrame = 0x20;
inline constexpr std::uint8_t kStatusCheckWordMismatch = 0x23;
inline constexpr std::uint8_t kStatusCommandFailed = 0x15;
inline constexpr std::uint8_t kStatusUnknownCommand = 0x25;
inline constexpr std::uint8_t kStatusPacketCheckSumError = 0xC2;
inline constexpr std::uint8_t kStatusPocketError = 0xC1;  // "Pocket Error!": a request that does not fit its command
inline constexpr std::uint8_t kStatusFlowError = 0xC3;    // a data block before any download configuration
inline constexpr std::uint8_t kStatusProgramVerifyError = 0x31;
inline constexpr std::uint8_t kStatusChipSumWrong = 0x34;  // a single area's verification: the sums differ
/// "Address Error!": an address outside the chip's area. The station reports it too, for a block of a
/// transfer that lies outside its image and so is not sent.
inline constexpr std::uint8_t kStatusAddressError = 0xD0;
inline constexpr std::uint8_t kStatusUsbCommunicationError = 0xE0;
inline constexpr std::uint8_t kStatusProgramError = 0xE2;
/// A blank check refused with either of these has found a chip that is not blank.
inline constexpr std::uint8_t kStatusNotBlank = kStatusCommandFailed;
inline constexpr std::uint8_t kStatusNotBlankUsb = kStatusUsbCommunicationError;

// Unsolicited messages, recognised by their first decoded byte.
inline constexpr std::uint8_t kNoticeMarker = 0xFD;   // progress notice
inline constexpr std::uint8_t kIgnoredMarker = 0xFA;  // passed over by discovery
inline constexpr std::size_t kNoticeLength = 8;       // marker, stage, result, value, total, balance
inline constexpr std::uint8_t kNoticeResultSuccess = 6;

/// Stage codes of a progress notice.
enum class NoticeStage : std::uint8_t {
  InitInterface = 0x10,
  BlankCheck = 0x20,
  Erase = 0x30,
  ProgramMain = 0x40,
  ProgramData = 0x50,
  ProgramExt = 0x56,
  VerifyMain = 0x70,
  VerifyExt = 0x75,
  VerifyData = 0x80,
  ProgramOption = 0xA0,
  ChipCompleted = 0xF0,
};

// The identify exchange. The request is sent raw: no stuffing, no check word.
inline constexpr std::array<std::uint8_t, 10> kIdentifyRequest = {0xC0, 0xA3, 0xA5, 0x35, 0xC0,
                                                                  0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
inline constexpr std::string_view kExpectedIdentity = "TamselGP8800";
inline constexpr std::size_t kIdentityFieldSize = 128;  // 127 characters and a terminator
inline constexpr std::size_t kIdentityTextOffset = 28;
/// Bytes 8 and 9 of the identify reply of a unit that waits for new firmware.
inline constexpr std::array<std::uint8_t, 2> kBootMarker = {'W', 'M'};
inline constexpr std::size_t kBootMarkerOffset = 8;
inline constexpr int kMatchNoHeader = 15;  // no reply signature or payload length 0
inline constexpr int kMatchNotBoot = 31;   // wrong identity and no boot marker

// Request command codes (byte 0 of a request).
inline constexpr std::uint8_t kCmdDownloadConfig = 0x53;
inline constexpr std::uint8_t kCmdMainDataBlock = 0x55;  // also the data flash download
inline constexpr std::uint8_t kCmdExtDataBlock = 0x5A;
inline constexpr std::uint8_t kCmdRestart = 0x8A;
inline constexpr std::uint8_t kCmdChip = 0x93;  // sub-function in the argument
inline constexpr std::uint8_t kCmdProgramMain = 0x95;
inline constexpr std::uint8_t kCmdProgramExt = 0x96;
inline constexpr std::uint8_t kCmdProgramDataFlash = 0x99;
inline constexpr std::uint8_t kCmdReadMain = 0x9B;
inline constexpr std::uint8_t kCmdReadExt = 0x9C;
inline constexpr std::uint8_t kCmdReadDataFlash = 0x9D;
inline constexpr std::uint8_t kCmdFirmwareBlock = 0xB7;
inline constexpr std::uint8_t kCmdFirmwareFinish = 0xBD;

/// Sub-functions of the chip command (its argument).
inline constexpr std::uint16_t kChipBlankCheck = 0x0005;
inline constexpr std::uint16_t kChipErase = 0x0003;
inline constexpr std::uint16_t kChipVerifyAll = 0x0033;
inline constexpr std::uint16_t kChipVerifyExt = 0x0533;
inline constexpr std::uint16_t kChipVerifyData = 0x0333;
inline constexpr std::uint16_t kChipReadChecksums = 0x0063;
inline constexpr std::uint16_t kChipWriteOption = 0x0035;
inline constexpr std::uint16_t kChipReadOption = 0x0055;

/// Image transfers count in 1 KiB blocks; every data, program or read request moves four of them.
inline constexpr std::size_t kBlockUnit = 1024;

// The device parameter block: the 96 bytes that tell a unit the chip, the settings and the sums of what it
// is to program. The fields a unit reads to find its areas and judge a verification:
inline constexpr std::size_t kDeviceParameterBlockSize = 96;
inline constexpr std::size_t kParamInterfaceFlags = 11;
inline constexpr std::uint8_t kInterfaceByteSums = 0x10;  // the areas' sums are byte sums instead of CRC-32
/// Bit 0 program the data flash, bit 1 erase the extended flash, bit 2 erase the data flash, bit 3 program
/// the extended flash; the main flash is always erased, programmed and verified.
inline constexpr std::size_t kParamAreaFlags = 12;
inline constexpr std::uint8_t kAreaProgramData = 0x01;
inline constexpr std::uint8_t kAreaEraseExt = 0x02;
inline constexpr std::uint8_t kAreaEraseData = 0x04;
inline constexpr std::uint8_t kAreaProgramExt = 0x08;
/// Bits 0 and 1 say whether the extended and the data flash take part (model/program_settings.h); these
/// bits ask the unit for work on the configuration:
inline constexpr std::size_t kParamAreaSummary = 13;
inline constexpr std::uint8_t kSummaryClearConfigAfterErase = 0x04;
inline constexpr std::uint8_t kSummarySetOptionBytesAfterProgram = 0x08;
inline constexpr std::size_t kParamMainStart = 20;  // 16-bit area fields count kAreaAddressUnit bytes
inline constexpr std::size_t kParamMainEnd = 22;
inline constexpr std::size_t kParamDataUnits = 24;
inline constexpr std::size_t kParamExtUnits = 26;
inline constexpr std::size_t kParamMainVerifySum = 64;
inline constexpr std::size_t kParamExtVerifySum = 68;
inline constexpr std::size_t kParamDataVerifySum = 72;
inline constexpr std::size_t kAreaAddressUnit = 256;
/// The option write request's check word covers its first 1,127 bytes only, as the units check it.
inline constexpr std::size_t kOptionWriteCheckedLength = 1127;
inline constexpr std::uint16_t kBlocksPerRequest = kDataBlockLength / kBlockUnit;
/// The download configuration payload travels scrambled: each little-endian 16-bit word of it is XORed with
/// (key XOR kScrambleMask), the key being the request's argument. One constant of the protocol, shared with
/// the units' firmware; it hides the settings from a casual look at the line, it protects nothing.
inline constexpr std::uint16_t kScrambleMask = 0xA35C;
// The programmer firmware upgrade.
/// The firmware file's tag, as it reads once unmasked.
inline constexpr std::string_view kFirmwareTag = "TamFmWr";
/// Every tag byte of a firmware file is stored XOR this mask (a stored 0 stays 0). It matches no tag
/// character, so no tag byte is ever stored as 0.
inline constexpr std::uint8_t kFirmwareTagMask = 0xA7;
/// The firmware image the file is read into and the blocks are taken from.
inline constexpr std::size_t kFirmwareImageSize = 65536;
/// The firmware end counts from here; (end - start) div 1024 + 1 blocks are sent.
inline constexpr std::uint16_t kFirmwareStart = 4096;
inline constexpr std::size_t kFirmwareEndUnit = 1024;
/// Each block carries the image bytes of 2,048 offsets (three of each four; the fourth is never sent).
inline constexpr std::size_t kFirmwareBlockSpan = 2048;
/// The image holds 32 blocks; a firmware end that needs more is refused.
inline constexpr int kFirmwareMaxBlocks = static_cast<int>(kFirmwareImageSize / kFirmwareBlockSpan);
/// The block request: code, block number x 4, mask M, two random bytes, payload length, 512 data groups
/// of four bytes from offset 8, filler groups from offset 2056, the check word at 4136.
inline constexpr std::size_t kFirmwareBlockLength = 4138;
inline constexpr std::uint16_t kFirmwareBlockPayloadLength = 4128;
inline constexpr std::size_t kFirmwareMaskOffset = 2;
inline constexpr std::size_t kFirmwareGroupsOffset = 8;
inline constexpr std::size_t kFirmwareGroupCount = 512;
inline constexpr std::size_t kFirmwareFillerOffset = 2056;
/// The data groups are XORed with the filler this many bytes behind them.
inline constexpr std::size_t kFirmwareFillerDistance = kFirmwareFillerOffset - kFirmwareGroupsOffset;
/// M is drawn from 0 to 0xFFF4.
inline constexpr std::uint32_t kFirmwareMaskBound = 0xFFF5;
/// The finishing request: 0xBD, 0, 'R', 'S', 0, 0, payload length 2, two zero bytes, check word.
inline constexpr std::size_t kFirmwareFinishLength = 12;
inline constexpr std::array<std::uint8_t, 2> kFirmwareFinishTag = {'R', 'S'};
/// Bytes 1 to 5 of the restart request, in place of argument and target bytes.
inline constexpr std::array<std::uint8_t, 5> kRestartTag = {'R', 'E', 'S', 'T', 0xA8};

/// `PendingCommand` codes: the reply a channel awaits, which selects its reply handler. A channel holds any
/// byte here; codes without a handler of their own are treated as idle.
enum class PendingCode : std::uint8_t {
  DownloadConfig = 0,
  MainBlock = 5,
  ExtBlock = 9,
  DataFlashBlock = 10,
  BlankCheck = 19,
  Erase = 21,
  ProgramMain = 22,
  Verify = 26,
  ExtVerify = 27,
  DataVerify = 28,
  ReadMain = 32,
  ProgramExt = 35,
  ReadExt = 37,
  ReadChecksum = 42,
  ProgramDataFlash = 51,
  ReadDataFlash = 53,
  OptionWrite = 57,
  OptionRead = 58,
  FirmwareUpgrade = 160,
  /// The finishing request is sent: a unit that starts its new firmware answers nothing, one that refuses
  /// it answers with an error status. The station's own code; it never travels on the wire.
  FirmwareFinish = 161,
  Idle = 240,
};

}  // namespace tamselgp::link
