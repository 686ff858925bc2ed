/*
 * Builds the lines the checksum command prints and appends them to the caller's vector. Addresses
 * and the 32-bit sums are shown as 8 hex digits, and the Quorix pair as two 4-digit values joined
 * by a slash.
 */
#include "checksum_lines.h"

#include "text/hex_text.h"

namespace tamselgp::cli {
namespace {

using text::HexText;

}  // namespace

// Adds three lines, then an empty line that separates them from the sum lines that follow.
void AppendFileLines(std::vector<std::string>& lines, const image::ObjectLoadReport& report) {
  lines.push_back("   > 目标文件首地址 = 0x" + HexText(report.firstAddress, 8) + ".");
  lines.push_back("   > 目标文件尾地址 = 0x" + HexText(report.lastAddress, 8) + ".");
  lines.push_back("   > 目标文件校验和 = 0x" + HexText(report.fileSum, 8) + ".");
  lines.push_back("");
}

// The empty line comes first, so the sums stand apart from the file lines above them.
void AppendMainSumLines(std::vector<std::string>& lines, const image::FlashArea& main, const image::AreaSums& sums) {
  lines.push_back("");
  lines.push_back("   > 目标Flash首地址 = 0x" + HexText(main.start, 8) + ".");
  lines.push_back("   > 目标Flash尾地址 = 0x" + HexText(main.end, 8) + ".");
  lines.push_back("   > 目标芯片校验和  = 0x" + HexText(sums.verify, 8) + ".");
  lines.push_back("   > 目标芯片Quorix校验和 = 0x" + HexText(sums.binary, 4) + "/0x" + HexText(sums.maker, 4) + ".");
}

// The name is the caller's label, used as the prefix of both lines.
void AppendAreaSumLines(std::vector<std::string>& lines, std::string_view name, const image::AreaSums& sums) {
  lines.push_back("");
  lines.push_back("> " + std::string(name) + " CheckSum32 = 0x" + HexText(sums.verify, 8) + ".");
  lines.push_back("> " + std::string(name) + " Quorix CheckSum = 0x" + HexText(sums.binary, 4) + "/0x" +
                  HexText(sums.maker, 4) + ".");
}

}  // namespace tamselgp::cli
