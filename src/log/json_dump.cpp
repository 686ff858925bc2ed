#include "log/json_dump.h"

#include <nlohmann/json.hpp>

namespace tamselgp::log {

std::string DumpJson(const nlohmann::ordered_json& value, int indent) {
  const std::string text = value.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  // The library escapes the control characters below 0x20 and leaves DEL (0x7F) as it is, which a terminal
  // does not show. A 0x7F byte in its text can only be DEL inside a string (no UTF-8 sequence holds one), so
  // it is escaped here as the files have always had it.
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    if (c == '\x7F') {
      escaped += "\\u007f";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

}  // namespace tamselgp::log
