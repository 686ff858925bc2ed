/*
 * Builds the text of a hex view grid on demand. MakeHexViewWindow fixes which image bytes the rows
 * cover and how they are labelled. For each row the cell functions then format the address, the
 * sixteen byte cells and the printable text. HexViewCellText is the single entry point by column,
 * and FormatHexViewRow calls it for all eighteen columns. HexViewRowBytes slices the image, so a
 * short last row yields empty byte cells.
 */
#include "image/hex_view_rows.h"

#include <algorithm>

#include "text/hex_text.h"

namespace tamselgp::image {

HexViewWindow MakeHexViewWindow(std::size_t imageSize, std::size_t firstIndex, std::uint32_t firstAddress,
                                std::uint32_t start, std::uint32_t end) {
  HexViewWindow window{firstIndex, firstAddress, 0};
  if (end < start || firstIndex >= imageSize) return window;
  // Example: start 0x100 and end 0x1FF ask for 255 / 16 + 1 = 16 rows; with only 40 bytes after
  // firstIndex the next line caps this at 40 / 16 = 2, so a trailing partial row of 8 bytes is not
  // counted.
  const std::size_t wanted = (end - start) / kHexRowBytes + 1;
  window.rows = std::min(wanted, (imageSize - firstIndex) / kHexRowBytes);
  return window;
}

std::string HexViewAddressCell(std::uint32_t address) {
  std::string cell = "0x";
  cell += text::HexText(address, 8);
  return cell;
}

std::string HexViewByteCell(std::uint8_t byte) {
  std::string cell = " ";
  cell += text::HexText(byte, 2);
  return cell;
}

std::string HexViewTextCell(std::span<const std::uint8_t> bytes) {
  std::string text;
  text.reserve(bytes.size());
  // The upper bound 0x7F is inclusive; every byte below 0x20 or above 0x7F becomes a dot.
  for (const std::uint8_t byte : bytes) text.push_back(byte >= 0x20 && byte <= 0x7F ? static_cast<char>(byte) : '.');
  return text;
}

std::span<const std::uint8_t> HexViewRowBytes(std::span<const std::uint8_t> image, const HexViewWindow& window,
                                              std::size_t row) {
  const std::size_t index = window.firstIndex + row * kHexRowBytes;
  // The row test comes first, so a row beyond the window yields an empty span even where the image
  // still has bytes; the min below trims a row that runs past the image end.
  if (row >= window.rows || index >= image.size()) return {};
  return image.subspan(index, std::min(kHexRowBytes, image.size() - index));
}

std::string HexViewCellText(std::span<const std::uint8_t> image, const HexViewWindow& window, std::size_t row,
                            int column) {
  if (column == kHexAddressColumn) {
    // The address cell comes from the window label alone, so it is filled even for a row whose
    // bytes lie past the image.
    return HexViewAddressCell(window.firstAddress + static_cast<std::uint32_t>(row * kHexRowBytes));
  }
  const std::span<const std::uint8_t> bytes = HexViewRowBytes(image, window, row);
  if (column == kHexTextColumn) return HexViewTextCell(bytes);
  // Byte columns run 1 to 16, so column 5 reads row byte 4; any other column gives an index
  // outside the span and an empty cell.
  const auto byte = static_cast<std::size_t>(column - 1);
  return byte < bytes.size() ? HexViewByteCell(bytes[byte]) : std::string();
}

HexViewRow FormatHexViewRow(std::span<const std::uint8_t> image, const HexViewWindow& window, std::size_t row) {
  HexViewRow cells;
  cells.address = HexViewCellText(image, window, row, kHexAddressColumn);
  for (std::size_t i = 0; i < kHexRowBytes; ++i) {
    cells.bytes[i] = HexViewCellText(image, window, row, static_cast<int>(i) + 1);
  }
  cells.text = HexViewCellText(image, window, row, kHexTextColumn);
  return cells;
}

}  // namespace tamselgp::image
