#include "link/fixed_text.h"

#include <algorithm>

namespace tamselgp::link {

namespace {

bool IsContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

/// The longest prefix of `text` of at most `width` bytes that ends on a UTF-8 character boundary.
std::string_view CutAtCharacter(std::string_view text, std::size_t width) {
  if (text.size() <= width) return text;
  std::size_t cut = width;
  while (cut > 0 && IsContinuationByte(text[cut])) --cut;
  return text.substr(0, cut);
}

}  // namespace

void PutFixedText(std::span<std::uint8_t> destination, std::string_view text) {
  std::fill(destination.begin(), destination.end(), std::uint8_t{0});
  if (destination.empty()) return;
  text = text.substr(0, text.find('\0'));
  std::string_view kept = CutAtCharacter(text, destination.size());
  if (kept.empty()) kept = "?";
  std::transform(kept.begin(), kept.end(), destination.begin(), [](char c) { return static_cast<std::uint8_t>(c); });
}

}  // namespace tamselgp::link
