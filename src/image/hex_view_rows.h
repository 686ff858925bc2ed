#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tamselgp::image {

inline constexpr std::size_t kHexRowBytes = 16;

/// What a hex view shows: `rows` rows of 16 bytes, row r holding the image bytes from
/// firstIndex + 16 r on, labelled firstAddress + 16 r. Rows are formatted when drawn, so showing a
/// whole area costs nothing per row.
struct HexViewWindow {
  std::size_t firstIndex{0};
  std::uint32_t firstAddress{0};
  std::size_t rows{0};
};

/// The window over `imageSize` bytes from `firstIndex`, labelled from `firstAddress`, for the address
/// range start..end: (end - start) / 16 + 1 rows, none when end < start, and never more than the image
/// holds from `firstIndex` on.
HexViewWindow MakeHexViewWindow(std::size_t imageSize, std::size_t firstIndex, std::uint32_t firstAddress,
                                std::uint32_t start, std::uint32_t end);

/// "0x%0.8X" of the row's address.
std::string HexViewAddressCell(std::uint32_t address);
/// " %0.2X": a blank, then two digits.
std::string HexViewByteCell(std::uint8_t byte);
/// The bytes as characters: 0x20 to 0x7F as themselves, every other byte as ".".
std::string HexViewTextCell(std::span<const std::uint8_t> bytes);

/// The grid's columns: the address, one per byte, and the text.
inline constexpr int kHexAddressColumn = 0;
inline constexpr int kHexTextColumn = 17;
inline constexpr int kHexColumnCount = 18;

/// The text of one cell of row `row`, as the grid shows it; empty for a byte cell past the image.
std::string HexViewCellText(std::span<const std::uint8_t> image, const HexViewWindow& window, std::size_t row,
                            int column);

/// The cells of row `row`: the address, 16 byte cells and the text.
struct HexViewRow {
  std::string address;
  std::array<std::string, kHexRowBytes> bytes;
  std::string text;
};
HexViewRow FormatHexViewRow(std::span<const std::uint8_t> image, const HexViewWindow& window, std::size_t row);

/// The image bytes of row `row` (empty past the image).
std::span<const std::uint8_t> HexViewRowBytes(std::span<const std::uint8_t> image, const HexViewWindow& window,
                                              std::size_t row);

}  // namespace tamselgp::image
