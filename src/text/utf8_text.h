#pragma once

// Cutting UTF-8 texts to a length without leaving part of a character behind.

#include <cstddef>
#include <string_view>

namespace tamselgp::text {

/// Bytes of the character that starts `text`: 2 to 4 for a lead byte followed by all its continuation
/// bytes, otherwise 1. A byte that starts no well-formed character is a character of its own, as a
/// decoder shows it (one replacement mark), so a run of stray bytes can never count as one character.
inline std::size_t Utf8CharacterBytes(std::string_view text) {
  if (text.empty()) return 0;
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 1;
  if (length > text.size()) return 1;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

/// The first `maxCharacters` characters of the text (all of it when it is shorter).
inline std::string_view Utf8Prefix(std::string_view text, std::size_t maxCharacters) {
  std::size_t end = 0;
  for (std::size_t count = 0; count < maxCharacters && end < text.size(); ++count) {
    end += Utf8CharacterBytes(text.substr(end));
  }
  return text.substr(0, end);
}

/// The longest start of the text that has at most `maxBytes` bytes and ends between two characters.
inline std::string_view Utf8PrefixOfBytes(std::string_view text, std::size_t maxBytes) {
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t next = end + Utf8CharacterBytes(text.substr(end));
    if (next > maxBytes) break;
    end = next;
  }
  return text.substr(0, end);
}

}  // namespace tamselgp::text
