#pragma once

// What the project writer and reader share: field widths, masks, section tags and the size of a
// scrambled run. Offsets are in docs/projects.md.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tamselgp::image::project_layout {

inline constexpr std::string_view kMagic = "Quorix";
inline constexpr std::size_t kHeaderSize = 354;  // up to the pad
inline constexpr std::size_t kModelNameWidth = 16;
inline constexpr std::size_t kChipNameWidth = 20;
inline constexpr std::size_t kFileNameWidth = 48;
inline constexpr std::size_t kPadSize = 2049;
inline constexpr std::size_t kKeyPeriod = 1024;  // a scrambled run takes a new key after this many bytes
inline constexpr std::size_t kFillerSize = 256;
inline constexpr std::size_t kMainIndexAlignment = 16;

// Masks of the masked texts. None of these bytes occurs in well-formed UTF-8, so a character of a name
// never masks to the zero byte that ends the text.
inline constexpr std::uint8_t kNameMask = 0xF7;  // the three name fields
inline constexpr std::uint8_t kMagicMask = 0x00;

/// A section tag: three letters, masked with the tag's own mask.
struct SectionTag {
  std::string_view letters;
  std::uint8_t mask;
};
inline constexpr SectionTag kConfigTag{"CFG", 0xF9};
inline constexpr SectionTag kMainTag{"MFM", 0xFB};
inline constexpr SectionTag kDataTag{"EEP", 0xFD};

/// Bytes a scrambled run of `length` data bytes takes: the first key, the data, a key after each full KiB.
constexpr std::size_t ScrambledRunSize(std::size_t length) {
  return 1 + length + length / kKeyPeriod;
}

/// A random byte of the file: 0 to 254.
inline constexpr std::uint32_t kRandomByteBound = 255;

}  // namespace tamselgp::image::project_layout
