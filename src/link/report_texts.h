#pragma once

// The texts with which a programmer channel speaks to the operator: status and error codes, and the
// stages of the progress notices a unit sends while it works.

#include <cstdint>
#include <string>

namespace tamselgp::link {

/// The text of a status or error code; a code without one of its own reads
/// "操作失败！错误代码: 0" followed by the code in decimal.
std::string StatusText(std::uint8_t code);

/// True for an error code of the programmer: a code with a text of its own that is not an acknowledgement
/// (0x00, 0x06). Such a code in byte 8 of a reply that answers no step is the unit refusing the request.
bool IsKnownErrorCode(std::uint8_t code);

/// What a progress notice of one stage does to the channel's gauge and information lines.
struct NoticeStageAction {
  std::uint8_t stage;
  const char* text;
  bool followsProgress;  // position = progress value + 2, maximum = total; otherwise the fixed values
  int position;          // fixed position of the stage (of a maximum of 100)
  bool blue;             // the gauge turns blue
  bool lineOnlyAtStart;  // the line is written only while the progress value is 0
};

/// The action of a stage code; nullptr for the completion stage 0xF0 and for unknown stages.
const NoticeStageAction* FindNoticeStage(std::uint8_t stage);

}  // namespace tamselgp::link
