#include "link/report_texts.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "link/protocol.h"

namespace tamselgp::link {
namespace {

struct StatusEntry {
  std::uint8_t code;
  const char* text;
};

constexpr StatusEntry kStatusTexts[] = {
    {0x00, "操作成功！"},
    {0x06, "操作成功！"},
    {0x15, "命令执行失败!"},
    {0x20, "数据包错误！"},
    {0x25, "命令不正确或不认识!"},
    {0x2C, "Flash Memory错误！"},
    {0x31, "数据编程校验错误!"},
    {0x34, "芯片校验和不正确！"},
    {0x36, "芯片型号错误或不存在!"},
    {0x38, "芯片型号与厂家不匹配!"},
    {0x40, "命令执行超时!"},
    {0x45, "命令执行错误!"},
    {0x47, "写序列好数据错误"},
    {0x60, "编程接口错误：无响应!"},
    {0x61, "编程接口错误：Get Device Code!"},
    {0x62, "编程接口错误：Get Device Code!"},
    {0x63, "编程接口错误：Get Clock Mode!"},
    {0x64, "编程接口错误：Set Clock Mode!"},
    {0x65, "编程接口错误：Get Multi-Ratio!"},
    {0x66, "编程接口错误：Set Frequency!"},
    {0x67, "编程接口错误：Get Erase Block!"},
    {0x68, "编程接口错误：Set New Bit Rate!"},
    {0x69, "编程接口错误：New Baud Rate no Response!"},
    {0x6A, "编程接口错误：Check ID Statu!"},
    {0x6B, "编程接口错误：Read Lock Bits!"},
    {0x84, "编程接口错误：速率选择错误!"},
    {0x85, "编程接口错误：输入频率错误!"},
    {0x86, "编程接口错误：频率倍率错误!"},
    {0x87, "编程接口错误：操作频率错误!"},
    {0xA6, "USB设备接收超时！"},
    {0xB2, "ID 检查错误或不匹配!"},
    {0xC1, "Pocket Error!"},
    {0xC2, "Pocket Check Sum Error!"},
    {0xC3, "Flow Error!"},
    {0xD0, "Address Error!"},
    {0xD1, "Input Frequency Error!"},
    {0xD2, "System Clock Frequency Error!"},
    {0xD4, "Bit Rate Error!"},
    {0xD5, "Area Error!"},
    {0xD7, "Endian Error!"},
    {0xDA, "Protection Error!"},
    {0xDB, "ID Code match Error!"},
    {0xDC, "Serial Programmer Connection Prohibition Error!"},
    {0xE0, "USB设备通讯错误！"},
    {0xE1, "Erase Error!"},
    {0xE2, "Program Error!"},
    {0xE7, "Flash Sequencer Error!"},
};

constexpr NoticeStageAction kNoticeStages[] = {
    {0x10, "Initial Programming Interface ....", false, 5, true, false},
    {0x20, "Chip Blank Checking....", false, 50, false, false},
    {0x30, "Do Chip Erasing....", false, 50, false, false},
    {0x40, "Do Main Flash Programming....", true, 0, true, true},
    {0x50, "Do EEP Data Programming....", true, 0, false, true},
    {0x56, "Do Ext. Flash Programming....", true, 0, false, true},
    {0x70, "Do Main Flash Verification....", false, 50, true, false},
    {0x75, "Do Ext. Flash Verification....", false, 50, true, false},
    {0x80, "Do EEP Data Verification....", false, 50, false, false},
    {0xA0, "Do Chip Option Byte Programming....", false, 50, false, false},
};

const StatusEntry* FindStatus(std::uint8_t code) {
  const auto entry = std::find_if(std::begin(kStatusTexts), std::end(kStatusTexts),
                                  [code](const StatusEntry& e) { return e.code == code; });
  return entry != std::end(kStatusTexts) ? &*entry : nullptr;
}

}  // namespace

std::string StatusText(std::uint8_t code) {
  if (const StatusEntry* entry = FindStatus(code)) return entry->text;
  return "操作失败！错误代码: 0" + std::to_string(code);
}

bool IsKnownErrorCode(std::uint8_t code) {
  return code != kStatusOk && code != kStatusAck && FindStatus(code) != nullptr;
}

const NoticeStageAction* FindNoticeStage(std::uint8_t stage) {
  const auto entry = std::find_if(std::begin(kNoticeStages), std::end(kNoticeStages),
                                  [stage](const NoticeStageAction& e) { return e.stage == stage; });
  return entry != std::end(kNoticeStages) ? &*entry : nullptr;
}

}  // namespace tamselgp::link
