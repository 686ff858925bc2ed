#pragma once

#include <string>

namespace tamselgp::text {

/// The text with a-z turned into A-Z; every other byte (UTF-8 included) unchanged.
inline std::string UpperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace tamselgp::text
